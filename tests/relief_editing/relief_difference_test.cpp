// The combination with the background relief against numpy, its edge cases
// as rows of one table (itself, twice less, origins that differ, sums that
// saturate, cells without height), the shift by whole cells, and the
// difference menu's undo copy and refusals.
#include "relief/editing/relief_difference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "relief/core/relief_files.h"
#include "relief_core/relief_test_support.h"

namespace relief_difference_test {

namespace {

using relieftest::CellsOf;
using relieftest::HeaderOf;

class DifferenceTest : public relieftest::ReliefWindowTest {
 protected:
  // Where the menu opens: the popup's top at 268.
  static void AtMouse() {
    // The scripted clicks are fixed screen positions that count on the popup opening here, so this
    // is set before every menu call.
    MouseX = 300;
    MouseY = 300;
  }
  ::testing::AssertionResult Numpy(const std::string& after, const std::string& before, const std::string& other,
                                   int mode) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_pictures.py").string();
    const auto run = torvtest::RunPythonScript(
        script, {"combine", (dir_ / after).string(), (dir_ / before).string(), (dir_ / other).string(),
                 std::to_string(mode)});
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_pictures.py exit " << run.exitCode << ": " << run.out;
  }
};

TEST_F(DifferenceTest, RandomReliefsOfOtherUnitsAndOriginsCombineAsNumpyDoes) {
  // The fixed seed repeats the same reliefs on every run; a draw of 0 out of 0 to 12 makes about
  // one cell in thirteen a cell without height.
  std::mt19937 rng(1780);
  std::uniform_int_distribution<int> value(-30000, 30000), hole(0, 12);
  for (int mode = 0; mode < 3; ++mode) {
    std::vector<int16_t> a(9 * 13), b(9 * 13);
    for (auto& c : a) c = hole(rng) == 0 ? kNoHeightCell : int16_t(value(rng));
    for (auto& c : b) c = hole(rng) == 0 ? kNoHeightCell : int16_t(value(rng));
    // Grid and X and Y origins agree, or the combination would be refused; Z unit and Z origin
    // differ, so the cells cannot be combined as bare numbers. Cell 1000 is 1 + 1.5 = 2.5 mm here
    // but 2.5 - 4 = -1.5 mm in the background, a difference of 4 mm.
    const std::string before = relieftest::Bytes(relieftest::Header16(9, 13, 0.001f, -30000, 30000, 10, 20, 1.5f), a);
    Put("BEFORE.TMR", before);
    Put("RELAR0.TMR", before);
    Put("Hintergr.TMH", relieftest::Bytes(relieftest::Header16(9, 13, 0.0025f, -30000, 30000, 10, 20, -4.0f), b));
    ASSERT_TRUE(CombineReliefWithFile("Hintergr.TMH", uint8_t(mode))) << mode;
    EXPECT_TRUE(Numpy("RELAR0.TMR", "BEFORE.TMR", "Hintergr.TMH", mode)) << mode;
    // The header's range is that of the cells, with 0.
    const std::string after = Get("RELAR0.TMR");
    const std::vector<int16_t> cells = CellsOf(after);
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    // The minimum is taken over all cells, those without height included, and is then held at 0 or
    // below.
    EXPECT_EQ(HeaderOf(after).lowestCell, std::min<int16_t>(0, *lo)) << mode;
    EXPECT_EQ(HeaderOf(after).highestCell, std::max<int16_t>(0, *hi)) << mode;
  }
}

// One row of the table: combined is the result the call must return, and expected holds the
// current relief's cells afterwards, which after a refusal are the old ones.
struct TCombineCase {
  const char* what;
  std::vector<int16_t> current, other;
  float otherOriginX, otherOriginZ;
  uint8_t mode;
  bool combined;
  std::vector<int16_t> expected;
};

// Heights are combined in mm and go back to cells of the current relief. In the sum, cell 100 is 1
// + 0.5 = 1.5 mm, twice that is 3 mm, and (3 - 0.5) / 0.01 gives 250. Cell 30000 would give 60050
// and is held at 32767. The difference of -32000 and 32000 is -640 mm, cell -64050, held at -32766
// so that it does not turn into a cell without height.
TEST_F(DifferenceTest, CombinationEdgeCases) {
  // Current: Z unit 0.01, origin Z 0.5 (cell -50 is 0 mm).
  const std::vector<TCombineCase> cases = {
      {"itself, difference: 0 mm everywhere", {0, 10, 200, -7}, {0, 10, 200, -7}, 10, 0.5f, 0, true,
       {-50, -50, -50, -50}},
      {"itself, twice less: itself", {0, 10, 200, -7}, {0, 10, 200, -7}, 10, 0.5f, 2, true, {0, 10, 200, -7}},
      {"X origins 0.001 apart: nothing changes", {0, 10, 200, -7}, {0, 10, 200, -7}, 10.001f, 0.5f, 0, false,
       {0, 10, 200, -7}},
      {"sum above 32767 is 32767", {30000, 100, 1, 2}, {30000, 100, 1, 2}, 10, 0.5f, 1, true,
       {32767, 250, 52, 54}},
      {"difference below the range is -32766, never no height", {-32000, 0, 0, 0}, {32000, 0, 0, 0}, 10, 0.5f, 0,
       true, {-32766, -50, -50, -50}},
      {"no height in either keeps the current value", {kNoHeightCell, 40, 40, 3}, {5, kNoHeightCell, 40, 3}, 10,
       0.5f, 0, true, {kNoHeightCell, 40, -50, -50}},
  };
  for (const TCombineCase& c : cases) {
    // Both files are written anew for each row, since a combination that succeeds has changed the
    // current relief.
    Put("RELAR0.TMR", relieftest::Bytes(relieftest::Header16(2, 2, 0.01f, -100, 300, 10, 20, 0.5f), c.current));
    Put("Hintergr.TMH",
        relieftest::Bytes(relieftest::Header16(2, 2, 0.01f, -100, 300, c.otherOriginX, 20, c.otherOriginZ), c.other));
    EXPECT_EQ(CombineReliefWithFile("Hintergr.TMH", c.mode), c.combined) << c.what;
    const std::string after = Get("RELAR0.TMR");
    EXPECT_EQ(CellsOf(after), c.expected) << c.what;
    if (c.combined) {
      EXPECT_LE(HeaderOf(after).lowestCell, 0) << c.what;
      // In the first row all cells end at -50, so a highest value taken from the cells alone would
      // fail here; the range has to take in 0.
      EXPECT_GE(HeaderOf(after).highestCell, 0) << c.what;
    }
  }
}

TEST_F(DifferenceTest, ReliefsThatCannotBeCombinedChangeNothing) {
  const std::string current = relieftest::Bytes(relieftest::Header16(2, 2, 0.01f, 0, 9), std::vector<int16_t>{1, 2, 3, 4});
  // 1 x 4 has as many cells as 2 x 2, so the two files are equally long and only the grid in the
  // header tells them apart.
  const std::string otherRows = relieftest::Bytes(relieftest::Header16(1, 4, 0.01f, 0, 9), std::vector<int16_t>{1, 2, 3, 4});
  // The file with rows missing lacks just its last cell, 2 bytes, while its header still states
  // the full grid.
  const std::vector<std::pair<const char*, std::string>> others = {
      {"other grid", otherRows},
      {"rows missing", current.substr(0, current.size() - 2)},
      {"float relief", relieftest::Bytes(relieftest::HeaderFloat(2, 2), std::vector<float>{1, 2, 3, 4})},
      {"header cut short", current.substr(0, 60)},
  };
  for (const auto& [what, other] : others) {
    Put("RELAR0.TMR", current);
    Put("Hintergr.TMH", other);
    EXPECT_FALSE(CombineReliefWithFile("Hintergr.TMH", 0)) << what;
    EXPECT_EQ(Get("RELAR0.TMR"), current) << what;
  }
}

TEST_F(DifferenceTest, TheShiftMovesRowsUpAndCellsRightWithZerosBehind) {
  // 4 rows r0..r3 of 5 cells; cell value = 10 x row + column + 1.
  std::vector<int16_t> cells;
  // The value tells where a cell came from: 23 is row 2, column 2.
  for (int r = 0; r < 4; ++r)
    for (int i = 0; i < 5; ++i) cells.push_back(int16_t(10 * r + i + 1));
  const std::string source = relieftest::Bytes(relieftest::Header16(4, 5, 0.01f, 0, 50), cells);
  Put("S.TMR", source);
  // Target row r takes source row r plus the first number, and target column c takes source column
  // c minus the second. With 2, 2 the first row shows 21, 22, 23 from row 2, starting at column 2.
  // A shift of 7 is more than the 4 rows, so only zeros are left.
  struct {
    int a, b;
    std::vector<int16_t> expected;
  } cases[] = {
      {2, 2, {0, 0, 21, 22, 23, 0, 0, 31, 32, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-1, -1, {0, 0, 0, 0, 0, 2, 3, 4, 5, 0, 12, 13, 14, 15, 0, 22, 23, 24, 25, 0}},
      {7, 0, std::vector<int16_t>(20, 0)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ShiftReliefIntoFile("S.TMR", "T.TMH", c.a, c.b)) << c.a << " " << c.b;
    const std::string t = Get("T.TMH");
    EXPECT_EQ(t.substr(0, 128), source.substr(0, 128)) << "the header unchanged";
    EXPECT_EQ(CellsOf(t), c.expected) << c.a << " " << c.b;
  }
  // The loop left this file behind; without removing it, the check below could not show that a
  // shift of 0, 0 writes nothing.
  std::filesystem::remove(dir_ / "T.TMH");
  EXPECT_FALSE(ShiftReliefIntoFile("S.TMR", "T.TMH", 0, 0));
  EXPECT_FALSE(Exists("T.TMH")) << "a shift of nothing writes nothing";
}

// The menu: entry 1 makes the undo copy and combines; entry 4 replaces the
// background without an undo copy; cancel does nothing; without a
// background message 42.
TEST_F(DifferenceTest, TheMenuCopiesBeforeItCombinesAndEntryFourShifts) {
  const std::string current =
      relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, 0, 60), std::vector<int16_t>{10, 20, 30, 40, 50, 60});
  const std::string background =
      relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, 0, 60), std::vector<int16_t>{1, 2, 3, 4, 5, 6});
  Put("RELAR0.TMR", current);
  Put("Hintergr.TMH", background);
  AtMouse();
  Script("key Esc\n");
  ShowReliefDifferenceMenu();
  EXPECT_FALSE(Exists("RELAR0.BAK")) << "cancel makes no undo copy";
  EXPECT_EQ(Get("RELAR0.TMR"), current);
  // The popup at (300, 268): entry k from y = 296 + 21 (k - 1).
  AtMouse();
  Script("click 340 306\n");
  ShowReliefDifferenceMenu();
  EXPECT_EQ(Get("RELAR0.BAK"), current);
  EXPECT_EQ(CellsOf(Get("RELAR0.TMR")), (std::vector<int16_t>{9, 18, 27, 36, 45, 54}));
  // The copy made by entry 1 has to go, or the check after entry 4 would find it.
  std::filesystem::remove(dir_ / "RELAR0.BAK");
  AtMouse();
  // Entry 4 starts at 296 + 21 x 3 = 359, so y 369 is ten pixels into it.
  Script("click 340 369\n");
  ShowReliefDifferenceMenu();
  EXPECT_FALSE(Exists("RELAR0.BAK")) << "entry 4 makes no undo copy";
  // The shift moves all cells of this 2 x 3 background out of the grid, which leaves zeros.
  EXPECT_EQ(CellsOf(Get("Hintergr.TMH")), (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
  std::filesystem::remove(dir_ / "Hintergr.TMH");
  AtMouse();
  // The click chooses the combination again, now with no background; Enter closes the message box.
  Script("click 340 306\nkey Enter\n");
  ShowReliefDifferenceMenu();
  EXPECT_NE(Transcript().find("Nichts zu bearbeiten"), std::string::npos);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
}

// Esc between two bands of rows stops the combination: the relief is put back
// from its undo copy, not left half combined.
TEST_F(DifferenceTest, EscDuringTheCombinationPutsTheReliefBack) {
  // 16 cells a row: 8192 rows a band, so 65535 rows are eight bands; the
  // Esc comes unpaced, three polls for Esc after the click.
  const int rows = 65535, cells = 16;
  const TReliefHeader h = relieftest::Header16(rows, cells, 0.01f, 0, 60);
  // All cells are 10 and the background's are 1, so a band already combined would hold 9 and show
  // in the comparison at the end.
  const std::string current = relieftest::Bytes(h, std::vector<int16_t>(size_t(rows) * cells, 10));
  const std::string background = relieftest::Bytes(h, std::vector<int16_t>(size_t(rows) * cells, 1));
  Put("RELAR0.TMR", current);
  Put("Hintergr.TMH", background);
  AtMouse();
  Script("");
  Put("script.txt", "wait 100\nclick 340 306\nkey Esc\nanswer Enter\nwait 100\n");  // entry 1, Esc, yes: stop
  // The reset has to follow the writing of script.txt, so that the new text is the one played and
  // not the empty script set before it.
  plat::ResetScript();
  ShowReliefDifferenceMenu();
  // An unchanged relief could also come from a combination that never started; the question in the
  // transcript shows that it was stopped.
  EXPECT_NE(Transcript().find("Vorgang abbrechen?|Yes"), std::string::npos) << "the stop was asked and confirmed";
  EXPECT_EQ(Get("RELAR0.BAK"), current);
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of about 2 MB.
  EXPECT_TRUE(Get("RELAR0.TMR") == current) << "the relief is as it was, not half combined";
}

// A background the combination would leave alone is said in a box before the
// undo copy, so the copy of the last change stays and nothing changes.
TEST_F(DifferenceTest, TheMenuSaysWhyReliefsThatDoNotAgreeAreNotCombined) {
  const std::string current =
      relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, 0, 60), std::vector<int16_t>{10, 20, 30, 40, 50, 60});
  TReliefHeader moved = relieftest::Header16(2, 3, 0.01f, 0, 60);
  moved.originX += 0.001f;
  // The 3 x 2 grid has the same six cells as the current 2 x 3, so a comparison of cell counts
  // alone would let it through.
  const std::vector<std::pair<const char*, std::string>> backgrounds = {
      {"other grid", relieftest::Bytes(relieftest::Header16(3, 2, 0.01f, 0, 60), std::vector<int16_t>{1, 2, 3, 4, 5, 6})},
      {"origin moved by 0.001", relieftest::Bytes(moved, std::vector<int16_t>{1, 2, 3, 4, 5, 6})},
      {"rows missing", current.substr(0, current.size() - 2)},
      {"float relief", relieftest::Bytes(relieftest::HeaderFloat(2, 3), std::vector<float>{1, 2, 3, 4, 5, 6})},
  };
  for (const auto& [what, background] : backgrounds) {
    Put("RELAR0.TMR", current);
    // A menu that made its undo copy before checking the background would overwrite this text.
    Put("RELAR0.BAK", "the undo copy of the last change");
    Put("Hintergr.TMH", background);
    // The search below starts at this length, so the message shown for an earlier background
    // cannot pass for this one.
    const size_t before = Transcript().size();
    AtMouse();
    Script("click 340 306\nkey Enter\n");
    ShowReliefDifferenceMenu();
    EXPECT_NE(Transcript().find("Reliefs ungleich (Raster/Ursprung)", before), std::string::npos) << what;
    EXPECT_EQ(Get("RELAR0.TMR"), current) << what;
    EXPECT_EQ(Get("RELAR0.BAK"), "the undo copy of the last change") << what;
  }
}

}  // namespace

}  // namespace relief_difference_test
