// The text editor's line work on a real "HS01.TMP": where the next line of
// a paragraph lies, which lines form a paragraph, a changed parameter
// carried through it, splitting, joining and deleting lines, the keys of the
// input field, the spin values, positioning by typed numbers, picking a line
// under a point and the line a new frame line takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "support/data_file_folder.h"
#include "support/text_job_lines.h"
#include "support/text_lines.h"
#include "tests/ui/ui_screen.h"
#include "text/font_screen.h"
#include "text/text_line_input.h"
#include "text/text_line_operations.h"
#include "text/text_line_params.h"
#include "text/text_line_picking.h"
#include "text/text_paragraphs.h"
#include "text/text_placement.h"
#include "text/text_sign_entries.h"
#include "view/cursor_tracking.h"

namespace text_editor_test {

namespace {

using torvtest::DefaultTextLine;
using uitest::TScreen;

// Height 10 with spacing 15 gives the step most tests reckon with: a positive spacing counts in
// tenths of the height, so 10 * 15 / 10 = 15 mm down.
TTextParams Line(const std::string& text, float x, float y, float height = 10, float spacing = 15) {
  TTextParams p = DefaultTextLine(text);
  p.x = x;
  p.y = y;
  p.height = height;
  p.lineSpacing = spacing;
  p.alignment = kAlignLeftBottom;
  return p;
}

// The line following p in its paragraph.
TTextParams Below(const TTextParams& p, const std::string& text) {
  // Starting from a copy keeps alignment, direction, angle and radius equal to p's, which the
  // paragraph test compares; a test that wants a mismatch changes one of them afterwards.
  TTextParams n = p;
  torvtest::SetLineText(n, text);
  // The step depends on n's own height and spacing as well as on p, and the result lands straight
  // in n's coordinates. A caller that changes the height later must compute the position again.
  ComputeNextLinePosition(p, n, n.x, n.y);
  return n;
}

// A headless screen with a parameter file, the shipped font and undo slots;
// the job is written by the test.
class TEditorScreen : public texttest::TFontScreen {
 public:
  // TextEditor is a global, so a paragraph mode set by one test would reach the next one without
  // this reset.
  TEditorScreen() { TextEditor = TTextEditorState{}; }
  void WriteJob(const std::vector<TTextParams>& lines) const {
    TTextJobHead head;
    InitTextJobHead(head);
    // The stream is a temporary and closes at the end of this statement, so all bytes are on disk
    // before the head is read back. Keeping it in a named variable would leave the file open
    // during the reload.
    std::ofstream(Dir() / "HS01.TMP", std::ios::binary) << torvtest::TextJobBytes(head, lines);
    ReloadTextJobHead();
  }
  std::string Job() const { return ReadFile("HS01.TMP"); }
  // The number and the record are two globals that have to agree: the line operations take the
  // current line from them. Lines count from 1.
  void MakeCurrent(int16_t n) {
    CurrentTextLineNumber = n;
    ReadTextLine(n, CurrentTextParams);
  }
};

// The texts come from the stored job and not from CurrentTextParams, so a comparison with them
// proves that an operation reached the file.
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const TTextParams& p : LoadTextLines()) out.push_back(TextLineText(p));
  return out;
}

// --- where the next line lies ------------------------------------------------------------

TEST(NextLinePosition, OneLineStepBelowThePreviousLine) {
  // dx and dy are measured from the previous line's point. Heights 20 and 10 at spacing 10 give 10
  // + 0.3 * (20 - 10) = 13, times 1.0. A negative spacing is a gap in mm added to the height: 10 +
  // 2 = 12. At 90 degrees the step (0, -10) turns into (10, 0).
  const struct {
    const char* what;
    float previousHeight, height, spacing, angle;
    float dx, dy;
  } cases[] = {
      {"spacing 15: one and a half heights", 10, 10, 15, 0, 0, -15},
      {"spacing 0: on the previous line", 10, 10, 0, 0, 0, 0},
      {"spacing -2: one height and 2 mm", 10, 10, -2, 0, 0, -12},
      {"a taller previous line adds 30 % of the difference", 20, 10, 10, 0, 0, -13},
      {"a smaller previous line: the next line's height", 5, 10, 10, 0, 0, -10},
      {"turned with the previous line's angle", 10, 10, 10, 90, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTextParams previous = Line("a", 100, 50, c.previousHeight);
    previous.angle = c.angle;
    // The next line's own point (0, 0) must not enter the result; only its height and spacing
    // count.
    const TTextParams next = Line("b", 0, 0, c.height, c.spacing);
    float x = 0, y = 0;
    ComputeNextLinePosition(previous, next, x, y);
    EXPECT_NEAR(x, 100 + c.dx, 1e-4);
    EXPECT_NEAR(y, 50 + c.dy, 1e-4);
  }
}

TEST(NextLinePosition, OnlyStraightLinesOfOneAlignmentAndDirectionFollow) {
  const TTextParams first = Line("a", 10, 100);
  TTextParams next = Below(first, "b");
  EXPECT_TRUE(IsFollowingTextLine(first, next));
  // The tolerance is there because the position is computed in float and stored; an exact
  // comparison could split a paragraph through rounding alone.
  next.y += 0.0015f;
  EXPECT_TRUE(IsFollowingTextLine(first, next)) << "within 0.002";
  // The shifts add up: 0.0015 + 0.002 = 0.0035, which is beyond the 0.002 allowed.
  next.y += 0.002f;
  EXPECT_FALSE(IsFollowingTextLine(first, next)) << "off the step";
  TTextParams other = Below(first, "b");
  // The position still fits exactly, so only the alignment can cause the refusal; the direction is
  // tested the same way below.
  other.alignment = kAlignCentreBottom;
  EXPECT_FALSE(IsFollowingTextLine(first, other)) << "another alignment";
  other = Below(first, "b");
  other.direction = 'N';
  EXPECT_FALSE(IsFollowingTextLine(first, other)) << "another direction";
  TTextParams arc = first;
  // The radius is set before the call to Below, so both lines carry it and the second lies where
  // the step puts it. The refusal therefore comes from the radius and not from the position.
  arc.radius = 50;
  EXPECT_FALSE(IsFollowingTextLine(arc, Below(arc, "b"))) << "a line on an arc never belongs to a paragraph";
}

// --- paragraphs on the job -------------------------------------------------------------------

TEST(TextParagraphs, RunsOfFollowingLinesWithinTheCount) {
  TEditorScreen screen;
  const TTextParams a = Line("A", 10, 150);
  const TTextParams b = Below(a, "B");
  TTextParams c = Below(b, "C");
  c.alignment = kAlignCentreBottom;  // fits the position, not the alignment
  // D is a copy of C and takes over its centred alignment, so C and D form a second paragraph
  // although all four lines stand one step apart.
  const TTextParams d = Below(c, "D");
  screen.WriteJob({a, b, c, d});
  const struct {
    int16_t n;
    bool use;
    int16_t first, last;
  } cases[] = {{1, true, 1, 2}, {2, true, 1, 2}, {3, true, 3, 4}, {4, true, 3, 4}, {2, false, 2, 2}};
  for (const auto& k : cases) {
    int16_t first = 0, last = 0;
    FindTextParagraph(k.n, k.use, first, last);
    EXPECT_EQ(first, k.first) << "line " << k.n;
    EXPECT_EQ(last, k.last) << "line " << k.n;
  }
}

TEST(TextParagraphs, AHeightChangeOutsideParagraphModeMovesTheFollowingLinesOnly) {
  TEditorScreen screen;
  const TTextParams a = Line("Eins", 10, 150);
  const TTextParams b = Below(a, "Zwei");
  const TTextParams c = Below(b, "Drei");
  screen.WriteJob({a, b, c});
  TextEditor.paragraphMode = 0;
  screen.MakeCurrent(1);
  // The change is made on a copy, so that CurrentTextParams still holds the old values when
  // ApplyTextLineChange is called; the call itself brings the current record up to date, as the
  // last check shows.
  TTextParams changed = CurrentTextParams;
  changed.height = 20;
  ApplyTextLineChange(1, changed, kChangeHeight);
  const std::vector<TTextParams> lines = LoadTextLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FLOAT_EQ(lines[0].height, 20);
  EXPECT_FLOAT_EQ(lines[1].height, 10) << "the following lines keep their heights";
  EXPECT_FLOAT_EQ(lines[2].height, 10);
  // Step from the taller line: 10 + 30 % of 10, times 1.5.
  EXPECT_NEAR(lines[1].y, 150 - 13 * 1.5, 1e-3);
  EXPECT_NEAR(lines[2].y, lines[1].y - 15, 1e-3);
  EXPECT_EQ(CurrentTextLineNumber, 1);
  EXPECT_FLOAT_EQ(CurrentTextParams.height, 20);
}

TEST(TextParagraphs, InParagraphModeTheChangeReachesEveryLineOfTheParagraphAlone) {
  TEditorScreen screen;
  const TTextParams a = Line("Eins", 10, 150);
  const TTextParams b = Below(a, "Zwei");
  // This line is far from the step below "Zwei", so it is a paragraph of its own and shows where
  // the change has to stop.
  TTextParams lone = Line("Allein", 200, 20);
  screen.WriteJob({a, b, lone});
  TextEditor.paragraphMode = 1;
  // The second line is current, so the change also has to run backwards to the paragraph's first
  // line.
  screen.MakeCurrent(2);
  TTextParams changed = CurrentTextParams;
  changed.alignment = kAlignRightTop;
  ApplyTextLineChange(2, changed, kChangeAlignment);
  const std::vector<TTextParams> lines = LoadTextLines();
  EXPECT_EQ(lines[0].alignment, kAlignRightTop);
  EXPECT_EQ(lines[1].alignment, kAlignRightTop);
  EXPECT_EQ(lines[2].alignment, kAlignLeftBottom) << "another paragraph";
  // Following lines need the same alignment and the right step, so this fails if the change
  // reaches just one of the two or leaves them badly placed.
  EXPECT_TRUE(IsFollowingTextLine(lines[0], lines[1]));
}

TEST(TextParagraphs, WriteTextLineKeepsTheHeadAndLeavesAnEmptyPlacement) {
  TEditorScreen screen;
  screen.WriteJob({Line("A", 10, 10)});
  const std::string before = screen.Job();
  TTextParams p = Line("B", 5, 5);
  WriteTextLine(2, p);
  const std::string after = screen.Job();
  ASSERT_EQ(after.size(), before.size() + kTextLineBytes);
  // The old bytes include the head, so the line count stored there does not rise with the write.
  // Code that appends a line has to raise the count itself.
  EXPECT_EQ(after.substr(0, before.size()), before);
  // A record is the parameters followed by the placement. The placement is written as zeros, so
  // nothing may rely on it until the line has been placed.
  EXPECT_EQ(after.substr(before.size() + kTextParamsBytes), std::string(kTextPlacementBytes, '\0'));
}

// --- the line operations ---------------------------------------------------------------------

TEST(TextLineOperations, EnterAtPositionOneMovesTheWholeTextDown) {
  TEditorScreen screen;
  const TTextParams a = Line("Hallo", 10, 150);
  const TTextParams other = Line("Fern", 200, 30);
  screen.WriteJob({a, other});
  TextEditor.paragraphMode = 1;
  screen.MakeCurrent(1);
  SplitTextLineAtCursor(1);
  const std::vector<TTextParams> lines = LoadTextLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(TextLineText(lines[0]), "");
  EXPECT_EQ(TextLineText(lines[1]), "Hallo");
  EXPECT_NEAR(lines[1].y, 150 - 15, 1e-4);
  EXPECT_EQ(std::memcmp(&lines[2], &other, sizeof other), 0) << "the line after the paragraph moves unchanged";
  EXPECT_EQ(CurrentTextLineNumber, 2);
}

TEST(TextLineOperations, SplittingInTheMiddleReLaysTheRestOfTheParagraph) {
  TEditorScreen screen;
  const TTextParams a = Line("HalloWelt", 10, 150);
  const TTextParams b = Below(a, "Zwei");
  screen.WriteJob({a, b});
  TextEditor.paragraphMode = 1;
  screen.MakeCurrent(1);
  // Cursor 6 stands on the W: the five characters before it stay and "Welt" starts the new line.
  // "Zwei" then has to move down one step, or it would share its place with "Welt".
  SplitTextLineAtCursor(6);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Hallo", "Welt", "Zwei"}));
  const std::vector<TTextParams> lines = LoadTextLines();
  EXPECT_TRUE(IsFollowingTextLine(lines[0], lines[1]));
  EXPECT_TRUE(IsFollowingTextLine(lines[1], lines[2]));
}

TEST(TextLineOperations, BackspaceOnAnEmptyLineOutsideParagraphModeDeletesOnlyThatLine) {
  TEditorScreen screen;
  const TTextParams a = Line("A", 10, 150);
  const TTextParams empty = Below(a, "");
  const TTextParams c = Below(empty, "C");
  screen.WriteJob({a, empty, c});
  TextEditor.paragraphMode = 0;
  screen.MakeCurrent(2);
  // The result is the new cursor position in the previous line, its length plus one: "A" gives 1 +
  // 1 = 2. Zero is free to mean that nothing was joined.
  EXPECT_EQ(JoinPreviousTextLine(), 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "C"}));
  const std::vector<TTextParams> lines = LoadTextLines();
  // "C" keeps y = 120, two steps below "A", so the gap of the deleted line stays open.
  EXPECT_FLOAT_EQ(lines[1].y, c.y) << "outside a paragraph nothing is re-laid";
  EXPECT_EQ(CurrentTextLineNumber, 1);
  // A line with text outside paragraph mode joins nothing.
  screen.MakeCurrent(2);
  EXPECT_EQ(JoinPreviousTextLine(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "C"}));
}

TEST(TextLineOperations, JoiningInAParagraphNeverCutsAText) {
  TEditorScreen screen;
  // The lengths are chosen around the limit of 100 characters: 70 + 30 = 100 just fits, while 100
  // + 50 = 150 does not.
  const TTextParams a = Line(std::string(70, 'a'), 10, 150);
  const TTextParams b = Below(a, std::string(30, 'b'));
  const TTextParams c = Below(b, std::string(50, 'c'));
  screen.WriteJob({a, b, c});
  TextEditor.paragraphMode = 1;
  screen.MakeCurrent(2);
  EXPECT_EQ(JoinPreviousTextLine(), 71) << "the cursor goes behind the previous text";
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(70, 'a') + std::string(30, 'b'), std::string(50, 'c')}));
  const std::vector<TTextParams> lines = LoadTextLines();
  EXPECT_TRUE(IsFollowingTextLine(lines[0], lines[1])) << "the last line moves up one step";
  // 100 and 50 characters would not fit one line: nothing is joined or lost.
  const std::string before = screen.Job();
  screen.MakeCurrent(1);
  EXPECT_FALSE(JoinNextTextLine());
  screen.MakeCurrent(2);
  EXPECT_EQ(JoinPreviousTextLine(), 0);
  // Comparing the whole file also catches a changed head or a moved line, which a comparison of
  // the texts would miss.
  EXPECT_EQ(screen.Job(), before);
}

TEST(TextLineOperations, DelAtTheEndJoinsTheNextLineOfTheParagraph) {
  TEditorScreen screen;
  const TTextParams a = Line("Hallo", 10, 150);
  const TTextParams b = Below(a, "Welt");
  const TTextParams lone = Line("Fern", 200, 30);
  screen.WriteJob({a, b, lone});
  TextEditor.paragraphMode = 1;
  screen.MakeCurrent(1);
  EXPECT_TRUE(JoinNextTextLine());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"HalloWelt", "Fern"}));
  EXPECT_FALSE(JoinNextTextLine()) << "the next line is another paragraph";
  const std::vector<TTextParams> lines = LoadTextLines();
  EXPECT_EQ(std::memcmp(&lines[1], &lone, sizeof lone), 0);
}

TEST(TextLineOperations, DeletingALineReturnsToLineOne) {
  TEditorScreen screen;
  screen.WriteJob({Line("A", 10, 150), Line("B", 10, 100), Line("C", 10, 50)});
  screen.MakeCurrent(3);
  DeleteCurrentTextLine();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(CurrentTextLineNumber, 1);
  // Three records become two, and the file has to shrink with them; otherwise the old last record
  // would remain behind the counted lines.
  EXPECT_EQ(screen.Job().size(), size_t(kTextJobHeadBytes + 2 * kTextLineBytes)) << "cut behind the count";
}

TEST(TextLineOperations, ANewLineComesOneStepBelowTheCurrentOne) {
  TEditorScreen screen;
  screen.WriteJob({Line("A", 10, 150)});
  screen.MakeCurrent(1);
  GoToNextTextLine();
  ASSERT_EQ(int(TextJobHead.lineCount), 2);
  const std::vector<TTextParams> lines = LoadTextLines();
  EXPECT_EQ(TextLineText(lines[1]), "");
  EXPECT_TRUE(IsFollowingTextLine(lines[0], lines[1]));
}

TEST(TextLineOperations, AParagraphEditedAsTextComesBackBetweenTheLinesAroundIt) {
  const TTextParams before1 = Line("vor", 10, 190);
  const TTextParams p1 = Line("P1", 10, 150);
  const TTextParams p2 = Below(p1, "P2");
  const TTextParams after1 = Line("nach", 200, 20);
  // All three edited lines start with p1's position, one on top of the other, so the merge has to
  // place the second and third itself.
  TTextParams e1 = p1, e2 = p1, e3 = p1;
  torvtest::SetLineText(e1, "X");
  torvtest::SetLineText(e2, "Y");
  torvtest::SetLineText(e3, "Z");
  e3.x = 999;  // edited lines are laid out again from the first
  // p1 and p2 stand at indexes 1 and 2, counted from 0. Three edited lines take their place, so 4
  // - 2 + 3 = 5 lines result, and the neighbours keep their bytes although the last one moves from
  // index 3 to 4.
  const auto merged = MergeEditedParagraph({before1, p1, p2, after1}, 1, 2, {e1, e2, e3});
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(std::memcmp(&merged[0], &before1, sizeof before1), 0);
  EXPECT_EQ(std::memcmp(&merged[4], &after1, sizeof after1), 0);
  EXPECT_EQ(TextLineText(merged[3]), "Z");
  EXPECT_TRUE(IsFollowingTextLine(merged[1], merged[2]));
  EXPECT_TRUE(IsFollowingTextLine(merged[2], merged[3]));
}

// --- the input field's keys -------------------------------------------------------------------

TEST(TextInputField, TheFieldTakesAtMostItsLimit) {
  // The values fit one character per 8 pixels less one, capped at 100: 808 / 8 - 1 = 100, 800 / 8
  // - 1 = 99, 640 / 8 - 1 = 79, and 1024 is held at 100.
  EXPECT_EQ(TextFieldLimit(1024), 100);
  EXPECT_EQ(TextFieldLimit(808), 100);
  EXPECT_EQ(TextFieldLimit(800), 99) << "narrower than 808 pixels";
  EXPECT_EQ(TextFieldLimit(640), 79);
  TTextInputField f;
  f.limit = 100;
  f.text = std::string(99, 'x');
  // With 99 characters, cursor 100 is the place behind the last one, so the insertion appends.
  f.cursor = 100;
  EXPECT_TRUE(InsertTextChar(f, 'y'));
  EXPECT_FALSE(InsertTextChar(f, 'z')) << "the 101st character is refused";
  EXPECT_EQ(f.text.size(), 100u);
  // The limit is the field's own and not a fixed 100, so a field in a narrow window is full at 79.
  f.limit = 79;
  f.text = std::string(79, 'x');
  EXPECT_FALSE(InsertTextChar(f, 'z'));
}

TEST(TextInputField, KeysGiveTheirEditingCodes) {
  // A code of 0 means the field has dealt with the key itself; another code is for the caller to
  // act on, and the text and cursor stay as they were. The cursor runs from 1 to the length plus
  // one.
  const struct {
    const char* what;
    std::string text;
    int cursor;
    uint8_t key;
    // The same byte means different things with and without this flag: 0x53 is Del when extended
    // and the letter S when not.
    bool extended, paragraphs;
    // The line number and count decide about joining: Backspace at the start needs a line above,
    // Del at the end needs a line below and paragraph mode as well.
    int line, count;
    // Ctrl+B returns 155 plus the cursor position, so cursor 2 gives 157.
    uint8_t code;
    // The Alt+S row writes its expected text as two literals, because a b directly after \x13
    // would be read as one more hex digit.
    std::string textAfter;
    int cursorAfter;
  } cases[] = {
      {"Backspace deletes before the cursor", "abc", 3, 8, false, true, 2, 3, 0, "ac", 2},
      {"Backspace at the start of line 1", "abc", 1, 8, false, true, 1, 3, 0, "abc", 1},
      {"Backspace at the start of line 2", "abc", 1, 8, false, false, 2, 3, kEditJoinPrevious, "abc", 1},
      {"Del at the cursor", "abc", 1, 0x53, true, true, 1, 3, 0, "bc", 1},
      {"Del at the end, paragraph, not the last line", "abc", 4, 0x53, true, true, 1, 3, kEditJoinNext, "abc", 4},
      {"Del at the end outside paragraph mode", "abc", 4, 0x53, true, false, 1, 3, 0, "abc", 4},
      {"Del at the end of the last line", "abc", 4, 0x53, true, true, 3, 3, 0, "abc", 4},
      {"Enter", "abc", 2, 13, false, true, 1, 1, kEditNext, "abc", 2},
      {"Esc", "abc", 2, 27, false, true, 1, 1, kEditLeave, "abc", 2},
      {"Ctrl+B kerns the character at the cursor", "abc", 2, 2, false, true, 1, 1, 157, "abc", 2},
      {"Left stops at 1", "abc", 1, 0x4B, true, true, 1, 1, 0, "abc", 1},
      {"Right stops behind the end", "abc", 4, 0x4D, true, true, 1, 1, 0, "abc", 4},
      {"Home", "abc", 3, 0x47, true, true, 1, 1, 0, "abc", 1},
      {"End", "abc", 1, 0x4F, true, true, 1, 1, 0, "abc", 4},
      {"Up", "abc", 1, 0x48, true, true, 1, 1, kEditUp, "abc", 1},
      {"PgDn", "abc", 1, 0x51, true, true, 1, 1, kEditPageDown, "abc", 1},
      {"Ctrl+End", "abc", 1, 255, true, true, 1, 1, kEditLastLine, "abc", 1},
      {"Alt+E", "abc", 1, 18, true, true, 1, 1, kEditAsText, "abc", 1},
      {"Alt+S inserts the spacing switch", "ab", 2, 31, true, true, 1, 1, 0, "a\x13" "b", 3},
      {"a character is inserted at the cursor", "ac", 2, 'b', false, true, 1, 1, 0, "abc", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new field for each case keeps text and cursor from carrying over. The limit stays at its
    // default, which must leave room for the three characters of the longest result.
    TTextInputField f;
    f.text = c.text;
    f.cursor = c.cursor;
    TTextFieldAction action = kFieldNothing;
    EXPECT_EQ(HandleTextFieldKey(f, c.key, c.extended, c.paragraphs, c.line, c.count, action), c.code);
    EXPECT_EQ(f.text, c.textAfter);
    EXPECT_EQ(f.cursor, c.cursorAfter);
    EXPECT_EQ(action, kFieldNothing);
  }
}

TEST(TextInputField, CtrlBBehindTheHundredthCharacterDoesNothing) {
  TTextInputField f;
  f.text = std::string(100, 'x');
  f.cursor = 101;
  TTextFieldAction action = kFieldNothing;
  // The code is one byte, and 155 + 101 = 256 does not fit. The 0 that remains reads as "no code",
  // so the key has no effect there.
  EXPECT_EQ(HandleTextFieldKey(f, 2, false, true, 1, 1, action), 0) << "155 + 101 wraps to 0";
  f.cursor = 100;
  // Position 100 gives 155 + 100 = 255, the highest code a byte can hold.
  EXPECT_EQ(HandleTextFieldKey(f, 2, false, true, 1, 1, action), 255);
}

TEST(TextInputField, F2AndF5AskForThePopupAndTheCharacterList) {
  TTextInputField f;
  TTextFieldAction action = kFieldNothing;
  // The request travels in action while the code stays 0, so a caller that looks at the code alone
  // would miss it.
  EXPECT_EQ(HandleTextFieldKey(f, 0x3C, true, true, 1, 1, action), 0);
  EXPECT_EQ(action, kFieldPopup);
  // action still holds the popup request from the key before; the call has to overwrite it.
  EXPECT_EQ(HandleTextFieldKey(f, 0x3F, true, true, 1, 1, action), 0);
  EXPECT_EQ(action, kFieldCharacterList);
}

// --- spin values and positioning --------------------------------------------------------------

TEST(TextLineValues, ArcWidthInDegreesGivesTheArcLength) {
  TTextParams p = Line("a", 0, 0);
  p.radius = 50;
  // The value is stored as a length along the arc: 50 * 90 * pi / 180 = 78.540. The degrees are
  // not kept but worked out again from width and radius when they are read.
  SetTextLineValue(p, kChangeArcDegrees, 90);
  EXPECT_NEAR(p.textWidth, 78.540, 0.0005);
  EXPECT_NEAR(TextLineValue(p, kChangeArcDegrees), 90, 1e-3);
  p.radius = -50;
  SetTextLineValue(p, kChangeArcDegrees, 90);
  EXPECT_NEAR(p.textWidth, 78.540, 0.0005) << "the radius counts by its size";
}

TEST(TextLineValues, StepsFollowTheStartingValue) {
  // The step grows with the starting value while the limits stay put: height 0.05 moves by 0.005,
  // 0.3 by 0.01, 10 by 0.1 and 12 by 0.5. The pairs lie on both sides of a change of step.
  const struct {
    int kind;
    float value, step, min, max;
    int item;
  } cases[] = {
      {kChangeHeight, 0.05f, 0.005f, 0.005f, 9999.99f, 5}, {kChangeHeight, 0.3f, 0.01f, 0.005f, 9999.99f, 5},
      {kChangeHeight, 10, 0.1f, 0.005f, 9999.99f, 5},      {kChangeHeight, 12, 0.5f, 0.005f, 9999.99f, 5},
      {kChangeWidth, 50, 1, -9999.999f, 9999.999f, 7},     {kChangeWidth, 150, 5, -9999.999f, 9999.999f, 7},
      {kChangeRadius, 60, 1, -9999.999f, 9999.999f, 11},   {kChangeSlant, 3, 1, -50, 50, 8},
      {kChangeSpacing, 2.5f, 0.05f, 0, 100, 9},            {kChangeAngle, 0, 1, -359.999f, 359.999f, 12},
  };
  for (const auto& c : cases) {
    TTextValueRange r;
    ASSERT_TRUE(GetTextValueRange(c.kind, c.value, r)) << c.kind;
    EXPECT_FLOAT_EQ(r.step, c.step) << c.kind << " at " << c.value;
    EXPECT_FLOAT_EQ(r.min, c.min) << c.kind;
    EXPECT_FLOAT_EQ(r.max, c.max) << c.kind;
    EXPECT_EQ(r.item, c.item) << c.kind;
  }
  TTextValueRange r;
  // For a kind without a range the result is false, and r must not be used.
  EXPECT_FALSE(GetTextValueRange(13, 0, r));
}

TEST(TextPositioning, TypedNumbersMoveByTheMode) {
  // The line starts at (10, 20) and the cursor is at (70, 80). Relative, X and Y modes add the
  // typed numbers, as in 10 - 3 = 7, while absolute mode takes them as they are. With no number
  // typed the cursor supplies the target, in X only just its x.
  const struct {
    const char* what;
    int mode;
    std::vector<float> numbers;
    bool moves;
    float x, y;
  } cases[] = {
      {"absolute: one number moves nothing", kPositionAbsolute, {5}, false, 10, 20},
      {"absolute: two numbers", kPositionAbsolute, {5, 6}, true, 5, 6},
      {"relative: two numbers", kPositionRelative, {5, 6}, true, 15, 26},
      {"relative: one number moves nothing", kPositionRelative, {5}, false, 10, 20},
      {"X only", kPositionX, {-3}, true, 7, 20},
      {"Y only", kPositionY, {4}, true, 10, 24},
      {"no number: the cursor point", kPositionAbsolute, {}, true, 70, 80},
      {"no number in X only: the cursor's x", kPositionX, {}, true, 70, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float x = 0, y = 0;
    // x and y start at 0 but must come back as the old point (10, 20) when nothing moves, so they
    // are filled in even when the result is false. With an empty list the count is 0 and the
    // pointer may be null, so no number may be read.
    EXPECT_EQ(TypedPositionTarget(c.mode, c.numbers.data(), int(c.numbers.size()), 10, 20, 70, 80, x, y), c.moves);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

// The positioning through its prompt on a paragraph of two lines, the
// second current: the first line moves and the second follows it; the
// current line stays the second. A target off the window is said (message
// 3140) and taken all the same; Esc at the prompt or at the mode popup
// moves nothing.
TEST(TextPositioning, ThePromptMovesTheParagraphAndATargetOffTheWindowOnlyWarns) {
  const struct {
    const char* what;
    int mode;
    // The script answers the prompt in order. Only the case off the window has an extra "answer
    // Enter", which closes the message box.
    const char* script;
    float dx, dy;
    int boxes;
  } cases[] = {
      {"relative: two typed numbers", kPositionRelative, "text 5 6\nkey Enter\n", 5, 6, 0},
      {"X only: one typed number", kPositionX, "text -4\nkey Enter\n", -4, 0, 0},
      {"Esc at the prompt", kPositionRelative, "text 5 6\nkey Esc\n", 0, 0, 0},
      {"off the window: told, and moved", kPositionY, "text 5000\nkey Enter\nanswer Enter\n", 0, 5000, 1},
      {"the mode popup left with Esc", kPositionAsk, "key Esc\n", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Building the screen inside the loop resets the editor state before every case.
    TEditorScreen screen;
    screen.UseScript(c.script);
    const TTextParams a = Line("Eins", 10, 150);
    screen.WriteJob({a, Below(a, "Zwei")});
    TextEditor.paragraphMode = 1;
    screen.MakeCurrent(2);
    RunTextPositioning(c.mode);
    const std::vector<TTextParams> lines = LoadTextLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].x, 10 + c.dx);
    EXPECT_FLOAT_EQ(lines[0].y, 150 + c.dy);
    EXPECT_TRUE(IsFollowingTextLine(lines[0], lines[1])) << "the second line follows the first";
    EXPECT_EQ(CurrentTextLineNumber, 2);
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
    // This must stop the test on a mismatch, since boxes[0] is read below.
    ASSERT_EQ(int(boxes.size()), c.boxes);
    if (c.boxes == 1) {
      // rfind with start 0 can match at the very beginning only, so this checks that the box
      // starts with the message.
      EXPECT_EQ(boxes[0].rfind(uitest::TranscriptMessage(3140), 0), 0u) << boxes[0];
    }
  }
}

// --- picking a line -----------------------------------------------------------------------------

TEST(TextLinePicking, APointLevelWithAVertexGetsADefiniteAnswer) {
  // The outline repeats its first point at the end, so that each pair of neighbours is an edge and
  // the last side is closed.
  const std::vector<std::pair<double, double>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(IsPointInsidePolygon(square, 5, 5));
  EXPECT_TRUE(IsPointInsidePolygon(square, 5, 0)) << "on the bottom edge's height: tested a little higher";
  EXPECT_FALSE(IsPointInsidePolygon(square, 5, 10)) << "on the top edge's height: just above";
  EXPECT_FALSE(IsPointInsidePolygon(square, 15, 5));
  // A diamond whose side vertex lies level with the point.
  const std::vector<std::pair<double, double>> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}};
  // A level line through (5, 5) meets the corners (0, 5) and (10, 5), each shared by two edges.
  // Counting such a corner twice or not at all would turn the answer round.
  EXPECT_TRUE(IsPointInsidePolygon(diamond, 5, 5));
  EXPECT_FALSE(IsPointInsidePolygon(diamond, 11, 5));
}

TEST(TextLinePicking, TheFirstLineInFileOrderOnTheLayerWins) {
  TEditorScreen screen;
  TTextParams first = Line("Torv", 20, 40);
  first.layer = 1;
  TTextParams second = first;  // the same place, another layer after it
  second.layer = 2;
  TTextParams elsewhere = Line("Torv", 200, 40);
  screen.WriteJob({first, second, elsewhere});
  TTextPlacement placement;
  TTextParams probe = first;
  // The place is worked out on a copy, so the lines written to the job and the one measured start
  // from the same parameters.
  PlaceTextLine(TextJobHead, probe, placement);
  // Corners 0 and 2 lie opposite each other, so their mean is the middle of the text box, well
  // away from its edges.
  const double cx = (placement.corners[0][0] + placement.corners[2][0]) / 2;
  const double cy = (placement.corners[0][1] + placement.corners[2][1]) / 2;
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", -1, cx, cy), 1);
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", 2, cx, cy), 2);
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", 3, cx, cy), 0);
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", -1, cx, cy + 100), 0);
  // A job file that does not exist counts as no hit.
  EXPECT_EQ(FindTextLineAtPoint("NONE.TMP", -1, cx, cy), 0);
}

TEST(TextLinePicking, ALineOnACircleIsHitInsideItsBand) {
  TEditorScreen screen;
  TTextParams arc = Line("Kreisbogen", 100, 100);
  // The sign of the radius decides on which side the text runs; the negative one puts it below the
  // centre here.
  arc.radius = -50;
  arc.alignment = kAlignCentreBottom;
  screen.WriteJob({arc});
  TTextPlacement placement;
  TTextParams probe = arc;
  PlaceTextLine(TextJobHead, probe, placement);
  // The checks below only mean something if the line was really placed on the circle and not as a
  // straight box.
  ASSERT_EQ(placement.onCircle, 1);
  // About the centre (100, 100) the band runs below it, between radius 50
  // and 60: hit in the band's middle, not inside the circle nor beyond the
  // band nor on the circle's other side.
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", -1, 100, 45), 1);
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", -1, 100, 100), 0) << "the circle's centre";
  // The distance from the centre is 100 - 38 = 62, just past the outer radius of 60.
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", -1, 100, 38), 0) << "beyond the band";
  // At 155 the distance is 55, the same as for the hit at 45, so the radius alone would accept it.
  // The point is refused because the text does not reach that part of the circle.
  EXPECT_EQ(FindTextLineAtPoint("HS01.TMP", -1, 100, 155), 0) << "the top of the circle";
}

// A click beside every line, a right click and Esc all give the cursor's
// point: the editor puts its new line there (the right click and Esc with
// -1, the left click with no line hit).
TEST(TextLinePicking, ARightClickOrEscGivesMinusOneAndTheCursorPoint) {
  const struct {
    const char* what;
    std::string input;
    int16_t result;
  } cases[] = {
      {"left click beside the lines", "click 300 250 left\n", 0},
      {"right click", "click 300 250 right\n", -1},
      {"Esc", "key Esc\n", -1},
  };
  TEditorScreen screen;
  screen.WriteJob({Line("Torv", 20, 40)});
  // The left click's point is kept for the later cases, so that case has to stay first in the
  // table.
  float leftX = 0, leftY = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cursor is moved before each input because Esc brings no position of its own; its point
    // can only come from the tracked cursor.
    screen.UseScript("move 300 250\nwait 1\n" + c.input);
    // The odd starting value shows whether the call has written a point at all.
    float x = -777, y = -777;
    EXPECT_EQ(PickTextLineAtCursor("HS01.TMP", x, y), c.result);
    EXPECT_EQ(x, CursorPoint.x);
    EXPECT_EQ(y, CursorPoint.y);
    if (c.result == 0) {
      leftX = x;
      leftY = y;
      EXPECT_NE(x, -777.0f);
    } else {
      // All three inputs happen at the same screen position, so the points must be equal exactly
      // and not just nearly.
      EXPECT_EQ(x, leftX) << "where the left click took its point";
      EXPECT_EQ(y, leftY);
    }
  }
}

// --- the frame line of "Text in Grafik" -----------------------------------------------------

TEST(TextIntoFrame, AnEmptyCurrentLineIsTakenAndTheLastLineNeverOverwritten) {
  // An empty current line is used itself, whatever the count. Otherwise the line goes behind the
  // last one: count 5 gives 6. At 4000 lines there is no room and the result is 0.
  const struct {
    const char* what;
    int16_t current;
    bool empty;
    int16_t count, line;
  } cases[] = {
      {"a line with text: a new line behind the job", 2, false, 5, 6},
      {"an empty job", 1, true, 0, 1},
      {"the empty current line itself, not the last line", 2, true, 5, 2},
      {"an empty current line behind the job", 6, true, 5, 6},
      {"a full job takes no new line", 3, false, 4000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextIntoFrameLineNumber(c.current, c.empty, c.count), c.line) << c.what;
}

// "Text in Grafik" on a job of 4000 lines with text: no frame line can be
// added; it says so, and the job, the marked contours and the undo stay.
TEST(TextIntoFrame, AFullJobIsToldAndLeftAsItWas) {
  TEditorScreen screen;
  // Every line has text, so the current line cannot be reused and only a new line would do, which
  // the full job refuses.
  std::vector<TTextParams> lines(size_t(kMaxTextLines), Line("A", 10, 10));
  screen.WriteJob(lines);
  screen.MakeCurrent(1);
  const std::vector<TVectorRecord> square = {{11, 0, 0, 0}, {10, 20, 0, 0}, {10, 20, 10, 0}, {10, 0, 0, 0}};
  torvtest::WriteVectorFile((screen.Dir() / "VekAR1.TMP").string(), square);
  // The contour file was written directly, so the flag that says the store holds data has to be
  // set by hand.
  StoreHoldsData = 1;
  // Both files are read before the run, so that the comparison covers every byte of the job and
  // the contours.
  const std::string job = screen.Job(), store = screen.ReadFile("VekAR1.TMP");
  RunTextIntoFrame();
  EXPECT_EQ(screen.Job(), job);
  EXPECT_EQ(screen.ReadFile("VekAR1.TMP"), store) << "the contours stay marked";
  const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  // The message may stand anywhere in the box here, unlike the window warning above, which must
  // come first.
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(3849)), std::string::npos) << boxes[0];
  // The flag is global and outlives the screen, so it is cleared for the tests that follow.
  StoreHoldsData = 0;
}

}  // namespace

}  // namespace text_editor_test
