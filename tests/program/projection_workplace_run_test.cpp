// The projection workplace in the real program, headless: the relief
// module's surface chooser (page 50, "Regelflächen") opens the workplace
// with the cylinder unit entered; the drawing line of layer 0 is projected
// in drawing mode ("Projizieren"), "Zurück" leaves the unit, "Polyradius"
// (9939) reaches the several-radii code (not built: the not-available box),
// "Exportieren" (9926) writes the path layers as DIN/ISO dialect 0, and
// "Projektion beenden" leaves with "VekAR1.TMP" empty. numpy reads the
// projected path layer back; gcode-toolpath reads the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "projection/projection_params.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "tests/projection/numpy_records.h"
#include "milling_session.h"

namespace projection_workplace_run_test {

namespace {

using namespace torvtest;

std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }
std::string SideItem(int i) { return Click(920, 76 + 17 * i) + Pause(300); }
std::string Key(const char* name) { return std::string("key ") + name + "\n" + Pause(300); }
const std::string kModuleRelief = Click(415, 8) + Click(436, 34) + Pause(300);
const std::string kCylinderLine = Click(955, 181);  // "Radius/Zylinder" in the chooser
constexpr int kPage50 = 5, kChooserOnPage50 = 4, kLeaveOnPage50 = 7;
// Side menu 34 (the cylinder) and 31 (the workplace).
constexpr int kPassOnPage34 = 5, kBackOnPage34 = 13;
constexpr int kPathsToLayerOnPage31 = 18, kSeveralRadiiOnPage31 = 3, kExportOnPage31 = 19, kLeaveOnPage31 = 25;
// The export menu's line to all formats, its "DIN/ISO" entry, dialect row 0 and OK.
const std::string kAllFormats = Click(968, 467);  // the menu opens at the clicked side item
const std::string kDinIso = Click(920, 667);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);

void PutFloat(const fs::path& home, int16_t block, int at, float v) { PutParamBytes(home, block, at, &v, 4); }

std::string FixtureRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 4, 0, 11, 10.0f, 10.0f, 0.01f, 0, 0, 0, "Walze");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int16_t cell = 0; cell < 12; ++cell) bytes.append(reinterpret_cast<const char*>(&cell), 2);
  return bytes;
}

// The cylinder of the defaults on the layout area 100 x 100: axis along X at
// y 50, trough height 25, radius 50; the ball radius 1 of tool 0 makes the
// working radius 49. The line crosses the axis at x 20.
constexpr float kBall = 1, kPlunge = 0.5f, kHeight = 25, kRadius = 50;
double Trough(double y) {
  const double q = kRadius - kBall, u = y - 50;
  if (u * u > q * q) return 0;
  const double raw = std::sqrt(q * q - u * u);
  return raw > q - kHeight ? raw - (q - kHeight) : 0;
}

// Message n as data/messages.tsv holds it (UTF-8, as the transcript shows it).
std::string MessageText(int n) {
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "data" / "messages.tsv");
  const std::string key = std::to_string(n) + "\t";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return "(message " + std::to_string(n) + " missing)";
}

using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;

std::vector<TRec> ReadRecords(const fs::path& file) { return ReadRecordsWithNumpy(file); }

class ProjectionWorkplaceRun : public ::testing::Test {
 protected:
  // TORV_TRIAL_SHOTS=folder keeps the screenshots for a look.
  void TearDown() override {
    const char* keep = std::getenv("TORV_TRIAL_SHOTS");
    if (keep == nullptr) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home_.Path(), ec))
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
  TempFolder home_;
};

TEST_F(ProjectionWorkplaceRun, ChooserOpensTheCylinderADrawingLineIsProjectedAndExportedAsDinIso) {
  const fs::path& home = home_.Path();
  CopyShippedFiles(home);
  ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
  WriteFile(home / "RELAR0.TMR", FixtureRelief());
  WriteFile(home / "Layer0.TMP", Records({Rec(11, 20, 30), Rec(10, 20, 70)}));
  const int16_t layer0 = 0;
  PutParamBytes(home, 3, 89, &layer0, 2);  // the current layer
  // Drawing mode, steps of 1 mm; tool 0 with ball radius 1, plunge depth 0.5.
  PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);
  PutFloat(home, kProjectionParamsBlock, 17, 1);
  PutFloat(home, kProjectionParamsBlock, 21, 1);
  const int tool = 0;
  PutFloat(home, kToolTableBlock, tool + 42, kPlunge);
  PutFloat(home, kToolTableBlock, tool + 50, 0.5f);   // tip radius
  PutFloat(home, kToolTableBlock, tool + 58, kBall);
  PutFloat(home, kToolTableBlock, tool + 66, 0.6f);   // XY feed, m/min
  PutFloat(home, kToolTableBlock, tool + 70, 0.3f);   // Z feed, m/min
  const int16_t station = 1;
  PutParamBytes(home, kToolTableBlock, tool + 82, &station, 2);

  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage50);
  s += SideItem(kChooserOnPage50) + kCylinderLine + Pause(300) + Shot(home_, "workplace.png");
  s += SideItem(kPassOnPage34) + Key("F1") + Pause(300) + Shot(home_, "projected.png");
  s += SideItem(kBackOnPage34) + Shot(home_, "page31.png");
  // The path layers are deleted when the program ends: a copy goes into the
  // empty drawing layer 5 (its row in the layer list).
  s += SideItem(kPathsToLayerOnPage31) + Click(580, 158);
  s += SideItem(kSeveralRadiiOnPage31) + Key("Enter");
  s += SideItem(kExportOnPage31) + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += "text P0\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc");
  s += SideItem(kLeaveOnPage31) + Shot(home_, "relief.png");
  s += SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");

  // The projected line (copied from "PLayer0.TMP" into layer 5): a tool
  // header of kind 23, then the start and every point
  // of the line with the trough's depth plus the plunge depth.
  const std::vector<TRec> layer = ReadRecords(home / "Layer5.TMP");
  ASSERT_GT(layer.size(), 14u) << transcript;
  EXPECT_EQ(layer[9].type, 155);
  EXPECT_EQ(layer[9].x, 23);
  int points = 0;
  for (size_t i = 12; i < layer.size(); ++i) {
    const TRec& r = layer[i];
    if (r.type != 12) continue;
    ++points;
    EXPECT_EQ(r.x, 20) << i;
    EXPECT_NEAR(r.z, Trough(r.y) + kPlunge, 1e-3) << "at y " << r.y;
  }
  EXPECT_GE(points, 30) << "1 mm steps over 40 mm";
  for (int n = 1; n < 16; ++n) EXPECT_FALSE(fs::exists(home / ("PLayer" + std::to_string(n) + ".TMP"))) << n;

  // 9939 is the several-radii unit: not built, it says so; the radius unit was not run again.
  EXPECT_NE(transcript.find(MessageText(4110)), std::string::npos) << transcript;

  // The program: gcode-toolpath reads it; every cut lies on the line at x 20
  // and its depth follows the trough (Z negative downward).
  fs::path program;
  for (const auto& entry : fs::directory_iterator(home))
    if (entry.path().stem() == "P0") program = entry.path();
  ASSERT_FALSE(program.empty()) << "no exported program\n" << transcript;
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  int cuts = 0;
  double deepest = 0, lastX = 0, lastY = 0;
  for (const millingrun::TToolMove& m : read.moves) {
    const double x = m.x, y = m.y, z = m.z;
    const bool sameXY = std::fabs(x - lastX) < 1e-6 && std::fabs(y - lastY) < 1e-6;
    lastX = x;
    lastY = y;
    if (m.motion == "G0") {
      EXPECT_GE(z, -1e-6) << "no rapid into the work at " << x << " " << y;
      continue;
    }
    if (sameXY) {  // the plunge at the start: down to the surface, never below the point's depth
      EXPECT_LE(-z, Trough(y) + kPlunge + 2e-3) << "plunge at y " << y;
      continue;
    }
    ++cuts;
    EXPECT_NEAR(x, 20, 1e-3);
    EXPECT_NEAR(-z, Trough(y) + kPlunge, 2e-3) << "at y " << y;
    deepest = std::max(deepest, -z);
  }
  EXPECT_GE(cuts, 30) << read.out;
  EXPECT_NEAR(deepest, Trough(50) + kPlunge, 2e-3);

  // Leaving the workplace empties the vector store.
  EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
}

}  // namespace

}  // namespace projection_workplace_run_test
