// The pattern in an area through the real menus, headless. A user draws a
// 60 x 30 rectangle on layer 0, enters the relief module, lays out a new
// relief on layer 1 (flat) and opens "Texturen", "Muster in Fläche": the
// chooser steps to kind 45 (round domes, no profile), spacing 10 x 10, OK.
// Domes stand at the 10 mm grid points inside the rectangle, nothing
// outside it; the line and the copy are stored; "Neu berechnen" in a run of
// its own gives the relief byte for byte. "Muster entlang Linie" on a 60 mm
// line: the chooser steps to kind 2 (domes), spacing 10 and equalising 1
// as they come: seven domes 10 mm apart from end to end. Kind 3 (rows and
// columns) with a profile drawn in the editor, kind 44 (elliptic caps)
// sized in the grid-values form, and kind 24 (bars turned with a slanted
// line) are checked cell by cell with numpy (check_area_patterns.py) and
// recomputed from their lines with the copies deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace area_pattern_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 49 line 1 "Texturen"; the texture popup's row 3 "Muster in Fläche".
constexpr int kPatternRow = 3, kLinePatternRow = 6;
// The pattern dialog stands 144 pixels below the graphic area's top: its
// row 2 (the kind) and OK row 19; the chooser below its preview: row 1
// next, row 3 OK.
inline std::string PatternRow(int row) { return Click(925, 246 + 21 * (row - 1)) + Pause(100); }
inline std::string ChooserRow(int row) { return Click(925, 263 + 21 * (row - 1)) + Pause(50); }
constexpr int kKindRow = 2, kOkRow = 19, kLineOkRow = 20;

using AreaPatternRun = ReliefSessionTest;

// Layer 0: the rectangle 10..70 x 10..40; the relief module with a new
// relief on layer 1, page 49; texture row 3 on the rectangle's left side;
// kind 45 through the chooser; OK.
std::string PatternSession(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "10 10", "70 40") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kTextures) + TextureRow(kPatternRow) + Click(ScreenX(10), ScreenY(25)) + Pause(200);
  s += Shot(home, "11-pattern-dialog.png") + PatternRow(kKindRow) + Pause(100);
  for (int i = 1; i < 45; ++i) s += ChooserRow(1);
  s += Shot(home, "12-chooser.png") + ChooserRow(3) + Pause(100);
  return s + Shot(home, "13-kind45.png") + PatternRow(kOkRow) + Pause(300) + Shot(home, "14-domes.png");
}

TEST_F(AreaPatternRun, DomesOnTheGridInsideTheRectangleRecomputedByteForByte) {
  const std::string s = PatternSession(home_) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "pattern-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string store = ReadFile(home_.Path() / "EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nMUSTFL 45.000 10.000 10.000 1.000 1.000 0.000 0.000 1.000 1.000 1.000 \"\" "
                       "0.000 1.000 0.000 0.000 0.000 0.000\r\n"),
            std::string::npos)
      << store;
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::string relief = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  // 1 mm cells from (0, 0), the top row first.
  auto cell = [&](int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, relief.data() + 128 + (size_t(50 - y) * 101 + size_t(x)) * 2, 2);
    return v;
  };
  // The grid: columns from 10 + 5, rows from 40 - 5, every 10 mm; a dome of
  // radius 1 at each point inside, its top near 1 mm.
  int domes = 0;
  for (int y = 35; y > 10; y -= 10)
    for (int x = 15; x < 70; x += 10) {
      EXPECT_GT(cell(x, y), 0) << x << " " << y;
      domes += cell(x, y) > 0;
      EXPECT_LE(cell(x + 3, y), 0) << "between the domes " << x << " " << y;
    }
  EXPECT_EQ(domes, 18);
  for (int y = 0; y <= 50; ++y)
    for (int x = 0; x <= 100; ++x)
      if (x < 10 || x > 70 || y < 10 || y > 40) {
        EXPECT_LE(cell(x, y), 0) << "outside " << x << " " << y;
      }

  // "Neu berechnen" in a run of its own: page 49 "Zurück", page 48 "Neu
  // berechnen"; the copy merged into the emptied relief, byte for byte.
  TempFolder again;
  CopyShippedFiles(again.Path());
  ASSERT_EQ(RunHeadless(again, StartScript()).exitCode, 0);
  PutLayoutArea100x50(again.Path());
  const std::string r = PatternSession(again) + SideItem(kBackOnPage49) + SideItem(kPage48) +
                        SideItem(kRecompute) + Shot(again, "21-recomputed.png") + "close\n" + Pause(300);
  ASSERT_TRUE(RunHeadless(again, r).finished);
  KeepTrialShots(again, "pattern-recompute-");
  const std::string recomputed = ReadFile(again.Path() / "RELAR0.TMR");
  ASSERT_EQ(recomputed.size(), relief.size());
  EXPECT_TRUE(recomputed.substr(128) == relief.substr(128)) << "the recompute changed cells";
}

// A field of the grid-values form cleared and typed; its OK.
inline std::string FormField(int y, const char* value) {
  std::string s = Click(615, y);
  for (int i = 0; i < 8; ++i) s += "key Backspace\n";
  return s + "text " + value + "\n" + Pause(50);
}
const std::string kFormOk = Click(618, 286) + Pause(200);

// The rectangle, the relief and the pattern dialog as in PatternSession;
// the chooser steps `steps` times to the kind, `settings` are the dialog
// lines before OK.
std::string PatternKindSession(const TempFolder& home, int steps, const std::string& settings,
                               const char* shotPrefix) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "10 10", "70 40") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kTextures) + TextureRow(kPatternRow) + Click(ScreenX(10), ScreenY(25)) + Pause(200);
  s += PatternRow(kKindRow) + Pause(100);
  for (int i = 0; i < steps; ++i) s += ChooserRow(1);
  s += ChooserRow(3) + Pause(100) + settings + Shot(home, (std::string(shotPrefix) + "-dialog.png").c_str());
  return s + PatternRow(kOkRow) + Pause(300) + Shot(home, (std::string(shotPrefix) + "-relief.png").c_str());
}

// A pattern kind with what it needs set in the dialog, the line it stores
// and the numpy check of its cells (check_area_patterns.py).
struct TPatternKindCase {
  const char* name;
  int chooserSteps;
  std::string settings;
  const char* storedLine;
  std::vector<std::string> checkArgs;  // after the mode and the relief: the profile's place is "PROFILE"
};

// The first file of that name under the folder, or an empty path.
fs::path FindUnder(const fs::path& folder, const char* name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

TEST_F(AreaPatternRun, HatchWithADrawnProfileAndCapsWhereTheGridPutsThem) {
  // Kind 3 (rows and columns) with a profile drawn in the editor (row 3): a
  // straight fall from 5 mm to 0 over 5 mm. Kind 44 (elliptic caps) with
  // sizes 3 and 3 from the grid-values form (row 6): radii 3 in X, 9 in Y.
  const std::string editorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
  const std::vector<TPatternKindCase> cases = {
      {"hatch", 2, PatternRow(3) + Pause(200) + editorFall,
       "MUSTFL 3.000 10.000 10.000 1.000 1.000 0.000 0.000 1.000 1.000 1.000 \"LINE0001.PLI\" 0.000 1.000 0.000 "
       "0.000 0.000 0.000\r\n",
       {"hatch", "RELIEF", "PROFILE", "10", "10", "70", "40", "3", "10", "10"}},
      {"caps", 43, PatternRow(6) + Pause(200) + FormField(393, "3") + FormField(409, "3") + kFormOk,
       "MUSTFL 44.000 10.000 10.000 1.000 1.000 0.000 0.000 3.000 3.000 1.000 \"\" 0.000 1.000 0.000 0.000 0.000 "
       "0.000\r\n",
       {"caps", "RELIEF", "10", "10", "70", "40", "10", "10", "3", "3"}},
  };
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_area_patterns.py").string();
  for (const TPatternKindCase& k : cases) {
    SCOPED_TRACE(k.name);
    TempFolder home;
    CopyShippedFiles(home.Path());
    ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    PutLayoutArea100x50(home.Path());
    const std::string s = PatternKindSession(home, k.chooserSteps, k.settings, k.name) + "close\n" + Pause(300);
    TRunResult run = RunHeadless(home, s);
    KeepTrialShots(home, std::string(k.name) + "-");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(home.Path() / "transcript.txt").find("msgbox|"), std::string::npos);
    const std::string store = ReadFile(home.Path() / "EIGENSCH.TMP");
    EXPECT_NE(store.find(std::string("#000001\r\n") + k.storedLine), std::string::npos) << store;
    const fs::path relief = home.Path() / "RELAR0.TMR";
    std::vector<std::string> args = k.checkArgs;
    for (std::string& a : args) {
      if (a == "RELIEF") a = relief.string();
      if (a == "PROFILE") a = FindUnder(home.Path(), "LINE0001.PLI").string();
    }
    const TContourCheck check = RunPythonScript(script, args);
    EXPECT_EQ(check.exitCode, 0) << check.out;
    const std::string cells = ReadFile(relief);

    // With its copy deleted, a new relief and "Neu berechnen" compute the
    // pattern anew from its line: byte for byte.
    ASSERT_TRUE(fs::remove(home.Path() / "RO000001.TMR"));
    const std::string again = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) +
                              SideItem(kRecompute) + "close\n" + Pause(300);
    run = RunHeadlessIn(home.Path(), again, "");
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(fs::exists(home.Path() / "RO000001.TMR")) << "the copy made again";
    EXPECT_TRUE(ReadFile(relief) == cells) << "the recompute changed cells";
  }
}

TEST_F(AreaPatternRun, SevenDomesAlongASixtyMillimetreLine) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawLine, "20 25", "80 25") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kTextures) + TextureRow(kLinePatternRow) + Click(ScreenX(50), ScreenY(25)) + Pause(200);
  s += Shot(home_, "31-line-dialog.png") + PatternRow(kKindRow) + Pause(100) + ChooserRow(1) + ChooserRow(3);
  s += PatternRow(kLineOkRow) + Pause(300) + Shot(home_, "32-line-domes.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "line-pattern-");
  ASSERT_TRUE(run.finished);
  const std::string store = ReadFile(home_.Path() / "EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nMUSTLI 2.000 \"\" 10.000 1.000 1.000 1.000 1.000 0.000 1.000 N 0.000 1.000\r\n"),
            std::string::npos)
      << store;
  const std::string relief = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  auto cell = [&](int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, relief.data() + 128 + (size_t(50 - y) * 101 + size_t(x)) * 2, 2);
    return v;
  };
  for (int x = 20; x <= 80; x += 10) {
    EXPECT_GT(cell(x, 25), 0) << x;
    EXPECT_LE(cell(x + 5, 25), 0) << "between the domes " << x;
  }
  EXPECT_LE(cell(15, 25), 0);
  EXPECT_LE(cell(85, 25), 0);
}

TEST_F(AreaPatternRun, BarsTurnedWithASlantedLineDrawnWithAChosenProfile) {
  // A 60 mm line from (20, 10) to (68, 46); kind 24 (the bar, stroke shape
  // 1) with the falling profile from the editor (row 3), turned with the
  // line (row 6), spacing 10 and equalising 1: seven bars along the line.
  constexpr int kTurnRow = 6;
  const std::string editorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawLine, "20 10", "68 46") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kTextures) + TextureRow(kLinePatternRow) + Click(ScreenX(44), ScreenY(28)) + Pause(200);
  s += PatternRow(kKindRow) + Pause(100);
  for (int i = 1; i < 24; ++i) s += ChooserRow(1);
  s += ChooserRow(3) + PatternRow(3) + Pause(200) + editorFall + PatternRow(kTurnRow);
  s += Shot(home_, "61-bars-dialog.png") + PatternRow(kLineOkRow) + Pause(300) + Shot(home_, "62-bars.png");
  TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  KeepTrialShots(home_, "bars-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string store = ReadFile(home_.Path() / "EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nMUSTLI 24.000 \"LINE0001.PLI\" 10.000 1.000 1.000 1.000 1.000 0.000 1.000 J "
                       "0.000 1.000\r\n"),
            std::string::npos)
      << store;
  const fs::path relief = home_.Path() / "RELAR0.TMR";
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_area_patterns.py").string();
  const TContourCheck check = RunPythonScript(
      script, {"line", relief.string(), FindUnder(home_.Path(), "LINE0001.PLI").string(), "20", "10", "68", "46",
               "10", "1"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("stamps 7 "), std::string::npos) << check.out;
  const std::string cells = ReadFile(relief);

  ASSERT_TRUE(fs::remove(home_.Path() / "RO000001.TMR"));
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) + SideItem(kRecompute);
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(ReadFile(relief) == cells) << "the recompute changed cells";
}

}  // namespace

}  // namespace area_pattern_run_test
