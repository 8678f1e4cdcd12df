// The extent of a text line's glyphs.
#include "text/text_line_extent.h"

#include <algorithm>

#include "text/text_conversion.h"
#include "model/vector_records.h"

namespace {

struct TStrokeExtent {
  bool any = false;
  bool movePending = false;
  float moveX = 0.0f, moveY = 0.0f;
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  void Add(float x, float y) {
    if (!any) {
      minX = maxX = x;
      minY = maxY = y;
      any = true;
      return;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
};

// A pen move counts only when a stroke starts there: the move to each
// glyph's origin draws nothing and writes no record.
void AddStroke(void* context, bool move, float x, float y) {
  TStrokeExtent& s = *static_cast<TStrokeExtent*>(context);
  if (move) {
    s.movePending = true;
    s.moveX = x;
    s.moveY = y;
    return;
  }
  if (s.movePending) s.Add(s.moveX, s.moveY);
  s.movePending = false;
  s.Add(x, y);
}

}  // namespace

bool GetTextLineGlyphExtent(const TTextJobHead& head, TTextParams& params, TTextPlacement&, TExtentsPair& extent) {
  ClearPointExtents(extent);
  TStrokeExtent strokes;
  const bool traced = TraceTextLineGlyphs(head, params, AddStroke, &strokes);
  if (strokes.any) {
    extent.minCorner.x = strokes.minX;
    extent.minCorner.y = strokes.minY;
    extent.maxCorner.x = strokes.maxX;
    extent.maxCorner.y = strokes.maxY;
  }
  return traced;
}
