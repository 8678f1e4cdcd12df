// Automatic kerning: the class kerning of every character pair computed
// from the glyph shapes for a chosen free space between two characters.
//
// Both glyphs of a pair are drawn on a 1-bit raster at 0.1 mm per pixel
// (extents x -3 .. 24, y -3.75 .. 12 mm): the left one with its strokes
// widened by the free space, ending left of the centre column c0 (x = 10),
// the right one with thin lines from x = 10. Each raster row is scanned from
// c0 to the left and to the right within the scan windows; the free sum S of
// both runs over rows 0 .. rl, the free fraction l = S / (AL + AR) (the
// windows' areas over rl rows), the narrowest gap g (pixels) give
//   m = round(g / ppm x l x 10),  k = (1 - l) x free space - m / 10 (mm),
// and round(10 k) is stored for the class pair. The free space is kept in
// header byte 1654 in hundredths, so it is limited to 0 .. 2.55 mm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "text/font_editor_state.h"
#include "text/glyph_render.h"
#include "view/raster_canvas.h"

constexpr float kKerningMaxFreeSpace = 2.55f;
// Records of the shared vector buffer; a glyph of kKerningBufferFull records
// or more is drawn through a file instead.
constexpr size_t kKerningBufferRecords = 5001;
constexpr size_t kKerningBufferFull = 5000;

struct TKerningRun {
  TRasterCanvas canvas;
  float freeSpace = 0, strokeWidth = 0;
  double ppm = 10, ppmY = 10;       // pixels per mm
  int32_t c0 = 0, rl = 0;           // centre column, last row scanned
  int32_t cl = 0, cr = 0;           // left and right scan limits
  double leftReach = 0;             // hL: how far the left window reaches, mm
  int64_t leftArea = 0, rightArea = 0;
  std::vector<int32_t> left, right;  // free run per row, pixels
  std::vector<TVectorRecord> buffer;
};

// The canvas of a run made and the fixed columns computed; false (with
// message shown) when no canvas can be made.
bool PrepareKerningRun(TKerningRun& run, float freeSpace);
void FinishKerningRun(TKerningRun& run);

// One glyph rendered into the run's buffer (arcs and curves at resolution 5,
// never more than kKerningBufferRecords records); the record count.
size_t RenderGlyphToBuffer(TGlyphPlacement& placement, std::vector<TVectorRecord>& buffer);
// Draws count buffered records; width > 0 draws a pen of that stroke width.
void RasterizeBufferRecords(TRasterCanvas& canvas, const std::vector<TVectorRecord>& buffer, size_t count,
                            float width);

// Draws the left glyph (widened) and sets cl, the left area and the left runs.
void PlaceLeftGlyph(TKerningRun& run, uint8_t ch);
// Draws the right glyph and sets cr and the right area.
void PlaceRightGlyph(TKerningRun& run, uint8_t ch);
void MeasureLeftGaps(TKerningRun& run);
// The right runs scanned; the kerning value in tenths of a millimetre.
int MeasureRightGapsAndKerning(TKerningRun& run, uint8_t left, uint8_t right);

// The whole computation over all pairs of the loaded font; header byte 1654,
// the class table and its flag are written back to the font file (also after
// Esc, with the pairs computed so far). False when no raster could be made.
bool ComputeKerningTable(TFontEditorState& state, float freeSpace);

// Command 8986 of the font editor.
void RunAutomaticKerning(TFontEditorState& state);
