// The line operations of the text editor on "HS01.TMP": making a new line
// one step below, moving between lines, splitting a line at the cursor,
// joining lines, deleting a line, resetting a line's parameters and editing
// a paragraph as plain text. Every operation that changes the job takes an
// undo snapshot of the text lines first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/text_records.h"

// The job's lines (parameters) within its count, and writing lines
// from..to back with the count as the head's.
std::vector<TTextParams> LoadTextLines();
void StoreTextLines(const std::vector<TTextParams>& lines, int16_t from);

// The text of a line as a string, and set from one (cut to 100 characters).
std::string TextLineText(const TTextParams& params);
void SetTextLineText(TTextParams& params, const std::string& text);

// A current line number past the count becomes a new last line one line
// step below the current line's parameters (empty text); otherwise the
// current line is read.
void EnsureCurrentTextLine();
void GoToNextTextLine();
// Enter in paragraph mode: the text from the cursor (1-based) on becomes a
// new line below; the rest of the paragraph moves one line down.
void SplitTextLineAtCursor(int cursor);
// Removes line n of the paragraph first..last; the paragraph's later lines
// move up and are laid out again from the line before.
void RemoveTextLineAndReflow(int16_t n, int16_t first, int16_t last);
// Backspace at the start: the line's text goes behind the previous line's.
// Returns the cursor position in the previous line, 0 when nothing joined.
int JoinPreviousTextLine();
// Del at the end: the next line's text comes behind this one's.
bool JoinNextTextLine();
void DeleteCurrentTextLine();
void ReloadTextLinesFromFirst();
void ResetCurrentLineParams();
// The lines of a job whose paragraph (0-based first .. last of before) was
// edited as plain text: the lines before unchanged, the edited ones laid
// out one line step after another from the first, the lines after unchanged.
std::vector<TTextParams> MergeEditedParagraph(const std::vector<TTextParams>& before, size_t first, size_t last,
                                              const std::vector<TTextParams>& edited);
void EditParagraphAsText();
// Alt+E outside paragraph mode: all lines as plain text.
void EditAllLinesAsText();
