// The pattern in an area through the real menus, headless. A user draws a
// 60 x 30 rectangle on layer 0, enters the relief module, lays out a new
// relief on layer 1 (flat) and opens "Texturen", "Muster in Fläche": the
// chooser steps to kind 45 (round domes, no profile), spacing 10 x 10, OK.
// Domes stand at the 10 mm grid points inside the rectangle, nothing
// outside it; the line and the copy are stored; "Neu berechnen" in a run of
// its own gives the relief byte for byte. "Muster entlang Linie" on a 60 mm
// line: the chooser steps to kind 2 (domes), spacing 10 and equalising 1
// as they come: seven domes 10 mm apart from end to end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "relief_session.h"
#include "support/program_runner.h"

namespace area_pattern_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 49 line 1 "Texturen"; the texture popup's row 3 "Muster in Fläche".
constexpr int kPage49 = 4, kTextures = 0, kBackOnPage49 = 11;
inline std::string TextureRow(int row) { return Click(800, 82 + 21 * (row - 1)) + Pause(200); }
constexpr int kPatternRow = 3, kLinePatternRow = 6;
// The pattern dialog stands 144 pixels below the graphic area's top: its
// row 2 (the kind) and OK row 19; the chooser below its preview: row 1
// next, row 3 OK.
inline std::string PatternRow(int row) { return Click(925, 246 + 21 * (row - 1)) + Pause(100); }
inline std::string ChooserRow(int row) { return Click(925, 263 + 21 * (row - 1)) + Pause(50); }
constexpr int kKindRow = 2, kOkRow = 19, kLineOkRow = 20;

class AreaPatternRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    PutLayoutArea100x50(home_.Path());
  }
  TempFolder home_;
};

// Layer 0: the rectangle 10..70 x 10..40; the relief module with a new
// relief on layer 1, page 49; texture row 3 on the rectangle's left side;
// kind 45 through the chooser; OK.
std::string PatternSession(const TempFolder& home) {
  constexpr int kRectangle = 21;  // "Zeichnen" line
  std::string s = StartScript() + "wait 10\n" + kLayerZero + Click(115, 8) + Key("Esc");
  s += Click(920, 76 + 17 * kRectangle) + Typed("10 10") + Typed("70 40") + Key("Esc");
  s += "key ctrl+a\n" + Pause(300) + kModuleRelief + NewReliefThen(kPage49);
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

TEST_F(AreaPatternRun, SevenDomesAlongASixtyMillimetreLine) {
  constexpr int kLine = 2;  // "Zeichnen" line
  std::string s = StartScript() + "wait 10\n" + kLayerZero + Click(115, 8) + Key("Esc");
  s += Click(920, 76 + 17 * kLine) + Typed("20 25") + Typed("80 25") + Key("Esc");
  s += "key ctrl+a\n" + Pause(300) + kModuleRelief + NewReliefThen(kPage49);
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

}  // namespace

}  // namespace area_pattern_run_test
