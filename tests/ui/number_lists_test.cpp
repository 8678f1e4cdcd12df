// Number lists: which numbers a list selects, which lists are wrong, and the
// popup that asks for a list.
#include "ui/number_lists.h"

#include <cstring>
#include <set>

#include "paced_script.h"
#include "ui_screen.h"

namespace number_lists_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

// Checks lists of numbers twice: as text given straight to ReadNumberList, and typed into the
// popup of EditNumberList. Both fill an array with one flag per number, which Selected turns into
// a set for comparison while it also fails on a flag other than 0 or 1. The popup tests call
// NewScript before opening the popup, since it supplies the keys and clears the close request of
// the last script.
std::set<int> Selected(const uint8_t (&flags)[kNumberListSize]) {
  std::set<int> s;
  for (int i = 0; i < kNumberListSize; ++i)
    if (flags[i] == 1) s.insert(i);
    else EXPECT_EQ(flags[i], 0) << i;
  return s;
}

// Both ends belong to the range; with a above b the set is empty.
std::set<int> Range(int a, int b) {
  std::set<int> s;
  for (int i = a; i <= b; ++i) s.insert(i);
  return s;
}

TEST(NumberLists, GoodListsSelectTheirNumbers) {
  struct {
    const char* text;
    std::set<int> numbers;
  } cases[] = {
      {"1,3,7-11 15", {1, 3, 7, 8, 9, 10, 11, 15}},
      {"3 - 7", Range(3, 7)},
      {"  2", {2}},
      {"5-", {}},  // the range never ends
      {"1,5-", {1}},
      {"0,199", {0, 199}},
      {"0-199", Range(0, 199)},
      {"1-3-5", Range(1, 5)},
      {"4 4,4", {4}},
      {"", {}},
      {",, ,", {}},
  };
  for (const auto& c : cases) {
    uint8_t flags[kNumberListSize];
    // 7 is not a valid flag value, so Selected reports an entry that the call left untouched.
    std::memset(flags, 7, sizeof flags);  // every flag is cleared first
    EXPECT_TRUE(ReadNumberList(c.text, flags)) << c.text;
    EXPECT_EQ(Selected(flags), c.numbers) << c.text;
  }
}

// Reading goes on after an error: in "1,7-3,9" the reversed range selects nothing, yet 1 and 9 do
// count. "190-250" keeps the part up to 199.
TEST(NumberLists, WrongListsAreReportedAndKeepWhatWasReadCorrectly) {
  struct {
    const char* text;
    std::set<int> numbers;
  } cases[] = {
      {"7-3", {}},
      {"250", {}},
      {"1,7-3,9", {1, 9}},
      {"190-250", Range(190, 199)},
      {"99999999999999", {}},
      {"2,99999999999999-5,8", {2, 5, 8}},  // the bad number starts no range
      {"1a", {1}},
  };
  for (const auto& c : cases) {
    uint8_t flags[kNumberListSize] = {};
    EXPECT_FALSE(ReadNumberList(c.text, flags)) << c.text;
    EXPECT_EQ(Selected(flags), c.numbers) << c.text;
  }
}

TEST(NumberLists, ThePopupFillsTheFlags) {
  TScreen screen;
  NewScript(screen, "text 1,3,7-11 15\nkey F1\n");
  const auto before = TScreen::Pixels();
  uint8_t flags[kNumberListSize];
  // All flags start at 1, so numbers missing from the list have to be cleared, not just the listed
  // ones set.
  std::memset(flags, 1, sizeof flags);
  uint8_t exitCode = 0;
  EditNumberList("Werkzeuge", "Nummern", flags, exitCode, 30, 5);
  EXPECT_EQ(exitCode, 2);
  EXPECT_EQ(Selected(flags), (std::set<int>{1, 3, 7, 8, 9, 10, 11, 15}));
  EXPECT_TRUE(TScreen::Pixels() == before) << "the screen under the popup comes back";
}

TEST(NumberLists, AWrongListIsShownAndGivesExitCodeThree) {
  TScreen screen;
  // F1 accepts the list, and the reversed range brings up the message; Enter is there to leave it.
  NewScript(screen, "text 7-3\nkey F1\nkey Enter\n");
  uint8_t flags[kNumberListSize] = {};
  uint8_t exitCode = 0;
  EditNumberList("Werkzeuge", "Nummern", flags, exitCode, 30, 5);
  EXPECT_EQ(exitCode, 3);
  EXPECT_NE(screen.ReadFile("transcript.txt").find("Fehler in der Zahleneingabe!"), std::string::npos)
      << screen.ReadFile("transcript.txt");
}

TEST(NumberLists, ACancelClearsEveryFlag) {
  TScreen screen;
  NewScript(screen, "text 4,5\nkey Esc\n");
  uint8_t flags[kNumberListSize];
  std::memset(flags, 1, sizeof flags);
  uint8_t exitCode = 0;
  EditNumberList("Werkzeuge", "Nummern", flags, exitCode, 30, 5);
  EXPECT_EQ(exitCode, 3);
  // Neither the typed 4 and 5 nor the flags set beforehand survive the Esc.
  EXPECT_TRUE(Selected(flags).empty());
}

TEST(NumberLists, ALetterIsRefusedAndThePopupStaysOpen) {
  TScreen screen;
  // The first F1 is refused because of the x, Backspace removes it, and the second F1 accepts "4".
  // A reversed range, by contrast, ends the popup with code 3.
  NewScript(screen, "text 4x\nkey F1\nkey Backspace\nkey F1\n");
  uint8_t flags[kNumberListSize] = {};
  uint8_t exitCode = 0;
  EditNumberList("Werkzeuge", "Nummern", flags, exitCode, 30, 5);
  EXPECT_EQ(exitCode, 2);
  EXPECT_EQ(Selected(flags), (std::set<int>{4}));
}

}  // namespace

}  // namespace number_lists_test
