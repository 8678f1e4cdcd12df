/*
 * Changes the lines of the text job by loading them into a vector, editing that and writing back
 * the part that differs. Line numbers count from 1, so line n sits at index n - 1.
 * TextJobHead.lineCount, CurrentTextLineNumber and CurrentTextParams are shared state: after a
 * change the number is set first, then the parameters are read, then the screen is refreshed from
 * both. Splitting, joining and deleting erase the xor marks before they touch the job.
 */
#include "text/text_line_operations.h"

#include <algorithm>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "text/text_conversion.h"
#include "text/text_editor.h"
#include "text/text_line_marks.h"
#include "text/text_paragraphs.h"
#include "text/text_exchange.h"

namespace {

void TakeTextSnapshot() { TakeUndoSnapshot(kUndoTextJob); }

// The count goes into TextJobHead before the cut, because the cut is given no count of its own.
void WriteHeadWithCount(int16_t count) {
  TextJobHead.lineCount = count;
  WriteTextJobHead(TextJobHead, count);
  CutTextJobBehindCount();
}

// Draws from the shared state, so callers set CurrentTextLineNumber and read CurrentTextParams
// first.
void RefreshLineScreen() {
  ShowTextLineParams();
  ShowTextLineFrame(CurrentTextLineNumber);
}

}  // namespace

std::vector<TTextParams> LoadTextLines() {
  ReloadTextJobHead();
  // A negative count in the head gives an empty list, and one above kMaxTextLines is cut to that
  // limit.
  const int16_t count = std::clamp<int16_t>(int16_t(TextJobHead.lineCount), 0, kMaxTextLines);
  std::vector<TTextParams> lines(static_cast<size_t>(count));
  for (int16_t n = 1; n <= count; ++n) ReadTextLine(n, lines[size_t(n - 1)]);
  return lines;
}

// Lines before `from` are not written and must already stand in the job unchanged; a wholly new
// list needs 1. An empty list writes just the count 0.
void StoreTextLines(const std::vector<TTextParams>& lines, int16_t from) {
  const int16_t count = int16_t(lines.size());
  WriteHeadWithCount(count);
  for (int16_t n = std::max<int16_t>(from, 1); n <= count; ++n) WriteTextLine(n, lines[size_t(n - 1)]);
}

std::string TextLineText(const TTextParams& p) {
  // text[0] holds the length and the characters start at text[1]; the length is capped in case the
  // byte holds more than a line may have.
  return std::string(reinterpret_cast<const char*>(p.text + 1), std::min<size_t>(p.text[0], kTextMaxChars));
}

void SetTextLineText(TTextParams& p, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kTextMaxChars);
  // Clearing the whole field first leaves no rest of a longer old text behind the new one.
  std::memset(p.text, 0, sizeof p.text);
  p.text[0] = uint8_t(n);
  std::memcpy(p.text + 1, text.data(), n);
}

void EnsureCurrentTextLine() {
  const int16_t n = std::max<int16_t>(CurrentTextLineNumber, 1);
  CurrentTextLineNumber = n;
  if (n > TextJobHead.lineCount) {
    // The new line inherits all parameters of the current one; just its position and text are
    // replaced.
    TTextParams line = CurrentTextParams;
    ComputeNextLinePosition(CurrentTextParams, line, line.x, line.y);
    SetTextLineText(line, "");
    TextJobHead.lineCount = n;
    WriteTextLine(n, line);
    WriteTextJobHead(TextJobHead, n);
    CurrentTextParams = line;
  } else {
    ReadTextLine(n, CurrentTextParams);
  }
}

// From the last line this steps past the count, and EnsureCurrentTextLine then makes a new line.
void GoToNextTextLine() {
  ++CurrentTextLineNumber;
  EnsureCurrentTextLine();
  RefreshLineScreen();
}

void SplitTextLineAtCursor(int cursor) {
  TakeTextSnapshot();
  EraseTextEditorMarks();
  const int16_t n = CurrentTextLineNumber;
  int16_t first = n, last = n;
  FindTextParagraph(n, true, first, last);
  // The range is given by numbers alone, so it is erased before the job is stored with the new
  // layout.
  EraseTextLineRange(first, last);
  std::vector<TTextParams> lines = LoadTextLines();
  if (n < 1 || n > int16_t(lines.size())) return;
  TTextParams& current = lines[size_t(n - 1)];
  const std::string text = TextLineText(current);
  // For "ABCDEF" and cursor 3, `at` is 2: "AB" stays and "CDEF" goes to the new line. Cursor 7,
  // behind the end, gives an empty new line.
  const size_t at = size_t(std::clamp(cursor, 1, int(text.size()) + 1) - 1);
  TTextParams next = current;
  SetTextLineText(next, text.substr(at));
  SetTextLineText(current, text.substr(0, at));
  ComputeNextLinePosition(current, next, next.x, next.y);
  // The insert may move the vector's storage, so the reference `current` must not be used from
  // here on.
  lines.insert(lines.begin() + n, next);
  if (lines.size() > size_t(kMaxTextLines)) lines.resize(kMaxTextLines);
  // The rest of the paragraph, one line number further down, laid out again.
  for (int16_t k = int16_t(n + 2); k <= last + 1 && k <= int16_t(lines.size()); ++k)
    ComputeNextLinePosition(lines[size_t(k - 2)], lines[size_t(k - 1)], lines[size_t(k - 1)].x,
                            lines[size_t(k - 1)].y);
  StoreTextLines(lines, n);
  CurrentTextLineNumber = int16_t(std::min<int>(n + 1, int(lines.size())));
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  // The paragraph is one line longer now, hence last + 1, limited to the lines there are.
  DrawTextLineRange(first, int16_t(std::min<int>(last + 1, int(lines.size()))), TextLineColour(CurrentTextParams));
  RefreshLineScreen();
}

// Takes first and last as they were before the removal. The text of line n is dropped, so a join
// must have written it into the neighbouring line beforehand.
void RemoveTextLineAndReflow(int16_t n, int16_t first, int16_t last) {
  std::vector<TTextParams> lines = LoadTextLines();
  if (n < 1 || n > int16_t(lines.size())) return;
  EraseTextLineRange(first, last);
  lines.erase(lines.begin() + (n - 1));
  for (int16_t k = n; k <= last - 1 && k <= int16_t(lines.size()); ++k)
    if (k >= 2)
      ComputeNextLinePosition(lines[size_t(k - 2)], lines[size_t(k - 1)], lines[size_t(k - 1)].x,
                              lines[size_t(k - 1)].y);
  StoreTextLines(lines, n);
  const int16_t drawnLast = int16_t(std::min<int>(last - 1, int(lines.size())));
  TTextParams p{};
  ReadTextLine(std::max<int16_t>(first, 1), p);
  DrawTextLineRange(first, drawnLast, TextLineColour(p));
  ShowTextLineFrame(std::max<int16_t>(int16_t(n - 1), 1));
}

int JoinPreviousTextLine() {
  const int16_t n = CurrentTextLineNumber;
  if (n <= 1) return 0;
  TTextParams here{};
  ReadTextLine(n, here);
  const bool empty = here.text[0] == 0;
  int16_t first = n, last = n;
  FindTextParagraph(n, TextEditor.paragraphMode == 1, first, last);
  // An empty line alone in its paragraph, or any empty line outside
  // paragraph mode, goes by itself.
  if (empty && (first == n || TextEditor.paragraphMode != 1)) {
    // The range shrinks to this one line, so no other line is laid out again.
    first = last = n;
  } else if (TextEditor.paragraphMode != 1 || first == n) {
    return 0;
  }
  TTextParams previous{};
  ReadTextLine(int16_t(n - 1), previous);
  const std::string before = TextLineText(previous);
  // A join that would not fit one line would cut a text: refused.
  if (before.size() + here.text[0] > size_t(kTextMaxChars)) {
    BeepSignal();
    return 0;
  }
  // The snapshot comes after the refusals, so a join that is refused leaves no undo step.
  TakeTextSnapshot();
  EraseTextEditorMarks();
  SetTextLineText(previous, before + TextLineText(here));
  // Must be written before the removal, which loads the lines from the job again.
  WriteTextLine(int16_t(n - 1), previous);
  RemoveTextLineAndReflow(n, first == n ? int16_t(n - 1) : first, last);
  CurrentTextLineNumber = int16_t(n - 1);
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  RefreshLineScreen();
  // With "ABC" before the join this returns 4, the 1-based place where the joined text begins. The
  // result is at least 1, so 0 can stand for no join.
  return int(before.size()) + 1;
}

bool JoinNextTextLine() {
  const int16_t n = CurrentTextLineNumber;
  if (TextEditor.paragraphMode != 1 || n >= TextJobHead.lineCount) return false;
  int16_t first = n, last = n;
  FindTextParagraph(n, true, first, last);
  // The last line of a paragraph does not pull in the next paragraph.
  if (last == n) return false;
  TTextParams here{}, next{};
  ReadTextLine(n, here);
  ReadTextLine(int16_t(n + 1), next);
  if (size_t(here.text[0]) + next.text[0] > size_t(kTextMaxChars)) {
    BeepSignal();
    return false;
  }
  TakeTextSnapshot();
  EraseTextEditorMarks();
  SetTextLineText(here, TextLineText(here) + TextLineText(next));
  WriteTextLine(n, here);
  RemoveTextLineAndReflow(int16_t(n + 1), first, last);
  CurrentTextLineNumber = n;
  ReadTextLine(n, CurrentTextParams);
  RefreshLineScreen();
  return true;
}

void DeleteCurrentTextLine() {
  ReloadTextJobHead();
  if (TextJobHead.lineCount <= 0) return;
  TakeTextSnapshot();
  EraseTextEditorMarks();
  DrawCurrentTextLine(TextEraseColour());
  EraseTextPositionMarker();
  std::vector<TTextParams> lines = LoadTextLines();
  const int16_t n = CurrentTextLineNumber;
  // The later lines move up in number but keep their positions; unlike in a join, nothing is laid
  // out again.
  if (n >= 1 && n <= int16_t(lines.size())) lines.erase(lines.begin() + (n - 1));
  StoreTextLines(lines, n);
  ReloadTextLinesFromFirst();
}

void ReloadTextLinesFromFirst() {
  CurrentTextLineNumber = 1;
  ReloadTextJobHead();
  DrawAllTextLines();
  if (TextJobHead.lineCount < 1) MakeDefaultTextParams(CurrentTextParams);
  EnsureCurrentTextLine();
  RefreshLineScreen();
  MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
}

void ResetCurrentLineParams() {
  ReloadTextJobHead();
  if (TextJobHead.lineCount <= 0) {
    ResetTextParamBlock();
    return;
  }
  TakeTextSnapshot();
  EraseTextEditorMarks();
  TTextParams p{};
  SetTextParamDefaults(p);
  // Only the text survives the reset; the position is worked out below.
  SetTextLineText(p, TextLineText(CurrentTextParams));
  const TExtentsPair& area = TextJobHead.layoutArea;
  const double x0 = area.minCorner.x, y0 = area.minCorner.y, x1 = area.maxCorner.x, y1 = area.maxCorner.y;
  const double level = TextJobHead.marginTop;
  p.x = float((x0 + x1) / 2);
  // marginTop is a percentage measured from the top of the layout area. With y0 = 0, y1 = 200, a
  // margin of 10 and height 5, y is 0.9 * 200 - 5 = 175.
  p.y = float(y0 + (100.0 - level) / 100.0 * (y1 - y0) - p.height);
  WriteTextJobHead(TextJobHead, TextJobHead.lineCount);
  WriteTextLine(CurrentTextLineNumber, p);
  CurrentTextParams = p;
  if (TextJobHead.lineCount == 1) {
    TTextParams stored = p;
    // The parameter block keeps the parameters without the text.
    SetTextLineText(stored, "");
    PutParamBlock(38, &stored, sizeof stored);
  }
  RedrawCurrentView(2);
  ClearTextDrawnFlags();
  RefreshLineScreen();
}

// With five lines, first = 1, last = 2 and three edited lines, the result has 1 + 3 + 2 = 6 lines.
// The first edited line keeps its own position, and a result above kMaxTextLines loses its end.
std::vector<TTextParams> MergeEditedParagraph(const std::vector<TTextParams>& before, size_t first, size_t last,
                                              const std::vector<TTextParams>& edited) {
  std::vector<TTextParams> out(before.begin(), before.begin() + std::ptrdiff_t(std::min(first, before.size())));
  for (size_t i = 0; i < edited.size(); ++i) {
    TTextParams line = edited[i];
    if (i > 0) ComputeNextLinePosition(out.back(), line, line.x, line.y);
    out.push_back(line);
  }
  for (size_t i = last + 1; i < before.size(); ++i) out.push_back(before[i]);
  if (out.size() > size_t(kMaxTextLines)) out.resize(kMaxTextLines);
  return out;
}

void EditParagraphAsText() {
  const int16_t n = CurrentTextLineNumber;
  int16_t first = n, last = n;
  FindTextParagraph(n, true, first, last);
  const std::vector<TTextParams> before = LoadTextLines();
  if (n < 1 || n > int16_t(before.size())) return;
  TakeTextSnapshot();
  EraseTextEditorMarks();
  // Only the paragraph's lines go to the plain-text editor; the whole job
  // is kept in memory and in the backup copy.
  CopyFileBytes(kTextJobFileName, MakeBackupName(kTextJobFileName), false);
  const std::vector<TTextParams> paragraph(before.begin() + (first - 1), before.begin() + last);
  // From here until the next store of the full list the job holds just this paragraph, so both
  // ways out must write the whole job back.
  StoreTextLines(paragraph, 1);
  std::vector<TTextParams> lines = EditTextLinesAsText(false) ? LoadTextLines() : std::vector<TTextParams>{};
  if (lines.empty()) {
    // Nothing edited: the job as it was.
    StoreTextLines(before, 1);
    ClearTextDrawnFlags();
    RefreshLineScreen();
    return;
  }
  const std::vector<TTextParams> merged = MergeEditedParagraph(before, size_t(first - 1), size_t(last - 1), lines);
  StoreTextLines(merged, 1);
  CurrentTextLineNumber = int16_t(first - 1 + int16_t(lines.size()));
  RedrawFileView("VekAR2.TMP", 2);
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  ClearTextDrawnFlags();
  RefreshLineScreen();
  MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
}

void EditAllLinesAsText() {
  TakeTextSnapshot();
  EraseTextEditorMarks();
  EditTextLinesAsText(false);
  RedrawFileView("VekAR2.TMP", 2);
  ReloadTextJobHead();
  // The edit may have left fewer lines, so the number is brought back to the last one before it is
  // read.
  if (CurrentTextLineNumber > TextJobHead.lineCount && TextJobHead.lineCount > 0)
    CurrentTextLineNumber = TextJobHead.lineCount;
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  ClearTextDrawnFlags();
  RefreshLineScreen();
}
