// The text editor in the real torv, through the menus: "Bemaßen > Text und
// Schild" on an empty job, two lines typed, height, font and alignment
// changed from side menu 20, left with its leave item; a click on a text
// opens the editor again, where a cancelled spin edit and the popup's undo
// give "HS01.TMP" back byte for byte; "Ändern > Verzerren XYZ" turns the
// lines into strokes of their layer. "Text in Grafik" on a marked rectangle
// makes a line filling it, and the text page reads text files into the job.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/text_records.h"
#include "model/vector_records.h"
#include "support/program_runner.h"
#include "support/text_job_lines.h"

namespace text_editor_run_test {

namespace {

using namespace torvtest;

// Screen points of the 1024 x 768 window.
constexpr int kSideX = 900;  // side menu items
constexpr int kHeightItemY = 161, kFontItemY = 127, kAlignmentItemY = 246, kLeaveItemY = 382;

std::string Key(const char* key) { return std::string("key ") + key + "\n" + Pause(20); }
std::string Type(const std::string& text) { return "text " + text + "\n" + Pause(100); }
std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }

// "Bemaßen" and one of its lines.
std::string Dimensioning(int lineY) { return Click(165, 8) + Click(200, lineY); }

using TLine = TTextLine;

TTextJobHead HeadOf(const std::string& job) {
  TTextJobHead head;
  std::memset(&head, 0, sizeof head);
  if (job.size() >= sizeof head) std::memcpy(&head, job.data(), sizeof head);
  return head;
}

std::vector<TLine> LinesOf(const std::string& job) { return torvtest::TextJobRecords(job); }

std::string Text(const TTextParams& p) {
  return std::string(reinterpret_cast<const char*>(p.text + 1), std::min<size_t>(p.text[0], kTextMaxChars));
}
std::string Font(const TTextParams& p) {
  return std::string(reinterpret_cast<const char*>(p.fontName + 1), std::min<size_t>(p.fontName[0], 12));
}

// A program folder after one start with the shipped files.
void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
}

// A new user clicks where the text shall stand and types at once: the
// click asks for the point ("Punkt angeben"), and what is typed there is
// the line's text, not coordinates; its Enter ends the line, and the next
// lines follow below it. Nothing typed is lost.
TEST(TextEditorRun, TextTypedRightAfterAClickIsTheLinesText) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + Dimensioning(180) + Pause(100) + Shot(home, "editor.png") + Click(300, 300);
  s += Shot(home, "asked.png") + Type("Erste") + Key("Enter") + Pause(100) + Shot(home, "next.png") + Type("Zweite") + Key("Enter") + Pause(100) + Type("Dritte");
  s += Shot(home, "typed.png") + Click(kSideX, kLeaveItemY) + Pause(100) + Shot(home, "left.png");
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  std::vector<TTextParams> written;
  for (const TLine& line : LinesOf(ReadFile(home.Path() / "HS01.TMP")))
    if (line.params.text[0] != 0) written.push_back(line.params);
  ASSERT_EQ(written.size(), 3u);
  const char* const texts[3] = {"Erste", "Zweite", "Dritte"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(written[size_t(i)]), texts[i]);
  for (int i = 1; i < 3; ++i) {
    EXPECT_FLOAT_EQ(written[size_t(i)].x, written[0].x) << texts[i];
    EXPECT_LT(written[size_t(i)].y, written[size_t(i - 1)].y) << texts[i] << " below the line before";
  }
  // The point prompt's text stands in the strip while it asks, and goes
  // with it: the next line is typed under the editor's own strip.
  const TPicture editor = ReadPng(home.Path() / "editor.png"), asked = ReadPng(home.Path() / "asked.png");
  const TPicture next = ReadPng(home.Path() / "next.png");
  ASSERT_TRUE(editor.error.empty() && asked.error.empty() && next.error.empty());
  EXPECT_GT(CountChanged(editor, asked, 0, 18, 680, 31), 30) << "the prompt is shown";
  EXPECT_EQ(CountChanged(editor, next, 0, 18, 680, 31), 0) << "the prompt stays after it ended";
  // The field's row up to the side panel: no bar button shows through it.
  EXPECT_EQ(CountChanged(editor, next, 8, 32, 854, 50), 0) << "buttons over the field";
}

// On a small window (768 x 596) the editor's input field stays in the
// prompt strip: the side panel's icons and the layer box beside it are
// not painted over.
TEST(TextEditorRun, TheInputFieldLeavesTheSidePanelsIconsOnASmallWindow) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + Pause(100) + Shot(home, "plain.png") + Dimensioning(180) + Pause(100) +
                  Type("Hallo") + Shot(home, "editor.png");
  ASSERT_EQ(RunHeadlessIn(home.Path(), s + "close\n" + Pause(300), "768x596").exitCode, 0);
  const TPicture plain = ReadPng(home.Path() / "plain.png"), editor = ReadPng(home.Path() / "editor.png");
  ASSERT_TRUE(plain.error.empty() && editor.error.empty()) << plain.error << editor.error;
  // The layer box and the icons left of it (x 640 .. 767) on the rows of the field.
  EXPECT_EQ(CountChanged(plain, editor, 640, 30, 767, 47), 0);
  // The field itself is there: the typed text in its row.
  EXPECT_GT(CountChanged(plain, editor, 8, 32, 200, 47), 50);
}

TEST(TextEditorRun, TypedLinesKeepTheirParametersAndComeBackByCancelAndUndo) {
  TempFolder home;
  PrepareHome(home);

  // Typing and the parameters: height 5 typed into the spin popup, the font
  // after the current one in the chooser (SCRIPTS), the centre of the grid.
  std::string typing = StartScript() + Dimensioning(180) + Pause(100) + Shot(home, "editor.png");
  typing += Type("Hallo") + Key("Enter") + Type("Welt") + Shot(home, "typed.png");
  typing += Click(kSideX, kHeightItemY) + Type("5") + Key("Enter") + Pause(100);
  typing += Click(kSideX, kFontItemY) + Shot(home, "chooser.png") + Click(600, 121) + Click(826, 97) + Pause(100);
  typing += Click(kSideX, kAlignmentItemY) + Shot(home, "grid.png") + Click(942, 134) + Click(985, 85);
  typing += Shot(home, "changed.png") + Click(kSideX, kLeaveItemY) + Pause(100) + Shot(home, "left.png");
  ASSERT_EQ(RunHeadless(home, typing + "close\n" + Pause(300)).exitCode, 0);

  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 2 * kTextLineBytes));
  EXPECT_EQ(int(HeadOf(job).lineCount), 2);
  const std::vector<TLine> lines = LinesOf(job);
  const char* const texts[2] = {"Hallo", "Welt"};
  for (int i = 0; i < 2; ++i) {
    const TTextParams& p = lines[size_t(i)].params;
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(Text(p), texts[i]);
    EXPECT_EQ(Font(p), "SCRIPTS.HZE");
    EXPECT_FLOAT_EQ(p.height, 5);
    EXPECT_EQ(int(p.alignment), int(kAlignCentreMiddle));
    EXPECT_EQ(int(p.kind), int('V'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&lines[size_t(i)].placement), kTextPlacementBytes),
              std::string(kTextPlacementBytes, '\0'))
        << "the editor writes no placement";
  }
  // The second line one line step (15 tenths of 5 mm) below the first.
  EXPECT_FLOAT_EQ(lines[1].params.x, lines[0].params.x);
  EXPECT_NEAR(lines[1].params.y, lines[0].params.y - 7.5, 1e-4);
  EXPECT_EQ(int(lines[0].params.layer), int(lines[1].params.layer));

  // A click on "Hallo" opens the editor on it; the height spun up one step
  // and cancelled leaves the job as it was.
  const std::string onHallo = Click(385, 212) + Pause(100);
  std::string cancel = StartScript() + onHallo + Shot(home, "reopened.png");
  cancel += Click(kSideX, kHeightItemY) + Click(1001, 215) + Pause(50) + Shot(home, "spun.png");
  cancel += Click(1007, 181) + Pause(100) + Shot(home, "cancelled.png");
  ASSERT_EQ(RunHeadless(home, cancel + "close\n" + Pause(300)).exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "HS01.TMP"), job) << "the cancelled spin edit";

  // A typed character undone from the input field's popup (middle button).
  std::string undo = StartScript() + onHallo + Type("!") + Shot(home, "exclaimed.png");
  undo += Click(500, 500, "middle") + Shot(home, "popup.png") + Click(575, 705) + Shot(home, "undone.png");
  ASSERT_EQ(RunHeadless(home, undo + "close\n" + Pause(300)).exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "HS01.TMP"), job) << "the popup's undo";

  // The pictures: the typed character was there before the undo took it.
  const TPicture exclaimed = ReadPng(home.Path() / "exclaimed.png");
  const TPicture undone = ReadPng(home.Path() / "undone.png");
  ASSERT_EQ(exclaimed.error, "");
  ASSERT_EQ(undone.error, "");
  EXPECT_GT(CountChanged(exclaimed, undone, 300, 180, 520, 240), 20) << "the exclamation mark";
  const TPicture reopened = ReadPng(home.Path() / "reopened.png");
  const TPicture left = ReadPng(home.Path() / "left.png");
  ASSERT_EQ(reopened.error, "");
  ASSERT_EQ(left.error, "");
  EXPECT_GT(CountChanged(reopened, left, 856, 70, 1023, 360), 1000) << "side menu 20 is shown";

  // "Ändern > Verzerren XYZ" with the texts turned into graphics: the strokes
  // of both lines land in their layer, inside the lines' boxes.
  std::string convert = StartScript() + Click(253, 8) + Click(290, 299) + Click(305, 458);
  for (int i = 0; i < 3; ++i) convert += "text 1\n" + Pause(5) + Key("Enter");
  ASSERT_EQ(RunHeadless(home, convert + Pause(300) + "close\n" + Pause(300)).exitCode, 0);
  const std::string layer =
      ReadFile(home.Path() / ("Layer" + std::to_string(int(lines[0].params.layer)) + ".TMP"));
  const std::vector<TFileRecord> strokes = ParseRecords(layer, 0, layer.size());
  ASSERT_GT(strokes.size(), 40u);
  int upper = 0, lower = 0;
  for (const TFileRecord& r : strokes) {
    // Both lines are centred on x = 50 and 5 mm high about their points.
    EXPECT_NEAR(r.x, lines[0].params.x, 25.0);
    upper += std::fabs(r.y - lines[0].params.y) <= 3.5;
    lower += std::fabs(r.y - lines[1].params.y) <= 3.5;
  }
  EXPECT_GT(upper, 20) << "Hallo";
  EXPECT_GT(lower, 20) << "Welt";
  EXPECT_EQ(ReadFile(home.Path() / "HS01.TMP").size(), size_t(kTextJobHeadBytes)) << "the lines became strokes";
}

TEST(TextEditorRun, TextIntoAMarkedRectangleAndTextFilesIntoTheJob) {
  TempFolder home;
  PrepareHome(home);
  // A closed rectangle 60 x 20 mm at (20, 30) in the current layer (15 in a
  // fresh program folder).
  std::string rectangle;
  const float corners[5][2] = {{20, 30}, {80, 30}, {80, 50}, {20, 50}, {20, 30}};
  for (int i = 0; i < 5; ++i) {
    const uint8_t type = i == 0 ? 11 : 10;
    const float xyz[3] = {corners[i][0], corners[i][1], 0};
    rectangle += std::string(reinterpret_cast<const char*>(&type), 1);
    rectangle += std::string(reinterpret_cast<const char*>(xyz), sizeof xyz);
  }
  WriteFile(home.Path() / "Layer15.TMP", rectangle);
  WriteFile(home.Path() / "A.TXT", "Erste\r\nZweite\r\n");
  WriteFile(home.Path() / "B.TXT", "Dritte\r\n");

  // "Markieren > Alles markieren", "Bemaßen > Text in Grafik", "Schild"
  // typed, left, and the rectangle kept.
  std::string frame = StartScript() + Click(62, 8) + Click(80, 51) + Dimensioning(163) + Pause(100);
  frame += Type("Schild") + Shot(home, "framed.png") + Click(kSideX, kLeaveItemY) + Pause(50) + "key n\n" + Pause(200);
  ASSERT_EQ(RunHeadless(home, frame + "close\n" + Pause(300)).exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("msgbox|TORV|Markierte Konturen entfernen?|No"), std::string::npos) << transcript;
  std::vector<TLine> lines = LinesOf(ReadFile(home.Path() / "HS01.TMP"));
  ASSERT_EQ(lines.size(), 1u);
  const TTextParams& p = lines[0].params;
  EXPECT_EQ(Text(p), "Schild");
  EXPECT_EQ(int(p.kind), int('B'));
  EXPECT_FLOAT_EQ(p.x, 20);
  EXPECT_FLOAT_EQ(p.y, 30);
  EXPECT_FLOAT_EQ(p.height, 20);
  EXPECT_FLOAT_EQ(p.textWidth, 60);
  EXPECT_EQ(int(p.alignment), int(kAlignLeftBottom));
  EXPECT_EQ(ReadFile(home.Path() / "Layer15.TMP"), rectangle) << "the rectangle stays in its layer";

  // "Bemaßen > Texte verwalten": "Textdatei öffnen" A.TXT, then
  // "Textdatei anhängen" B.TXT.
  std::string page = StartScript() + Dimensioning(197) + Shot(home, "page.png") + Click(930, 244) + Pause(100);
  page += Type("A.TXT") + Key("Enter") + Pause(300);
  page += Dimensioning(197) + Click(930, 265) + Pause(100) + Type("B.TXT") + Key("Enter") + Pause(300);
  page += Shot(home, "read.png");
  ASSERT_EQ(RunHeadless(home, page + "close\n" + Pause(300)).exitCode, 0);
  lines = LinesOf(ReadFile(home.Path() / "HS01.TMP"));
  ASSERT_EQ(lines.size(), 3u);
  const char* const texts[3] = {"Erste", "Zweite", "Dritte"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(Text(lines[size_t(i)].params), texts[i]);
    EXPECT_EQ(int(lines[size_t(i)].params.kind), int('B')) << "the frame line's parameters go on";
    // Each line one step (15 tenths of 20 mm) below the one before.
    EXPECT_NEAR(lines[size_t(i)].params.y, 30 - 30 * i, 1e-4);
  }
}


// "Alle Zeilen löschen" and "Alle Texte leeren" on a job without text lines
// say there is nothing to do instead of closing without a word.
TEST(TextEditorRun, TheTextPagesDeleteAndBlankSayWhenThereIsNoLine) {
  for (int entryY : {202, 223}) {
    TempFolder home;
    PrepareHome(home);
    const std::string s = StartScript() + Dimensioning(197) + Click(930, entryY) + Pause(100) + "key Enter\n" +
                          Pause(100) + "close\n" + Pause(300);
    ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    EXPECT_NE(transcript.find("Nichts zu bearbeiten (keine Daten)"), std::string::npos) << entryY << transcript;
  }
}

// Every item of side menu 20, every key of the input field and every entry
// of its popup, on a job of two lines: each opens its dialog or changes the
// screen, and none says it is not yet available: F5 and popup entry 1 open
// the character table, Ctrl+B and popup entry 2 the offsets menu (each left
// with Esc); F9 shows the help of the text line in the text window (closed
// by the right button) and Alt+E the texts in the plain-text editor (closed
// by its close box, nothing changed). The session ends through the leave
// item with the job whole.
TEST(TextEditorRun, EverySideMenuItemKeyAndPopupEntryAnswers) {
  TempFolder home;
  PrepareHome(home);
  std::string script = StartScript() + Dimensioning(180) + Type("Eins") + Key("Enter") + Type("Zwei");
  script += Key("Up") + Pause(50) + Shot(home, "idle.png");
  // Side menu items 0 to 16 by their rows; each dialog cancelled by Esc.
  const struct {
    int item;
    const char* name;
  } kItems[] = {{0, "mode"},  {1, "zoom"},   {2, "position"}, {3, "font"},   {4, "case"},
                {5, "height"}, {6, "ratio"}, {7, "width"},    {8, "slant"},  {9, "spacing"},
                {10, "align"}, {11, "radius"}, {12, "angle"}, {13, "direction"}, {14, "linespacing"},
                {15, "fit"},   {16, "object"}};
  for (const auto& item : kItems) {
    script += Click(kSideX, 76 + 17 * item.item) + Pause(50) + Shot(home, (std::string(item.name) + ".png").c_str());
    script += Key("Esc") + Pause(100);
  }
  script += Click(kSideX, 76) + Pause(50);  // paragraph mode back on
  // The keys of the input field.
  const char* const kKeys[] = {"Down", "PgUp", "PgDn", "Up", "ctrl+End", "ctrl+Home", "Left", "Home", "Right",
                               "End",  "F9",   "alt+t", "Backspace"};
  for (const char* key : kKeys) {
    script += Key(key);
    if (std::string(key) == "F9") script += Click(500, 400, "right");
  }
  // The plain-text editor: 75 characters wide, left of the side panel and 4
  // pixels below the top of the text module's graphic area (y 72); its close
  // box at the top right.
  // The character table and the offsets menu, each left with Esc.
  script += Key("F5") + Pause(50) + Key("Esc") + Key("ctrl+b") + Pause(50) + Key("Esc") + Key("alt+e") + Click(842, 81);
  script += Key("F2") + Pause(50) + Shot(home, "f2.png") + Key("Esc");
  // The popup entries: 1 and 2 open the character table and the offsets
  // menu, each left with Esc; 3 to 10 do their work.
  for (int entry = 1; entry <= 10; ++entry) {
    script += Click(500, 500, "middle") + Click(575, 537 + 21 * (entry - 1));
    if (entry <= 2) script += Pause(50) + Key("Esc");
    script += Pause(50);
  }
  script += Shot(home, "walked.png") + Click(kSideX, kLeaveItemY) + Pause(100) + Shot(home, "left.png");
  ASSERT_EQ(RunHeadless(home, script + "close\n" + Pause(300)).exitCode, 0);

  const TPicture idle = ReadPng(home.Path() / "idle.png");
  ASSERT_EQ(idle.error, "");
  for (const auto& item : kItems) {
    const TPicture shot = ReadPng(home.Path() / (std::string(item.name) + ".png"));
    ASSERT_EQ(shot.error, "") << item.name;
    EXPECT_GT(CountChanged(shot, idle, 0, 0, idle.width - 1, idle.height - 1), 30) << item.name;
  }
  const TPicture f2 = ReadPng(home.Path() / "f2.png");
  ASSERT_EQ(f2.error, "");
  EXPECT_GT(CountChanged(f2, idle, 0, 0, idle.width - 1, idle.height - 1), 1000) << "F2 opens the popup";

  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  size_t boxes = 0;
  for (size_t at = transcript.find("noch nicht verf"); at != std::string::npos;
       at = transcript.find("noch nicht verf", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 0u) << transcript;
  // After the walk (the empty lines compacted, a line deleted, undo and
  // redo) the job holds whole lines and the editor has left.
  const std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_GE(job.size(), size_t(kTextJobHeadBytes));
  EXPECT_EQ((job.size() - kTextJobHeadBytes) % kTextLineBytes, 0u);
  EXPECT_EQ(size_t(HeadOf(job).lineCount), (job.size() - kTextJobHeadBytes) / kTextLineBytes);
  const TPicture left = ReadPng(home.Path() / "left.png");
  ASSERT_EQ(left.error, "");
  EXPECT_GT(CountChanged(left, idle, 856, 70, 1023, 360), 1000) << "the main side menu is back";
}


// A click beside every line makes a new line at the clicked point, whose
// position the absolute positioning then asks: Enter with no number keeps
// the clicked point.
TEST(TextEditorRun, AClickBesideTheLinesStartsANewLineThere) {
  TempFolder home;
  PrepareHome(home);
  std::string script = StartScript() + Dimensioning(180) + Type("Eins");
  // The first line stands at (50, 79); 6.93 pixels to the mm: pixel (200,
  // 500) is about (23, 38).
  script += Click(200, 500) + Shot(home, "asked.png") + Key("Enter") + Pause(100) + Type("Zwei");
  script += Shot(home, "second.png") + Click(kSideX, kLeaveItemY) + Pause(100);
  ASSERT_EQ(RunHeadless(home, script + "close\n" + Pause(300)).exitCode, 0);
  const std::vector<TLine> lines = LinesOf(ReadFile(home.Path() / "HS01.TMP"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Text(lines[0].params), "Eins");
  EXPECT_EQ(Text(lines[1].params), "Zwei");
  EXPECT_NEAR(lines[1].params.x, 23.0, 1.5);
  EXPECT_NEAR(lines[1].params.y, 37.9, 1.5);
  EXPECT_FLOAT_EQ(lines[1].params.height, lines[0].params.height) << "the new line takes the current parameters";
}

}  // namespace

}  // namespace text_editor_run_test
