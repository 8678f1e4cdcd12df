// Automatic kerning. Sections: the raster and the glyphs; the row scans; the
// computation; the command.
#include "text/automatic_kerning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/vector_store.h"
#include "text/font_file.h"
#include "text/glyph_view.h"
#include "text/kerning.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"

namespace {

// The raster spans 27 by 15.75 drawing units, so at 0.1 per pixel it is about 270 columns wide.
constexpr float kAkXMin = -3.0f, kAkXMax = 24.0f, kAkYMin = -3.75f, kAkYMax = 12.0f, kAkPixel = 0.1f;
// The two glyphs meet at x = kAkCentre. kAkLeftLimit caps how far from there the scans look, and
// kAkWidening makes the left glyph's stroke slightly wider than twice the free space.
constexpr double kAkCentre = 10.0, kAkLeftLimit = 5.0, kAkWidening = 1.055;
constexpr int kAkFirstCode = 33, kAkLastCode = 255;
constexpr int16_t kAkMsgTitle = 420, kAkMsgNoRaster = 6614;
constexpr int16_t kAkTextColour = 12;
constexpr const char* kAkLeftFile = "VekAR2.TMP";
constexpr const char* kAkRightFile = "VekAR4.TMP";
constexpr uint8_t kAkBufferResolution = 5;

// Pascal's Round: halves to even.
int64_t AkRound(double v) { return int64_t(std::nearbyint(v)); }

std::string AkFormat(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f", v);
  return text;
}

TGlyphPlacement AkPlacement(uint8_t ch, float x) {
  TGlyphPlacement p;
  p.code = ch;
  p.x = x;
  p.height = 1.0f;
  p.width = 1.0f;
  return p;
}

// One glyph drawn at x: from the buffer, or through a file when it is long.
void AkDrawGlyph(TKerningRun& run, uint8_t ch, float x, float width, const char* file) {
  TGlyphPlacement p = AkPlacement(ch, x);
  // A count below kKerningBufferFull means the records are complete. Otherwise the buffer is
  // ignored and the glyph is rendered again through the file.
  const size_t n = RenderGlyphToBuffer(p, run.buffer);
  if (n < kKerningBufferFull) {
    RasterizeBufferRecords(run.canvas, run.buffer, n, width);
    return;
  }
  // The command's own scratch file: in a read-only program folder it is
  // made in the session's temporary folder.
  const std::string scratch = ScratchFileName(file);
  int slot = 0;
  OpenDataFileSlot(scratch, 2, slot, 2);
  if (slot == 0) return;
  // Rendering takes its placement by non-const reference, so the second pass starts from a fresh
  // one.
  TGlyphPlacement whole = AkPlacement(ch, x);
  whole.slot = uint16_t(slot);
  RenderGlyphToVectors(whole);
  CloseDataFileSlot(slot);
  // The half width goes in here, while RasterizeBufferRecords takes the full width and halves it
  // itself.
  DrawVectorFileOnCanvas(run.canvas, scratch, false, width / 2.0f);
}

// Row r of the canvas (rows never straddle its blocks); null outside it.
uint8_t* AkRow(TRasterCanvas& c, int32_t r) {
  if (r < 0 || r >= c.height || c.blocks.empty() || c.rowLength <= 0) return nullptr;
  size_t block = 0;
  int64_t at = int64_t(r) * c.rowLength;
  if (c.blockCount > 1) {
    if (c.rowsPerBlock <= 0) return nullptr;
    block = size_t(r / c.rowsPerBlock);
    at = int64_t(r % c.rowsPerBlock) * c.rowLength;
  }
  // The whole row must fit in its block, so callers may touch all rowLength bytes of a non-null
  // result.
  if (block >= c.blocks.size() || at + c.rowLength > int64_t(c.blocks[block].size())) return nullptr;
  return c.blocks[block].data() + at;
}

// Clears the columns from first to the right edge in every row, a byte at a
// time where it can.
void AkClearFrom(TRasterCanvas& c, int32_t first) {
  first = std::clamp(first, 0, c.width);
  const int32_t byte = first / 8;
  if (byte >= c.rowLength) return;
  // The mask keeps the pixels left of first in the shared byte. For first = 129 it is 0x80 in byte
  // 16, which spares pixel 128 only.
  const uint8_t keep = uint8_t(~(0xFF >> (first % 8)));
  for (int32_t r = 0; r < c.height; ++r) {
    uint8_t* p = AkRow(c, r);
    if (p == nullptr) continue;
    p[byte] &= keep;
    std::memset(p + byte + 1, 0, size_t(c.rowLength - byte - 1));
  }
}

// Pixels run from the high bit of each byte. The first set pixel at or right
// of from, or limit when none is left of limit.
int32_t AkFirstSetFrom(const uint8_t* row, int32_t from, int32_t limit) {
  if (from >= limit) return limit;
  int32_t byte = from >> 3;
  // Pixels left of from are masked out of the first byte, as they may belong to the other glyph.
  unsigned bits = unsigned(row[byte] & (0xFF >> (from & 7)));
  const int32_t lastByte = (limit - 1) >> 3;
  while (bits == 0) {
    if (++byte > lastByte) return limit;
    bits = row[byte];
  }
  // The count is for 32 bits, hence the 24. Bits 0x20 in byte 16 give 26 - 24 = 2, so pixel 130.
  // The last byte may reach past limit, which the minimum corrects.
  return std::min(limit, byte * 8 + (__builtin_clz(bits) - 24));
}

// The last set pixel at or left of from and right of floor, or floor when
// there is none.
int32_t AkLastSetDownTo(const uint8_t* row, int32_t from, int32_t floor) {
  if (from <= floor) return floor;
  int32_t byte = from >> 3;
  // Only pixels up to from survive. For from = 129 the mask is 0xC0, which leaves pixels 128 and
  // 129 of byte 16.
  unsigned bits = unsigned(row[byte] & uint8_t(0xFF << (7 - (from & 7))));
  const int32_t firstByte = (floor + 1) >> 3;
  while (bits == 0) {
    if (--byte < firstByte) return floor;
    bits = row[byte];
  }
  return std::max(floor, byte * 8 + 7 - __builtin_ctz(bits));
}

}  // namespace

// --- the raster and the glyphs ------------------------------------------------------------------

bool PrepareKerningRun(TKerningRun& run, float freeSpace) {
  TRasterCanvas& c = run.canvas;
  c.xMin = kAkXMin;
  c.yMin = kAkYMin;
  c.xMax = kAkXMax;
  c.yMax = kAkYMax;
  c.pixelWidth = kAkPixel;
  c.pixelHeight = kAkPixel;
  c.sizingMode = 1;
  CreateRasterCanvas(c);
  if (c.status != kCanvasReady || c.width < 2 || c.height < 2) {
    // Nothing is computed without a raster.
    FreeRasterCanvas(c);
    ShowMessageNumber(kAkMsgNoRaster);
    return false;
  }
  run.freeSpace = freeSpace;
  // The whole clearance is put into the left glyph's pen: a free space of 0.5 gives a stroke 1.055
  // wide, about half of it on each side of the line.
  run.strokeWidth = float(freeSpace * 2.0 * kAkWidening);
  run.ppm = c.inversePixelWidth;
  run.ppmY = c.inversePixelHeight;
  // c0 is the column just left of the centre: at 10 pixels per unit, 13 * 10 - 1 = 129. Both scans
  // start from it, the left one downwards and the right one upwards.
  run.c0 = std::clamp<int32_t>(int32_t(AkRound((kAkCentre - kAkXMin) * run.ppm)) - 1, 0, c.width - 1);
  run.rl = std::clamp<int32_t>(int32_t(AkRound((kAkYMax - kAkYMin) * run.ppmY)) - 1, 0, c.height - 1);
  // rl is the index of the last row, not a count, so the gap arrays need one entry more.
  run.left.assign(size_t(run.rl) + 1, 0);
  run.right.assign(size_t(run.rl) + 1, 0);
  run.buffer.reserve(kKerningBufferRecords);
  return true;
}

// Needed only after PrepareKerningRun returned true, because its failure path frees the canvas
// itself.
void FinishKerningRun(TKerningRun& run) { FreeRasterCanvas(run.canvas); }

size_t RenderGlyphToBuffer(TGlyphPlacement& placement, std::vector<TVectorRecord>& buffer) {
  const uint8_t kept = ArcResolution;
  // ArcResolution is global, so it is changed for this one rendering and put back before
  // returning.
  ArcResolution = kAkBufferResolution;
  const size_t n = RenderGlyphToRecords(placement, buffer, kKerningBufferRecords);
  ArcResolution = kept;
  return n;
}

void RasterizeBufferRecords(TRasterCanvas& canvas, const std::vector<TVectorRecord>& buffer, size_t count,
                            float width) {
  if (canvas.status != kCanvasReady) return;
  count = std::min(count, buffer.size());
  float radius = width / 2.0f;
  // A pen whose radius rounds to zero pixels is drawn with thickPen instead. At 10 pixels per unit
  // a width of 0.08 gives 0.4 and takes this way, while a width of 0 stays a plain line.
  if (radius > 0 && std::lround(radius * canvas.inversePixelWidth) == 0) {
    canvas.thickPen = true;
    radius = 0;
  }
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = buffer[i];
    // Types 10 and 12 draw a line and 11 moves the pen; other types are skipped. Mind the argument
    // order below: the line calls get y before x, the move calls x before y.
    const bool line = r.type == 10 || r.type == 12;
    if (radius > 0) {
      if (line) CanvasPenLineTo(canvas, radius, r.y, r.x);
      else if (r.type == 11) CanvasPenMoveTo(canvas, r.x, r.y, radius);
    } else {
      if (line) CanvasLineTo(canvas, r.y, r.x);
      else if (r.type == 11) CanvasMoveTo(canvas, r.x, r.y);
    }
  }
  // Reset so that the next glyph on this canvas does not inherit the pen.
  canvas.thickPen = false;
}

void PlaceLeftGlyph(TKerningRun& run, uint8_t ch) {
  TRasterCanvas& c = run.canvas;
  AkClearFrom(c, 0);
  const double fL = double(AkRound(10.0 * GetGlyphWidth(ch))) / 10.0;
  // The glyph's rounded width ends one stroke width before the centre. With width 6 and free space
  // 0.5 it starts at 10 - 1.055 - 6 = 2.945.
  AkDrawGlyph(run, ch, float(kAkCentre - run.strokeWidth - fL), run.strokeWidth, kAkLeftFile);
  // Half the glyph plus the free space is examined, up to the limit. The same example gives 3.5,
  // and at 10 pixels per unit cl = 95.
  const double hL = std::min(fL / 2.0 + run.freeSpace, kAkLeftLimit);
  run.leftReach = hL;
  run.cl = std::clamp<int32_t>(int32_t(AkRound((kAkCentre - hL - kAkXMin) * run.ppm)), 0, run.c0);
  // This must come before PlaceRightGlyph, which clears column c0 and draws from there. The gaps
  // and area then serve every right glyph paired with this left one.
  MeasureLeftGaps(run);
  run.leftArea = int64_t(run.rl) * (run.c0 - run.cl);
}

void PlaceRightGlyph(TKerningRun& run, uint8_t ch) {
  TRasterCanvas& c = run.canvas;
  AkClearFrom(c, run.c0);
  // Width 0 draws the right glyph with thin lines, since the left stroke already carries the
  // clearance.
  AkDrawGlyph(run, ch, float(kAkCentre), 0.0f, kAkRightFile);
  // The right side never looks further than the left did, so a wide right glyph with a reach of
  // 4.5 is cut to a left reach of 3.5.
  const double h = std::min(GetGlyphWidth(ch) / 2.0 + run.freeSpace, run.leftReach);
  run.cr = std::clamp<int32_t>(int32_t(AkRound((h + kAkCentre - kAkXMin) * run.ppm)), run.c0, c.width - 1);
  run.rightArea = int64_t(run.rl) * (run.cr - run.c0);
}

// --- the row scans ---------------------------------------------------------------------------------

void MeasureLeftGaps(TKerningRun& run) {
  TRasterCanvas& c = run.canvas;
  for (int32_t y = 0; y <= run.rl; ++y) {
    const uint8_t* row = AkRow(c, y);
    // The free run is only measured: no one sees the canvas, and the scans
    // never read these pixels again.
    const int32_t x = row == nullptr ? run.cl : AkLastSetDownTo(row, run.c0, run.cl);
    // A row without ink counts as free up to cl, and ink in column c0 itself gives 0.
    run.left[size_t(y)] = run.c0 - x;
  }
}

// Adds the free runs on both sides of the centre row by row, then derives the kerning from their
// average share and the narrowest one. PlaceLeftGlyph and PlaceRightGlyph must have run for this
// pair.
int MeasureRightGapsAndKerning(TKerningRun& run, uint8_t left, uint8_t right) {
  TRasterCanvas& c = run.canvas;
  int64_t sum = 0;
  int32_t narrowest = INT32_MAX;
  for (int32_t y = 0; y <= run.rl; ++y) {
    const uint8_t* row = AkRow(c, y);
    const int32_t x = row == nullptr ? run.cr : AkFirstSetFrom(row, run.c0, run.cr);
    run.right[size_t(y)] = x - run.c0;
    const int32_t gap = run.left[size_t(y)] + run.right[size_t(y)];
    sum += gap;
    narrowest = std::min(narrowest, gap);
  }
  const int64_t area = run.leftArea + run.rightArea;
  // With no columns to examine on either side there is no share to compute, so the pair gets no
  // kerning.
  if (area <= 0) return 0;
  const float l = float(double(sum) / double(area));
  // The narrowest gap is weighted by the free share l and rounded to tenths. With 12 pixels at 10
  // per unit and l = 0.6, m is 7. For a free space of 0.5, k is then 0.4 * 0.5 - 0.7 = -0.5, and
  // the function returns -5, as the table is filled in tenths.
  const int64_t m = AkRound(narrowest / run.ppm * l * 10.0);
  const float k = float((1.0f - l) * run.freeSpace - double(m) / 10.0);
  std::string text;
  text += char(left);
  text += "..";
  text += char(right);
  text += " :" + AkFormat(l) + AkFormat(k);
  WriteCellText(35, 2, text, false, kAkTextColour, kAkTextColour);
  return int(AkRound(double(k) * 10.0));
}

// --- the computation -------------------------------------------------------------------------------

bool ComputeKerningTable(TFontEditorState& state, float freeSpace) {
  freeSpace = std::clamp(freeSpace, 0.0f, kKerningMaxFreeSpace);
  // Stored as hundredths in one byte, so 0.5 becomes 50; RunAutomaticKerning divides by 100 to
  // offer it again.
  FontHeader.kerningFactor = uint8_t(AkRound(100.0 * freeSpace) & 0xFF);
  DrawPanelBackground();
  WriteCellText(1, 2, state.name + "  Fr=" + AkFormat(freeSpace) + "   ", false, kAkTextColour, kAkTextColour);
  WriteCellText(26, 2, "Kerning ", false, kAkTextColour, kAkTextColour);
  TKerningRun run;
  if (!PrepareKerningRun(run, freeSpace)) return false;
  EnableClassKerning();
  // The steps shown are L - 32, so codes 33 to 255 run from 1 to 223.
  StartProgressBar(223);
  int previousLeft = -1;
  bool stop = false;
  for (int L = kAkFirstCode; L <= kAkLastCode && !stop; ++L) {
    if (!HasGlyph(L)) continue;
    for (int R = kAkFirstCode; R <= kAkLastCode && !stop; ++R) {
      if (GetKerningPairIndex(true, uint8_t(L), uint8_t(R)) < 0 || !HasGlyph(R)) continue;
      const double fL = double(AkRound(10.0 * GetGlyphWidth(L))) / 10.0;
      // A left glyph whose width rounds to 0.0, such as 0.04, is passed over and its pairs keep
      // their values.
      if (!(fL > 0.0)) continue;
      ShowProgressStep(L - 32);
      // The left glyph is drawn and measured once, at its first usable partner, so a left glyph
      // without any costs no drawing.
      if (L != previousLeft) {
        PlaceLeftGlyph(run, uint8_t(L));
        previousLeft = L;
      }
      PlaceRightGlyph(run, uint8_t(R));
      SetKerningValue(uint8_t(L), uint8_t(R), MeasureRightGapsAndKerning(run, uint8_t(L), uint8_t(R)));
      // Escape is checked after the value is stored, so the current pair is complete when both
      // loops end.
      if (CheckEscapeAbort() == 1) stop = true;
    }
  }
  // An error left over from the pair loop is dropped before the saving starts.
  ErrorCode = 0;
  // Header and table as far as they were computed.
  WriteFontHeaderOver(CachedFontName, FontHeader);
  SaveKerningTable();
  FinishKerningRun(run);
  DrawPanelBackground();
  ClearGraphicWindow();
  return true;
}

// --- the command ----------------------------------------------------------------------------------

void RunAutomaticKerning(TFontEditorState& state) {
  if (state.name.empty() || state.valid != 1) {
    ShowErrorText(GetMessageText(kMsgNoFontSelected, -39));
    return;
  }
  // Loading comes before the form, because the form's starting value is read from FontHeader.
  LoadFontFile(state.name);
  TInputField f[kInputFieldEntries];
  f[0].caption = "Fr:";
  f[0].kind = 'S';
  f[0].value = float(FontHeader.kerningFactor) / 100.0f;
  f[0].lowerLimit = 0.0f;
  f[0].upperLimit = kKerningMaxFreeSpace;
  f[0].width = 8;
  f[0].decimals = 2;
  // A result of 3 leaves without computing or saving.
  if (RunInputForm(GetMessageText(kAkMsgTitle, -39), f, 1) == 3) return;
  ComputeKerningTable(state, f[0].value);
  // The edit view is shown again whether or not the computation succeeded.
  ShowGlyphEditView(state);
}
