// The font preview of the chooser.
#include "text/font_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/data_slots.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "text/font_file.h"
#include "text/glyph_render.h"

namespace {
constexpr size_t kSampleMax = 30;
// "ABC", A-umlaut, "abc", o-umlaut, "123", u-umlaut, "!&?", sharp s.
constexpr char kBuiltInSample[] = "ABC\x8E" "abc\x94" "123\x81" "!&?\xE1";
constexpr const char* kPreviewWorkFile = "VekAR2.TMP";
constexpr double kGlyphGap = 2.5;  // glyph units between two glyphs

// A screen offset of a rendered coordinate; far-off values are held to the
// int range so the clip can drop them.
int ScreenCoordinate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}
}  // namespace

std::string MakeFontPreviewSample(const std::string& sample) {
  const std::string cut = sample.substr(0, kSampleMax);
  return cut.empty() ? std::string(kBuiltInSample) : cut;
}

void DrawFontPreview(const TBox& box, const std::string& fileName, const std::string& sample) {
  SetRopCopy();
  FillColorRect(box.x1, box.y1, box.x2, box.y2, GetColorRef(261));
  SetPenColor(8);
  DrawFrameRect(box.x1, box.y1, box.x2, box.y2);
  const std::string text = MakeFontPreviewSample(sample);
  if (fileName.empty()) return;
  LoadFontFile(fileName);
  const int bw = box.x2 - box.x1, bh = box.y2 - box.y1;
  if (bw <= 2 || bh <= 2) return;
  // Records are in glyph units: the box is 18 units high, the base line
  // two pixels above its bottom edge.
  const double scale = bh / 18.0;
  const double maxWidth = 18.0 * bw / bh;
  const int base = bh - 2;
  SetClipWindow(box.x1 + 1, box.y1 + 1, box.x2, box.y2);

  int slot = 0;
  OpenDataFileSlot(kPreviewWorkFile, 2, slot, 2);
  if (slot != 0) {
    TGlyphPlacement placement;
    placement.slot = static_cast<uint16_t>(slot);
    placement.x = 1.0f;
    placement.y = 5.0f;
    placement.height = 1.0f;
    placement.width = 1.0f;
    for (size_t i = 0; i < text.size() && placement.x <= maxWidth; ++i) {
      const uint8_t ch = static_cast<uint8_t>(text[i]);
      if (!HasGlyph(ch)) continue;
      placement.code = ch;
      RenderGlyphToVectors(placement);
      placement.x = static_cast<float>(placement.x + GetGlyphWidth(ch) + kGlyphGap);
    }
    SeekDataFileSlot(slot, 0);
    SetRopCopy();
    SetPenColor(13);
    VisitSlotVectorRecords(slot, [&](const TVectorRecord& r) {
      if (r.type != kRecLinePoint && r.type != kRecContourStart) return;
      const int px = ScreenCoordinate(r.x * scale), py = base - ScreenCoordinate(r.y * scale);
      if (r.type == kRecLinePoint) LineToScreenPoint(px, py);
      else MoveToScreenPoint(px, py);
    });
    CloseDataFileSlot(slot);
  }
  ClipToClientArea();
}
