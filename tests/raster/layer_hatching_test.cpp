// Photo milling by layer hatching: the per-layer spacing and angle tables,
// the refusal of a flat relief, and a run over a small stepped pyramid
// whose hatch lines stay inside the relief and leave no work files.
#include "raster/layer_hatching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"
#include "view/scan_raster_view.h"
#include "support/scanned_picture.h"

namespace layer_hatching_test {

namespace {

TLayerHatchSettings Settings(int16_t n, float a, float b, int16_t angle, float tipRadius) {
  TLayerHatchSettings s;
  std::memset(&s, 0, sizeof s);
  s.layerCount = n;
  s.spacingA = a;
  s.spacingB = b;
  s.angle = angle;
  s.directions = 1;
  s.hatchSwitch = 'N';
  s.addContours = 'N';
  SetToolRecordDefaults(s.tool, 1);
  s.tool.tipRadius = tipRadius;
  return s;
}

}  // namespace

TEST(LayerHatchTables, SpacingAndAngleFollowTheLayer) {
  struct TCase {
    const char* what;
    TLayerHatchSettings s;
    std::vector<double> spacing, angle;
  } cases[] = {
      // n = 1: 25 / (A + 25) x T x (B / 20 + 2).
      {"one layer, A 0, B 0", Settings(1, 0, 0, 30, 0.5f), {1.0}, {30}},
      {"one layer, A 25, B 20", Settings(1, 25, 20, 0, 0.4f), {0.5 * 0.4 * 3}, {0}},
      // A = B = 0: 2 T n / d, the deepest layer at 2 T.
      {"falling, A = B = 0", Settings(4, 0, 0, -2, 0.25f), {2.0, 1.0, 2.0 / 3, 0.5}, {135, 90, 45, 0}},
      {"alternating", Settings(4, 0, 0, -1, 0.25f), {2.0, 1.0, 2.0 / 3, 0.5}, {45, 90, 135, 0}},
  };
  for (const TCase& c : cases) {
    TLayerHatchTables t;
    ComputeLayerHatchTables(c.s, t);
    ASSERT_EQ(t.spacing.size(), c.spacing.size()) << c.what;
    for (size_t i = 0; i < c.spacing.size(); ++i) {
      EXPECT_NEAR(t.spacing[i], c.spacing[i], 1e-5) << c.what << " layer " << i + 1;
      EXPECT_NEAR(t.angle[i], c.angle[i], 1e-9) << c.what << " layer " << i + 1;
    }
  }
  EXPECT_EQ(BuildSliceFileName(3), "FotoSch03.TMP");
  EXPECT_EQ(BuildSliceFileName(12), "FotoSch12.TMP");
}

class LayerHatchingRun : public relieftest::ReliefWindowTest {
 protected:
  std::vector<TVectorRecord> Records(const std::string& name) const {
    const std::string b = Get(name);
    std::vector<TVectorRecord> r(b.size() / 13);
    std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
  }
};

// A relief whose highest and lowest cells agree has no layers: message 2359,
// the relief and the path file as they were.
TEST_F(LayerHatchingRun, AFlatReliefIsRefused) {
  const std::string flat =
      relieftest::Bytes(relieftest::Header16(3, 3, 0.01f, 50, 50), std::vector<int16_t>(9, int16_t(50)));
  Put("RELAR0.TMR", flat);
  Put("WLayer0.TMP", "kept");
  Answer("key Enter\n");
  EXPECT_FALSE(HatchReliefInLayers(Settings(4, 0, 0, -1, 0.25f)));
  EXPECT_NE(Transcript().find("Bild zu klein oder ohne Kontrast"), std::string::npos) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), flat);
  EXPECT_EQ(Get("WLayer0.TMP"), "kept");
}

// A stepped pyramid of 40 x 40 cells (0.5 mm): the path file holds the
// tool header and hatch lines inside the relief's box; the relief comes
// back unchanged and no slice or scratch file stays.
TEST_F(LayerHatchingRun, APyramidIsHatchedInsideItsBox) {
  std::vector<int16_t> cells;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) cells.push_back(int16_t(20 * (4 - std::max(std::abs(x - 20), std::abs(y - 20)) / 5)));
  int16_t low = 32767, high = -32768;
  for (int16_t c : cells) low = std::min(low, c), high = std::max(high, c);
  const std::string relief = relieftest::Bytes(relieftest::Header16(40, 40, 0.01f, low, high, 0, 0), cells);
  Put("RELAR0.TMR", relief);
  ASSERT_TRUE(HatchReliefInLayers(Settings(2, 0, 0, 45, 0.25f)));
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> r = Records("WLayer0.TMP");
  ASSERT_GT(r.size(), 14u);
  EXPECT_EQ(r[0].type, 1);
  EXPECT_EQ(r[4].type, 150) << "the tool header";
  EXPECT_EQ(r.back().type, 9) << "the block is closed";
  int lines = 0;
  for (size_t i = 12; i + 1 < r.size(); ++i) {
    if (r[i].type != 10 && r[i].type != 11) continue;
    ++lines;
    // Header16 puts the cells 0.5 mm apart in X and 0.25 mm in Y.
    EXPECT_TRUE(r[i].x >= -2.0f && r[i].x <= 20.5f && r[i].y >= -1.0f && r[i].y <= 10.5f)
        << i << ": " << r[i].x << " " << r[i].y;
  }
  EXPECT_GT(lines, 10);
  EXPECT_EQ(Get("RELAR0.TMR"), relief);
  for (int i = 1; i <= 2; ++i) EXPECT_FALSE(Exists(BuildSliceFileName(i))) << i;
  EXPECT_FALSE(Exists("VekH2R0.H2R"));
  EXPECT_FALSE(Exists("VekH2R1.H2R"));

  // A second distance of 50 % keeps the lines half a spacing short of the
  // contours: less hatch length than without it.
  auto hatchLength = [](const std::vector<TVectorRecord>& records) {
    double length = 0;
    for (size_t i = 13; i < records.size(); ++i)
      if (records[i].type == 10 && (records[i - 1].type == 10 || records[i - 1].type == 11))
        length += std::hypot(records[i].x - records[i - 1].x, records[i].y - records[i - 1].y);
    return length;
  };
  const double plain = hatchLength(r);
  TLayerHatchSettings apart = Settings(2, 0, 0, 45, 0.25f);
  apart.secondDistance = 50;
  ASSERT_TRUE(HatchReliefInLayers(apart));
  const double shorter = hatchLength(Records("WLayer0.TMP"));
  EXPECT_GT(plain, 0);
  EXPECT_LT(shorter, plain);
  EXPECT_GT(shorter, 0);
}

// The slices go through "Scan0.TMP": a scanned picture there comes back
// byte for byte with its size (the globals and block 8); without one the
// raster is left empty. The run still hatches.
TEST_F(LayerHatchingRun, TheScannedPictureComesBackAsItWas) {
  std::vector<int16_t> cells;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) cells.push_back(int16_t(20 * (4 - std::max(std::abs(x - 20), std::abs(y - 20)) / 5)));
  const std::string relief = relieftest::Bytes(relieftest::Header16(40, 40, 0.01f, 0, 80, 0, 0), cells);
  for (const auto& c : torvtest::kScannedPictureCases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", relief);
    Put("WLayer0.TMP", "");
    torvtest::PutScannedPicture(dir_, c.withPicture, true);
    const auto before = torvtest::ScanSettingsBytes();
    ASSERT_TRUE(HatchReliefInLayers(Settings(2, 0, 0, 45, 0.25f)));
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_GT(Records("WLayer0.TMP").size(), 14u) << "the layers were hatched";
    EXPECT_EQ(Get("RELAR0.TMR"), relief);
    torvtest::ExpectScannedPictureKept(dir_, c.withPicture);
    EXPECT_EQ(torvtest::ScanSettingsBytes(), before);
  }
  ScanRasterWidth = ScanRasterHeight = 0;
}

// Each layer's lines lie in the band between its slice and the next (the
// last layer's slice alone), as python3-shapely builds the slices from the
// cells: a pyramid of four steps in two layers, hatched at 90 degrees
// (layer 1) and 0 (layer 2), so that a line's direction names its layer.
TEST_F(LayerHatchingRun, EachLayersLinesLieInItsBand) {
  std::vector<int16_t> cells;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) cells.push_back(int16_t(20 * (4 - std::max(std::abs(x - 20), std::abs(y - 20)) / 5)));
  int16_t low = 32767, high = -32768;
  for (int16_t c : cells) low = std::min(low, c), high = std::max(high, c);
  Put("RELAR0.TMR", relieftest::Bytes(relieftest::Header16(40, 40, 0.01f, low, high, 0, 0), cells));
  ASSERT_TRUE(HatchReliefInLayers(Settings(2, 0, 0, -2, 0.25f)));
  EXPECT_EQ(ErrorCode, 0);
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "raster" / "check_hatch_bands.py").string();
  const torvtest::TContourCheck check = torvtest::RunPythonScript(
      script, {(dir_ / "RELAR0.TMR").string(), (dir_ / "WLayer0.TMP").string(), "2", "90", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace layer_hatching_test
