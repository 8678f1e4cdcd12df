// The texts of a sign set in the text job "HS01.TMP": one text line per
// sign of the column layout, per heading, cell and footer of the matrix,
// and the copies of either on a sheet with their borders or merged cut
// lines; the width fitting of the texts; the numbered lines of a text range
// for the plain-text editor.
//
// Writing a layout keeps the texts of the lines that exist (an empty text
// becomes the placeholder code 1) and repositions them; the lines beyond
// get the placeholder. The job never holds more than 4000 lines: a sheet
// that needs more stops before line 4001 with message 3849.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/text_records.h"
#include "text/sign_sets.h"

constexpr uint8_t kSignPlaceholderCode = 1;

// The layout kinds of the writers: 0 the column layout, 1 the matrix.
constexpr int16_t kSignKindColumns = 0, kSignKindMatrix = 1;

// The positions of one sign's lines, the board's lower left corner at (x0, y0).
std::vector<TSignLinePosition> GetSignLinePositions(const TSignSetParams& p, const TSignSetState& state,
                                                    int16_t kind, double x0, double y0);

// Sets a line to a position the way every sign writer does: position,
// height (at least the text's least), spacing, kind 'T', text width,
// alignment, direction 'P', no circle and no angle, the board's font; an
// empty text becomes the placeholder.
void PlaceSignTextLine(const TSignSetParams& p, const TSignLinePosition& pos, TTextParams& params);
// A new line of a sign: the template with 'K', factor 1, slant 0, spacing
// 2.5, the placeholder text, placed.
TTextParams MakeNewSignTextLine(const TSignSetParams& p, const TSignLinePosition& pos, const TTextParams& templ,
                                uint16_t layer);

// The job rewritten with exactly the lines of the layout at the origin:
// column layout on the current layer, matrix lines keep their layer (new
// ones on layer 0). False when the job could not be written.
bool WriteColumnSignTexts(const TSignSetParams& p, const TSignColumnEntry* table);
bool WriteMatrixSignTexts(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap, float rowHeight);

// The sheet: every sign's lines in the sheet's order, then the border of
// its cell (styles 1..3 appended to the border layer's file, style 4 the
// merged cut lines written into it anew). Lines beyond the job's count are
// added; the job ends after the last line placed.
struct TSignSheetResult {
  int32_t signs = 0;      // signs placed
  int32_t lines = 0;      // text lines of the job afterwards
  int32_t cutLines = 0;   // merged cut lines written
  bool tooManyLines = false;  // stopped before line 4001
};
TSignSheetResult BuildSignSheet(const TSignSetParams& p, const TSignSetState& state, int16_t kind);

// The merged cut lines of the sheet's cells as vector records (a move and a
// draw each, z 0).
std::vector<TSignCutLine> GetSheetCutLines(const TSignSetParams& p);

// Width fitting (mode 1 each text alone, 2 one factor per range, 3 one factor
// per text height) on lines held in memory; the lines changed are marked.
// With a usable width of 0 or less nothing changes. Returns the lines changed.
int32_t FitSignTextLines(const TSignSetParams& p, int16_t linesPerSign, bool afterColumnLayout,
                         const TTextJobHead& head, std::vector<TTextLine>& lines, std::vector<bool>& changed);
// The same on "HS01.TMP"; the lines per sign follow the state's last layout kind.
int32_t FitSignTextWidths(bool afterColumnLayout);

// "HS05.TMP" with the lines "NNN:" for first .. last (1-based).
bool WriteNumberedEditFile(int32_t first, int32_t last);
