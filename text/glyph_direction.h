// Contour direction of glyphs: at the leftmost crossing of a horizontal line
// through the middle of a closed contour an outer contour runs downward and
// a hole upward. A glyph with any closed contour against that rule is wrong:
// it is reversed as a whole when none of its closed contours is right, else
// only its wrong contours are turned (a whole reversal would only swap
// which of them are wrong).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "text/font_editor_state.h"

constexpr int kMaxJudgedContours = 500;
constexpr int kJudgedRecords = 5000;
// A contour whose ends lie closer than this in x and in y is closed.
constexpr double kClosedContourGap = 0.05;

// The flags (1 wrong, 0 right or open) of the contours of a glyph in lines
// (types 10, 11, 12), judged on the first 5000 records.
std::vector<uint8_t> JudgeGlyphContours(const std::vector<TVectorRecord>& lines);

void ReverseCurrentGlyph(TFontEditorState& state);
// Tests "VekAR3.TMP" and corrects it when a contour is wrong; true when it
// did. False when nothing was wrong or a write failed (ErrorCode names the
// failure, the glyph stays as it was).
bool CorrectGlyphDirection(TFontEditorState& state);
void CorrectFontDirections(TFontEditorState& state);
// Reverses a glyph file as a whole: record by record, or, when it holds arcs
// or splines, through lines, reversed contours and arcs fitted again. False
// when the reversal could not be written or its fit was stopped (ErrorCode;
// the file as it was).
bool ReverseGlyphFile(const std::string& name);
// Fits arcs to the line records of source (a scratch: the fit snaps it in
// place) into an aside file that takes target's place only when written
// whole. False when the fit could not read or write its files or was
// stopped with Esc: ErrorCode names it and target stays as it was.
bool FitGlyphArcsWhole(const std::string& source, const std::string& target, double tolerance,
                       double largestRadius);
// Writes the records of source to target from the last to the first with
// their types adjusted to the new direction; false when it met an arc or a
// spline record, which cannot be reversed that way.
bool ReverseRecordOrder(const std::string& source, const std::string& target);
