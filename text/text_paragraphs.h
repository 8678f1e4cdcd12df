// The text editor's state and its paragraph rule: consecutive lines that
// follow one another at the line spacing form a paragraph, and a parameter
// changed on one line is carried through the paragraph, which is laid out
// again from its first line. Lines are read from and written to "HS01.TMP"
// one parameter record at a time.
#pragma once

#include <cstdint>

#include "frame/text_records.h"

// The xor drawings of the editor keep what they were drawn with, so that
// drawing them again erases them.
struct TTextEditorState {
  uint8_t paragraphMode = 1;  // 1 on
  // The line frame: a single line's placement, or the box of a paragraph.
  uint8_t frameDrawn = 0;
  uint8_t frameIsBox = 0;
  TTextPlacement framePlacement = {};
  float boxX1 = 0, boxY1 = 0, boxX2 = 0, boxY2 = 0;
  // The text cursor: an I-beam between two world points.
  uint8_t cursorDrawn = 0;
  float cursorX1 = 0, cursorY1 = 0, cursorX2 = 0, cursorY2 = 0;
  // The position marker.
  uint8_t markerDrawn = 0;
  float markerX = 0, markerY = 0;
};
extern TTextEditorState TextEditor;

// What a change carries to the other lines of a paragraph.
enum TTextChangeKind : uint8_t {
  kChangePositions = 0,
  kChangeDirection = 1,
  kChangeCapitals = 2,
  kChangeFont = 3,
  kChangeAlignment = 4,
  kChangeLayer = 5,
  kChangeWidthKind = 8,
  kChangeLineSpacing = 9,
  kChangeWidthFactor = 10,
  kChangeWidth = 11,
  kChangeSpacing = 12,
  kChangeRadius = 14,
  kChangeHeight = 15,
  kChangeSlant = 16,
  kChangeAngle = 17,
  kChangeFieldFactor = 18,
  kChangeFieldWidth = 19,
  kChangeArcDegrees = 20,
};

// Where the line after `previous` lies: one step of the line spacing below
// it (the step is next's height, grown by 30 % of the difference when the
// previous line is taller), turned about the previous point by its angle.
void ComputeNextLinePosition(const TTextParams& previous, const TTextParams& next, float& x, float& y);
// True when next continues previous's paragraph: both straight, same
// alignment and direction, and next at the computed position within 0.002.
bool IsFollowingTextLine(const TTextParams& previous, const TTextParams& next);
// The paragraph of line n within the job's count; n alone without paragraphs.
void FindTextParagraph(int16_t n, bool useParagraphs, int16_t& first, int16_t& last);
// Copies the field a change kind carries; kind 8 the width kind with the
// width values its letter uses.
void CopyTextParamField(TTextParams& target, const TTextParams& source, uint8_t kind);

// Line n's parameters as read from "HS01.TMP" (repaired; defaults past the file).
void ReadTextLine(int16_t n, TTextParams& params);
// Writes the 160 parameter bytes of line n (repaired first); a file ending
// inside that record gets an empty placement behind them.
void WriteTextLine(int16_t n, const TTextParams& params);
// Cuts "HS01.TMP" behind the head's line count.
void CutTextJobBehindCount();

// Writes line n and lays its paragraph out again (see the kinds above);
// the current line is read back and the paragraph redrawn.
void ApplyTextLineChange(int16_t n, const TTextParams& changed, uint8_t kind);
