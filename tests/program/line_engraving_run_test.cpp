// The line engraving through the real menus, headless. A user lays out a
// new relief (1 mm cells, flat) on layer 1 and on page 49 opens "Gravur
// einstellen", which keeps the settings of new lines as they come (the
// standard profile "#Rad003.000", subtract, spline, ZAkt 0.2, step 0.05),
// then "Gravurlinie": a spline through (20, 25), (40, 30), (60, 20) and a
// last point (80, 25) given with the right button, "=" pressed four times
// before each further point (ZAkt 0.4, 0.6, 0.8). The list holds the line
// (3 spans of the curve resolution, control records at the given points),
// the property line and the copy are stored, numpy finds the groove of the
// standard profile hung from its top along the curve, deeper at every
// later point; "Neu berechnen" without the copy rebuilds it byte for byte.
// A line ended with Esc instead of the right button is engraved as well; a
// click on the side menu while an edited line's point waits for its place
// leaves the point where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_open_save.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace line_engraving_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 49 lines 10 "Gravur einstellen" and 11 "Gravurlinie"; the settings
// popup stands at the left edge, 160 pixels below the graphic area's top.
constexpr int kSetUp = 9, kNewLine = 10;
constexpr int kSetUpOk = 10;
std::string SetUpRow(int row) { return Click(41, 262 + 21 * (row - 1)) + Pause(200); }
const std::string kRaiseFour = Key("=") + Key("=") + Key("=") + Key("=");

std::vector<TVectorRecord> RecordsOf(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class LineEngravingRun : public ReliefSessionTest {};

TEST_F(LineEngravingRun, ASplineEngravedThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage49);
  s += Shot(home_, "41-page49.png") + SideItem(kSetUp) + Shot(home_, "42-settings.png") + SetUpRow(kSetUpOk);
  s += SideItem(kNewLine) + Click(ScreenX(20), ScreenY(25)) + kRaiseFour + Pause(100);
  s += Click(ScreenX(40), ScreenY(30)) + kRaiseFour + Pause(100);
  s += Click(ScreenX(60), ScreenY(20)) + kRaiseFour + Pause(100) + Shot(home_, "43-drawing.png");
  s += Click(ScreenX(80), ScreenY(25), "right") + Pause(300) + Shot(home_, "44-engraved.png");
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "line_engraving_", {"RELAR0.TMR", "Layer1.TMP", "Standard.LG1"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string properties = Read("EIGENSCH.TMP");
  EXPECT_NE(properties.find("#000001\r\nLINGRA \"#Rad003.000\" 1 5 0 3\r\n"), std::string::npos) << properties;
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));

  // The line: a start, the first point twice, 3 spans of n points, a
  // control record at each given point with its ZAkt.
  const std::vector<TVectorRecord> line = RecordsOf(Read("Layer1.TMP"));
  ASSERT_GE(line.size(), 9u);
  EXPECT_EQ(line[0].type, kRecContourStart);
  EXPECT_EQ(float(line[0].z), -1001.0f);
  std::vector<TVectorRecord> controls;
  size_t curve = 0;
  for (size_t i = 2; i < line.size(); ++i) {
    if (line[i].type == kRecLinePoint) controls.push_back(line[i]);
    else if (line[i].type == kRec3DPoint) ++curve;
  }
  ASSERT_EQ(controls.size(), 4u);
  const float want[] = {0.2f, 0.4f, 0.6f, 0.8f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(float(controls[i].z), want[i], 1e-5) << i;
  EXPECT_EQ(curve % 3, 0u);
  EXPECT_GE(curve, 6u);

  const std::string made = Read("RELAR0.TMR");
  const TRelief r = ReliefOf(made);
  ASSERT_GT(r.zUnit, 0);
  // Deeper at every later given point: the cell nearest to it (at most
  // half a cell diagonal off the groove's axis) never below its ZAkt.
  double depth[4] = {};
  for (int i = 0; i < 4; ++i) {
    depth[i] = -r.At(controls[size_t(i)].x, controls[size_t(i)].y) * r.zUnit;
    EXPECT_LE(depth[i], want[i] + 0.001) << i;
    EXPECT_GT(depth[i], want[i] - 0.25) << i;
  }
  for (int i = 1; i < 4; ++i) EXPECT_GT(depth[i], depth[i - 1]) << i;
  // numpy: the groove of the standard profile along the curve.
  std::string flat = made;
  std::fill(flat.begin() + 128, flat.end(), '\0');
  WriteFile(home_.Path() / "FLAT.TMR", flat);
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_textures.py").string();
  const TContourCheck check =
      RunPythonScript(script, {"engraving", (home_.Path() / "RELAR0.TMR").string(), (home_.Path() / "FLAT.TMR").string(),
                               (home_.Path() / "Layer1.TMP").string(), (home_.Path() / "Standard.LG1").string(), "5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("deepest"), std::string::npos) << check.out;

  // A later start: the copy deleted, the relief emptied, "Neu berechnen".
  ExpectRecomputedFromEmpty(home_, made);
}

// Esc ends the line as the right button does: the line through the
// clicked points is engraved and its copy stored, not stopped by the Esc
// that ended the input.
TEST_F(LineEngravingRun, ALineEndedWithEscIsEngraved) {
  PutParamBytes(home_.Path(), kReliefSettingsBlock, 6, std::string(1, '\x03'));  // the relief shaded
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage49);
  s += SideItem(kSetUp) + SetUpRow(kSetUpOk) + SideItem(kNewLine);
  s += Click(ScreenX(20), ScreenY(25)) + Click(ScreenX(40), ScreenY(30)) + Click(ScreenX(60), ScreenY(20));
  s += Key("Esc") + Pause(300) + Shot(home_, "51-esc.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "line_engraving_esc_", {"RELAR0.TMR", "Layer1.TMP"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(Read("EIGENSCH.TMP").find("LINGRA "), std::string::npos) << Read("EIGENSCH.TMP");
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the copy of the engraved relief";
  EXPECT_GE(RecordsOf(Read("Layer1.TMP")).size(), 9u) << "the curve through the three points";
  const TRelief r = ReliefOf(Read("RELAR0.TMR"));
  ASSERT_GT(r.rows, 0);
  EXPECT_LT(r.At(40, 30), 0) << "the groove through the middle point";
  EXPECT_EQ(r.At(40, 45), 0) << "away from the line";
  // The groove runs along the whole curve: some 40 mm of 1 mm cells.
  int engraved = 0;
  for (double x = 20; x <= 60; x += 1)
    for (double y = 15; y <= 35; y += 1) engraved += r.At(x, y) < 0;
  EXPECT_GE(engraved, 35) << "cells engraved along the line";
}

// A stored line edited ("Objekt bearbeiten" on page 48, the line's middle
// point): "Punkte verschieben" (row 4 of the edit popup at the right edge)
// picks the middle point, and a click on the side menu while the point
// waits for its place is no place: applied (row 15), the list and the
// relief are those of the same edit that let the point go with Esc.
TEST_F(LineEngravingRun, AClickOnTheSideMenuWhileAPointMovesLeavesTheLine) {
  const auto editRow = [](int row) { return Click(930, 262 + 21 * (row - 1)) + Pause(200); };
  std::string line = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage49);
  line += SideItem(kSetUp) + SetUpRow(kSetUpOk) + SideItem(kNewLine);
  line += Click(ScreenX(20), ScreenY(25)) + Click(ScreenX(40), ScreenY(30)) + Click(ScreenX(60), ScreenY(20));
  line += Key("Esc") + Pause(300) + SideItem(11) + SideItem(kPage48) + SideItem(kEdit);
  line += Click(ScreenX(40), ScreenY(30)) + Pause(300) + editRow(4) + Click(ScreenX(40), ScreenY(30)) + Pause(200);
  const std::string apply = Key("Esc") + editRow(15) + Pause(300) + "close\n" + Pause(300);
  std::map<std::string, std::string> after;
  for (const auto& [how, wait] : {std::pair<std::string, std::string>{"esc", Key("Esc")},
                                  {"side menu", Click(920, 76 + 17 * 2) + Pause(200)}}) {
    TempFolder home;
    CopyShippedFiles(home.Path());
    ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    PutLayoutArea100x50(home.Path());
    const TRunResult run = RunHeadless(home, line + wait + apply);
    ASSERT_TRUE(run.finished) << how;
    EXPECT_NE(ReadFile(home.Path() / "EIGENSCH.TMP").find("LINGRA "), std::string::npos) << how;
    after[how] = ReadFile(home.Path() / "Layer1.TMP") + ReadFile(home.Path() / "RELAR0.TMR");
    EXPECT_GT(after[how].size(), 128u) << how;
  }
  EXPECT_TRUE(after["side menu"] == after["esc"]) << "the middle point where it was";
}

}  // namespace

}  // namespace line_engraving_run_test
