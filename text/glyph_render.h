// Glyphs of the loaded font turned into vector records, and text lines laid
// out glyph by glyph, straight or along an arc.
//
// Output records go to a data-file slot in blocks of up to 5000: contour
// starts (11) and line points (10) with z 0, and layer changes (128), which
// pass through untransformed. Glyph coordinates are glyph units; a glyph
// point (gx, gy) becomes, with H height, W width, S slant, V shear, A angle
// and C the pivot (half the advance width when centred, else 0):
//   x = gx H W,  y = gy H,  x += y S,  y += (x - C) V,
//   (x, y) turned about (C, 0) by A,  then moved by the origin.
// Centred glyphs keep their start point at the origin and turn about it.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/text_records.h"
#include "model/vector_records.h"

struct TGlyphPlacement {
  uint16_t slot = 0;   // data-file slot for the records, 0 = none
  uint16_t code = 0;   // character code
  float x = 0, y = 0;  // origin: left end of the base line, mm
  float height = 0;    // mm per glyph unit
  float width = 0;     // width factor (x only)
  float slant = 0;     // tangent of the slant angle
  float shear = 0;     // tangent of the vertical shear angle
  float angle = 0;     // rotation, radians
  uint8_t centred = 0; // 1: pivot about the middle of the advance width
  uint8_t draw = 0;    // 1: draw on the screen as well
};

// Screen drawing of rendered glyphs, set by the program at start; null
// draws nothing.
extern void (*GlyphMoveToHook)(float x, float y);
extern void (*GlyphLineToHook)(float x, float y);
extern void (*GlyphMarkerHook)(int kind, float x, float y);

// A run that lays out many lines (the whole text job into the layers, or
// onto the screen) decodes each glyph of each font once: between these two
// calls a glyph met again is replayed from its strokes in glyph units, with
// the records and drawing it gave the first time. Only for runs in which no
// font and no curve setting changes.
void BeginGlyphReplay();
void EndGlyphReplay();

// Renders placement.code of the loaded font; nothing for codes below 32 or
// a glyph the font lacks. A centred placement gets its origin changed.
void RenderGlyphToVectors(TGlyphPlacement& placement);
// The same records into a list instead of a slot, at most limit of them (the
// rest of the glyph is dropped); a layer change ends the glyph. Returns the
// count.
size_t RenderGlyphToRecords(TGlyphPlacement& placement, std::vector<TVectorRecord>& records, size_t limit);

// Renders the text of one text line (parameters and placement as stored in
// the text job, formatting percentages from the job head) into slot and on
// the screen.
void LayOutTextLineGlyphs(const TTextJobHead& jobHead, const TTextParams& params, const TTextPlacement& placement,
                          int slot);

// Turns (x, y) about (cx, cy) by angle (radians, counter-clockwise).
void RotatePointAbout(float& x, float& y, double angle, double cy, double cx);
// Capital of a letter in the DOS code page (a-z, ü, é, ä, å, æ, ö);
// changed tells whether it was one.
uint8_t ToUpperCaseOem(uint8_t ch, uint8_t& changed);
double TanDegrees(double degrees);
// The formatting codes of a text line (4, 15, 19, 24 to 27, 29 to 31): they
// take no room, and a glyph kerns with the next character past them. Any
// other code below 32 is a character without a glyph: it ends the pair.
bool IsTextLayoutCode(uint8_t c);

// --- contours written back to front (mirrored text) -----------------------------------
// Line points (10, 12) and contour starts (11) are gathered per contour and
// written to the target slot in reverse, each contour starting with its
// old last point as a contour start; other records are dropped. A contour
// longer than 5000 records spills blocks to "VekAR3.TMP".
struct TContourReversal {
  std::vector<TVectorRecord> buffer;  // this contour's records not yet spilled, in arrival order
  int32_t spilledBlocks = 0;
  int spillSlot = 0;
  bool started = false;
};
void AddReversedContourRecord(TContourReversal& reversal, const TVectorRecord& record, int targetSlot);
// Writes the gathered contour reversed and empties the buffer and the spill file.
void FlushReversedContour(TContourReversal& reversal, int targetSlot);
// Flushes the last contour and closes the spill file.
void FinishContourReversal(TContourReversal& reversal, int targetSlot);
