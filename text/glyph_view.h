// The font editor's glyph view and character chooser: a fixed window of glyph
// units with guide lines, dot grid, origin and status line; the work glyph
// "VekAR3.TMP" drawn with its contour starts and directions; the chooser
// panel that picks a character code of the font; and the record-file
// helpers of the character tools (extents, shifting, arc rounding).
//
// Glyph records walked by the view and the extents:
//   10 line to, 11 move to, 13 arc (radius, start angle, sweep in radians),
//   14, 15 Bezier controls, 16 Bezier end, 17, 18 spline chain,
//   25 curve piece control point, 26 curve piece end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "text/font_editor_state.h"

// The glyph view window in glyph units.
constexpr float kGlyphViewXMin = -3.0f, kGlyphViewXMax = 24.0f;
constexpr float kGlyphViewYMin = -5.0f, kGlyphViewYMax = 15.4f;

constexpr const char* kGlyphWorkFile = "VekAR3.TMP";     // the work glyph
constexpr const char* kGlyphSecondFile = "VekAR2.TMP";   // conversions, previews
constexpr const char* kGlyphScratchFile = "VekAR4.TMP";  // scratch of the tools
constexpr const char* kIntermediateGlyphFile = "VekArZw.TMP";

constexpr int32_t kMsgNoFontSelected = 390;
// Colour of the conversions of glyphs into lines.
constexpr int16_t kGlyphConvertColour = 12;
constexpr int32_t kMsgStatusNoFont = 401;

// The character chooser's code range and row length.
constexpr int kChooserFirstCode = 32, kChooserLastCode = 255, kChooserRowLength = 75;
// Kinds of the chooser: the glyphs of the loaded font, or the LANG set.
constexpr int kChooseFontGlyph = 1, kChooseLangCharacter = 2;

// Extents of drawn geometry; an empty glyph keeps min 900 and max -900.
struct TGlyphExtents {
  double minX = 900, minY = 900, maxX = -900, maxY = -900;
};

// The arc tolerance of the settings (parameter block 0); 0 when none.
double ReadGlyphArcTolerance();
// True when the state names a font and it is selected; else message 390.
bool CheckFontSelected(const TFontEditorState& state);

// The status line text (without a valid font: message 401).
std::string FormatGlyphStatusLine(const TFontEditorState& state);
// " #065 "A"    " style description of a code and its width text " >  7.50".
std::string FormatCodeDescription(int code, double width);

void SetGlyphEditView();
void DrawGlyphGrid(const TFontEditorState& state);
void ShowGlyphEditView(TFontEditorState& state);
// Draws a 13-byte record file in glyph units; arrows marks directions.
void DrawGlyphRecordFile(const std::string& fileName, int mode, int colour, bool arrows);
void ComputeGlyphExtents(TGlyphExtents& extents);
// The x of every record of types 10, 11, 16 and 18 and of every arc end of
// the work glyph, at most 10000 values.
std::vector<float> CollectGlyphSnapXs();

// Draws the glyph of code of the loaded font with its origin at (x, y) and
// scale units per glyph unit, in the current pen: in world coordinates, or
// in window pixels (y downwards) when pixels is set. Decoded through
// "VekAR2.TMP".
void DrawGlyphScaled(int code, double x, double y, double scale, bool pixels);

// The chooser's key steps on a code (already within 32 .. 255).
uint16_t ClampChooserCode(int code);
enum TChooserStep : int { kStepLeft, kStepRight, kStepUp, kStepDown, kStepHome, kStepEnd };
uint16_t StepChooserCode(uint16_t code, TChooserStep step);
// The character chooser; code in: where it opens; out: the chosen code or 0.
void ChooseCharacter(int kind, const std::string& fontName, uint16_t& code);

// Subtracts dx from x of every point record of "VekAR3.TMP", in place.
void ShiftGlyphLeft(double dx);
// Appends the records of source to target with arcs rounded to the font's
// resolution (radius to 0.01, angles to 0.01 degree).
void RoundGlyphArcs(const std::string& source, const std::string& target);

// The records of a vector file (empty when it cannot be read), and the file
// written anew from records; false when it could not be written whole
// (ErrorCode names the failure).
std::vector<TVectorRecord> ReadGlyphRecords(const std::string& fileName);
bool WriteGlyphRecords(const std::string& fileName, const std::vector<TVectorRecord>& records);
