// The plain-text editor form: search and replace on the text, bounds, error
// texts and names; sessions in the form (replace all and "Ja", "Nein",
// a load error and a failed save that keep the form); a print read back by
// pdftotext.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/print_jobs.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "support/host_files.h"
#include "support/pdf_pages.h"
#include "tests/ui/ui_screen.h"
#include "ui/text_editor_form.h"

// The print test's text goes through cairo's font selection, whose
// fontconfig pattern cache loses a few one-time blocks (about 650 bytes)
// that the leak check would count; they belong to that library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace text_editor_form_test {

namespace {

using uitest::TScreen;
namespace fs = std::filesystem;

// Positions count from 0 and the start itself is searched, so "bc" from 1 is found at 1. A start
// at the text's end (3 in "abc") or beyond it (4) is allowed and gives -1.
TEST(EditorSearch, FindTextFromCases) {
  // From 1 in "abc Abc abc" the search passes the capital at 4 and hits 8 when case counts; when
  // it does not, 4 is the hit.
  const struct {
    const char* text;
    const char* what;
    int start;
    bool matchCase;
    int hit;
  } kCases[] = {{"abc Abc abc", "abc", 0, true, 0},  {"abc Abc abc", "abc", 1, true, 8},
                {"abc Abc abc", "abc", 1, false, 4}, {"abc", "", 0, false, -1},
                {"", "a", 0, false, -1},             {"abc", "c", 3, false, -1},
                {"abc", "c", 4, false, -1},          {"abc", "bc", 1, false, 1}};
  for (const auto& c : kCases)
    EXPECT_EQ(FindTextFrom(c.text, c.what, c.start, c.matchCase), c.hit) << c.text << " / " << c.what << " " << c.start;
}

// Each search goes on behind the selection that the last hit left: 0 to 4 leads to 10, 10 to 14
// leads to 20, and behind 24 there is nothing. It does not wrap round to the start, so repeated
// searching comes to an end.
TEST(EditorSearch, FindSearchesAfterTheSelectionOrFromTheStart) {
  TEditorText t;
  SetEditorText(t, "eins zwei eins zwei eins");
  MoveCaret(t, 20, false);  // a caret but no selection: from the start
  // Without a selection the caret does not count: a search from the caret at 20 would hit 20 here,
  // not 0.
  ASSERT_TRUE(FindInEditor(t, "eins", false));
  EXPECT_EQ(t.selStart, 0u);
  EXPECT_EQ(t.selLength, 4u);
  ASSERT_TRUE(FindInEditor(t, "eins", false));
  EXPECT_EQ(t.selStart, 10u) << "after the found one";
  ASSERT_TRUE(FindInEditor(t, "eins", false));
  EXPECT_EQ(t.selStart, 20u);
  EXPECT_FALSE(FindInEditor(t, "eins", false)) << "no hit after the last";
  EXPECT_EQ(t.selStart, 20u) << "a failed search leaves the selection";
  EXPECT_FALSE(t.modified);
}

// The find selects 0 to 2 and the replace searches on from there, so the "ab" at 3 is changed and
// the found one stays as it is.
TEST(EditorReplace, SingleReplaceAfterAFindTakesTheNextOccurrence) {
  TEditorText t;
  SetEditorText(t, "ab ab ab");
  ASSERT_TRUE(FindInEditor(t, "ab", true));
  ASSERT_TRUE(ReplaceOnceInEditor(t, "ab", "XYZ", true));
  EXPECT_EQ(t.text, "ab XYZ ab");
  EXPECT_EQ(t.selStart, 3u);
  EXPECT_EQ(t.selLength, 3u) << "the replacement is selected";
  EXPECT_TRUE(t.modified);
  // A single undo takes back the whole replacement, the removed and the inserted text together.
  ASSERT_TRUE(UndoInEditor(t));
  EXPECT_EQ(t.text, "ab ab ab");
}

// The search has to go on behind the text just inserted. If it looked inside it, "a" replaced by
// "aa" would find its own result for ever; so "a a a" ends after three. "Layer 0" holds "layer"
// too once case is ignored. The return value counts the occurrences replaced.
TEST(EditorReplace, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText) {
  const struct {
    const char* text;
    const char* what;
    const char* with;
    bool matchCase;
    const char* result;
    int count;
  } kCases[] = {{"a a a", "a", "aa", true, "aa aa aa", 3},
                {"Layer layer", "layer", "Layer 0", false, "Layer 0 Layer 0", 2},
                {"xxx", "x", "", true, "", 3},
                {"abc", "z", "y", true, "abc", 0}};
  for (const auto& c : kCases) {
    TEditorText t;
    SetEditorText(t, c.text);
    EXPECT_EQ(ReplaceAllInEditor(t, c.what, c.with, c.matchCase), c.count) << c.text;
    EXPECT_EQ(t.text, c.result) << c.text;
  }
}

// Inside the editor a line ends with "\n" alone. CR LF, LF and a lone CR from a file all become
// that, and the line end that closes the file is dropped. Writing puts CR LF behind the last line
// too, so a file without a final line end gains one when it is saved.
TEST(EditorText, FileLinesAndPositions) {
  EXPECT_EQ(EditorTextFromFile("a\r\nb\nc\rd\r\n"), "a\nb\nc\nd");
  EXPECT_EQ(EditorTextToFile("a\nb"), "a\r\nb\r\n");
  EXPECT_EQ(EditorTextToFile(""), "");
  int line = 0, column = 0;
  PositionToLineColumn("ab\ncde\nf", 5, line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(LineColumnToPosition("ab\ncde\nf", 1, 99), 6u) << "beyond the line: its end";
  EXPECT_EQ(LineColumnToPosition("ab\ncde\nf", 5, 0), 8u);
  const auto pages = EditorPrintPages("1\n2\n3\n4\n5", 2);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2], std::vector<std::string>{"5"});
}

// One implausible value drops the whole request: a width of 50 also loses the usable left 10 and
// height 300, and the form takes 536 x 351 at left 308. The full 1024 x 768 is still taken, one
// pixel more is not, and 718 + 51 = 769 ends a pixel below the screen.
TEST(EditorBounds, ImplausibleBoundsKeepTheFormsOwn) {
  const struct {
    int left, top, width, height;
    bool taken;
  } kCases[] = {{10, 20, 400, 300, true},  {10, 20, 50, 300, false},  {10, 20, 400, 50, false},
                {10, 20, 1025, 300, false}, {10, 20, 400, 769, false}, {975, 20, 40, 300, false},
                {-1, 20, 400, 300, false},  {10, 718, 400, 51, false}, {0, 0, 1024, 768, true}};
  for (const auto& c : kCases) {
    TTextEditorRequest r;
    r.left = c.left;
    r.top = c.top;
    r.width = c.width;
    r.height = c.height;
    int left = 0, top = 0, width = 0, height = 0;
    EditorBounds(r, 1024, 768, left, top, width, height);
    if (c.taken) {
      EXPECT_EQ(left, c.left);
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
    } else {
      EXPECT_EQ(width, 536) << c.left << " " << c.width;
      EXPECT_EQ(height, 351);
      EXPECT_EQ(left, 308);
    }
  }
}

// The request's own wording is used only when it has both the title and the text for the error at
// hand; otherwise both parts fall back to the built-in German ones. "\r" parts the lines of the
// message.
TEST(EditorTexts, ErrorTextsAndSaveNames) {
  TTextEditorRequest none;
  EXPECT_EQ(EditorErrorText(none, false, "A.TXT"), "Fehler:\rDie Textdaten konnten nicht geladen werden!\rA.TXT");
  EXPECT_EQ(EditorErrorText(none, true, "A.TXT"), "Fehler:\rDie Textdaten konnten nicht geschrieben werden!\rA.TXT");
  TTextEditorRequest given;
  given.errorTitle = "Problem";
  given.saveErrorText = "nicht gespeichert";
  EXPECT_EQ(EditorErrorText(given, true, "B"), "Problem:\rnicht gespeichert\rB");
  EXPECT_EQ(EditorErrorText(given, false, "B"), "Fehler:\rDie Textdaten konnten nicht geladen werden!\rB")
      << "the title alone is not enough";
  EXPECT_EQ(EditorSaveName(none, "C:\\X\\BRIEF"), "C:\\X\\BRIEF.txt");
  // Only a dot in the file's own name counts as an extension; the one in the folder "X.Y" must not
  // keep ".txt" from being added.
  EXPECT_EQ(EditorSaveName(none, "C:\\X.Y\\BRIEF"), "C:\\X.Y\\BRIEF.txt");
  EXPECT_EQ(EditorSaveName(none, "C:\\X\\BRIEF.DOC"), "C:\\X\\BRIEF.DOC");
  // The default extension is given with its dot and is appended as it stands.
  given.defaultExtension = ".LST";
  EXPECT_EQ(EditorSaveName(given, "BRIEF"), "BRIEF.LST");
}

// --- sessions in the form --------------------------------------------------------------------
// The form at (100, 100), 600 x 400: its close box, and the replace
// panel's "Alle ersetzen" button (the panel at the text area's top right).
constexpr int kCloseX = 688, kCloseY = 110;
constexpr int kReplaceAllX = 600, kReplaceAllY = 232;

// The file is looked for in the test screen's own folder, under its DOS path. It is not created
// here, so a test that wants it to load has to write it first.
TTextEditorRequest RequestFor(const TScreen& screen, const std::string& name) {
  TTextEditorRequest r;
  r.fileName = (screen.Dir() / name).string();
  r.fileName = plat::DosPathOf(r.fileName);
  // The scripted clicks rely on these bounds: the close box is hit 12 pixels left of the right
  // edge (100 + 600 - 12 = 688) and 10 below the top. Whoever changes them must change the click
  // constants too.
  r.left = 100;
  r.top = 100;
  r.width = 600;
  r.height = 400;
  return r;
}

// The pointer is brought to the spot before the press, with waits between. The piece ends with a
// line break, so that further script lines can be appended directly.
std::string Click(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 2\nclick " + std::to_string(x) + " " +
         std::to_string(y) + "\nwait 5\n";
}

// Ctrl+R opens the replace panel, "alt" goes into the search field and, after Tab, "neu" into the
// replacement. Nothing is replaced until the script goes on with a click on the panel's button.
const char kReplaceAll[] = "wait 5\nkey ctrl+r\nwait 3\ntext alt\nwait 2\nkey Tab\nwait 2\ntext neu\nwait 2\n";

// The result tells that the text was changed, not that it was saved: it is true for "Nein" as
// well, where the file keeps its old content.
TEST(EditorSession, ReplaceAllAndYesSavesNoKeepsTheFileButReportsTheChange) {
  const struct {
    const char* answer;
    const char* file;
  } kCases[] = {{"key Enter\n", "neu und neu\r\nzwei\r\n"}, {"key n\n", "alt und alt\r\nzwei\r\n"}};
  for (const auto& c : kCases) {
    TScreen screen(std::string(kReplaceAll) + Click(kReplaceAllX, kReplaceAllY) + Click(kCloseX, kCloseY) +
                   c.answer + "wait 5\n");
    torvtest::WriteHostFile(screen.Dir() / "T.TXT", "alt und alt\r\nzwei\r\n");
    TTextEditorRequest r = RequestFor(screen, "T.TXT");
    const auto before = TScreen::Pixels();
    EXPECT_TRUE(RunTextEditor(r)) << c.answer;
    EXPECT_EQ(screen.ReadFile("T.TXT"), c.file) << c.answer;
    const std::string transcript = screen.ReadFile("transcript.txt");
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the "b" would be one.
    EXPECT_NE(transcript.find("msgbox|Abfrage|Ge\xC3\xA4nderten Text \xC3\xBC" "bernehmen?|"), std::string::npos)
        << "without texts the form asks in its own German words: " << transcript;
    EXPECT_TRUE(TScreen::Pixels() == before) << "the screen under the form comes back";
    EXPECT_EQ(r.left, 100) << "the bounds are written back";
    EXPECT_EQ(r.width, 600);
  }
}

// Closing asks only when the text was modified; here the result is false and no message box may
// turn up in the transcript.
TEST(EditorSession, UnchangedTextClosesWithoutQuestion) {
  TScreen screen("wait 5\n" + Click(kCloseX, kCloseY));
  torvtest::WriteHostFile(screen.Dir() / "T.TXT", "bleibt\r\n");
  TTextEditorRequest r = RequestFor(screen, "T.TXT");
  EXPECT_FALSE(RunTextEditor(r));
  EXPECT_EQ(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos);
  EXPECT_EQ(screen.ReadFile("T.TXT"), "bleibt\r\n");
}

// The menus answer their access letters: Alt and the underlined letter of a
// title opens it, the underlined letter of an item runs it.
TEST(EditorSession, AccessLettersOpenTheMenusAndRunTheirItems) {
  // The first case needs the close click and an Enter for the question, since typing changed the
  // text. The second leaves through the menu itself and so has no click.
  const struct {
    const char* what;
    std::string keys;
    bool changed;
    const char* file;
  } kCases[] = {
      {"Bearbeiten > Alles markieren, then typed over",
       "key alt+b\nwait 3\nkey m\nwait 3\ntext neu\nwait 3\n" + Click(kCloseX, kCloseY) + "key Enter\nwait 5\n", true,
       "neu\r\n"},
      {"Datei > Beenden", "key alt+d\nwait 3\nkey b\nwait 5\n", false, "bleibt\r\n"},
  };
  for (const auto& c : kCases) {
    TScreen screen("wait 5\n" + c.keys);
    torvtest::WriteHostFile(screen.Dir() / "T.TXT", "bleibt\r\n");
    TTextEditorRequest r = RequestFor(screen, "T.TXT");
    EXPECT_EQ(RunTextEditor(r), c.changed) << c.what;
    EXPECT_EQ(screen.ReadFile("T.TXT"), c.file) << c.what;
    if (!c.changed) {
      EXPECT_EQ(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos) << c.what;
    }
  }
}

// NEU.TXT is never written, so loading fails. The first Enter dismisses the error, "neu" is typed
// into the form that stayed, and the last Enter answers the save question, which creates the file.
TEST(EditorSession, LoadErrorKeepsTheFormAndTheTextCanBeSaved) {
  TScreen screen("key Enter\nwait 5\ntext neu\nwait 3\n" + Click(kCloseX, kCloseY) + "key Enter\nwait 5\n");
  TTextEditorRequest r = RequestFor(screen, "NEU.TXT");
  r.errorTitle = "Textfehler";
  r.loadErrorText = "nicht lesbar";
  EXPECT_TRUE(RunTextEditor(r));
  const std::string transcript = screen.ReadFile("transcript.txt");
  // The transcript shows a line break of the message as a backslash and an "n", hence the doubled
  // backslashes.
  EXPECT_NE(transcript.find("msgbox|Textfehler|Textfehler:\\nnicht lesbar\\n"), std::string::npos) << transcript;
  EXPECT_EQ(screen.ReadFile("NEU.TXT"), "neu\r\n") << "the form stayed after the load error";
}

TEST(EditorSession, FailedSaveKeepsTheFormOpen) {
  // A full disk fails the save of "Ja": the form stays; with room again the
  // second "Ja" saves.
  TScreen screen("wait 5\ntext x\nwait 3\ndisk 0\n" + Click(kCloseX, kCloseY) + "key Enter\nkey Enter\nkey Enter\n" +
                 "wait 5\ndisk -1\n" + Click(kCloseX, kCloseY) + "key Enter\nwait 5\n");
  torvtest::WriteHostFile(screen.Dir() / "T.TXT", "alt\r\n");
  TTextEditorRequest r = RequestFor(screen, "T.TXT");
  EXPECT_TRUE(RunTextEditor(r));
  // The limit is a global that outlives the screen; -1 lifts it again for the tests that follow.
  plat::gDiskBytesLeft = -1;
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("Die Textdaten konnten nicht geschrieben werden!"), std::string::npos) << transcript;
  // The "x" stands in front because the caret starts at position 0. None of the Enters meant for
  // the boxes may end up in the text as a line break.
  EXPECT_EQ(screen.ReadFile("T.TXT"), "xalt\r\n");
}

TEST(EditorPrint, PdftotextReadsThePrintedTextBack) {
  TScreen screen;
  std::vector<plat::TPrinterDestination> table(1);
  table[0].name = "Buero";
  table[0].isDefault = true;
  // The paper size is in hundredths of a millimetre: 21000 x 29700 for 210 x 297 mm.
  table[0].papers = {plat::TPrinterPaper{"iso_a4_210x297mm", 21000, 29700}};
  plat::SetFakePrinterDestinations(&table);
  // Jobs and printer setup are globals, cleared before and after, so that the count of one job and
  // the printer used do not depend on other tests.
  plat::gFakePrintJobs.clear();
  PrinterSetup = TPrinterSetup{};
  std::string text = "Layerliste Seite eins";
  for (int i = 0; i < 80; ++i) text += "\nZeile " + std::to_string(i + 1);
  // F6 and DF are one byte each here and have to come back from the PDF as the UTF-8 pairs C3 B6
  // and C3 9F. The literal is split so that the "e" does not join the hex escape.
  text += "\nGr\xF6\xDF" "e zuletzt";  // Windows code page
  EXPECT_TRUE(PrintTextPages(text, "Bericht"));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 1u);
  const fs::path pdf = screen.Dir() / "print.pdf";
  torvtest::WriteHostFile(pdf, plat::gFakePrintJobs[0].pdf);
  std::string out;
  ASSERT_TRUE(torvtest::CaptureToolOutput({"pdftotext", "-layout", pdf.string(), "-"}, out));
  EXPECT_NE(out.find("Layerliste Seite eins"), std::string::npos) << out;
  EXPECT_NE(out.find("Zeile 80"), std::string::npos) << "the second page is printed too";
  EXPECT_NE(out.find("Gr\xC3\xB6\xC3\x9F" "e zuletzt"), std::string::npos) << "umlauts come back as letters";
  EXPECT_NE(out.find('\f'), std::string::npos) << "more than one page";
  plat::SetFakePrinterDestinations(nullptr);
  plat::gFakePrintJobs.clear();
  PrinterSetup = TPrinterSetup{};
}

}  // namespace

}  // namespace text_editor_form_test
