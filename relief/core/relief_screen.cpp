// The relief side of the view.
#include "relief/core/relief_screen.h"

#include <cmath>

#include "frame/main_window.h"
#include "view/view_transform.h"

namespace {
// Clamped first because converting a double outside int's range is undefined. Halves go to the
// even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int Round(double v) { return int(std::nearbyint(std::fmax(std::fmin(v, 1e9), -1e9))); }
int Column(double offset) { return std::isfinite(offset) ? Round(offset * ViewScaleX) + DrawingArea.x1 : -32767; }
}  // namespace

int WorldXToScreenColumn(float x) { return Column(double(x) - WorldXMin); }

int WorldYToScreenRow(float y) {
  const double offset = double(y) - WorldYMin;
  // Screen rows grow downwards, so the offset is taken from the bottom edge: y2 = 500, offset 10
  // and scale 2 give row 480. An infinite or NaN offset gives -32767.
  return std::isfinite(offset) ? DrawingArea.y2 - Round(offset * ViewScaleY) : -32767;
}

void DrawReliefRowSpan(const TReliefHeader& h, int a, int b, int y) {
  SetPenColor(7);
  // The window's left edge is subtracted in double before cell offsets are added, which keeps
  // precision when world coordinates are large.
  const double start = double(h.originX) - WorldXMin;
  MoveToScreenPoint(Column(start + a * double(h.stepX)), y);
  LineToScreenPoint(Column(start + b * double(h.stepX)), y);
}

void PlotReliefPixel(int x, int y) {
  SetPenColor(7);
  MoveToScreenPoint(x - 1, y);
  LineToScreenPoint(x, y);
}

void DrawMarkerAtWorldPoint(int kind, float x, float y) { DrawPointMarker(kind, x, y); }
void DrawPixelBlockAt(int x, int y, const TDibBlock& block) { DrawPaletteDibBlock(x, y, block); }
void MoveToScreenPixel(int x, int y) { MoveToScreenPoint(x, y); }
void LineToScreenPixel(int x, int y) { LineToScreenPoint(x, y); }
