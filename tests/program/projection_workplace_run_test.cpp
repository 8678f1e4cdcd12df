// The projection workplace in the real program, headless: the relief
// module's surface chooser (page 50, "Regelflächen") opens the workplace
// with the cylinder unit entered; the drawing line of layer 0 is projected
// in drawing mode ("Projizieren"), "Zurück" leaves the unit, "Polyradius"
// (9939) is entered and left again, "Exportieren" (9926) writes the path layers as DIN/ISO dialect 0, and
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
#include "frame/projection_params.h"
#include "support/contour_checker.h"
#include "support/counting_relief.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "tests/projection/numpy_records.h"
#include "milling_session.h"
#include "projection_session.h"
#include "relief_session.h"

namespace projection_workplace_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::Shot;
using namespace projectionrun;
using reliefrun::kModuleRelief;
using reliefrun::SideItem;

const std::string kCylinderLine = Click(955, 283);  // "Radius/Zylinder" in the chooser
constexpr int kPage50 = 5, kChooserOnPage50 = 10, kLeaveOnPage50 = 17;
// Side menu 34 (the cylinder) and 31 (the workplace).
constexpr int kPassOnPage34 = 5, kBackOnPage34 = 13;
// Side menu 39 (several radii).
constexpr int kSenseOnPage39 = 1, kAxisOnPage39 = 2, kProfileOnPage39 = 3, kPreviewOnPage39 = 5, kPassOnPage39 = 6,
              kBackOnPage39 = 13;
constexpr int kPathsToLayerOnPage31 = 18, kSeveralRadiiOnPage31 = 3, kExportOnPage31 = 19, kLeaveOnPage31 = 25;
// The export menu's line to all formats, its "DIN/ISO" entry, dialect row 0 and OK.
const std::string kAllFormats = Click(968, 467);  // the menu opens at the clicked side item
const std::string kDinIso = Click(920, 667);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);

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


using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;

std::vector<TRec> ReadRecords(const fs::path& file) { return ReadRecordsWithNumpy(file); }

class ProjectionWorkplaceRun : public ::testing::Test {
 protected:
  // TORV_TRIAL_SHOTS=folder keeps the screenshots for a look.
  void TearDown() override { KeepTrialShots(home_.Path()); }
  TempFolder home_;
};

TEST_F(ProjectionWorkplaceRun, ChooserOpensTheCylinderADrawingLineIsProjectedAndExportedAsDinIso) {
  const fs::path& home = home_.Path();
  CopyShippedFiles(home);
  ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
  WriteFile(home / "RELAR0.TMR", CountingRelief(3, 4, 11, "Walze"));
  WriteFile(home / "Layer0.TMP", Records({Rec(11, 20, 30), Rec(10, 20, 70)}));
  PutLayer0Current(home);
  // Drawing mode, steps of 1 mm; tool 0 with ball radius 1, plunge depth 0.5.
  PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);
  PutFloat(home, kProjectionParamsBlock, 17, 1);
  PutFloat(home, kProjectionParamsBlock, 21, 1);
  PutBallTool0(home, kPlunge, kBall);

  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage50);
  s += SideItem(kChooserOnPage50) + kCylinderLine + Pause(300) + Shot(home_, "workplace.png");
  s += SideItem(kPassOnPage34) + Key("F1") + Pause(300) + Shot(home_, "projected.png");
  s += SideItem(kBackOnPage34) + Shot(home_, "page31.png");
  // The path layers are deleted when the program ends: a copy goes into the
  // empty drawing layer 5 (its row in the layer list).
  s += SideItem(kPathsToLayerOnPage31) + Click(580, 158);
  s += SideItem(kSeveralRadiiOnPage31) + SideItem(kBackOnPage39);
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

  // 9939 is the several-radii unit: built, it says nothing of not being there.
  EXPECT_EQ(transcript.find(MessageFileText(4110)), std::string::npos) << transcript;

  // The program: gcode-toolpath reads it; every cut lies on the line at x 20
  // and its depth follows the trough (Z negative downward).
  const fs::path program = millingrun::ExportedProgram(home, "P0");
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


// The several-radii body ("Polyradius"): the chooser's second line opens the
// unit on side menu 39; "Profil laden" (8761) takes "PROJECT\WALZE.PLI";
// "Mulde" makes the trough a raised body and "Achse" turns the axis
// to Y (at x 50, the radius unit's byte). A drawing line across the axis is
// projected in drawing mode: numpy finds every point at the depth of the rule
// (check_several_radii.py) and gcode-toolpath reads the DIN/ISO program.
const std::string kSeveralRadiiLine = Click(955, 300);  // "Polyradius" in the chooser
const char* const kWalzeProfile = "10:10,50:20,90:20";

TEST_F(ProjectionWorkplaceRun, SeveralRadiiBodyLoadsItsProfileTurnsItsAxisAndProjectsARaisedBody) {
  const fs::path& home = home_.Path();
  CopyShippedFiles(home);
  ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
  WriteFile(home / "RELAR0.TMR", CountingRelief(3, 4, 11, "Walze"));
  fs::create_directories(home / "PROJECT");
  // A point file (9-byte records: type, x, y) as the profile editor saves it.
  std::string walze;
  for (const TVectorRecord& r : {Rec(11, 10, 10), Rec(10, 50, 20), Rec(10, 90, 20)})
    walze.append(reinterpret_cast<const char*>(&r), 9);
  WriteFile(home / "PROJECT" / "WALZE.PLI", walze);
  WriteFile(home / "Layer0.TMP", Records({Rec(11, 20, 40), Rec(10, 80, 40)}));
  PutLayer0Current(home);
  PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);
  PutFloat(home, kProjectionParamsBlock, 17, 1);
  PutFloat(home, kProjectionParamsBlock, 21, 1);
  PutFloat(home, kProjectionParamsBlock, 2625, 50);  // the axis position
  const uint8_t alongX = 1, trough = 1;
  PutParamBytes(home, kProjectionParamsBlock, 2637, &alongX, 1);
  PutParamBytes(home, kProjectionParamsBlock, 2638, &trough, 1);
  PutBallTool0(home, kPlunge, kBall);

  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage50);
  s += SideItem(kChooserOnPage50) + Shot(home_, "chooser.png") + kSeveralRadiiLine + Pause(300) +
       Shot(home_, "polyradius.png");
  s += SideItem(kProfileOnPage39) + "text WALZE.PLI\n" + Pause(50) + Key("Enter") + Pause(300) +
       Shot(home_, "profile.png");
  s += SideItem(kSenseOnPage39) + SideItem(kAxisOnPage39) + Shot(home_, "raised_y.png");
  s += SideItem(kPreviewOnPage39) + Shot(home_, "preview.png");
  s += SideItem(kPassOnPage39) + Key("F1") + Pause(300) + Shot(home_, "projected.png");
  s += SideItem(kBackOnPage39);
  s += SideItem(kPathsToLayerOnPage31) + Click(580, 158);
  s += SideItem(kExportOnPage31) + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += "text P0\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc");
  s += SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(transcript.find(MessageFileText(4110)), std::string::npos) << transcript;

  // The unit wrote its settings back: raised, the axis along Y at x 50.
  EXPECT_EQ(ReadParamBytes(home, kProjectionParamsBlock, 2638, 1), std::string(1, '\0')) << "raised";
  EXPECT_EQ(ReadParamBytes(home, kProjectionParamsBlock, 2637, 1), std::string(1, '\0')) << "the radius unit's axis byte";
  float position = 0;
  std::memcpy(&position, ReadParamBytes(home, kProjectionParamsBlock, 2625, 4).data(), 4);
  EXPECT_FLOAT_EQ(position, 50);
  // The profile was taken as it stands in the project.
  const std::vector<TRec> profile = ReadRecords(home / "ProjAr08.TMP");
  ASSERT_EQ(profile.size(), 3u) << transcript;
  EXPECT_EQ(profile[1].x, 50);
  EXPECT_EQ(profile[1].y, 20);

  // The projected line, copied into layer 5: kind 24, every point at the
  // rule's depth of the raised body offset by the ball, plus the plunge.
  const std::vector<TRec> layer = ReadRecords(home / "Layer5.TMP");
  ASSERT_GT(layer.size(), 14u) << transcript;
  EXPECT_EQ(layer[9].type, 155);
  EXPECT_EQ(layer[9].x, 24);
  const TContourCheck check = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_several_radii.py").string(),
      {(home / "Layer5.TMP").string(), kWalzeProfile, "1", "0", "0", "50", "0.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  int checked = 0;
  sscanf(check.out.c_str(), "points %d", &checked);
  EXPECT_GE(checked, 40) << check.out << " (1 mm steps over 60 mm; flat runs keep only their ends)";

  // The program: gcode-toolpath reads it; every cut lies on the line at y 40,
  // no rapid goes into the work.
  const fs::path program = millingrun::ExportedProgram(home, "P0");
  ASSERT_FALSE(program.empty()) << "no exported program\n" << transcript;
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const std::vector<millingrun::TToolMove> cuts = CheckedFeeds(read, false);
  double deepest = 0;
  for (const millingrun::TToolMove& m : cuts) {
    EXPECT_NEAR(m.y, 40, 1e-3);
    EXPECT_GE(m.x, 20 - 1e-3);
    EXPECT_LE(m.x, 80 + 1e-3);
    deepest = std::max(deepest, double(-m.z));
  }
  EXPECT_GE(cuts.size(), 10u) << read.out;
  EXPECT_NEAR(deepest, 21 + kPlunge, 2e-3) << "Rmax (20 and the ball) off the body";

  // The screen (drawing rectangle 42..595 x 207..760, top panel above it,
  // right panel beside it): the outline in colour 12 appears with the
  // profile; the top panel shows the crest along X, paper where the body is
  // low; after the turn to Y the right panel holds the crest, paper above the
  // last point (y 90); the grey preview has only greys and the outline.
  const TPicture entered = ReadPng(home / "polyradius.png");
  const TPicture loaded = ReadPng(home / "profile.png");
  const TPicture turned = ReadPng(home / "raised_y.png");
  const TPicture preview = ReadPng(home / "preview.png");
  for (const TPicture* pic : {&entered, &loaded, &turned, &preview}) ASSERT_TRUE(pic->error.empty()) << pic->error;
  constexpr uint32_t kColour12 = 0xFF2323;
  auto count = [](const TPicture& pic, int x1, int y1, int x2, int y2, const auto& test) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += test(pic.At(x, y)) ? 1 : 0;
    return n;
  };
  auto isColour12 = [](uint32_t c) { return c == kColour12; };
  EXPECT_EQ(count(entered, 42, 207, 595, 760, isColour12), 0) << "no profile, no outline";
  EXPECT_GT(count(loaded, 42, 207, 595, 760, isColour12), 600) << "two contours of 80 mm";
  EXPECT_LT(count(loaded, 42, 66, 595, 197, isColour12), count(entered, 42, 66, 595, 197, isColour12) * 9 / 10)
      << "the crest leaves paper above the narrow end";
  EXPECT_EQ(count(turned, 724, 210, 850, 250, isColour12), 0) << "beyond the last point no body";
  EXPECT_GT(count(loaded, 724, 210, 850, 250, isColour12), 500) << "the section's material at the panel's top";
  const int greys = count(preview, 42, 207, 595, 760, [](uint32_t c) {
    return (c >> 16) == ((c >> 8) & 0xFF) && (c >> 16) == (c & 0xFF) && c != 0 && c != 0xFFFFFF;
  });
  EXPECT_GT(greys, 20000) << "the shaded body";
  const int others = count(preview, 42, 207, 595, 760, [](uint32_t c) {
    return !((c >> 16) == ((c >> 8) & 0xFF) && (c >> 16) == (c & 0xFF)) && c != kColour12;
  });
  EXPECT_EQ(others, 0) << "depths beyond the grey ramp show in layer colours";
}

}  // namespace

}  // namespace projection_workplace_run_test
