// Message lookup, message boxes, text helpers, language and menu sets, the
// system class digits, and the build-time message file tool.
#include "frame/language_sets.h"
#include "frame/messages.h"
#include "frame/file_copy.h"
#include "frame/checked_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/window.h"
#include "support/host_files.h"
#include "support/program_folder.h"

namespace messages_test {

namespace fs = std::filesystem;

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// A message file image: record n at n * 42, 40 characters padded, CR LF.
std::string MessageFileImage(const std::map<int, std::string>& texts) {
  // The count runs from 0 to the highest number given, so texts 3 and 7 make 8 records, 336 bytes,
  // and the gaps are records of blanks.
  int count = texts.empty() ? 0 : texts.rbegin()->first + 1;
  std::string image;
  for (int n = 0; n < count; ++n) {
    std::string record = texts.count(n) ? texts.at(n) : "";
    // The resize cuts as well as pads, so a text over 40 characters loses its end here and the
    // fixed record size holds.
    record.resize(40, ' ');
    image += record + "\r\n";
  }
  return image;
}

// Each test runs in a fresh program folder (TORV_HOME and the current
// folder) with an empty journal, headless, with a transcript.
class MessagesTest : public torvtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(torvtest::ProgramFolderTest::SetUp());
    plat::IoResult();
    // ErrorCode is a global, so it starts at 0 here; the checks for 0 or for one code then see
    // just what this test caused.
    ErrorCode = 0;
    VariantNumber = 12;
    UseScript("");
  }
  void TearDown() override {
    // Both files are closed before the base fixture takes its program folder down, since they may
    // be open inside it.
    CloseMessageFile();
    CloseMenuTextFile();
    torvtest::ProgramFolderTest::TearDown();
    // The hooks are globals that point to functions set by single tests. Clearing them keeps a
    // later test from calling into a fake popup or a counter it did not install.
    ChoicePopupHook = nullptr;
    WindowTitleHook = nullptr;
    HelpTopicHook = nullptr;
    VariantNumber = 0;
    ErrorCode = 0;
  }
  // The file is written before it is opened. The ASSERT ends just this helper: a failed open marks
  // the test as failed, but the calling test body still runs on.
  void InstallMessages(const std::map<int, std::string>& texts) {
    WriteHostFile(dir / "TORV.TX0", MessageFileImage(texts));
    OpenMessageFile();
    ASSERT_EQ(ErrorCode, 0);
  }
};

// --- lookup ---------------------------------------------------------------------------------

TEST_F(MessagesTest, NegativeLengthTrimsTheBlanksAndPositiveLengthKeepsThem) {
  InstallMessages({{3, "Datei fehlt"}, {7, "  Mit Einzug  "}});
  EXPECT_EQ(GetMessageText(3, -39), "Datei fehlt");
  std::string kept = GetMessageText(3, 39);
  EXPECT_EQ(kept.size(), 39u);
  // The text has 11 characters and 28 blanks follow, which makes the 39 asked for.
  EXPECT_EQ(kept, "Datei fehlt" + std::string(28, ' '));
  // The size of a negative length still limits the text: 5 characters are taken, then trailing
  // blanks go.
  EXPECT_EQ(GetMessageText(3, -5), "Datei");
  // Trimming works on the right end alone; the two leading blanks are part of the text and stay.
  EXPECT_EQ(GetMessageText(7, -39), "  Mit Einzug");
  // Lengths beyond a record's 40 text characters read neither its CR LF nor
  // the next record.
  EXPECT_EQ(GetMessageText(3, -41), "Datei fehlt");
  // The record supplies 40 characters and blanks fill the rest up to 50: 11 of text and 39 blanks.
  EXPECT_EQ(GetMessageText(3, 50), "Datei fehlt" + std::string(39, ' '));
  std::string raw;
  GetMessageTextRaw(7, raw);
  // The raw form gives 39 characters untrimmed: 12 up to the end of the word and 27 blanks.
  EXPECT_EQ(raw, "  Mit Einzug" + std::string(27, ' '));
  std::string spaced;
  GetMessageTextSpaced(3, -39, spaced);
  // The spaced form puts one blank in front of the trimmed text.
  EXPECT_EQ(spaced, " Datei fehlt");
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(MessagesTest, ANumberPastTheEndGivesBlanksAndReportsNothing) {
  // The highest number is 2, so the file holds three records, and 500 lies far beyond its end. A
  // negative number is treated the same way.
  InstallMessages({{2, "Zwei"}});
  EXPECT_EQ(GetMessageText(500, 10), std::string(10, ' '));
  EXPECT_EQ(GetMessageText(500, -39), "");
  EXPECT_EQ(GetMessageText(-4, 6), std::string(6, ' '));
  EXPECT_EQ(ErrorCode, 0);
  // An empty journal shows that the lookup logged nothing, besides leaving ErrorCode at 0.
  EXPECT_EQ(ReadHostFile(dir / "MENUREC.TXT"), "");
  // The file is still usable afterwards.
  EXPECT_EQ(GetMessageText(2, -39), "Zwei");
}

TEST_F(MessagesTest, AMissingMessageFileIsReportedByTheCheckedRead) {
  CloseMessageFile();
  EXPECT_EQ(GetMessageText(10, -39), "");
  // The read on the closed file sets the code and also leaves a line naming BlockRead in the
  // journal, while the caller just gets an empty text.
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_NE(ReadHostFile(dir / "MENUREC.TXT").find("BlockRead"), std::string::npos);
}

TEST_F(MessagesTest, LanguageSwapReopensTheMessageFile) {
  InstallMessages({{5, "Alt"}});
  // Both files hold six records, so the set is well over the 10 bytes a set file must exceed to
  // count. The lookup below gives the new text without a call to OpenMessageFile in the test.
  WriteHostFile(dir / "TORV_EN.TX0", MessageFileImage({{5, "New"}}));
  ApplyLanguageSet("EN");
  EXPECT_EQ(GetMessageText(5, -39), "New");
  EXPECT_EQ(ReadHostFile(dir / "TORV.TX0"), ReadHostFile(dir / "TORV_EN.TX0"));
}

// --- message boxes ---------------------------------------------------------------------------

TEST_F(MessagesTest, FileFailuresAboveTenThousandAreSaidInWordsWithTheirCause) {
  InstallMessages({{5330, "Nicht zu oeffnen"}, {5331, "Nicht anzulegen"}, {5338, "Lesen/Schreiben"},
                   {5339, "Dateizugriff"}, {5340, "Nicht gefunden"}, {5342, "Verweigert"}, {5344, "Voll"},
                   {5346, "Datentraeger"}});
  // Codes in the 11000s take their first line from the code and the second from lastFailure: 11001
  // with 2 gives texts 5330 and 5340. For 10101 the cause is 101, the part above 10000, and the 2
  // in lastFailure is ignored.
  struct {
    int32_t n;
    int lastFailure;
    const char* text;
  } cases[] = {
      {11001, 2, "Nicht zu oeffnen\r\nNicht gefunden"},  // a wrapper code names what failed and why
      {11003, 5, "Nicht zu oeffnen\r\nVerweigert"},
      {11008, 101, "Nicht anzulegen\r\nVoll"},
      {11011, 101, "Lesen/Schreiben\r\nVoll"},
      {11011, 0, "Lesen/Schreiben"},           // no cause known: none is made up
      {11011, 77, "Lesen/Schreiben\r\nDatentraeger"},  // an unnamed result: no bare number
      {10101, 2, "Dateizugriff\r\nVoll"},         // a bare I/O result is its own cause
      {10005, 0, "Dateizugriff\r\nVerweigert"},
      {11100, 0, "Dateizugriff"},
      {10000 + 1234567, 5, "Dateizugriff\r\nVerweigert"},
  };
  // With no file name set, the expected texts have no line for the file between the failure and
  // its cause.
  LastIoFailureFile.clear();
  for (const auto& c : cases) {
    LastIoFailure = c.lastFailure;
    const std::string text = MessageNumberText(c.n);
    EXPECT_EQ(text, c.text) << c.n;
    // The installed texts contain no digits, so a digit in the result could only be a code that
    // slipped through.
    EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << c.n << ": no bare number";
  }
  // The fixture does not reset this global, so the test puts it back itself.
  LastIoFailure = 0;
}

// A wrapper's failure names the file it failed on, in full, between what
// failed and why; a bare I/O result has no file to name.
TEST_F(MessagesTest, AWrappersFailureNamesItsFile) {
  InstallMessages({{5331, "Nicht anzulegen"}, {5339, "Dateizugriff"}, {5342, "Verweigert"}});
  // The expected path is worked out at run time because the program folder differs from run to
  // run.
  const std::string full = GetFullPath("EIGENSCH.$$$");
  // The name has 204 characters, more than the whole message may have below.
  const std::string longName = std::string(200, 'x') + ".TMP";
  struct {
    int32_t n;
    std::string file;
    std::string text;
  } cases[] = {
      {11008, "EIGENSCH.$$$", "Nicht anzulegen\r\n" + full + "\r\nVerweigert"},
      {11008, "", "Nicht anzulegen\r\nVerweigert"},
      {10005, "EIGENSCH.$$$", "Dateizugriff\r\nVerweigert"},
  };
  for (const auto& c : cases) {
    LastIoFailure = 5;
    LastIoFailureFile = c.file;
    EXPECT_EQ(MessageNumberText(c.n), c.text) << c.n << " " << c.file;
  }
  // A long name keeps its end, where the file's own name stands.
  LastIoFailureFile = longName;
  const std::string text = MessageNumberText(11008);
  // The dots stand where the front of the name was cut off, directly before the part that is kept.
  EXPECT_NE(text.find("...x"), std::string::npos) << text;
  EXPECT_NE(text.find("x.TMP\r\nVerweigert"), std::string::npos) << text;
  EXPECT_LT(text.size(), 200u);
  LastIoFailure = 0;
  LastIoFailureFile.clear();
}

TEST_F(MessagesTest, ShowMessageNumberShowsTheTextInAnErrorBox) {
  InstallMessages({{59, "Zu wenig Platz"}, {5339, "Dateizugriff"}, {5341, "Ordner fehlt"}});
  // Each box waits for a key, so the script holds one Enter for each of the two calls.
  UseScript("key Enter\nkey Enter\n");
  ShowMessageNumber(59);
  // 10003 is a bare I/O result: the part above 10000 is 3, which picks text 5341 as the cause
  // under the general text 5339.
  ShowMessageNumber(10003);
  std::string t = Transcript();
  EXPECT_NE(t.find("msgbox|Error|Zu wenig Platz|"), std::string::npos) << t;
  // The transcript keeps a box on one line, with the line break inside the text written as a
  // backslash and an n.
  EXPECT_NE(t.find("msgbox|Error|Dateizugriff\\nOrdner fehlt|"), std::string::npos) << t;
  EXPECT_EQ(t.find("IOResult"), std::string::npos) << t;
}

// "Nothing to work on" is a notice: it is titled as one, while failures keep
// their error caption.
TEST_F(MessagesTest, NoticesAreTitledAsNoticesAndFailuresAsErrors) {
  // Text 7300 supplies the notice caption. The numbers 42, 82, 390 and 401 get it, while 59, 8 and
  // 10003 are captioned Error.
  InstallMessages({{42, "Nichts zu bearbeiten"}, {82, "Konturen anklicken"}, {59, "Zu wenig Platz"},
                   {8, "Schreibfehler"}, {7300, "Hinweis"}, {5339, "Dateizugriff"},
                   {390, "Kein Zeichensatz"}, {401, "Keine Schrift"}});
  struct {
    int32_t n;
    const char* line;
  } cases[] = {
      {42, "msgbox|Hinweis|Nichts zu bearbeiten|OK"},
      {82, "msgbox|Hinweis|Konturen anklicken|OK"},
      {390, "msgbox|Hinweis|Kein Zeichensatz|OK"},
      {401, "msgbox|Hinweis|Keine Schrift|OK"},
      {59, "msgbox|Error|Zu wenig Platz|OK"},
      {8, "msgbox|Error|Schreibfehler|OK"},
      {10003, "msgbox|Error|Dateizugriff"},
  };
  for (const auto& c : cases) {
    UseScript("key Enter\n");
    ShowMessageNumber(c.n);
    const std::string t = Transcript();
    // The search is for part of a line, so the 10003 row can stop after its first text and leave
    // open what follows.
    EXPECT_NE(t.find(c.line), std::string::npos) << c.n << "\n" << t;
  }
}

TEST_F(MessagesTest, QuestionsAreCaptionedWithTheProgramTitleAndGiveTheAnswer) {
  InstallMessages({{10, "Programm beenden?"}});
  UseScript("key y\nkey n\nkey Enter\n");
  // The start value 7 is neither answer, so the checks prove that the call really wrote to the
  // variable.
  uint8_t answer = 7;
  EXPECT_EQ(AskYesNoMessage(10, answer), 1);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(AskYesNoMessage(10, answer), 0);
  EXPECT_EQ(answer, 0);
  // The third key is Enter, which counts as yes here.
  EXPECT_EQ(AskYesNoTwoLines("Erste", "Zweite", answer), 1);
  std::string t = Transcript();
  EXPECT_NE(t.find("msgbox|TORV|Programm beenden?|"), std::string::npos) << t;
  EXPECT_NE(t.find("Erste"), std::string::npos);
  EXPECT_NE(t.find("Zweite"), std::string::npos);
}

TEST_F(MessagesTest, TitledMessageOfAnotherVariantHasAnEmptyCaption) {
  // SetUp chose variant 12. The caption depends on this global, and TearDown sets it back to 0.
  VariantNumber = 7;
  UseScript("key Enter\n");
  ShowTitledMessage("Hallo");
  EXPECT_NE(Transcript().find("msgbox||Hallo|"), std::string::npos) << Transcript();
}

// --- text helpers ------------------------------------------------------------------------------

TEST(MessageTextHelpers, PaddingCuttingAndCase) {
  // Padding does not shorten: a text already longer than the width comes back whole.
  EXPECT_EQ(PadStringRight("abc", 2), "abc");
  EXPECT_EQ(PadStringRight("abc", 5), "abc  ");
  EXPECT_EQ(PadStringLeft("abc", 5), "  abc");
  EXPECT_EQ(PadStringLeft("abc", 3), "abc");
  EXPECT_EQ(MakeBlankString(4), "    ");
  EXPECT_EQ(MakeBlankString(-3), "");
  // Blank strings stop at 255 characters however many are asked for, and a negative count gives an
  // empty one.
  EXPECT_EQ(MakeBlankString(300).size(), 255u);

  // The position counts from 1 and is itself cut away, then trailing blanks go: "ab   cd" at 6
  // keeps "ab" and three blanks, which trims to "ab". A position past the end leaves the text
  // alone, and 1 leaves nothing.
  struct {
    const char* text;
    int position;
    const char* kept;
  } cuts[] = {{"ab   cd", 6, "ab"}, {"   cd", 4, ""}, {"abc", 10, "abc"}, {"abc", 1, ""}, {"a b c", 4, "a b"}};
  for (const auto& c : cuts) {
    std::string s = c.text;
    CutAndTrimString(s, c.position);
    EXPECT_EQ(s, c.kept) << c.text << " at " << c.position;
  }

  std::string s = "  x y ";
  TrimLeadingBlanks(s);
  EXPECT_EQ(s, "x y ");
  s = "   ";
  TrimLeadingBlanks(s);
  EXPECT_EQ(s, "");

  // Bytes above 127, such as the umlauts of the DOS code page, pass through unchanged; the plain
  // letters around them are raised.
  s = "abz-\x84\x81m";
  UpperCaseString(s);
  EXPECT_EQ(s, "ABZ-\x84\x81M");
}

TEST(MessageTextHelpers, TheTextBufferKeepsAtMost1023Characters) {
  char buffer[kTextBufferSize];
  uint16_t length = 0;
  buffer[0] = '\0';
  AppendToTextBuffer(buffer, length, std::string(1020, 'a'));
  EXPECT_EQ(length, 1020);
  // After 1020 characters there is room for three more, so "bcd" goes in and "ef" is dropped
  // without an error. The last place is kept for the closing zero.
  AppendToTextBuffer(buffer, length, "bcdef");
  EXPECT_EQ(length, 1023);
  EXPECT_EQ(std::string(buffer), std::string(1020, 'a') + "bcd");
  AppendToTextBuffer(buffer, length, "zz");
  EXPECT_EQ(length, 1023);
  EXPECT_EQ(buffer[1023], '\0');
}

TEST(MessageTextHelpers, CuttingToAPixelWidth) {
  // This test has no fixture, so it selects the headless display, makes the window and sets up the
  // drawing context itself before text can be measured.
  setenv("TORV_VIDEO", "headless", 1);
  CreateMainWindow(kWindowStyleMaximize, 0);
  SetUpWindowDC();
  // The limit is measured rather than written as a number, so the test does not depend on the
  // font. A text exactly as wide as the limit still fits.
  const int width = MeasureTextWidth("Wand");
  ASSERT_GT(width, 0);
  std::string s = "Wandtafel";
  CutTextToWidth(s, width);
  EXPECT_EQ(s, "Wand");
  s = "tafelWand";
  // This variant drops characters at the front and keeps the end of the text.
  CutTextToWidthFromLeft(s, MeasureTextWidth("Wand"));
  EXPECT_EQ(s, "Wand");
  s = "abc";
  CutTextToWidth(s, 0);
  EXPECT_EQ(s, "");
  ReleaseWindowDc();
  plat::CloseWindow();
}

// --- language and menu sets --------------------------------------------------------------------

TEST_F(MessagesTest, ASetFileOf10BytesOrLessDoesNotCount) {
  // The sizes 8, 10 and 11 bracket the limit: 10 bytes still count as absent, 11 as present.
  WriteHostFile(dir / "TORV_FR.TX0", "12345678");
  EXPECT_FALSE(IsLanguageSetPresent("FR"));
  WriteHostFile(dir / "TORV_FR.TX0", "1234567890");
  EXPECT_FALSE(IsLanguageSetPresent("FR"));
  WriteHostFile(dir / "TORV_FR.TX0", "12345678901");
  EXPECT_TRUE(IsLanguageSetPresent("FR"));
  // The menu file or the help file alone also make a set present.
  WriteHostFile(dir / "TORVMEIT.TXT", std::string(20, 'm'));
  EXPECT_TRUE(IsLanguageSetPresent("IT"));
  WriteHostFile(dir / "TORVHILFNL.TXT", std::string(20, 'h'));
  EXPECT_TRUE(IsLanguageSetPresent("NL"));
  EXPECT_FALSE(IsLanguageSetPresent("RU"));
}

TEST_F(MessagesTest, AShortLanguageFileIsNotCopied) {
  InstallMessages({{1, "Eins"}});
  const std::string before = ReadHostFile(dir / "TORV.TX0");
  WriteHostFile(dir / "TORV_RU.TX0", "8 bytes!");
  ApplyLanguageSet("RU");
  // The set is passed over as a whole: the message file keeps its bytes and can still be read
  // afterwards.
  EXPECT_EQ(ReadHostFile(dir / "TORV.TX0"), before);
  EXPECT_EQ(GetMessageText(1, -39), "Eins");
}

TEST_F(MessagesTest, ApplyingALanguageReplacesMessageMenuAndHelpFiles) {
  InstallMessages({{1, "Eins"}});
  WriteHostFile(dir / "TORV.TXT", "old menu");
  WriteHostFile(dir / "TORVHILF.TXT", "old help");
  WriteHostFile(dir / "TORV_EN.TX0", MessageFileImage({{1, "One"}}));
  WriteHostFile(dir / "TORVMEEN.TXT", "english menu texts");
  WriteHostFile(dir / "TORVHILFEN.TXT", "english help texts");
  int rebuilds = 0;
  // The hook's lambda captures nothing, so it reaches the local count through a static pointer,
  // which is set anew on each run.
  static int* counter = nullptr;
  counter = &rebuilds;
  RepaintHook = [] { ++*counter; };
  // A value other than 0 is set first, so that the check below shows the language change resetting
  // it.
  RedrawState = 2;
  ApplyLanguageSet("EN");
  // The hook is removed as soon as the call is over, because it counts through a pointer to a
  // local variable and TearDown does not clear it.
  RepaintHook = nullptr;
  EXPECT_EQ(GetMessageText(1, -39), "One");
  EXPECT_EQ(ReadHostFile(dir / "TORV.TXT"), "english menu texts");
  EXPECT_EQ(ReadHostFile(dir / "TORVHILF.TXT"), "english help texts");
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(RedrawState, 0);
  // The menu text file is left open for reading again after its contents were replaced.
  EXPECT_EQ(MenuTextFile.state, plat::kFileInput);
}

TEST_F(MessagesTest, ChoosingNewAppliesGermanFirst) {
  InstallMessages({{1, "Eins"}});
  // There is a menu file for "DE" but none for "00", so the German menus stay in place when the
  // second set is applied.
  WriteHostFile(dir / "TORVMEDE.TXT", "german menus");
  WriteHostFile(dir / "TORV_00.TX0", MessageFileImage({{1, "Neu"}}));
  ApplyChosenLanguage(12);  // "00"
  // German menus from "DE", messages from "00".
  EXPECT_EQ(ReadHostFile(dir / "TORV.TXT"), "german menus");
  EXPECT_EQ(GetMessageText(1, -39), "Neu");
}

namespace {
// The popup hook is filled with a free function, so what it was shown and what it should answer
// pass through these globals. They outlast a test, hence the clearing before each check for an
// empty list.
std::vector<TChoiceLine> PopupLines;
std::string PopupTitles[3];
int PopupAnswer = 0;
int PopupY = 0;
int FakePopup(int x, int y, const std::string (&titles)[3], const std::vector<TChoiceLine>& lines) {
  PopupLines = lines;
  for (int i = 0; i < 3; ++i) PopupTitles[i] = titles[i];
  PopupY = y;
  return PopupAnswer;
}
int16_t HelpTopicShown = 0;
void RecordHelpTopic(int16_t topic) { HelpTopicShown = topic; }
}  // namespace

TEST_F(MessagesTest, TheLanguagePopupListsThePresentSetsInOrder) {
  InstallMessages({{1716, "Sprache"}, {2188, "T1"}, {3185, "T2"}, {3186, "T3"}, {2819, "Deutsch"}, {2820, "Englisch"}});
  WriteHostFile(dir / "TORV_E1.TX0", MessageFileImage({{1, "E1"}}));
  WriteHostFile(dir / "TORV_DE.TX0", MessageFileImage({{1, "DE"}}));
  WriteHostFile(dir / "TORV_TY.TX0", MessageFileImage({{1, "TY"}}));
  ChoicePopupHook = FakePopup;
  PopupLines.clear();
  // Answers count from 1 and include the title line, so 3 means PopupLines[2], the "E1" set.
  PopupAnswer = 3;  // the second set
  MouseY = 100;
  ChooseLanguage();
  ASSERT_EQ(PopupLines.size(), 4u);
  // The files were written as E1, DE, TY, but the list follows the program's own order: DE, E1,
  // TY.
  EXPECT_EQ(PopupLines[0].caption, "Sprache");
  EXPECT_EQ(PopupLines[1].caption, "Deutsch");
  EXPECT_EQ(PopupLines[1].picture, "NatDeutsch");
  // The caption is message 2820 with the number of the set added.
  EXPECT_EQ(PopupLines[2].caption, "Englisch 1");
  EXPECT_EQ(PopupLines[3].caption, "t\x81rkisch");
  EXPECT_EQ(PopupTitles[0], "T1");
  EXPECT_EQ(PopupTitles[2], "T3");
  // The popup opens 32 above the mouse: 100 becomes 68.
  EXPECT_EQ(PopupY, 68);
  EXPECT_EQ(GetMessageText(1, -39), "E1");
}

TEST_F(MessagesTest, OnlySetsOutsideTheOfferedListShowNoPopup) {
  // The "ES" file is big enough to count as a set, but that code is not among those offered, so
  // the choice ends without a popup.
  WriteHostFile(dir / "TORV_ES.TX0", MessageFileImage({{1, "ES"}}));
  ChoicePopupHook = FakePopup;
  PopupLines.clear();
  ChooseLanguage();
  EXPECT_TRUE(PopupLines.empty());
}

TEST_F(MessagesTest, MenuSetsAreFoundByEitherCode) {
  InstallMessages({{3531, "Standard"}, {3532, "Etiketten"}, {3538, "Relief"}});
  WriteHostFile(dir / "TORVME_S.TXT", "labels underscore");
  WriteHostFile(dir / "TORVME-R.TXT", "relief dash");
  TMenuSetEntry list[kMenuSetCount];
  ListMenuSets(list);
  // Set 1 is found through its underscore file and set 7 through its dash file; the other entries
  // must be marked as absent.
  for (int n = 0; n < kMenuSetCount; ++n) EXPECT_EQ(list[n].present, n == 1 || n == 7) << n;
  EXPECT_EQ(list[1].caption, "Etiketten");
  EXPECT_EQ(list[7].picture, "Relief");
  // The "-" file is taken when both exist.
  WriteHostFile(dir / "TORVME-S.TXT", "labels dash");
  ApplyChosenMenuSet(1);
  EXPECT_EQ(ReadHostFile(dir / "TORV.TXT"), "labels dash");
}

TEST_F(MessagesTest, TheMenuSetNumberIsStoredInParameterBlock3) {
  LoadParamFile();
  ASSERT_NE(ParamImage, nullptr);
  int titles = 0;
  static int* counter = nullptr;
  counter = &titles;
  WindowTitleHook = [] { ++*counter; };
  SetMenuSetNumber(5);
  uint8_t block[121] = {};
  // The number is read back through the parameter block, which shows that it reached the image: 5
  // at byte 109, with byte 110 left at 0.
  GetParamBlock(3, block, sizeof block);
  EXPECT_EQ(block[109], 5);
  EXPECT_EQ(block[110], 0);
  // Storing the number also refreshes the window title, exactly once.
  EXPECT_EQ(titles, 1);
  OpenParamImage(0);
}

TEST_F(MessagesTest, TheMenuSetPopupAppliesTheChoiceOrOpensHelp) {
  InstallMessages({{3530, "Menues"}, {3533, "Schilder"}, {1154, "Hilfe"}});
  WriteHostFile(dir / "TORVME_E.TXT", "plate menu texts");
  ChoicePopupHook = FakePopup;
  HelpTopicHook = RecordHelpTopic;
  PopupAnswer = 2;
  ChooseMenuSet();
  // One set is present, so the popup has three lines: the title, the set and a last one for help.
  // That makes answer 2 the set and answer 3 the help.
  ASSERT_EQ(PopupLines.size(), 3u);
  EXPECT_EQ(PopupLines[1].caption, "Schilder");
  EXPECT_EQ(PopupLines[2].picture, "HILFE_W");
  EXPECT_EQ(ReadHostFile(dir / "TORV.TXT"), "plate menu texts");

  HelpTopicShown = 0;
  PopupAnswer = 3;
  ChooseMenuSet();
  EXPECT_EQ(HelpTopicShown, 7913);
}

TEST_F(MessagesTest, NoMenuSetForAnyWorkSaysSo) {
  InstallMessages({{3542, "Keine Menues"}});
  WriteHostFile(dir / "TORVMEDE.TXT", "german menus");  // set 0 alone does not count
  UseScript("key Enter\n");
  ChoicePopupHook = FakePopup;
  PopupLines.clear();
  ChooseMenuSet();
  EXPECT_TRUE(PopupLines.empty());
  EXPECT_NE(Transcript().find("msgbox|TORV|Keine Menues|"), std::string::npos) << Transcript();
}

TEST_F(MessagesTest, BlockwiseCopyHandlesBlockBoundariesAndKeepsTheTargetWithoutSource) {
  // The sizes are an empty file, 65000 bytes, and twice 65000 plus 17, which leaves a short rest
  // at the end.
  for (size_t size : {size_t(0), size_t(65000), size_t(130017)}) {
    std::string bytes(size, '\0');
    // The pattern repeats every 256 bytes, and 65000 is not a multiple of 256, so a block of that
    // size written twice or in the wrong place would show up in the comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 3);
    WriteHostFile(dir / "SRC.BIN", bytes);
    CopyFileBlockwise("SRC.BIN", "DST.BIN");
    EXPECT_EQ(ReadHostFile(dir / "DST.BIN"), bytes) << size;
  }
  WriteHostFile(dir / "KEEP.BIN", "precious");
  // A source that cannot be opened must stop the copy before the target is emptied.
  CopyFileBlockwise("MISSING.BIN", "KEEP.BIN");
  EXPECT_EQ(ReadHostFile(dir / "KEEP.BIN"), "precious");
  EXPECT_EQ(ErrorCode, 1001);  // the failed open is reported
}

// --- system class digits -------------------------------------------------------------------------

TEST(SystemClassDigits, WindowsVersionClasses) {
  // The rows sit on both sides of the steps: for platform 1, version 4, minor 8 is still class 1,
  // 9 and 89 are class 2, and 90 is class 3. Unknown or newer versions end in class 9.
  struct {
    uint32_t platformId, major, minor;
    uint8_t cls;
  } cases[] = {{0, 3, 1, 0},  {1, 3, 0, 4},  {1, 4, 0, 1},  {1, 4, 8, 1}, {1, 4, 9, 2},
               {1, 4, 89, 2}, {1, 4, 90, 3}, {2, 3, 51, 5}, {2, 4, 0, 6}, {2, 5, 0, 7},
               {2, 5, 1, 8},  {2, 5, 2, 9},  {2, 6, 1, 9},  {3, 1, 0, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(WindowsVersionClassOf(c.platformId, c.major, c.minor), c.cls)
        << c.platformId << " " << c.major << "." << c.minor;
}

TEST(SystemClassDigits, DriveSizeClasses) {
  struct {
    int64_t gigabytes;
    uint8_t cls;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {6, 3}, {11, 3}, {21, 4}, {51, 5},
               {110, 6}, {210, 7}, {500, 8}, {510, 8}, {511, 9}, {2048, 9}};
  // The function takes megabytes, so the table's values are multiplied by 1024. Whole gigabytes
  // decide the class: 510 is still 8 and 511 is 9.
  for (const auto& c : cases) EXPECT_EQ(DriveSizeClassOf(c.gigabytes * 1024), c.cls) << c.gigabytes << " GB";
  EXPECT_EQ(DriveSizeClassOf(2047), 0);  // 1 GB and a bit
  EXPECT_EQ(DriveSizeClassOf(-1), 0);
}

TEST(SystemClassDigits, TheClassTextIsOneAndTwoDigits) {
  std::string text = FormatSystemClassText();
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], '1');
  // The last two digits depend on the machine running the test, so they are compared with the
  // functions that supply them; the leading 1 is fixed.
  EXPECT_EQ(text[1], char('0' + GetWindowsVersionClass()));
  EXPECT_EQ(text[2], char('0' + GetDriveSizeClass()));
}

// --- the message file tool ---------------------------------------------------------------------------

class MessageFileTool : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/torv_msgtool_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal cannot break the
    // teardown.
    fs::remove_all(dir, ec);
  }
  // Runs the tool on a source text; the exit status.
  int Run(const std::string& source) {
    WriteHostFile(dir / "in.tsv", source);
    // The quotes keep paths with blanks whole in the shell, and the error output is dropped
    // because many cases are meant to fail.
    std::string command = std::string("'") + TORV_BINARY_DIR + "/data/make_messages' '" + (dir / "in.tsv").string() +
                          "' '" + (dir / "OUT.TX0").string() + "' 2>/dev/null";
    return std::system(command.c_str());
  }
};

TEST_F(MessageFileTool, BadSourcesFailWithoutWritingAFile) {
  // A text may have at most 39 characters, so 40 is the first length refused. The umlaut row has
  // 38 plus 2 characters, although it takes 42 bytes in UTF-8.
  struct {
    const char* why;
    std::string source;
  } cases[] = {
      {"no tab", "12 Text\n"},
      {"number used twice", "5\tEins\n5\tZwei\n"},
      {"40 characters", "5\t" + std::string(40, 'x') + "\n"},
      {"40 characters with umlauts", "5\t" + std::string(38, 'x') + "\xC3\xA4\xC3\xB6\n"},
      {"empty text", "5\t\n"},
      {"no number", "\tText\n"},
      {"number too large", "40000\tText\n"},
      {"sign", "-5\tText\n"},
      {"character outside the code page", "5\t\xE2\x82\xAC\n"},
      {"malformed UTF-8", "5\tab\xC3\n"},
      {"control character", "5\ta\tb\n"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Run(c.source), 0) << c.why;
    // The file is looked for after each case; as none may create it, the cases need no cleaning up
    // in between.
    EXPECT_FALSE(fs::exists(dir / "OUT.TX0")) << c.why;
  }
}

TEST_F(MessageFileTool, RecordsAreFortyTwoBytesInTheDosCodePage) {
  // The literal is split after \x9F because the following "e" would otherwise be read as another
  // hex digit. The source also mixes a comment, an empty line and both kinds of line end, which
  // the tool must accept.
  std::string source =
      "# comment\n"
      "\n"
      "2\tGr\xC3\xB6\xC3\x9F" "e \xC3\x84\xC3\x96\xC3\x9C \xC3\xA4\xC3\xBC 90\xC2\xB0\r\n"
      "4\t" + std::string(39, 'y') + "\n";
  ASSERT_EQ(Run(source), 0);
  std::string image = ReadHostFile(dir / "OUT.TX0");
  // The highest number is 4, so there are five records from 0 on, 210 bytes.
  ASSERT_EQ(image.size(), 5u * 42u);
  auto record = [&](int n) { return image.substr(size_t(n) * 42, 42); };
  std::string expected2 = "Gr\x94\xE1" "e \x8E\x99\x9A \x84\x81 90\xF8";
  EXPECT_EQ(record(2), expected2 + std::string(40 - expected2.size(), ' ') + "\r\n");
  // The longest text allowed, 39 characters, still leaves one blank before the CR LF.
  EXPECT_EQ(record(4), std::string(39, 'y') + " \r\n");
  EXPECT_EQ(record(0), std::string(40, ' ') + "\r\n");
  EXPECT_EQ(record(3), std::string(40, ' ') + "\r\n");
}

}  // namespace

}  // namespace messages_test
