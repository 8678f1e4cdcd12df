// The glyph table of the loaded font.
#include "text/glyph_table.h"

#include <string>

#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/point_records.h"
#include "frame/window_draw.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace {

// Lays the loaded font's glyphs out in rows and draws them with their characters as labels.
// BuildGlyphTable sums the glyph widths, takes the grid size from GlyphTableGridSize, fits the
// view to that area and only then renders, because the drawing needs the view.
constexpr int kGlyphTableStartSize = 6;   // 900 / 150
constexpr double kGlyphTableRow = 16.0;   // glyph units per row
constexpr double kGlyphTableAspect = 24.0;  // row length per grid step (1.5 x 16)
constexpr double kGlyphTableFirstRow = 0.667;
constexpr double kGlyphTableLabelRise = 12.0;
constexpr int16_t kGlyphTableLabelColour = 14;
constexpr const char* kGlyphTableFile = "VekAR2.TMP";

}  // namespace

int GlyphTableGridSize(double w) {
  // Stops at an h whose h rows of 24 h units hold w: w 1000 gives 7, since 24 x 36 = 864 is too
  // little and 24 x 49 = 1176 is enough.
  int h = kGlyphTableStartSize;
  while (h > 1 && 24.0 * double(h - 1) * double(h - 1) > w) --h;
  while (24.0 * double(h) * double(h) < w && h < 10000) ++h;
  return h;
}

void BuildGlyphTable(TFontEditorState& state) {
  if (state.valid != 1 || state.name.empty()) {
    ShowErrorText(GetMessageText(kMsgGlyphTableNoFont, -39));
    return;
  }
  double w = 1.0;
  for (int code = 32; code <= 255; ++code)
    if (HasGlyph(code)) w += GetGlyphWidth(code) + 1.0;
  const int h = GlyphTableGridSize(w);
  const double rowLength = kGlyphTableAspect * h;
  TExtentsPair area{};
  area.minCorner = TPointRecord{1, 0.0f, 0.0f};
  area.maxCorner = TPointRecord{5, float(rowLength), float(kGlyphTableRow * h)};
  FitViewToExtent(area);
  int slot = 0;
  OpenDataFileSlot(kGlyphTableFile, 2, slot, 2);
  SetRopCopy();
  // For h 7 the base lines run from 101.3 down to 5.3 in steps of 16, so seven rows lie above y 0.
  double x = 0.0, y = (double(h) - kGlyphTableFirstRow) * kGlyphTableRow;
  for (int code = 32; code <= 255 && y >= 0.0; ++code) {
    if (!HasGlyph(code)) continue;
    const double width = GetGlyphWidth(code);
    // A glyph is not split: one that would pass the row end starts the next row.
    if (x + width > rowLength) {
      y -= kGlyphTableRow;
      x = 0.0;
      if (y < 0.0) break;
    }
    SetPenColor(ContrastDrawColour);
    TGlyphPlacement placement;
    placement.slot = uint16_t(slot);
    placement.code = uint16_t(code);
    placement.x = float(x);
    placement.y = float(y);
    placement.height = 1.0f;
    placement.width = 1.0f;
    placement.draw = 1;
    RenderGlyphToVectors(placement);
    int16_t sx = 0, sy = 0;
    WorldToScreen(float(x), float(y + kGlyphTableLabelRise), sx, sy);
    SetPenColor(kGlyphTableLabelColour);
    DrawScreenText(sx + 1, sy, std::string(1, char(code)));
    x += width + 1.0;
  }
  // Slot 0 means no file, and the glyphs are then only drawn.
  if (slot != 0) CloseDataFileSlot(slot);
}
