// The relief textures through the real menus, headless. A user draws two
// squares and a circle in layer 0, enters the relief module, lays out a
// new relief on layer 1 (flat: every cell 0) and opens "Texturen": Sand
// with density 1 on the first square (scatter 0.2, add) fills every cell of
// the scan with a grain of 0 .. 0.2 mm and leaves the rest (numpy), its
// line and copy are stored; a chain (R 3, S 2, W 0.5, compensation 1) on
// the circle raises cells only within R + W of it; "Neu berechnen" gives
// the relief byte for byte. Sand on the second square accepted "InActiv"
// leaves the relief byte for byte and is stored without a copy. A cord on
// the circle with a profile drawn in the editor changes cells only within
// the profile's width and is recomputed byte for byte. Ornaments at a
// typed and a clicked point are caps where numpy puts them, each an
// operation of its own, recomputed byte for byte. "Sandstrahlen" scatters
// caps in a square as numpy stamps its shape list, an operation that
// "Neu berechnen" without its copy stamps again byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_textures_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 49 line 1 "Texturen"; the texture popup's rows (sand 5, chain 8)
// stand at the drawing area's right edge, lifted above the click.
constexpr int kSandRow = 5, kCordRow = 7, kChainRow = 8, kOrnamentRow = 9;
// The sand dialog: density row 2, active row 10, OK 11; the chain's OK 16.
constexpr int kSandDensity = 2, kSandActive = 10, kSandOk = 11, kChainOk = 16, kCordProfileRow = 1, kCordOk = 13,
              kOrnamentSize = 3, kOrnamentOk = 12;

// The records of a vector file.
std::vector<TVectorRecord> RecordsOf(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class ReliefTexturesRun : public ReliefSessionTest {
 protected:
  TContourCheck Check(const std::vector<std::string>& args) const {
    const std::string script =
        (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_textures.py").string();
    return RunPythonScript(script, args);
  }
  std::string Host(const char* name) const { return (home_.Path() / name).string(); }
  // Cells changed, and only within `reach` mm of layer 1's first contour:
  // numpy against the relief's empty copy (FLAT.TMR), the contour written
  // to CIRCLE.TMP and given back.
  void ExpectChangesNearTheCircle(const char* reach, std::vector<TVectorRecord>& circle) const {
    const std::string relief = Read("RELAR0.TMR");
    ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
    std::string flat = relief;
    std::fill(flat.begin() + 128, flat.end(), '\0');
    WriteFile(home_.Path() / "FLAT.TMR", flat);
    for (const TVectorRecord& r : RecordsOf(Read("Layer1.TMP"))) {
      if (r.type == 11 && !circle.empty()) break;
      circle.push_back(r);
    }
    ASSERT_GT(circle.size(), 10u);
    WriteFile(home_.Path() / "CIRCLE.TMP", torvtest::RecordFileBytes(circle));
    const TContourCheck near = Check({"near", Host("RELAR0.TMR"), Host("FLAT.TMR"), Host("CIRCLE.TMP"), reach});
    EXPECT_EQ(near.exitCode, 0) << near.out;
    EXPECT_EQ(near.out.find("changed 0"), std::string::npos) << near.out;
  }
};

// Layer 0: squares 5..25 x 15..35 and 80..95 x 20..35, a circle of radius
// 12 round (52, 25); then the relief module with a new relief on layer 1,
// page 49 shown.
std::string DrawingAndNewRelief() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "5 15", "25 35") + Key("Esc");
  s += Drawn(kDrawRectangle, "80 20", "95 35") + Key("Esc");
  s += Drawn(kDrawCircleCentre, "52 25", "12") + Key("Esc");
  return s + kSelectedIntoReliefModule + NewReliefThen(kPage49);
}

TEST_F(ReliefTexturesRun, SandThroughTheMenusThenRecomputedByteForByte) {
  // Sand on the first square (density 1); sand on the second accepted
  // inactive.
  std::string s = StartScript() + "wait 10\n" + DrawingAndNewRelief();
  s += SideItem(kTextures) + Shot(home_, "11-textures.png") + TextureRow(kSandRow);
  s += Click(ScreenX(5), ScreenY(25)) + Pause(200);  // the first square's left side
  s += Shot(home_, "12-sand-dialog.png") + Row(kSandDensity) + Typed("1") + Row(kSandOk) + Pause(300);
  s += Shot(home_, "13-sand.png");
  s += SideItem(kTextures) + TextureRow(kSandRow) + Click(ScreenX(80), ScreenY(28)) + Pause(200);
  s += Row(kSandActive) + Row(kSandOk) + Pause(300) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "sand-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nSAND__ 0.000 0.200 1.000 4.000\r\n"), std::string::npos) << store;
  EXPECT_NE(store.find("#000002\r\nSAND__ 0.000 0.200 3.000 132.000\r\n"), std::string::npos) << store;
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  EXPECT_FALSE(fs::exists(home_.Path() / "RO000002.TMR")) << "an inactive sand is not computed";
  const std::string sand = Read("RELAR0.TMR");
  ASSERT_EQ(sand.size(), 128u + 2 * 51 * 101);
  // The flat relief before: the sand's relief with every cell 0.
  std::string flat = sand;
  std::fill(flat.begin() + 128, flat.end(), '\0');
  WriteFile(home_.Path() / "FLAT.TMR", flat);
  const std::vector<TVectorRecord> list = RecordsOf(Read("Layer1.TMP"));
  ASSERT_GE(list.size(), 10u);
  EXPECT_EQ(float(list[0].z), -1001.0f);
  EXPECT_EQ(float(list[5].z), -1002.0f);
  WriteFile(home_.Path() / "SQUARE.TMP", Read("Layer1.TMP").substr(0, 5 * sizeof(TVectorRecord)));
  const TContourCheck check =
      Check({"sand", Host("RELAR0.TMR"), Host("FLAT.TMR"), Host("SQUARE.TMP"), "0", "0.2", "4"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("inside 420"), std::string::npos) << check.out;

  // "Neu berechnen" in a run of its own (a fresh start knows no relief
  // layer before a new relief, and a new relief drops the copies): after
  // the sand, page 49 "Zurück", page 48 "Neu berechnen". The relief is the
  // copy merged into the emptied relief, byte for byte (numpy), and the
  // inactive sand is left out.
  TempFolder again;
  s = StartScript() + "wait 10\n" + DrawingAndNewRelief();
  s += SideItem(kTextures) + TextureRow(kSandRow) + Click(ScreenX(5), ScreenY(25)) + Pause(200);
  s += Row(kSandDensity) + Typed("1") + Row(kSandOk) + Pause(300);
  s += SideItem(kTextures) + TextureRow(kSandRow) + Click(ScreenX(80), ScreenY(28)) + Pause(200);
  s += Row(kSandActive) + Row(kSandOk) + Pause(300);
  s += SideItem(kBackOnPage49) + SideItem(kPage48) + Shot(again, "31-page48.png") + SideItem(kRecompute);
  s += Shot(again, "32-recomputed.png") + "close\n" + Pause(300);
  CopyShippedFiles(again.Path());
  ASSERT_EQ(RunHeadless(again, StartScript()).exitCode, 0);
  PutLayoutArea100x50(again.Path());
  run = RunHeadless(again, s);
  KeepTrialShots(again, "recompute-");
  ASSERT_TRUE(run.finished);
  const std::string cylinderScript =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_cylinder.py").string();
  const std::string before = (again.Path() / "FLAT.TMR").string();
  WriteFile(again.Path() / "FLAT.TMR", flat);
  const TContourCheck recomputed = RunPythonScript(
      cylinderScript, {"chain", (again.Path() / "RELAR0.TMR").string(), before, "4",
                       (again.Path() / "RO000001.TMR").string()});
  EXPECT_EQ(recomputed.exitCode, 0) << recomputed.out;
  EXPECT_FALSE(fs::exists(again.Path() / "RO000002.TMR"));
}

// "Sandstrahlen" (page 48) on the first square with the dialog's values
// as offered (heights 0.1 .. 0.2, extent 1, density 3, turned ellipses,
// add): the caps of the shape list it leaves in "VekAR3.TMP" are the
// relief's change (numpy), every cap lies within the square grown by the
// extent with a height from the range; the square and the list go to the
// operation list as one operation with its line and copy, and with the copy
// deleted "Neu berechnen" after a new relief stamps the same caps again.
TEST_F(ReliefTexturesRun, ScatteredCapsFromPage48FillTheSquare) {
  constexpr int kScatteredCaps = 3, kCapsOk = 14;
  std::string s = StartScript() + "wait 10\n" + DrawingAndNewRelief() + SideItem(kBackOnPage49) + SideItem(kPage48);
  s += SideItem(kScatteredCaps) + Click(ScreenX(5), ScreenY(25)) + Pause(200) + Shot(home_, "60-caps-dialog.png");
  s += Row(kCapsOk) + Pause(300) + Shot(home_, "61-caps.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "caps-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nSTREUF 0.100 0.200 1.000 3.000 0.000 2.000 4.000\r\n"),
            std::string::npos)
      << Read("EIGENSCH.TMP");
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::vector<TVectorRecord> shapes = RecordsOf(Read("VekAR3.TMP"));
  ASSERT_GE(shapes.size(), 3u * 20);
  for (size_t i = 0; i + 2 < shapes.size(); i += 3) {
    SCOPED_TRACE(i);
    ASSERT_EQ(shapes[i].type, 11);
    const float x = shapes[i].x, y = shapes[i].y, h = shapes[i + 1].z;
    EXPECT_TRUE(x > 4.5f && x < 25.5f && y > 14.5f && y < 35.5f) << x << " " << y;
    EXPECT_TRUE(h >= 0.1f && h <= 0.2f) << h;
  }
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  std::string flat = relief;
  std::fill(flat.begin() + 128, flat.end(), '\0');
  WriteFile(home_.Path() / "FLAT.TMR", flat);
  const TContourCheck caps = Check({"caps", Host("RELAR0.TMR"), Host("FLAT.TMR"), Host("VekAR3.TMP"), "4"});
  EXPECT_EQ(caps.exitCode, 0) << caps.out;
  EXPECT_EQ(caps.out.find("raised 0\n"), std::string::npos) << caps.out;
  // The operation list: the square, then the shapes, the first start the
  // list's mark and every later one a pen-up mark, heights and axes as in
  // the shape list.
  const std::vector<TVectorRecord> list = RecordsOf(Read("Layer1.TMP"));
  ASSERT_GE(list.size(), 5 + shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    const TVectorRecord& a = shapes[i];
    const TVectorRecord& b = list[5 + i];
    const float z = a.type != 11 ? float(a.z) : i == 0 ? -10001.0f : -10000.0f;
    const uint8_t type = a.type != 11 ? a.type : 10;
    ASSERT_TRUE(b.type == type && float(a.x) == float(b.x) && float(a.y) == float(b.y) && float(b.z) == z) << i;
  }
  EXPECT_EQ(float(list[0].z), -1001.0f) << "the square and its caps are operation 1";

  ASSERT_TRUE(fs::remove(home_.Path() / "RO000001.TMR"));
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) + SideItem(kRecompute);
  const TRunResult again = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(again.finished);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the copy made again";
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the recompute lost or changed the caps";
}

TEST_F(ReliefTexturesRun, ChainOnTheCircleRaisesCellsOnlyNearIt) {
  std::string s = StartScript() + "wait 10\n" + DrawingAndNewRelief();
  s += SideItem(kTextures) + TextureRow(kChainRow) + Click(ScreenX(52), ScreenY(37)) + Pause(200);
  s += Shot(home_, "20-chain-dialog.png") + Row(kChainOk) + Pause(300) + Shot(home_, "21-chain.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "chain-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nRKETTE 3.000 2.000 0.500 0.500 2.000 1.000 0.000 1.000 3.000"),
            std::string::npos)
      << Read("EIGENSCH.TMP");
  // R + W from the links' chords, which lie up to their sagitta (0.6 mm
  // here) inside the circle.
  std::vector<TVectorRecord> circle;
  ASSERT_NO_FATAL_FAILURE(ExpectChangesNearTheCircle("4.2", circle));
  EXPECT_EQ(float(circle[0].z), -1001.0f);
}

// A cord on the circle with a body profile drawn in the editor (a straight
// fall from 5 mm to 0 over 5 mm) and the dialog's other values as they
// come: cells change only within the profile's width of the circle, the
// line and the copy are stored, and with the copy deleted "Neu berechnen"
// after a new relief lays the cord again byte for byte.
TEST_F(ReliefTexturesRun, CordOnTheCircleStaysWithinItsProfileAndRecomputesByteForByte) {
  const std::string editorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
  std::string s = StartScript() + "wait 10\n" + DrawingAndNewRelief();
  s += SideItem(kTextures) + TextureRow(kCordRow) + Click(ScreenX(52), ScreenY(37)) + Pause(200);
  s += Row(kCordProfileRow) + Pause(300) + editorFall + Pause(200);
  s += Shot(home_, "40-cord-dialog.png") + Row(kCordOk) + Pause(300) + Shot(home_, "41-cord.png");
  TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  KeepTrialShots(home_, "cord-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nKORDEL \"LINE0001.PLI\""), std::string::npos)
      << Read("EIGENSCH.TMP");
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  std::vector<TVectorRecord> circle;
  ASSERT_NO_FATAL_FAILURE(ExpectChangesNearTheCircle("5", circle));
  const std::string relief = Read("RELAR0.TMR");

  ASSERT_TRUE(fs::remove(home_.Path() / "RO000001.TMR"));
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) + SideItem(kRecompute);
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the copy made again";
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the recompute changed cells";
}

// The ornament dialog's rows stand 144 pixels below the graphic area's top.
inline std::string OrnamentRow(int row) { return Click(925, 246 + 21 * (row - 1)) + Pause(100); }

// Ornaments at points: texture row 9, shape 1 (the elliptic cap) and add
// as they come, size 3 typed, OK; then one point typed (25 25) and one
// clicked near (75, 25), Esc ends. Each point is an operation
// of its own with its line and copy; numpy finds a cap of radius 3 at each
// stored point; with the copies deleted "Neu berechnen" gives the relief
// byte for byte.
TEST_F(ReliefTexturesRun, OrnamentsAtATypedAndAClickedPoint) {
  std::string s = StartScript() + "wait 10\n" + DrawingAndNewRelief();
  s += SideItem(kTextures) + TextureRow(kOrnamentRow) + Pause(200) + Shot(home_, "50-ornament-dialog.png");
  s += OrnamentRow(kOrnamentSize) + SpinTyped("3") + OrnamentRow(kOrnamentOk) + Pause(300);
  s += Typed("25 25") + Pause(300) + Click(ScreenX(75), ScreenY(25)) + Pause(300);
  s += Shot(home_, "505-placed.png") + Key("Esc") + Pause(300) + Shot(home_, "51-ornaments.png");
  TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  KeepTrialShots(home_, "ornament-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nORNPKT 3.000 1.000 4.000 \"\" 0.000\r\n"), std::string::npos) << store;
  EXPECT_NE(store.find("#000002\r\nORNPKT 3.000 1.000 4.000 \"\" 0.000\r\n"), std::string::npos) << store;
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) EXPECT_TRUE(fs::exists(home_.Path() / copy)) << copy;
  // The two point objects lead the relief layer, before the drawing's
  // contours left there.
  std::vector<TVectorRecord> list = RecordsOf(Read("Layer1.TMP"));
  ASSERT_GE(list.size(), 4u);
  list.resize(4);
  EXPECT_EQ(list[0].type, 11);
  EXPECT_EQ(list[1].type, 10);
  EXPECT_EQ(float(list[0].z), -1001.0f);
  EXPECT_EQ(float(list[2].z), -1002.0f);
  EXPECT_EQ(float(list[0].x), 25.0f) << "the typed point exactly";
  EXPECT_EQ(float(list[0].y), 25.0f);
  EXPECT_NEAR(list[2].x, 75, 1) << "the clicked point";
  EXPECT_NEAR(list[2].y, 25, 1);
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_ornaments.py").string();
  WriteFile(home_.Path() / "POINTS.TMP",
            torvtest::RecordFileBytes(list));
  const TContourCheck check = RunPythonScript(script, {Host("RELAR0.TMR"), Host("POINTS.TMP"), "3"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  const std::string relief = Read("RELAR0.TMR");

  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) fs::remove(home_.Path() / copy);
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) + SideItem(kRecompute);
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000002.TMR")) << "the copies made again";
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the recompute changed cells";
}

}  // namespace

}  // namespace relief_textures_run_test
