// World-coordinate line drawing of the geometry file operations and the
// relief code.
#include "view/world_lines.h"

#include "frame/window_draw.h"
#include "view/view_transform.h"

// Passes pen calls straight to the drawing layer, which keeps the pen position between calls, so a
// line starts where the previous move or line ended.
void SetLinePenMode(int mode, int16_t colour) { SetDrawColorAndMode(mode, colour); }
void MovePenToWorldPoint(float x, float y) { MoveToWorldPoint(x, y); }
void DrawLineToWorldPoint(float x, float y) { LineToWorldPoint(x, y); }

// Only the centre is transformed, so the marker keeps its screen size at any zoom: halfSize 3 at
// screen x 100 spans 97 to 103, the inner frame 98 to 102.
void DrawDoubleSquareMarker(int halfSize, float x, float y) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(x, y, sx, sy);
  if (sx <= -32767) return;
  const int a = halfSize;
  DrawFrameRect(sx - a, sy - a, sx + a, sy + a);
  if (a > 0) DrawFrameRect(sx - a + 1, sy - a + 1, sx + a - 1, sy + a - 1);
}
