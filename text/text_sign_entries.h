// The doors to the text editor: the text and sign dispatcher with its
// common frame, the text page with its operations on all text lines, a new
// line filling the extent of the marked contours, and the editing of a text
// line clicked in the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

// Commands 1319, 1381, 1382, 9912 and 9920; false for any other code.
bool DispatchTextSignCommand();
// Undo snapshot of the text lines, then the editor on an empty or the
// present job.
void RunTextEditorFromWindow();
// The same inside the common frame, the side menu shown again afterwards.
void RunTextEditorWithMenuRestore();

// Command 1382 and its entries.
void RunTextPagePopup();
void DeleteAllTextLines();
void BlankAllTexts();
void OpenTextFileReplace();
void ImportTextFileAppend();
void EditAllTextLinesAsText();
// Reads a chosen text file into the texts: replacing them from line 1 or
// appended behind the present ones.
void ReadTextFileIntoJob(const std::string& file, bool append);

// Command 1383: a new line filling the extent of the marked contours.
void RunTextIntoFrame();
// The number the new frame line takes: a new one behind the job, or the
// current line's own when that line has no text.
int16_t TextIntoFrameLineNumber(int16_t current, bool currentEmpty, int16_t count);

// The text line under the cursor opens the editor (the current layer's
// lines, all while Ctrl is held); afterwards the current layer is layer.
void EditTextLineAtCursor(uint8_t layer);
// Command 41: marking in the current layer, then a text line under the cursor.
void MarkOrEditTextLine(int flag);

// Writes the parameters and placement of line n.
void WriteTextLineWithPlacement(int16_t n, const TTextParams& params, const TTextPlacement& placement);
