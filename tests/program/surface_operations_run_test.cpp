// Surface operations through the real menus, headless. A user draws a
// circle (centre 50 25, radius 20) and a line on layer 0, enters the relief
// module and lays out a new relief on layer 1, then adds one operation on
// the circle: "Flächen" > "Schräge 3 Punkte" with the heights 0, 2 and 1
// typed for the points the dialog places at the corners of the circle's
// box (every inside cell the plane within one Z unit, check_surfaces.py
// plane3); "Schräge 4 Punkte" with 0, 0, 2, 2 (the ruled surface, plane4);
// "Muster" > "Ballfläche" with block 62's defaults (the fitted
// radii, the dome per cell, check_surfaces.py ball); "Flächen" >
// "Randfläche" of height 1 without edge profile (the inside exactly
// round(1 / Z unit)); "Verlauf" from a point reference at the circle's
// top, "Profilübergang" along the line with two profiles made in the
// editor and "Polygonradius" along the line (each against its numpy
// computation in check_surfaces.py); the plane with its letter 'r' (points
// stored relative to the box corner). Each is stored with its line; a
// second start lays the relief out again, which recomputes the list, and
// runs "Neu berechnen": the relief is byte for byte that of the first start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace surface_operations_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage48Bar = 3, kPage49Bar = 4, kPage50Bar = 5, kPlane3 = 0, kPlane4 = 1, kBall = 2, kGradient = 2,
              kTransition = 3, kPolygonRadius = 4, kEdgeSurface = 5, kRecomputeLine = 5;
// The rows of the plane's popup, 32 pixels below the top of the drawing area.
inline std::string PlaneRow(int row) { return Click(925, 134 + 21 * (row - 1)); }

std::string DrawCircleAndLine() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawCircleCentre, "50 25", "20");
  s += Drawn(kDrawLine, "30 25", "70 25") + Key("Esc");
  return s + "key ctrl+a\n" + Pause(300);
}

// The first object of the relief's list (its chain up to the next start)
// into CHAIN.TMP of the folder.
void WriteFirstChain(const fs::path& home, size_t moreRecordsThan = 1) {
  const std::string bytes = ReadFile(home / "Layer1.TMP");
  std::vector<TVectorRecord> list(bytes.size() / sizeof(TVectorRecord));
  ASSERT_GT(list.size(), moreRecordsThan);
  std::memcpy(list.data(), bytes.data(), list.size() * sizeof(TVectorRecord));
  std::vector<TVectorRecord> chain = {list[0]};
  for (size_t i = 1; i < list.size() && list[i].type != 11; ++i) chain.push_back(list[i]);
  WriteFile(home / "CHAIN.TMP",
            torvtest::RecordFileBytes(chain));
}

// The stored line of the first object, without its keyword.
std::string FirstLine(const std::string& store, const std::string& keyword) {
  const size_t at = store.find("#000001\r\n" + keyword + " ");
  if (at == std::string::npos) return "";
  const size_t from = at + 9 + keyword.size() + 1;
  return store.substr(from, store.find('\r', from) - from);
}

// The words of a stored line.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A second start lays the relief out again (which recomputes the list) and
// runs "Neu berechnen": the relief must be the one of the first start.
void ExpectRecomputedByteForByte(const TempFolder& home, const std::string& relief) {
  ExpectLaidOutAgainAs(home, relief);
}

TContourCheck CheckSurfaces(const std::vector<std::string>& args) {
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_surfaces.py").string();
  return RunPythonScript(script, args);
}

class SurfaceOperationsRun : public ReliefSessionTest {
 protected:
  // Runs a script through the menus (its shots kept with shotPrefix): it
  // ends, exits 0 and shows no message box.
  void RunThroughTheMenus(const std::string& s, const std::string& shotPrefix = "") {
    const TRunResult run = RunHeadless(home_, s);
    if (!shotPrefix.empty()) KeepTrialShots(home_, shotPrefix);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  }
};

TEST_F(SurfaceOperationsRun, ThreePointPlaneThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kPlane3) + Click(ScreenX(50), ScreenY(45));
  s += PlaneRow(4) + Typed("2") + PlaneRow(6) + Typed("1") + "shot plane_dialog.png\n" + PlaneRow(19);
  s += "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s, "plane_"));
  // The points at the corners of the circle's box (a polygon of the circle).
  const std::string store = Read("EIGENSCH.TMP");
  ASSERT_NE(store.find("#000001\r\nSCHR\x8EG "), std::string::npos) << store;
  const std::vector<std::string> f = Words(FirstLine(store, "SCHR\x8EG"));
  ASSERT_EQ(f.size(), 14u) << store;
  EXPECT_NEAR(std::stod(f[0]), 30, 0.05);
  EXPECT_NEAR(std::stod(f[1]), 45, 0.05);
  EXPECT_EQ(f[2], "0");
  EXPECT_NEAR(std::stod(f[3]), 70, 0.05);
  EXPECT_EQ(f[5], "2");
  EXPECT_NEAR(std::stod(f[7]), 5, 0.05);
  EXPECT_EQ(f[8], "1");
  EXPECT_EQ(f[9] + " " + f[10] + " " + f[11] + " " + f[12] + " " + f[13], "4 a 0 0 0") << "a three-point plane";
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  ASSERT_NO_FATAL_FAILURE(WriteFirstChain(home_.Path(), 10));
  const TContourCheck check =
      CheckSurfaces({"plane3", (home_.Path() / "RELAR0.TMR").string(), "0", (home_.Path() / "CHAIN.TMP").string(), "4",
                     f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  ExpectRecomputedByteForByte(home_, relief);
}

// "Schräge 4 Punkte" with the heights 0, 0, 2, 2: the ruled surface (the
// left and right sides of the box interpolated per row and joined across).
TEST_F(SurfaceOperationsRun, FourPointPlaneThroughTheMenus) {
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kPlane4) + Click(ScreenX(50), ScreenY(45));
  s += PlaneRow(6) + Typed("2") + PlaneRow(8) + Typed("2") + PlaneRow(19) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s));
  const std::string store = Read("EIGENSCH.TMP");
  ASSERT_NE(store.find("#000001\r\nSCHR\x8EG "), std::string::npos) << store;
  const std::vector<std::string> f = Words(FirstLine(store, "SCHR\x8EG"));
  ASSERT_EQ(f.size(), 14u) << store;
  EXPECT_EQ(f[2] + f[5] + f[8] + f[13], "0022") << store;
  EXPECT_NEAR(std::stod(f[11]), 70, 0.05) << "P4 at the box's lower right";
  ASSERT_NO_FATAL_FAILURE(WriteFirstChain(home_.Path(), 10));
  const TContourCheck check =
      CheckSurfaces({"plane4", (home_.Path() / "RELAR0.TMR").string(), "0", (home_.Path() / "CHAIN.TMP").string(), "4",
                     f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[11], f[12], f[13]});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

// "Muster" > "Ballfläche" on the circle of radius 20 with block 62's
// defaults (height 1): R_X = R_Y about (400 + 1) / 2, the cap times the edge
// profile per cell (check_surfaces.py ball), recomputed byte for byte.
TEST_F(SurfaceOperationsRun, BallSurfaceThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage49Bar);
  s += SideItem(kBall) + Click(ScreenX(50), ScreenY(45)) + Row(15) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s));
  const std::string store = Read("EIGENSCH.TMP");
  ASSERT_NE(store.find("#000001\r\nBALLFL "), std::string::npos) << store;
  const std::vector<std::string> f = Words(FirstLine(store, "BALLFL"));
  ASSERT_EQ(f.size(), 10u) << store;
  EXPECT_EQ(f[0], "1");
  EXPECT_EQ(f[1], "2") << "the radius edge profile";
  EXPECT_NEAR(std::stod(f[7]), 200.5, 0.5);
  EXPECT_NEAR(std::stod(f[8]), 200.5, 0.5);
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  ASSERT_NO_FATAL_FAILURE(WriteFirstChain(home_.Path(), 10));
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_surfaces.py").string();
  // The edge profile the dialog previewed, its length times the edge width.
  ASSERT_TRUE(fs::exists(home_.Path() / "VekAR2.TMP"));
  const TContourCheck check = RunPythonScript(
      script, {"ball", (home_.Path() / "RELAR0.TMR").string(), "0", (home_.Path() / "CHAIN.TMP").string(), "4", f[0],
               "1", f[4], f[5], f[6], f[7], f[8], (home_.Path() / "VekAR2.TMP").string()});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  ExpectRecomputedByteForByte(home_, relief);
}

// "Flächen" > "Randfläche" on the circle, height 1 without edge profile:
// the inside exactly round(1 / Z unit), recomputed byte for byte.
TEST_F(SurfaceOperationsRun, EdgeSurfaceThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kEdgeSurface) + Click(ScreenX(50), ScreenY(45)) + Row(14) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s));
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nRANDFL \".PLI\" 1 0 4 0\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  // An empty relief of the same grid as the one before the operation.
  TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  std::string before(reinterpret_cast<const char*>(&h), sizeof h);
  before.append(relief.size() - sizeof h, '\0');
  WriteFile(home_.Path() / "BEFORE.TMR", before);
  ASSERT_NO_FATAL_FAILURE(WriteFirstChain(home_.Path(), 10));
  const TContourCheck check =
      CheckSurfaces({"flat", (home_.Path() / "RELAR0.TMR").string(), (home_.Path() / "BEFORE.TMR").string(),
                     (home_.Path() / "CHAIN.TMP").string(), "4", "1", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  ExpectRecomputedByteForByte(home_, relief);
}

// "Flächen" > "Verlauf" on the circle: reference height 2, contour 0, the
// point reference picked at the circle's top vertex. The marks travel in the
// stored chain; every inside cell is numpy's ray interpolation from that
// point (check_surfaces.py gradient), recomputed byte for byte.
TEST_F(SurfaceOperationsRun, GradientFromAPointThroughTheMenusThenRecomputedByteForByte) {
  constexpr int kReferenceRow = 1, kPointRow = 3, kOkRow = 13;
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kGradient) + Click(ScreenX(50), ScreenY(45));
  s += PlaneRow(kReferenceRow) + Typed("2") + PlaneRow(kPointRow) + Click(ScreenX(50), ScreenY(45)) + Pause(300);
  s += "shot gradient_dialog.png\n" + PlaneRow(kOkRow) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s, "gradient_"));
  EXPECT_EQ(FirstLine(Read("EIGENSCH.TMP"), "VERLAU"), "2 0 4") << Read("EIGENSCH.TMP");
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  WriteFirstChain(home_.Path());
  // One vertex between the marks, at the circle's top.
  const std::string chain = Read("CHAIN.TMP");
  std::vector<TVectorRecord> records(chain.size() / sizeof(TVectorRecord));
  std::memcpy(records.data(), chain.data(), records.size() * sizeof(TVectorRecord));
  std::vector<size_t> marks;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].type == 12 && (records[i].z == -1.0f || records[i].z == -2.0f)) marks.push_back(i);
  ASSERT_EQ(marks.size(), 2u) << "the reference's two marks";
  EXPECT_EQ(records[marks[0]].z, -1.0f);
  EXPECT_EQ(marks[1] - marks[0], 2u) << "a point reference encloses one vertex";
  EXPECT_NEAR(records[marks[0] + 1].x, 50, 1.5);
  EXPECT_NEAR(records[marks[0] + 1].y, 45, 0.5);
  const TContourCheck check = CheckSurfaces({"gradient", (home_.Path() / "RELAR0.TMR").string(), "0",
                                             (home_.Path() / "CHAIN.TMP").string(), "4", "2", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(home_, relief);
}

// The quoted names of a stored line, in order.
std::vector<std::string> QuotedNames(const std::string& line) {
  std::vector<std::string> names;
  for (size_t at = line.find('"'); at != std::string::npos; at = line.find('"', line.find('"', at + 1) + 1))
    names.push_back(line.substr(at + 1, line.find('"', at + 1) - at - 1));
  return names;
}

// The x of a profile curve's last point (9-byte records; the editor's own
// records, types 135-139, left out): its length.
double ProfileLength(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  double length = -1;
  for (size_t at = 0; at + 9 <= bytes.size(); at += 9) {
    const uint8_t type = uint8_t(bytes[at]);
    if (type >= 135 && type <= 139) continue;
    float x = 0;
    std::memcpy(&x, bytes.data() + at + 1, sizeof x);
    length = x;
  }
  return length;
}

// "Flächen" > "Profilübergang" on the line (30 25 to 70 25): the first
// profile falls straight from 2 to 0 over 2, the second from 4 over 4, both
// made in the profile editor. The band is 4 wide at the start and 8 at the
// end, its heights blended along the line (check_surfaces.py transition);
// recomputed byte for byte.
TEST_F(SurfaceOperationsRun, ProfileTransitionAlongTheLineThroughTheMenusThenRecomputedByteForByte) {
  constexpr int kFirstRow = 1, kSecondRow = 2, kOkRow = 11;
  constexpr int kHeightField = 297, kWidthField = 329, kAngleField = 345;
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kTransition) + Click(ScreenX(40), ScreenY(25));
  s += Row(kFirstRow) + EditorField(kHeightField, "2") + EditorField(kWidthField, "2") +
       EditorField(kAngleField, "-45") + kEditorOk;
  s += Row(kSecondRow) + EditorField(kHeightField, "4") + EditorField(kWidthField, "4") +
       EditorField(kAngleField, "-45") + kEditorOk;
  s += "shot transition_dialog.png\n" + Row(kOkRow) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s, "transition_"));
  const std::string line = FirstLine(Read("EIGENSCH.TMP"), "LINVER");
  const std::vector<std::string> names = QuotedNames(line);
  ASSERT_EQ(names.size(), 2u) << Read("EIGENSCH.TMP");
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(line.substr(line.rfind('"') + 1), " 0 4") << "lower limit 0, mode ADD";
  const fs::path first = home_.Path() / "PROJECT" / names[0], second = home_.Path() / "PROJECT" / names[1];
  ASSERT_TRUE(fs::exists(first) && fs::exists(second)) << line;
  EXPECT_NEAR(ProfileLength(first), 2, 1e-5) << "the band 4 wide at the start";
  EXPECT_NEAR(ProfileLength(second), 4, 1e-5) << "8 wide at the end";
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  const TContourCheck check = CheckSurfaces({"transition", (home_.Path() / "RELAR0.TMR").string(), "0", "4", "30",
                                             "25", "70", "25", first.string(), second.string(), "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(home_, relief);
}

// "Flächen" > "Polygonradius" along the line (30 25 to 70 25) with a
// profile made in the editor that stays at 5 over the axis's 40: a half
// cylinder of radius 5 (check_surfaces.py radius), recomputed byte for byte.
TEST_F(SurfaceOperationsRun, PolygonRadiusAlongTheLineThroughTheMenusThenRecomputedByteForByte) {
  constexpr int kProfileRow = 1, kOkRow = 10;
  constexpr int kHeightField = 297, kTopField = 313, kWidthField = 329, kAngleField = 345, kEndAngleField = 361;
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kPolygonRadius) + Click(ScreenX(40), ScreenY(25));
  s += Row(kProfileRow) + EditorField(kHeightField, "5") + EditorField(kTopField, "40") +
       EditorField(kWidthField, "40") + EditorField(kAngleField, "0") + EditorField(kEndAngleField, "0") +
       "shot radius_editor.png\n" + kEditorOk;
  s += "shot radius_dialog.png\n" + Row(kOkRow) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s, "radius_"));
  const std::string line = FirstLine(Read("EIGENSCH.TMP"), "POLYRA");
  const std::vector<std::string> names = QuotedNames(line);
  ASSERT_EQ(names.size(), 1u) << Read("EIGENSCH.TMP");
  EXPECT_EQ(line.substr(line.rfind('"') + 1), " 0 4") << "base 0, mode ADD";
  const fs::path profile = home_.Path() / "PROJECT" / names[0];
  ASSERT_TRUE(fs::exists(profile)) << line;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  const TContourCheck check = CheckSurfaces({"radius", (home_.Path() / "RELAR0.TMR").string(), "0", "4", "30", "25",
                                             "70", "25", profile.string(), "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(home_, relief);
}

// "Schräge 3 Punkte" with the letter switched to 'r': P2 moved by typing
// 40 20 is stored relative to the corner of the circle's box, and so are P1
// and P3; the relief is the plane through the absolute points (the corner
// added back), recomputed byte for byte from the stored line.
TEST_F(SurfaceOperationsRun, ThreePointPlaneWithRelativePointsThroughTheDialog) {
  constexpr int kPoint2Row = 3, kHeight2Row = 4, kHeight3Row = 6, kLetterRow = 9, kOkRow = 19;
  std::string s = StartScript() + "wait 10\n" + DrawCircleAndLine() + kModuleRelief + NewReliefThen(kPage50Bar);
  s += SideItem(kPlane3) + Click(ScreenX(50), ScreenY(45)) + PlaneRow(kLetterRow);
  s += PlaneRow(kPoint2Row) + Typed("40 20") + PlaneRow(kHeight2Row) + Typed("2") + PlaneRow(kHeight3Row) + Typed("1");
  s += "shot relative_dialog.png\n" + PlaneRow(kOkRow) + "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunThroughTheMenus(s, "relative_"));
  const std::vector<std::string> f = Words(FirstLine(Read("EIGENSCH.TMP"), "SCHR\x8EG"));
  ASSERT_EQ(f.size(), 14u) << Read("EIGENSCH.TMP");
  EXPECT_EQ(f[10], "r");
  // The corner of the circle's box, from the stored chain.
  WriteFirstChain(home_.Path());
  const std::string chain = Read("CHAIN.TMP");
  std::vector<TVectorRecord> records(chain.size() / sizeof(TVectorRecord));
  std::memcpy(records.data(), chain.data(), records.size() * sizeof(TVectorRecord));
  ASSERT_GT(records.size(), 10u);
  double cornerX = records[0].x, cornerY = records[0].y;
  for (const TVectorRecord& r : records) {
    cornerX = std::min(cornerX, double(r.x));
    cornerY = std::min(cornerY, double(r.y));
  }
  EXPECT_NEAR(cornerX, 30, 0.05);
  EXPECT_NEAR(cornerY, 5, 0.05);
  EXPECT_NEAR(std::stod(f[3]), 40 - cornerX, 0.01) << "P2 stored relative to the corner";
  EXPECT_NEAR(std::stod(f[4]), 20 - cornerY, 0.01);
  EXPECT_NEAR(std::stod(f[0]), 0, 0.05) << "P1 at the box's upper left, relative";
  EXPECT_NEAR(std::stod(f[1]), 40, 0.05);
  std::vector<std::string> args = {"plane3", (home_.Path() / "RELAR0.TMR").string(), "0",
                                   (home_.Path() / "CHAIN.TMP").string(), "4"};
  for (int k = 0; k < 3; ++k) {
    args.push_back(std::to_string(std::stod(f[size_t(3 * k)]) + cornerX));
    args.push_back(std::to_string(std::stod(f[size_t(3 * k + 1)]) + cornerY));
    args.push_back(f[size_t(3 * k + 2)]);
  }
  const TContourCheck check = CheckSurfaces(args);
  EXPECT_EQ(check.exitCode, 0) << check.out;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  ExpectRecomputedByteForByte(home_, relief);
}

}  // namespace

}  // namespace surface_operations_run_test
