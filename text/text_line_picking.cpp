/*
 * Builds a text line's outline as a polygon in drawing coordinates, tests a point against it and
 * so finds which line of a job file lies under the cursor. The click routine waits for input and
 * hands the cursor point to the file search, which reads the job in one block, places each
 * candidate from its parameters and stops at the first hit. The two layer routines lend the global
 * CurrentLayer to a line's layer for one choice, then put the previous value back.
 */
#include "text/text_line_picking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "commands/layer_selection.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "ui/graphic_controls.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"
#include "text/text_placement.h"

namespace {

using TPolygon = std::vector<std::pair<double, double>>;

// The points of an arc after its first point P: about r x scale / 40 per
// radian (between 4 and the arc-point limit), then its end point.
void AppendArcPoints(TPolygon& out, double r, double a0, double sweep, double px, double py) {
  // Points per radian: radius 20 at scale 10 gives 200 / 40 = 5. The inner max keeps the clamp's
  // bounds in order when the limit lies below 4.
  double k = std::fabs(r) * ViewScaleX / 40.0;
  const double limit = ArcPointsPerRadian > 0 ? ArcPointsPerRadian : 80.0;
  k = std::clamp(k, 4.0, std::max(4.0, limit));
  // P lies on the circle at angle a0, so stepping back by r along that angle gives the centre.
  const double cx = px - r * std::cos(a0), cy = py - r * std::sin(a0);
  const double n = std::fabs(sweep * k);
  // With k = 5 and a sweep of 2, n is 10: nine points 0.2 apart, then the end point. A shorter arc
  // gets its middle point, so that it still bulges.
  if (n > 2) {
    const int steps = int(std::nearbyint(n)) - 1;
    const double step = sweep < 0 ? -1.0 / k : 1.0 / k;
    for (int i = 1; i <= steps; ++i)
      out.emplace_back(cx + r * std::cos(a0 + i * step), cy + r * std::sin(a0 + i * step));
  } else {
    out.emplace_back(cx + r * std::cos(a0 + sweep / 2), cy + r * std::sin(a0 + sweep / 2));
  }
  out.emplace_back(cx + r * std::cos(a0 + sweep), cy + r * std::sin(a0 + sweep));
}

}  // namespace

TPolygon TextOutlinePolygon(const TTextPlacement& p) {
  // Copied out because the packed record's floats may be unaligned and emplace_back binds
  // references to its arguments.
  float c[4][2];
  std::memcpy(c, p.corners, sizeof c);
  TPolygon out;
  if (p.onCircle == 1) {
    out.emplace_back(c[0][0], c[0][1]);
    AppendArcPoints(out, p.radius1, p.start1, p.sweep1, c[0][0], c[0][1]);
    out.emplace_back(c[2][0], c[2][1]);
    AppendArcPoints(out, p.radius2, p.start2, p.sweep2, c[2][0], c[2][1]);
  } else {
    for (const auto& k : c) out.emplace_back(k[0], k[1]);
  }
  // The inside test walks neighbouring pairs and adds no closing edge itself, so the first corner
  // has to come again.
  out.emplace_back(c[0][0], c[0][1]);
  return out;
}

bool IsPointInsidePolygon(const TPolygon& polygon, double px, double py) {
  const size_t n = polygon.size();
  if (n < 2) return false;
  // A point level with a vertex would count that vertex twice or not at
  // all: it is raised a little and tested again.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 1; i < n && !moved; ++i)
      if (std::fabs(polygon[i - 1].second - py) < 0.00001 || std::fabs(polygon[i].second - py) < 0.00001) {
        py += 0.00002;
        moved = true;
      }
  }
  int crossings = 0;
  for (size_t i = 1; i < n; ++i) {
    const auto [x0, y0] = polygon[i - 1];
    const auto [x1, y1] = polygon[i];
    if (y0 == y1) continue;
    const double t = (py - y0) / (y1 - y0);
    // Counts the edges crossed to the left of the point. In a square from 0 to 10, the point (5,
    // 5) has one crossing and is inside; (15, 5) has two and is outside.
    if (t > 0 && t < 1 && x0 + (x1 - x0) * t < px) ++crossings;
  }
  return crossings % 2 == 1;
}

bool IsPointInTextOutline(const TTextPlacement& placement, double x, double y) {
  return IsPointInsidePolygon(TextOutlinePolygon(placement), x, y);
}

int16_t FindTextLineAtPoint(const std::string& jobFile, int layer, double x, double y) {
  const int64_t size =
      std::min<int64_t>(GetFileByteSize(jobFile), kTextJobHeadBytes + int64_t(kMaxTextLines) * kTextLineBytes);
  if (size < kTextJobHeadBytes) return 0;
  std::string bytes(size_t(size), '\0');
  if (!ReadFileBytes(jobFile, bytes.data(), int32_t(size))) return 0;
  TTextJobHead head;
  std::memcpy(&head, bytes.data(), sizeof head);
  const int16_t count = std::clamp<int16_t>(int16_t(head.lineCount), 0, kMaxTextLines);
  for (int16_t n = 1; n <= count; ++n) {
    const size_t at = size_t(kTextJobHeadBytes) + size_t(n - 1) * kTextLineBytes;
    // A record whose parameters are cut off by the end of the file ends the search.
    if (at + kTextParamsBytes > bytes.size()) break;
    TTextParams params;
    std::memcpy(&params, bytes.data() + at, sizeof params);
    if (layer >= 0 && params.layer != layer) continue;
    if (IsTextLineEmptyOrInvalid(params)) continue;
    TTextPlacement placement;
    // The outline comes from the parameters just read; the placement stored behind them in the
    // file is not used.
    PlaceTextLine(head, params, placement);
    if (IsPointInTextOutline(placement, x, y)) return n;
  }
  return 0;
}

int16_t PickTextLineAtCursor(const std::string& jobFile, float& x, float& y) {
  WaitForMouseRelease();
  // The cursor's point comes back with every answer: the editor puts a new
  // line there after a cancel, too.
  bool cancelled = false;
  for (;;) {
    if (CloseRequested) {
      cancelled = true;
      break;
    }
    WaitForWindowMessage();
    PollGraphicCursor();
    if (MouseButtonState == 4) {
      WaitForMouseRelease();
      cancelled = true;
      break;
    }
    if (MouseButtonState == 2) break;
    if (PollKeyPressed()) {
      const uint8_t key = ReadNextKey();
      if (key == 27) {
        cancelled = true;
        break;
      }
      // A zero announces a two-part key: its second code is read and dropped, and the waiting goes
      // on.
      if (key == 0) ReadNextKey();
      else break;
    }
  }
  x = CursorPoint.x;
  y = CursorPoint.y;
  return cancelled ? -1 : FindTextLineAtPoint(jobFile, -1, x, y);
}

bool ChooseLayerForLine(uint16_t& layer) {
  DrawLayerButton(CurrentLayer, 1);
  const uint8_t previous = CurrentLayer;
  // A number above the limit is not narrowed to 8 bits, where 300 would turn into 44; the panel
  // then opens on the drawing's current layer.
  if (layer <= kMaxLayerNumber) CurrentLayer = uint8_t(layer);
  const bool redraw = OpenLayerPanel(5, LayerVisible);
  layer = CurrentLayer;
  CurrentLayer = previous;
  DrawLayerButton(CurrentLayer, 0);
  return redraw;
}

void PickLayerForLine(uint16_t& layer) {
  DrawLayerButton(CurrentLayer, 1);
  const uint8_t previous = CurrentLayer;
  if (layer <= kMaxLayerNumber) CurrentLayer = uint8_t(layer);
  PickCurrentLayerAtCursor();
  layer = CurrentLayer;
  CurrentLayer = previous;
  DrawLayerButton(CurrentLayer, 0);
}
