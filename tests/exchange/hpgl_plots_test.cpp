// The HP-GL import on outside plots: the seed corpus of the HP-GL fuzz
// target (fuzz/corpus/hpgl: hp2xx's test plots, pstoedit's output, the
// instruction cases) and cut and bit-flipped variants of each write whole
// records of line points and contour starts with finite numbers; hp2xx's
// plots import without a stop, and for those that do not scale (no SC, IP
// or IW) every pen-down segment lies on hp2xx's own reading of the file
// within one plotter unit. An EPS made here, turned into HP-GL by pstoedit,
// imports the same way.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/hpgl_inputs.h"
#include "tests/machine/hpgl_goldens.h"
#include "support/fuzz_replay.h"
#include "support/host_files.h"
#include "tests/view/view_screen.h"

namespace hpgl_plots_test {

namespace {

namespace fs = std::filesystem;

using HpglPlots = torvtest::TFuzzReplayTest;

// hp2xx writes its plot shifted by the window's low corner.
constexpr double kWindowLow = -100000;
constexpr double kPlotterUnit = 0.025;
constexpr double kLongSegment = 100;  // plotter units

struct TSegment {
  double x1, y1, x2, y2;
};


// The records of layers 0-15 after an input, each file whole records of
// type 10 or 11 with finite numbers and z 0.
std::vector<std::vector<TVectorRecord>> SoundLayers() {
  std::vector<std::vector<TVectorRecord>> layers;
  for (int n = 0; n < fuzzinput::kHpglInputLayers; ++n) {
    const std::string name = BuildLayerFileName(n);
    EXPECT_EQ(std::max<int64_t>(0, plat::FileSizeBytes(name)) % int64_t(kVectorRecordSize), 0) << name;
    layers.push_back(viewtest::ReadRecordFile(name));
    for (const TVectorRecord& r : layers.back()) {
      EXPECT_TRUE(r.type == kRecLinePoint || r.type == kRecContourStart) << int(r.type);
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << name;
      EXPECT_EQ(r.z, 0.0f);
    }
  }
  return layers;
}

double DistanceToSegment(double px, double py, const TSegment& s) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

// hp2xx's pen-down segments of a plot, in plotter units.
std::vector<TSegment> Hp2xxSegments(const fs::path& plot, const fs::path& dir) {
  const fs::path out = dir / "hp2xx.hpgl";
  const std::string low = std::to_string(int(kWindowLow)), high = std::to_string(int(-kWindowLow));
  const int rc = hpgltest::RunProgram({"hp2xx", "-q", "-t", "-m", "hpgl", "-x", low, "-X", high, "-y", low, "-Y", high, "-f",
                          out.string(), plot.string()},
                         dir / "hp2xx.log");
  EXPECT_EQ(rc, 0) << torvtest::ReadHostFile(dir / "hp2xx.log");
  const std::string text = torvtest::ReadHostFile(out);
  static const std::regex kMove(R"(P([UD])(-?[0-9.]+),(-?[0-9.]+);)");
  std::vector<TSegment> segments;
  double x = 0, y = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kMove); it != std::sregex_iterator(); ++it) {
    const double nx = std::stod((*it)[2]) + kWindowLow, ny = std::stod((*it)[3]) + kWindowLow;
    if ((*it)[1] == "D") segments.push_back({x, y, nx, ny});
    x = nx, y = ny;
  }
  return segments;
}

// Every pen-down segment of the import (its ends and its middle) lies within
// one plotter unit of hp2xx's segments; the number of segments compared.
size_t ExpectSegmentsOnHp2xx(const std::vector<std::vector<TVectorRecord>>& layers, const std::vector<TSegment>& ref) {
  size_t compared = 0;
  for (const std::vector<TVectorRecord>& layer : layers) {
    for (size_t i = 1; i < layer.size(); ++i) {
      if (layer[i].type != kRecLinePoint) continue;
      const double x1 = layer[i - 1].x / kPlotterUnit, y1 = layer[i - 1].y / kPlotterUnit;
      const double x2 = layer[i].x / kPlotterUnit, y2 = layer[i].y / kPlotterUnit;
      // The middle of a long segment too; the chords of arcs are short and
      // hp2xx's own chords cut the circle by up to 0.7 units.
      std::vector<std::pair<double, double>> checks = {{x1, y1}, {x2, y2}};
      if (std::hypot(x2 - x1, y2 - y1) > kLongSegment) checks.push_back({(x1 + x2) / 2, (y1 + y2) / 2});
      for (const auto& [px, py] : checks) {
        double best = 1e300;
        for (const TSegment& s : ref) best = std::min(best, DistanceToSegment(px, py, s));
        // Float records hold about 7 digits: at 100000 units 0.01 more.
        EXPECT_LE(best, 1.0 + 1e-7 * std::max(std::fabs(px), std::fabs(py))) << "segment to " << x2 << " " << y2;
      }
      ++compared;
    }
  }
  return compared;
}

TEST_F(HpglPlots, SeedsAndTheirVariantsWriteSoundRecords) {
  const auto seeds = torvtest::ReadCorpusSeeds("hpgl");
  ASSERT_GE(seeds.size(), 30u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    // Two of hp2xx's plots hold labels only, which are not drawn.
    const bool labelsOnly = name == "hp2xx_ascii.hp" || name == "hp2xx_char7.hp";
    EXPECT_NE(fuzzinput::ReadHpglInput(seed.data(), seed.size()), labelsOnly) << "the seed reaches the reader";
    SoundLayers();
    for (size_t cut : {size_t(1), size_t(17), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      fuzzinput::ReadHpglInput(seed.data(), cut);
      SoundLayers();
    }
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 3; i < flipped.size(); i += 7) flipped[i] ^= uint8_t(0x21 + i % 5);
    fuzzinput::ReadHpglInput(flipped.data(), flipped.size());
    SoundLayers();
  }
}

TEST_F(HpglPlots, Hp2xxPlotsImportWithoutAStopAndLieOnHp2xxsReading) {
  const auto seeds = torvtest::ReadCorpusSeeds("hpgl");
  size_t plots = 0, checked = 0;
  for (const auto& [name, seed] : seeds) {
    if (name.rfind("hp2xx_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++plots;
    fuzzinput::ReadHpglInput(seed.data(), seed.size());
    EXPECT_FALSE(LastHpglRead.stopped);
    const auto layers = SoundLayers();
    const std::string text(seed.begin(), seed.end());
    if (text.find("SC") != std::string::npos || text.find("IP") != std::string::npos ||
        text.find("IW") != std::string::npos)
      continue;
    // Line types are not taken over: hp2xx reads the plot without them, so
    // that its dashes do not leave gaps in the lines.
    static const std::regex kLineType("LT[^A-Za-z]*");
    const fs::path plot = fs::path(readers_->Path()) / "plot.hpgl";
    std::ofstream(plot, std::ios::binary) << std::regex_replace(text, kLineType, "");
    const std::vector<TSegment> ref = Hp2xxSegments(plot, readers_->Path());
    if (ExpectSegmentsOnHp2xx(layers, ref) > 0) ++checked;
  }
  EXPECT_GE(plots, 30u);
  EXPECT_GE(checked, 8u) << "plots compared with hp2xx";
}

// A rectangle, a circle and a curve in PostScript points.
constexpr const char* kShapesEps = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 200 200
newpath 10 10 moveto 190 10 lineto 190 150 lineto 10 150 lineto closepath stroke
newpath 100 80 40 0 360 arc closepath stroke
newpath 20 170 moveto 60 190 100 170 180 190 curveto stroke
showpage
)";

TEST_F(HpglPlots, PstoeditsHpglImportsOntoTheShapes) {
  const fs::path dir = readers_->Path();
  std::ofstream(dir / "shapes.eps") << kShapesEps;
  const fs::path plot = dir / "shapes.hpgl";
  ASSERT_EQ(hpgltest::RunProgram({"pstoedit", "-q", "-f", "hpgl", (dir / "shapes.eps").string(), plot.string()}, dir / "ps.log"), 0)
      << torvtest::ReadHostFile(dir / "ps.log");
  const std::string text = torvtest::ReadHostFile(plot);
  ASSERT_TRUE(fuzzinput::ReadHpglInput(reinterpret_cast<const uint8_t*>(text.data()), text.size())) << text;
  EXPECT_FALSE(LastHpglRead.stopped);
  const auto layers = SoundLayers();
  EXPECT_GT(ExpectSegmentsOnHp2xx(layers, Hp2xxSegments(plot, dir)), 40u);
  // The rectangle's corners and the circle, in millimetres (1 pt = 25.4 / 72 mm).
  constexpr double kPt = 25.4 / 72;
  int corners = 0, onCircle = 0;
  for (const auto& layer : layers) {
    for (const TVectorRecord& r : layer) {
      for (const auto& [cx, cy] : {std::pair{10, 10}, std::pair{190, 10}, std::pair{190, 150}, std::pair{10, 150}})
        corners += std::hypot(r.x - cx * kPt, r.y - cy * kPt) < 0.03;
      onCircle += std::fabs(std::hypot(r.x - 100 * kPt, r.y - 80 * kPt) - 40 * kPt) < 0.05;
    }
  }
  EXPECT_GE(corners, 5) << "four corners, the first twice";
  EXPECT_GE(onCircle, 20);
}

}  // namespace

}  // namespace hpgl_plots_test
