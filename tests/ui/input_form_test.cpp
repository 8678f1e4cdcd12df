// The generic input form: navigation and exit codes, Esc restoring every
// field, limits and unreadable entries, the kinds of fields, the result
// block, the buttons and the screen given back.
#include "ui/input_form.h"

#include "ui/field_choice_list.h"
#include "ui/layer_list_dialog.h"
#include "frame/layer_colours.h"
#include "ui/panels.h"
#include "frame/messages.h"
#include "support/program_runner.h"
#include "paced_script.h"
#include "ui_screen.h"

namespace input_form_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

using TFields = TInputField[kInputFieldEntries];

// The width is fixed at 8 and valueText and choiceList are left as they are, so a choice field
// still needs its list attached after this call.
void SetNumber(TInputField& f, const char* caption, char kind, float value, float lower, float upper,
               int decimals = 0) {
  f.caption = caption;
  f.kind = kind;
  f.value = value;
  f.lowerLimit = lower;
  f.upperLimit = upper;
  f.width = 8;
  f.decimals = uint8_t(decimals);
}

// Breite (real 0-100), Anzahl (integer 1-10), Spiegeln (yes/no), Name (text).
void FillStandardForm(TFields& fields) {
  // Writes every input the tests use into the first four entries and leaves the rest alone, the
  // result entry included. A form clears the decimals of its fields when it runs, so a test that
  // runs a second form fills the fields again first; otherwise Breite would lose its 2 decimals
  // along with its start value.
  SetNumber(fields[0], "Breite", 'S', 10, 0, 100, 2);
  SetNumber(fields[1], "Anzahl", 'I', 3, 1, 10);
  SetNumber(fields[2], "Spiegeln", 'B', 0, 0, 1);
  fields[3].caption = "Name";
  fields[3].kind = 'T';
  fields[3].valueText = "ABC";
  fields[3].width = 10;
}

// What a run left in the result entry, copied out so that a test can read it by name. The current
// field counts from 1, so 1 is fields[0].
struct TFormRun {
  uint8_t exitCode = 0;
  int current = 0;
  int changed = 0;
  bool screenBack = false;
};

// The script has to be queued before the form is started, because RunInputForm returns only when
// one of the scripted keys or clicks has ended it.
TFormRun RunFormOn(TScreen& screen, const std::string& script, TFields& fields, uint8_t count,
                   const std::string& title = "Abmessungen") {
  NewScript(screen, script);
  // Taken directly before the form opens, so that comparing it with the screen after the call
  // shows whether the form gave back what it covered.
  const auto before = TScreen::Pixels();
  TFormRun r;
  r.exitCode = RunInputForm(title, fields, count);
  r.screenBack = TScreen::Pixels() == before;
  // The exit code comes back twice, as the return value and in the decimals byte of the result
  // entry, and both have to agree in every run.
  EXPECT_EQ(fields[kInputResultEntry].decimals, r.exitCode);
  // The result entry is an ordinary TInputField with its members put to another use: lowerLimit, a
  // float, carries the current field and width carries the changed flag.
  r.current = int(fields[kInputResultEntry].lowerLimit);
  r.changed = fields[kInputResultEntry].width;
  return r;
}

// The same on a screen of its own.
TFormRun RunForm(const std::string& script, TFields& fields, uint8_t count) {
  TScreen screen;
  return RunFormOn(screen, script, fields, count);
}

// Each Enter takes the typed value and moves on. In the text field Backspace turns the existing
// "ABC" into "AB" and the typed D makes "ABD", so typing there continues the old text. Enter on
// the fourth field finds no next one and ends the form with code 2.
TEST(InputForm, EnterThroughEveryFieldEndsTheForm) {
  TFields f;
  FillStandardForm(f);
  const TFormRun r = RunForm("text 25.5\nkey Enter\ntext 7\nkey Enter\ntext j\nkey Enter\nkey Backspace\n"
                                     "text D\nkey Enter\n",
                             f, 4);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.current, 5) << "n + 1 after Enter on the last field";
  // A flag and not a count: all four fields were changed here and it is still 1.
  EXPECT_EQ(r.changed, 1);
  EXPECT_TRUE(r.screenBack);
  EXPECT_FLOAT_EQ(f[0].value, 25.5f);
  EXPECT_FLOAT_EQ(f[1].value, 7.0f);
  EXPECT_FLOAT_EQ(f[2].value, 1.0f);
  EXPECT_EQ(f[3].valueText, "ABD");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i].decimals, 0) << "the result bytes are cleared";
}

// Two numbers have already been accepted with Enter and a third field has been answered when Esc
// comes. All of them have to go back, not just the field being edited, and the changed flag has to
// read 0 so that a caller sees no new values.
TEST(InputForm, EscRestoresEveryField) {
  TFields f;
  FillStandardForm(f);
  const TFormRun r = RunForm("text 50\nkey Enter\ntext 9\nkey Enter\ntext j\nkey Esc\n", f, 4);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.changed, 0);
  EXPECT_TRUE(r.screenBack);
  EXPECT_FLOAT_EQ(f[0].value, 10.0f);
  EXPECT_FLOAT_EQ(f[1].value, 3.0f);
  EXPECT_FLOAT_EQ(f[2].value, 0.0f);
  EXPECT_EQ(f[3].valueText, "ABC");
  // Esc in the text field, after typing.
  FillStandardForm(f);
  // Up and PgUp on the first field have nowhere to go and leave it current, so three times Down
  // reaches the fourth field, the text.
  EXPECT_EQ(RunForm("key Up\nkey PgUp\nkey Down\nkey Down\nkey Down\ntext XY\nkey Esc\n", f, 4).exitCode, 3);
  EXPECT_EQ(f[3].valueText, "ABC");
}

// Each script ends with a key or click that closes the form, and the reported field shows where
// the keys before it had led. F1 ends with 8, F2 on a yes/no field with 9 and the right button
// with 3, the same code as Esc.
TEST(InputForm, NavigationAndFunctionKeys) {
  struct {
    const char* script;
    uint8_t exitCode;
    int current;
  } cases[] = {
      {"key F1\n", 8, 1},
      {"key Down\nkey Down\nkey F1\n", 8, 3},
      {"key PgDn\nkey PgDn\nkey Up\nkey F1\n", 8, 2},
      {"key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey F1\n", 8, 4},  // Down on the last field keeps it
      {"key Up\nkey PgUp\nkey F1\n", 8, 1},
      {"key Enter\nkey Enter\nkey Tab\nkey F1\n", 8, 4},  // Tab in a yes/no field moves on
      {"key F5\nkey F10\nkey F1\n", 8, 1},  // F5 and F10 keep the form running
      {"key Down\nkey Down\nkey F2\n", 9, 3},
      {"click 5 5 right\n", 3, 1},
  };
  // Every case gets fresh fields and a screen of its own, so no value or position carries over
  // from the case before.
  for (const auto& c : cases) {
    TFields f;
    FillStandardForm(f);
    const TFormRun r = RunForm(c.script, f, 4);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
    EXPECT_EQ(r.current, c.current) << c.script;
    // The F2 case ends on the third field, so the code is expected in f[2] as well as in the
    // result entry.
    if (c.exitCode == 9) { EXPECT_EQ(f[2].decimals, 9) << "codes above 8 stay with the current field"; }
  }
}

// 150 is above 100 and -1 below 0, so Enter does not leave Breite until 99 is typed. In Anzahl 11
// and 0 miss the range 1 to 10, and neither Down nor Up gets away from the field. The 10 is then
// taken by F1 itself: ending the form that way still stores the entry being typed, and the current
// field is still the second.
TEST(InputForm, ValuesOutsideTheLimitsAreAskedAgain) {
  TFields f;
  FillStandardForm(f);
  const TFormRun r = RunForm("text 150\nkey Enter\ntext -1\nkey Enter\ntext 99\nkey Enter\n"
                                     "text 11\nkey Down\ntext 0\nkey Up\ntext 10\nkey F1\n",
                             f, 4);
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_FLOAT_EQ(f[0].value, 99.0f);
  EXPECT_FLOAT_EQ(f[1].value, 10.0f);
  EXPECT_EQ(r.current, 2);
}

// An entry that cannot be read or lies outside the limits holds the user in the field, so Esc must
// get out without the entry being checked. Both ways of being held are tried, and each time the
// old 10 has to come back.
TEST(InputForm, UnreadableEntriesAreAskedAgainAndEscAlwaysLeaves) {
  TFields f;
  FillStandardForm(f);
  // A division by zero gives no number.
  RunForm("text 5/0\nkey Enter\ntext 4\nkey Enter\nkey F1\n", f, 4);
  EXPECT_FLOAT_EQ(f[0].value, 4.0f);
  FillStandardForm(f);
  const TFormRun esc = RunForm("text 5/0\nkey Esc\n", f, 4);
  EXPECT_EQ(esc.exitCode, 3);
  EXPECT_FLOAT_EQ(f[0].value, 10.0f);
  FillStandardForm(f);
  const TFormRun outside = RunForm("text 500\nkey Esc\n", f, 4);
  EXPECT_EQ(outside.exitCode, 3);
  EXPECT_FLOAT_EQ(f[0].value, 10.0f);
}

// The form starts on the second entry, because the first is only shown, and Enter there jumps over
// the third to the fourth. Enter on the fourth passes the shown fifth as well and ends the form,
// so the current field is reported as 5 + 1 = 6.
TEST(InputForm, ShownOnlyFieldsArePassedOver) {
  TFields f;
  f[0].caption = "Datei";
  f[0].kind = 'F';
  f[0].valueText = "TEST.SLD";
  SetNumber(f[1], "Tiefe", 'S', 1, 0, 10, 3);
  f[2].caption = "Hinweis";
  f[2].kind = 'F';
  f[2].valueText = "nur Anzeige";
  SetNumber(f[3], "Zustellung", 'S', 2, 0, 10, 3);
  f[4].caption = "Ende";
  f[4].kind = 'F';
  const TFormRun r = RunForm("text 3\nkey Enter\ntext 4\nkey Enter\n", f, 5);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.current, 6);
  EXPECT_FLOAT_EQ(f[1].value, 3.0f);
  EXPECT_FLOAT_EQ(f[3].value, 4.0f);
  EXPECT_EQ(f[0].valueText, "TEST.SLD");
  // Up from the second number field goes back over the shown one.
  const TFormRun back = RunForm("key Enter\nkey Up\nkey F1\n", f, 5);
  // Enter went from field 2 to field 4 and Up came back to 2. A result of 3 would mean that Up had
  // stopped on the shown field.
  EXPECT_EQ(back.current, 2);
  // A form of shown fields only waits for an answer.
  TFields shown;
  shown[0].caption = "Datei";
  shown[0].kind = 'F';
  shown[0].valueText = "A";
  EXPECT_EQ(RunForm("key Esc\n", shown, 1).exitCode, 3);
  EXPECT_EQ(RunForm("key F1\n", shown, 1).exitCode, 8);
}

// Kind 'D' takes the answer like a yes/no field but does not wait for Enter: the single j stores 1
// and ends the form with code 2, the code that Enter on the last field gives.
TEST(InputForm, AYesFieldThatEndsTheForm) {
  TFields f;
  SetNumber(f[0], "Weiter", 'D', 0, 0, 1);
  const TFormRun r = RunForm("text j\n", f, 1);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FLOAT_EQ(f[0].value, 1.0f);
  EXPECT_EQ(r.changed, 1);
}

// The sign # takes one cell of the width and the number is set right in the rest: with width 5, 12
// becomes "#" and "  12". With width 2 one cell is left and the last digit stays, giving "#2".
// Kind 'I' rounds to the nearest whole number, 2.6 to 3, and does not cut.
TEST(InputForm, DisplayTexts) {
  TScreen screen;  // the yes/no texts come from the message file
  TInputField f;
  struct {
    char kind;
    int width, decimals;
    float value;
    const char* text;
  } cases[] = {
      {'L', 5, 0, 12, "#  12"}, {'L', 2, 0, 12, "#2"},       {'W', 3, 0, 7, "# 7"},
      {'I', 4, 0, 2.6f, "   3"}, {'S', 8, 3, 1.5f, "   1.500"}, {'S', 6, 1, -2.5f, "  -2.5"},
  };
  for (const auto& c : cases) {
    // One field serves all cases, so everything a case depends on is written anew in each pass.
    f.kind = c.kind;
    f.width = uint8_t(c.width);
    f.decimals = uint8_t(c.decimals);
    f.value = c.value;
    EXPECT_EQ(FormatInputFieldText(f, 16), c.text) << c.kind << c.value;
  }
  f.kind = 'B';
  f.value = 1;
  EXPECT_EQ(FormatInputFieldText(f, 16), GetMessageText(100, 5));
  f.value = 0;
  EXPECT_EQ(FormatInputFieldText(f, 16), GetMessageText(101, 5));
  f.kind = 'T';
  f.valueText = "ABCDEFGHIJ";
  // The field's own width is still 6 from the last case of the table, yet four characters come
  // back, so the second argument is the limit that counts here.
  EXPECT_EQ(FormatInputFieldText(f, 4), "ABCD") << "cut to the form's value width";
}

TEST(InputForm, OkButtonFieldLinesAndTheScreen) {
  TScreen screen;
  TFields f;
  FillStandardForm(f);
  // Centred: caption width 15, value width 10: 28 cells = 224 x 104 pixels
  // (7 rows), left 504 - 112 = 392, top (368 - 56) rounded down to 304; the
  // field lines from row 21, OK from (568, 308) to (590, 330).
  const std::string shot = (screen.Dir() / "form.png").string();
  // The first click is on y 375, and 375 / 16 gives text row 23, the third field line when the
  // first is row 21. The second click is the middle of the OK button: (568 + 590) / 2 = 579 and
  // (308 + 330) / 2 = 319. The shot comes first, while the form still shows its opening state.
  const TFormRun r = RunFormOn(screen, "shot " + shot + "\nclick 420 375 left\nclick 579 319 left\n", f, 4);
  EXPECT_EQ(r.exitCode, 8) << "the OK button";
  EXPECT_EQ(r.current, 3) << "a click on the third line made it current";
  EXPECT_TRUE(r.screenBack);
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  // Inside the frame the shot differs from the screen behind it; beside it, it does not.
  int inside = 0, outside = 0;
  for (int y = 300; y < 430; ++y)
    for (int x = 380; x < 630; ++x) {
      // The form is closed by now, so the live screen is the background that the shot is compared
      // with. The mask drops the top byte, which is no part of the colour.
      const bool differs = p.At(x, y) != (TScreen::PixelAt(x, y) & 0xFFFFFF);
      if (x >= 392 && x <= 616 && y >= 304 && y <= 408) inside += differs;
      else outside += differs;
    }
  // Half the form's area is enough, since a form pixel may happen to have the colour of the
  // background behind it. Outside the frame not a single pixel may differ.
  EXPECT_GT(inside, 224 * 104 / 2);
  EXPECT_EQ(outside, 0);
  // The first value, "   10.00", right-aligned in the value column (66 + 10 - 8 = 68): "10.00" in cells 71-75.
  int dark = 0;
  // Row 21 begins at y 336; the top four pixel lines of the cell are left out. Five digits and
  // signs of 8 pixels each give x 568 to 607.
  for (int y = 21 * 16 + 4; y <= 21 * 16 + 15; ++y)
    for (int x = 71 * 8; x < 76 * 8; ++x) dark += p.At(x, y) == 0;
  EXPECT_GT(dark, 10);
}

// The flag travels in the same byte as the number of fields. With it a click beside the form ends
// it at once with code 2 and field 1 still current; without it the same click moves on to field 2
// and F1 is needed to end the form.
TEST(InputForm, ACountWithTheOutsideBitEndsOnAClickOutside) {
  TFields f;
  FillStandardForm(f);
  {
    TScreen screen;
    NewScript(screen, "click 20 100 left\n");
    uint8_t exitCode = 0;
    EditInputForm("Abmessungen", f, uint8_t(4 | kFormEndsOnOutsideClick), 5, 0, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(int(f[kInputResultEntry].lowerLimit), 1);
  }
  // Without the bit the click only moves to the next field.
  FillStandardForm(f);
  EXPECT_EQ(RunForm("click 20 100 left\nkey F1\n", f, 4).current, 2);
}

// No script is queued, so both calls have to return by themselves. 0x80 has its lower seven bits
// clear and so asks for no field either, even with the top bit set. The code is that of Esc, and
// the values stay untouched.
TEST(InputForm, NothingToAsk) {
  TScreen screen;
  TFields f;
  FillStandardForm(f);
  uint8_t exitCode = 0;
  EXPECT_EQ(EditInputForm("Leer", f, 0, 5, 0, exitCode), 3);
  EXPECT_EQ(EditInputForm("Leer", f, 0x80, 5, 0, exitCode), 3);
  EXPECT_FLOAT_EQ(f[0].value, 10.0f);
}

// The hook is called without arguments and returns nothing, so what it saw is kept here for the
// test to check afterwards.
int16_t chosenTool = 0;
void ChooseToolForTest() {
  // ToolChooserNumber works in both directions: the form puts the field's value in before the call
  // and takes the chosen number out after it.
  chosenTool = ToolChooserNumber;
  ToolChooserNumber = 42;
}

// The form hands 5 to the chooser, which answers 42, and 42 becomes the value of the field. F2
// does not end the form here as it does on a yes/no field; the F1 after it does, with field 1
// still current.
TEST(InputForm, TheToolChooserOnF2) {
  TFields f;
  SetNumber(f[0], "Werkzeug", 'W', 5, 0, 199);
  SetNumber(f[1], "Tiefe", 'S', 1, 0, 10, 2);
  ToolChooserHook = ChooseToolForTest;
  const TFormRun r = RunForm("key F2\nkey F1\n", f, 2);
  // Taken down before the checks, so that neither the next run nor a later test reaches this
  // chooser.
  ToolChooserHook = nullptr;
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_EQ(chosenTool, 5);
  EXPECT_FLOAT_EQ(f[0].value, 42.0f);
  EXPECT_EQ(r.current, 1) << "the tool field stays current";
  // A tool number outside the limits is held at them.
  SetNumber(f[0], "Werkzeug", 'W', 5, 0, 199);
  RunForm("text 300\nkey Enter\nkey Enter\nkey Enter\n", f, 2);
  // Unlike the 'S' and 'I' fields, which ask again, the tool field accepts 300 and stores its
  // upper limit.
  EXPECT_FLOAT_EQ(f[0].value, 199.0f);
}

// The value of a choice field is the number of the option, counted from 1, which is why its limits
// are 1 and 3 for three options. Enter leaves Tiefe, two times Down goes from option 1 to option
// 3, and the last Enter takes it and ends the form.
TEST(InputForm, AChoiceFieldAndItsList) {
  TFields f;
  SetNumber(f[0], "Tiefe", 'S', 1, 0, 10, 2);
  SetNumber(f[1], "Art", 'A', 1, 1, 3);
  // The list is allocated here but belongs to the form once it runs: the form frees it and sets
  // the pointer to null. The test must not free it again, and a second run would need a new list.
  NewFieldChoiceList(f[1].choiceList);
  SetFieldChoiceOption(*f[1].choiceList, 1, "Linie");
  SetFieldChoiceOption(*f[1].choiceList, 2, "Bogen");
  SetFieldChoiceOption(*f[1].choiceList, 3, "Kreis");
  TScreen screen;
  RedrawState = 0;  // the dropped list runs while this state shows no pending rebuild
  const TFormRun r = RunFormOn(screen, "key Enter\nkey Down\nkey Down\nkey Enter\n", f, 2);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FLOAT_EQ(f[1].value, 3.0f);
  EXPECT_EQ(f[1].choiceList, nullptr) << "the form frees the list";
}

// Only the first two of the four values are asked, so the second Enter already ends the form. The
// third starts at 7 to show that a value beyond the count is not overwritten.
TEST(InputForm, FourValues) {
  TScreen screen;
  NewScript(screen, "text 1.25\nkey Enter\ntext 2\nkey Enter\n");
  const std::string captions[4] = {"X", "Y", "", ""};
  float values[4] = {0, 0, 7, 8};
  uint8_t exitCode = 0;
  EditFourValues("Punkt", 2, captions, values, exitCode);
  EXPECT_EQ(exitCode, 2);
  EXPECT_FLOAT_EQ(values[0], 1.25f);
  EXPECT_FLOAT_EQ(values[1], 2.0f);
  EXPECT_FLOAT_EQ(values[2], 7.0f);
}

// The card is the picture plus a margin of 28 in each direction and another 32 in height: 64 x 48
// becomes 92 x 108 pixels. It stays on the screen after the call returns, and the frame filled in
// by ShowPictureCard is what ClosePopupFrame needs to put the background back.
TEST(InputForm, ThePictureCardStaysOpenUntilClosed) {
  TScreen screen;
  const auto before = TScreen::Pixels();
  TPopupFrame frame{};
  ShowPictureCard(100, 100, "OK", frame, "Oben", "Unten", 64, 48);
  EXPECT_EQ(frame.right, 100 + 64 + 28);
  EXPECT_EQ(frame.bottom, 100 + 48 + 28 + 32);
  // 92 x 108 is 9936 pixels, so more than half of the card must differ from the screen before.
  EXPECT_GT(TScreen::CountChanged(before, TScreen::Pixels(), 100, 100, frame.right, frame.bottom), 5000);
  EXPECT_EQ(TScreen::PixelAt(100 + 10, 100 + 40) & 0xFFFFFF, 0xFFFFFFu) << "white inside";
  ClosePopupFrame(frame);
  EXPECT_TRUE(TScreen::Pixels() == before);
}

}  // namespace

namespace {

// The 48 pixels of the picture add three rows of 16 to the seven of the plain form. As the form is
// centred, it begins one row higher than the plain one, at 288 and not 304.
TEST(InputForm, ThePictureAreaAboveTheLines) {
  TScreen screen;
  TFields f;
  FillStandardForm(f);
  // 64 x 48 pixels: 3 picture rows, 10 rows in all: 224 x 152 pixels at
  // (392, 288); the grey area from (398, 317) to (610, 365), the picture at its
  // bottom left from (398, 317).
  const std::string shot = (screen.Dir() / "picture.png").string();
  NewScript(screen, "shot " + shot + "\nkey F1\n");
  const auto before = TScreen::Pixels();
  EXPECT_EQ(RunInputFormWithPicture("Abmessungen", f, 4, 64, 48, "OK"), 8);
  EXPECT_TRUE(TScreen::Pixels() == before);
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  // The picture ends at x 398 + 64 = 462, so this point lies to its right on the bare grey of the
  // area.
  EXPECT_EQ(p.At(500, 330), 0xC0C0C0u) << std::hex << p.At(500, 330);
  EXPECT_EQ(p.At(500, 365), 0x000000u) << "the black line along its bottom";
  int picture = 0;
  // One pixel is left off on each side of the 64 x 48 picture, so its edge alone cannot satisfy
  // the count.
  for (int y = 318; y < 364; ++y)
    for (int x = 399; x < 461; ++x) picture += p.At(x, y) != 0xC0C0C0u;
  EXPECT_GT(picture, 100) << "the picture of the current field";
  // The first field line is row 23.
  int dark = 0;
  // The form begins one row higher than without a picture and the picture takes three, so the
  // first field line moves from row 21 to 21 - 1 + 3 = 23. The columns are the same.
  for (int y = 23 * 16 + 4; y <= 23 * 16 + 15; ++y)
    for (int x = 71 * 8; x < 76 * 8; ++x) dark += p.At(x, y) == 0;
  EXPECT_GT(dark, 10);
}

}  // namespace

namespace {

// F2 on a layer field opens the layer list; the layer picked there becomes
// the field's value and the current layer stays.
TEST(InputForm, LayerFieldsChooseFromTheLayerList) {
  TScreen screen;
  // These are globals shared with the other tests and there is no fixture here to reset them, so
  // both are kept and put back at the end.
  const uint8_t keptHighest = HighestLayer, keptCurrent = CurrentLayer;
  // Has to be set before the layout is made, because rows are laid out only up to the highest
  // layer and row 7 is needed below.
  HighestLayer = 10;
  CurrentLayer = 5;
  TLayerListLayout l;
  // Mode 4 is the one in which a layer number is chosen. The same layout has to be computed here,
  // or the clicks would miss the row and the button of the list that F2 opens.
  LayOutLayerList(4, 0, l);
  const std::string row7 = std::to_string((l.rows[7].x1 + l.rows[7].x2) / 2) + " " +
                           std::to_string((l.rows[7].y1 + l.rows[7].y2) / 2);
  const std::string close = std::to_string((l.close.x1 + l.close.x2) / 2) + " " +
                            std::to_string((l.close.y1 + l.close.y2) / 2);
  // The field starts at 2, so 7 can come only from the list and 2 shows that closing the list
  // changes nothing.
  const struct {
    const char* what;
    std::string inList;
    float value;
  } cases[] = {
      {"row 7 picked", "click " + row7 + " left", 7},
      {"list closed", "click " + close + " left", 2},
  };
  for (const auto& c : cases) {
    TFields f;
    SetNumber(f[0], "Layer", 'L', 2, 0, 50);
    // After the list has gone, the form goes on with the same field; Enter on this only field then
    // ends it with code 2.
    const TFormRun r = RunFormOn(screen, "key F2\n" + c.inList + "\nkey Enter\n", f, 1);
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_FLOAT_EQ(f[0].value, c.value) << c.what;
    EXPECT_EQ(CurrentLayer, 5) << c.what;
    EXPECT_TRUE(r.screenBack) << c.what;
  }
  HighestLayer = keptHighest;
  CurrentLayer = keptCurrent;
}

}  // namespace

}  // namespace input_form_test
