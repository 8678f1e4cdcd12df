// Cell fields: limits and unreadable entries of the number fields, Esc,
// the choice fields and their keys, the yes/no popup and the step sizes.
#include "ui/cell_fields.h"

#include "platform/system.h"
#include "support/program_runner.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "paced_script.h"
#include "ui_screen.h"

namespace cell_fields_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

// Cells are 8 pixels wide and 16 high, so column 20, row 10 puts the field's top-left corner at
// pixel (160, 160).
constexpr int kColumn = 20, kRow = 10;

struct TRealRun {
  float value = 0;
  // The tests here tie the exit codes to keys: 2 is Enter, 3 Esc, 5 Tab or Down, 6 PgDn, 7 PgUp, 9
  // F2 and 10 F3.
  uint8_t exitCode = 0;
  int beeps = 0;
};

// The upper limit comes before the lower one, as in the field calls themselves. The script has to
// contain a key that ends the field, because the edit call returns only then.
TRealRun RunReal(TScreen& screen, const std::string& script, float value, float max, float min, int decimals,
                 bool clamped = false) {
  NewScript(screen, script);
  TRealRun r;
  r.value = value;
  // The beep counter keeps running from one test to the next, so the signal is measured as a
  // difference around the edit call.
  const int beeps = plat::BeepCount();
  if (clamped) EditRealFieldClamped(r.value, kColumn, kRow, max, min, decimals, r.exitCode);
  else EditRealField(r.value, kColumn, kRow, max, min, decimals, r.exitCode);
  r.beeps = plat::BeepCount() - beeps;
  return r;
}

// True when the cells of the shot show text as the field draws it (the
// reference is drawn into the frame buffer at the same place). The last
// pixel column is left out: the caret after the text may cover it.
bool ShotShowsCells(const torvtest::TPicture& shot, int column, int row, const std::string& text, int16_t ink,
                    int16_t box) {
  // Drawing the reference overwrites the live screen at that place, so the field must already have
  // been saved to a picture file. For eight characters at column 20, row 10 the comparison covers
  // x 160 to 222 and y 164 to 175; the top four pixel rows of the cells are not compared.
  DrawCellButton(column, row, text, false, ink, box);
  for (int y = 16 * row + 4; y <= 16 * row + 15; ++y)
    for (int x = 8 * column; x < 8 * (column + int(text.size())) - 1; ++x)
      if (shot.At(x, y) != (TScreen::PixelAt(x, y) & 0xFFFFFF)) return false;
  return true;
}

// The shot is taken before any key reaches the field, so it shows the start value 12.345 already
// brought down to 10. Enter without typing then hands over that limit, not the original value.
TEST(CellFields, AValueAboveTheLimitIsShownClampedBeforeEditing) {
  TScreen screen;
  const std::string shot = (screen.Dir() / "field.png").string();
  const TRealRun r = RunReal(screen, "shot " + shot + "\nkey Enter\n", 12.345f, 10, 0, 2);
  EXPECT_FLOAT_EQ(r.value, 10.0f);
  EXPECT_EQ(r.exitCode, 2);
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_TRUE(ShotShowsCells(p, kColumn, kRow, "   10.00", 261, 274)) << "white on black while edited";
}

// After the refused 20 the field shows the limit 10.00, and the next typed text replaces it
// instead of being appended, which is why typing 5 gives 5. The refused entry does not end the
// call, so one script serves both attempts.
TEST(CellFields, AnEntryOutsideTheLimitsIsAskedAgainWithTheSignal) {
  TScreen screen;
  const std::string shot = (screen.Dir() / "again.png").string();
  const TRealRun r = RunReal(screen, "text 20\nkey Enter\nshot " + shot + "\ntext 5\nkey Enter\n", 12.345f, 10, 0, 2);
  EXPECT_FLOAT_EQ(r.value, 5.0f);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_GE(r.beeps, 1);
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_TRUE(ShotShowsCells(p, kColumn, kRow, "   10.00", 261, 274)) << "shown again within the limits";
  // Below the lower limit likewise, with a chain and a comma.
  EXPECT_FLOAT_EQ(RunReal(screen, "text -3\nkey Enter\ntext 2,5+1\nkey Tab\n", 1, 10, 0, 2).value, 3.5f);
}

// A limit typed as it is passes without the signal in every build (the
// limits are floats; the optimiser may keep their rounded values in double);
// one digit beyond it is asked again, and Esc then leaves the limit.
TEST(CellFields, AnEntryAtALimitIsTakenAndOneDigitBeyondIsAskedAgain) {
  TScreen screen;
  struct TCase {
    // The lower limit stands first here, while the edit functions take the upper limit first; the
    // calls below swap the two.
    float min, max;
    int decimals;
    const char* typed;
    float expected;
    bool taken;
  };
  // Limits such as 0.1f and 0.3f are stored slightly above the decimal number. The double sum
  // 0.1+0.2 lies below 0.3f (about 0.300000012), so a plain comparison in double would refuse an
  // entry that equals the limit.
  const TCase cases[] = {
      {0.01f, 99.999f, 3, "0.01", 0.01f, true},     {0.01f, 99.999f, 3, "99.999", 99.999f, true},
      {-99.999f, 99.999f, 3, "-99.999", -99.999f, true}, {0.001f, 1.0f, 3, "0,001", 0.001f, true},
      {0.3f, 10.0f, 2, "0.1+0.2", 0.3f, true},      {0.1f, 1000.0f, 1, "0.1", 0.1f, true},
      {0.01f, 99.999f, 3, "0.0099", 0.01f, false},  {0.01f, 99.999f, 3, "99.9991", 99.999f, false},
      {-99.999f, 99.999f, 3, "-99.9991", -99.999f, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // A taken entry ends the field at Enter and leaves Esc unread; the next NewScript sets up a
    // new script. A refused entry keeps the field open, and Esc then ends it with code 3 at the
    // limit.
    const std::string script = std::string("text ") + c.typed + "\nkey Enter\nkey Esc\n";
    // Cases with three decimals run through both EditRealFieldThreeDecimals and EditRealField,
    // which must agree; the others run through EditRealField alone.
    for (bool threeDecimals : {true, false}) {
      if (threeDecimals && c.decimals != 3) continue;
      NewScript(screen, script);
      float value = 1.0f;
      uint8_t exitCode = 0;
      const int beeps = plat::BeepCount();
      if (threeDecimals) EditRealFieldThreeDecimals(value, kColumn, kRow, c.max, c.min, exitCode);
      else EditRealField(value, kColumn, kRow, c.max, c.min, c.decimals, exitCode);
      EXPECT_FLOAT_EQ(value, c.expected) << threeDecimals;
      EXPECT_EQ(exitCode, c.taken ? 2 : 3) << threeDecimals;
      if (c.taken) EXPECT_EQ(plat::BeepCount() - beeps, 0) << threeDecimals;
      else EXPECT_GE(plat::BeepCount() - beeps, 1) << threeDecimals;
    }
  }
}

// Esc does not restore the start value after a readable entry. The start value 4 is within the
// limits, so a result of 10 or 1 can come only from clamping what was typed.
TEST(CellFields, EscKeepsAnEntryOnlyWithinTheLimits) {
  TScreen screen;
  const TRealRun r = RunReal(screen, "text 20\nkey Esc\n", 4, 10, 0, 2);
  EXPECT_FLOAT_EQ(r.value, 10.0f);
  EXPECT_EQ(r.exitCode, 3);
  const TRealRun low = RunReal(screen, "text 0.5\nkey Esc\n", 4, 10, 1, 2);
  EXPECT_FLOAT_EQ(low.value, 1.0f);
}

// Where the entry yields no number there is nothing to clamp, so Esc returns the start value 7 and
// not one of the limits.
TEST(CellFields, AnUnreadableEntryIsAskedAgainAndEscGivesTheValueBack) {
  TScreen screen;
  // A division by zero gives no number: asked again, never an infinity.
  const TRealRun again = RunReal(screen, "text 5/0\nkey Enter\ntext 4\nkey Enter\n", 7, 100, -100, 3);
  EXPECT_FLOAT_EQ(again.value, 4.0f);
  const TRealRun esc = RunReal(screen, "text 5/0\nkey Esc\n", 7, 100, -100, 3);
  EXPECT_FLOAT_EQ(esc.value, 7.0f);
  EXPECT_EQ(esc.exitCode, 3);
  // Eight Backspaces empty the field, and an empty field counts as unreadable, not as 0.
  const TRealRun empty = RunReal(screen, "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                                         "key Backspace\nkey Backspace\nkey Backspace\nkey Esc\n",
                                 7, 100, -100, 3);
  EXPECT_FLOAT_EQ(empty.value, 7.0f);
  // The product 9e39 exceeds the largest float, about 3.4e38. It is treated as unreadable, so 7
  // comes back and not the upper limit 100.
  const TRealRun huge = RunReal(screen, "text 9e30*1e9\nkey Enter\nkey Esc\n", 7, 100, -100, 3);
  EXPECT_FLOAT_EQ(huge.value, 7.0f);
}

TEST(CellFields, TheClampedFieldTakesAnEntryOutsideTheLimitsAtTheLimit) {
  TScreen screen;
  // One Enter is enough: 20 becomes 10 and the field ends with code 2, although the signal still
  // sounds.
  const TRealRun r = RunReal(screen, "text 20\nkey Enter\n", 4, 10, 0, 2, true);
  EXPECT_FLOAT_EQ(r.value, 10.0f);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_GE(r.beeps, 1);
  // These last three runs use the ordinary field. The number of decimals governs the display only:
  // 1.23456 keeps its digits beyond the third.
  EXPECT_FLOAT_EQ(RunReal(screen, "text 1.23456\nkey Up\n", 0, 10, 0, 3).value, 1.23456f);
  EXPECT_EQ(RunReal(screen, "key PgDn\n", 0, 10, 0, 3).exitCode, 6);
  EXPECT_EQ(RunReal(screen, "key F3\n", 0, 10, 0, 3).exitCode, 10);
}

TEST(CellFields, IntegerFields) {
  TScreen screen;
  // Two entries are refused before one is taken: 123456 is above 100000 and 12.5 is not a whole
  // number.
  NewScript(screen, "text 123456\nkey Enter\ntext 12.5\nkey Enter\ntext 99999\nkey Enter\n");
  int32_t n = 5;
  uint8_t exitCode = 0;
  EditLongField(n, 100000, -5, kColumn, kRow, exitCode);
  EXPECT_EQ(n, 99999);
  EXPECT_EQ(exitCode, 2);

  // Tab is held to the limits just like Enter: 300 is above 255, so the field stays open until 200
  // and Down.
  NewScript(screen, "text 300\nkey Tab\ntext 200\nkey Down\n");
  int16_t s = -5;
  EditIntegerField(s, 255, -10, 4, kColumn, kRow, exitCode);
  EXPECT_EQ(s, 200);
  EXPECT_EQ(exitCode, 5);

  NewScript(screen, "text 7x\nkey Esc\n");
  s = 42;
  EditIntegerField(s, 255, -10, 4, kColumn, kRow, exitCode);
  EXPECT_EQ(s, 42) << "Esc on an unreadable entry";
  EXPECT_EQ(exitCode, 3);
}

// A dialog shows its number cells as FormatCellNumber does, padded to its
// cell run; the field edited there, even one asked 4 cells wide, ends with
// the cells showing the value once: no "-1 -1" or "50 50".
TEST(CellFields, AnIntegerFieldCoversTheNumberItsDialogDrew) {
  // The dialog's run is 10 cells wide but the field is asked for 4, so digits left over from the
  // first drawing would show beside the new value.
  TScreen screen;
  struct TCase {
    int16_t before;
    const char* typed;
    const char* shown;
  };
  const TCase cases[] = {{-1, "3", "       3  "}, {50, "50", "      50  "}, {-1, "-1", "      -1  "}};
  for (const TCase& c : cases) {
    NewScript(screen, std::string("text ") + c.typed + "\nkey Enter\n");
    DrawCellButton(kColumn, kRow, PadStringRight(FormatCellNumber(c.before), 10), false, kFieldRestText,
                   kFieldRestBox);
    int16_t s = c.before;
    uint8_t exitCode = 0;
    EditIntegerField(s, 100, -1, 4, kColumn, kRow, exitCode);
    // The snapshot has to precede the reference drawing. If the field left the right text in its
    // rest colours, drawing the same cells again changes no pixel and the count is 0.
    const std::vector<uint32_t> after = TScreen::Pixels();
    DrawCellButton(kColumn, kRow, c.shown, false, kFieldRestText, kFieldRestBox);
    EXPECT_EQ(TScreen::CountChanged(after, TScreen::Pixels(), 8 * kColumn, 16 * kRow, 8 * (kColumn + 10) - 1,
                                    16 * kRow + 15),
              0)
        << c.typed << ": the cells show the value once";
  }
}

TEST(CellFields, ValuesInThePromptLine) {
  TScreen screen;
  NewScript(screen, "text 3.5\nkey Enter\n");
  float v = 1;
  EXPECT_TRUE(PromptRealValue("Radius", v, 2, 10, 0));
  EXPECT_FLOAT_EQ(v, 3.5f);
  NewScript(screen, "text 4\nkey Esc\n");
  EXPECT_FALSE(PromptRealValue("Radius", v, 2, 10, 0));

  NewScript(screen, "text 999\nkey Enter\ntext 50\nkey Enter\n");
  int16_t n = 1;
  uint8_t exitCode = 0;
  const int beeps = plat::BeepCount();
  PromptIntegerValue("Anzahl", n, 100, 0, exitCode);
  EXPECT_EQ(n, 50);
  EXPECT_EQ(exitCode, 2);
  EXPECT_GT(plat::BeepCount(), beeps);
  // Unlike the real number field, the integer prompt drops even a valid entry on Esc: 70 is within
  // 0 to 100, yet 50 returns.
  NewScript(screen, "text 70\nkey Esc\n");
  PromptIntegerValue("Anzahl", n, 100, 0, exitCode);
  EXPECT_EQ(n, 50) << "Esc gives the value back";
  EXPECT_EQ(exitCode, 3);
  // Up ends the prompt at once with 999 cut to 100, whereas Enter on the same entry asks again.
  NewScript(screen, "text 999\nkey Up\n");
  PromptIntegerValue("Anzahl", n, 100, 0, exitCode);
  EXPECT_EQ(n, 100) << "other exits keep the entry within the limits";
}

// J and Y share the text "Ja" but remain different values, so a caller can receive either for yes.
const TChoicePair kYesNo[] = {{'J', "Ja"}, {'N', "Nein"}, {'Y', "Ja"}};

struct TChoiceRun {
  char value;
  uint8_t exitCode;
};

TChoiceRun RunYesNo(TScreen& screen, const std::string& script, char value) {
  NewScript(screen, script);
  TChoiceRun r{value, 0};
  // The count 3 must match the length of kYesNo, since the array is passed without its size.
  EditYesNoField(r.value, kYesNo, 3, kColumn, kRow, r.exitCode);
  return r;
}

TEST(CellFields, YesNoFieldKeys) {
  TScreen screen;
  // Typing a key changes the value but does not end the field; the exit code comes from the key or
  // click after it. A middle click acts like F2 and a right click like Esc.
  struct {
    const char* script;
    char start;
    char value;
    uint8_t exitCode;
  } cases[] = {
      {"text o\nkey Enter\n", 'N', 'J', 2},  // "O" counts as "J"
      {"text n\nkey Enter\n", 'J', 'N', 2},
      {"text y\nkey Tab\n", 'N', 'Y', 5},
      {"text x\nkey Esc\n", 'J', 'J', 3},    // not a key of the field
      {"text  \nkey Enter\n", 'J', ' ', 2},  // a blank empties it
      {"key PgUp\n", 'N', 'N', 7},
      {"key F2\n", 'N', 'N', 9},
      {"key Esc\n", 'Q', '\0', 3},  // a value that matches no key
      {"click 3 3 middle\n", 'N', 'N', 9},
      {"click 3 3 right\n", 'N', 'N', 3},  // last: the script that follows would lose its release
  };
  for (const auto& c : cases) {
    const TChoiceRun r = RunYesNo(screen, c.script, c.start);
    EXPECT_EQ(r.value, c.value) << c.script;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
  }
}

// The shot is taken between the key and Enter, so the text must change from "Ja" to "Nein" as soon
// as n is typed.
TEST(CellFields, TheYesNoTextIsShownInverted) {
  TScreen screen;
  const std::string shot = (screen.Dir() / "yes.png").string();
  RunYesNo(screen, "text n\nshot " + shot + "\nkey Enter\n", 'J');
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_TRUE(ShotShowsCells(p, kColumn, kRow, "Nein", 261, 274));
}

// An allowed letter ends the field by itself with code 2, without Enter. Its case follows the set:
// b becomes B for "ABC" and stays b for "abc". Letters outside the set are ignored and the field
// waits on.
TEST(CellFields, CharacterFromASet) {
  TScreen screen;
  struct {
    const char* allowed;
    const char* script;
    char value;
    uint8_t exitCode;
  } cases[] = {
      {"ABC", "text b\n", 'B', 2},  // taken in capitals
      {"abc", "text b\n", 'b', 2},
      {"ABC", "text x\nkey Esc\n", 'A', 3},
      {"ABC", "key Tab\n", 'A', 5},
      {"ABC", "key Down\n", 'A', 5},
      {"ABC", "click 3 3 left\n", 'A', 2},
  };
  for (const auto& c : cases) {
    NewScript(screen, std::string(c.script));
    char v = 'A';
    uint8_t exitCode = 0;
    EditCharFromSetField(v, c.allowed, kColumn, kRow, exitCode);
    EXPECT_EQ(v, c.value) << c.script;
    EXPECT_EQ(exitCode, c.exitCode) << c.script;
  }
}

// The exit code of a preceding field decides the answer: 7 (PgUp) sets J and 6 (PgDn) sets N
// directly, while 9 (F2 or a middle click) opens the popup. Cancelling it resets the code to 0.
TEST(CellFields, ResolvingAYesNoChoice) {
  TScreen screen;
  char answer = 'N';
  uint8_t exitCode = 7;
  ResolveYesNoChoice(answer, exitCode, 100, 10);
  EXPECT_EQ(answer, 'J');
  exitCode = 6;
  ResolveYesNoChoice(answer, exitCode, 100, 10);
  EXPECT_EQ(answer, 'N');
  NewScript(screen, "key Esc\n");
  exitCode = 9;
  ResolveYesNoChoice(answer, exitCode, 100, 10);
  EXPECT_EQ(answer, 'N') << "a cancelled popup changes nothing";
  EXPECT_EQ(exitCode, 0);
}

TEST(CellFields, TheYesNoPopupSetsTheAnswer) {
  TScreen screen;
  // With a title, entry k's box starts at y = 100 + 28 + (k - 1) x 21.
  NewScript(screen, "click 140 159 left\n");
  // Each call starts from the opposite answer, so the click has to change it. The box of entry 2
  // starts at y = 149 and that of entry 1 at 128, so clicks at 159 and 138 land ten pixels inside.
  char answer = 'J';
  AskYesNoPopup(100, 100, "Frage", answer);
  EXPECT_EQ(answer, 'N');
  NewScript(screen, "click 140 138 left\n");
  AskYesNoPopup(100, 100, "Frage", answer);
  EXPECT_EQ(answer, 'J');
}

// The step depends on the magnitude and ignores the sign, so -15 gives 0.2 like 20. A bound
// belongs to the smaller step: 10 gives 0.1 but 10.5 gives 0.2, and 500 gives 5 but 501 gives 10.
TEST(CellFields, StepSizes) {
  const struct {
    float x, step;
  } cases[] = {{-15, 0.2f}, {0.5f, 0.05f}, {0, 0.05f},  {1, 0.05f},  {1.5f, 0.1f}, {10, 0.1f},  {10.5f, 0.2f},
               {20, 0.2f},  {-50, 0.5f},   {100, 1},    {150, 2},    {200, 2},     {500, 5},    {501, 10},
               {-1e6f, 10}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ChooseStepForValue(c.x), c.step) << c.x;
}

}  // namespace

}  // namespace cell_fields_test
