// Splitting contours and inserting points: the record transforms.
#include "cad/contour_splitting.h"

#include <algorithm>
#include <cmath>

#include "cad/contour_direction.h"
#include "cad/contour_editing.h"
#include "cad/snapping.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

TVectorRecord WithType(TVectorRecord record, uint8_t type) {
  record.type = type;
  return record;
}

// The record as a point reached by a line: a 3D point keeps its height,
// anything else becomes a line point with z 0 (a start's z is a mark).
TVectorRecord AsLinePoint(TVectorRecord record) {
  if (record.type == kRec3DPoint) return record;
  record.type = kRecLinePoint;
  record.z = 0.0f;
  return record;
}

bool IsStartType(uint8_t type) { return type == kRecContourStart || type == kRecAltContourStart; }

// A record that draws on from the point before it: a line, 3D point, arc
// or curve record (not a start, header, tool or layer record).
bool ContinuesContour(uint8_t type) {
  if (IsStartType(type)) return false;
  return IsPositionRecordType(type) || type == kRecArc || type == kRecSplineStartEnd ||
         type == kRecEllipseRadii || type == kRecEllipticArc;
}

}  // namespace

bool FootOnSegment(const TVectorRecord& a, const TVectorRecord& b, double px, double py, double& fx, double& fy) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  if (!(length2 > 0.0) || !std::isfinite(length2)) return false;
  const double t = ((px - a.x) * dx + (py - a.y) * dy) / length2;
  if (!(t >= 0.0 && t <= 1.0)) return false;
  fx = a.x + t * dx;
  fy = a.y + t * dy;
  return true;
}

bool SplitAlongChord(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, std::vector<TVectorRecord>& out) {
  out.clear();
  const int32_t n = static_cast<int32_t>(contour.size());
  if (w == c || w < 0 || c < 0 || w >= n || c >= n) return false;
  if (w > c) std::swap(w, c);
  for (int32_t i = 0; i <= w; ++i) out.push_back(contour[i]);
  for (int32_t i = c; i < n; ++i) out.push_back(contour[i]);
  out.push_back(WithType(contour[w], kRecContourStart));
  for (int32_t i = w + 1; i <= c; ++i) out.push_back(contour[i]);
  out.push_back(AsLinePoint(contour[w]));
  return true;
}

bool RotateIntoBridge(const std::vector<TVectorRecord>& first, int32_t v1, const std::vector<TVectorRecord>& second,
                      int32_t v2, std::vector<TVectorRecord>& out) {
  out.clear();
  const int32_t n = static_cast<int32_t>(first.size()), m = static_cast<int32_t>(second.size());
  if (v1 < 0 || v1 >= n || v2 < 0 || v2 >= m) return false;
  TVectorRecord start = WithType(first[v1], kRecContourStart);
  start.z = 0.0f;
  out.push_back(start);
  for (int32_t i = v1 + 1; i < n; ++i) out.push_back(first[i]);
  out.push_back(AsLinePoint(first[0]));
  for (int32_t i = 1; i <= v1; ++i) out.push_back(first[i]);
  // The bridge runs to V2; a start there must not open a new contour.
  out.push_back(AsLinePoint(second[v2]));
  for (int32_t i = v2 + 1; i < m; ++i) out.push_back(second[i]);
  out.push_back(AsLinePoint(second[0]));
  for (int32_t i = 1; i <= v2; ++i) out.push_back(second[i]);
  out.push_back(AsLinePoint(first[v1]));
  return true;
}

bool IsBreakPoint(const TVectorRecord& record, const TBreakPlace& place) {
  if (place.window)
    return record.x >= place.area.minCorner.x && record.x <= place.area.maxCorner.x &&
           record.y >= place.area.minCorner.y && record.y <= place.area.maxCorner.y;
  return std::hypot(double(record.x) - place.x, double(record.y) - place.y) <= place.tolerance;
}

void BreakContoursAtPoints(const std::vector<TVectorRecord>& records, const TBreakPlace& place,
                           std::vector<TVectorRecord>& out, std::vector<TVectorRecord>& breaks) {
  out.clear();
  breaks.clear();
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    out.push_back(r);
    if (!IsLineOr3DPointType(r.type) || !IsBreakPoint(r, place)) continue;
    // A new start only where the contour goes on: never after the file's
    // last record or the last point of a contour (no lone starts).
    if (i + 1 >= records.size() || !ContinuesContour(records[i + 1].type)) continue;
    TVectorRecord start = WithType(r, kRecContourStart);
    start.z = 0.0f;
    out.push_back(start);
    if (r.type == kRec3DPoint) out.push_back(r);
    breaks.push_back(r);
  }
}

bool CutContourAt(const std::vector<TVectorRecord>& contour, int32_t k, double fx, double fy,
                  std::vector<TVectorRecord>& out) {
  out.clear();
  const int32_t n = static_cast<int32_t>(contour.size());
  if (k < 1 || k >= n) return false;
  out.push_back(WithType(contour[0], kRecContourStart));
  for (int32_t i = 1; i < k; ++i) out.push_back(contour[i]);
  TVectorRecord foot{};
  foot.type = kRecLinePoint;
  foot.x = static_cast<float>(fx);
  foot.y = static_cast<float>(fy);
  out.push_back(foot);
  out.push_back(WithType(foot, kRecContourStart));
  // The rest goes on from F; a 3D point keeps its height.
  out.push_back(AsLinePoint(contour[k]));
  for (int32_t i = k + 1; i < n; ++i) out.push_back(contour[i]);
  return true;
}

TVectorRecord MakeInsertedPoint(const TVectorRecord& a, const TVectorRecord& b, double kx, double ky) {
  TVectorRecord point{};
  point.type = kRecLinePoint;
  point.x = static_cast<float>(kx);
  point.y = static_cast<float>(ky);
  if (a.type == kRec3DPoint && b.type == kRec3DPoint) {
    point.type = kRec3DPoint;
    const double toA = std::hypot(kx - a.x, ky - a.y), toB = std::hypot(double(b.x) - kx, double(b.y) - ky);
    const double sum = toA + toB;
    // K on both ends at once: the height of A, never a division by zero.
    point.z = sum > 0.0 ? static_cast<float>(a.z + (double(b.z) - a.z) * toA / sum) : a.z;
  }
  return point;
}

bool InsertPointIntoContour(const std::vector<TVectorRecord>& contour, int32_t k, double kx, double ky,
                            std::vector<TVectorRecord>& out) {
  out.clear();
  const int32_t n = static_cast<int32_t>(contour.size());
  if (k < 1 || k >= n || !IsLineOr3DPointType(contour[k].type)) return false;
  out.assign(contour.begin(), contour.begin() + k);
  out.push_back(MakeInsertedPoint(contour[k - 1], contour[k], kx, ky));
  out.insert(out.end(), contour.begin() + k, contour.end());
  return true;
}

// --- the commands ---------------------------------------------------------------------

namespace {

constexpr int16_t kMessageFirstVertex = 50;
constexpr int16_t kMessageSecondVertex = 51;
constexpr int16_t kMessagePickSegment = 32;
constexpr int16_t kMessagePickInsert = 39;
constexpr int16_t kMessageNewPoint = 53;
constexpr int16_t kMessageNotClosed = 1641;
constexpr const char* kOrientedName = "VekAR3.TMP";

void MarkVertex(float x, float y) {
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
  DrawPointMarker(1, x, y);
}

// The new point of a cut or a break: kind 1 in colour 2, kind 4 in colour 4.
void MarkNewStart(float x, float y) {
  SetDrawColorAndMode(kCopyMode, 2);
  DrawPointMarker(1, x, y);
  SetDrawColorAndMode(kCopyMode, 4);
  DrawPointMarker(4, x, y);
}

void ShowNotClosed() { ShowErrorText(GetMessageText(kMessageNotClosed, -39)); }

// Bridges the contour (out of the layer, in the store) to the closed
// contour at the layer's vertex, taken into the store after it; the result
// takes that one's place. Both go back unchanged when it is open, the
// orientation loses one of them or the result cannot be written: until
// then they stay in the store, whole.
void BridgeContours(const std::vector<TVectorRecord>& first, const TVectorRecord& v1, const TPointRecord& atVertex) {
  if (!PickContourForEdit(atVertex, kPickAppend)) {
    // Nothing there: the contour goes to the layer's end.
    BeginEditAt(GetCurrentLayerFileName(), -1);
    ReturnStoreToLayer();
    return;
  }
  std::vector<TVectorRecord> both;
  LoadEditStore(both);
  const std::vector<TVectorRecord> second(both.begin() + std::ptrdiff_t(std::min(first.size(), both.size())),
                                          both.end());
  if (!IsContourClosed(second.data(), int32_t(second.size()))) {
    ReturnStoreToLayer();
    ShowNotClosed();
    return;
  }
  std::vector<TVectorRecord> oriented;
  const bool written = WriteVectorRecords(kEditScratchName, both.data(), both.size(), false) &&
                       WriteVectorRecords(kOrientedName, nullptr, 0, false);
  if (written) {
    AppendContoursOriented(kEditScratchName, kOrientedName, false, false, true);
    ReadVectorRecords(kOrientedName, -1, oriented);
  }
  const std::vector<TContourRange> ranges = SplitContourRanges(oriented);
  std::vector<TVectorRecord> out;
  if (ranges.size() == 2 && ranges[0].count > 0 && ranges[1].count > 0) {
    std::vector<TVectorRecord> a(oriented.begin() + ranges[0].first,
                                 oriented.begin() + ranges[0].first + ranges[0].count);
    std::vector<TVectorRecord> b(oriented.begin() + ranges[1].first,
                                 oriented.begin() + ranges[1].first + ranges[1].count);
    // The first contour is the one that holds V1, whatever order the
    // orientation wrote them in.
    auto gap = [](const std::vector<TVectorRecord>& c, const TVectorRecord& p) {
      const int32_t i = FindNearestVertexIndex(c.data(), int32_t(c.size()), p.x, p.y);
      return i < 0 ? 1e30 : std::hypot(double(c[size_t(i)].x) - p.x, double(c[size_t(i)].y) - p.y);
    };
    if (gap(b, v1) < gap(a, v1)) std::swap(a, b);
    RotateIntoBridge(a, FindNearestVertexIndex(a.data(), int32_t(a.size()), v1.x, v1.y), b,
                     FindNearestVertexIndex(b.data(), int32_t(b.size()), atVertex.x, atVertex.y), out);
  }
  CreateEmptyFile(kOrientedName);
  if (out.empty()) {
    ReturnStoreToLayer();
    return;
  }
  EraseEditStore();
  if (!AppendRecordsToLayer(out, true)) ReturnStoreToLayer();
}

// The loaded record nearest to (x, y) within limit (types 10, 11, 12); -1 when none.
int32_t NearestRecordWithin(const std::vector<TVectorRecord>& records, double x, double y, double limit) {
  int32_t best = -1;
  double bestDistance = limit;
  for (int32_t i = 0; i < int32_t(records.size()); ++i) {
    const TVectorRecord& r = records[size_t(i)];
    if (!IsEditPointType(r.type)) continue;
    const double d = std::hypot(double(r.x) - x, double(r.y) - y);
    if (d <= bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Asks for a point on a contour, takes that contour out of the layer into
// CONTOUR and gives the index K of its segment nearest the click. False when
// the prompt was left or nothing was picked (the command has then ended).
bool TakeContourAtSegment(int16_t message, bool watchMenu, TPointRecord& click, std::vector<TVectorRecord>& contour,
                          int32_t& k) {
  if (!PromptEditPoint(message, click, watchMenu)) return false;
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (!PickContourForEdit(click, kPickBySegment)) {
    EndEditCommand(false);
    return false;
  }
  LoadEditStore(contour);
  k = FindNearestSegmentIndex(contour.data(), int32_t(contour.size()), click.x, click.y);
  return true;
}

void ToggleBreakMarker(const std::vector<TVectorRecord>& records, int32_t index) {
  if (index < 0) return;
  SetDrawColorAndMode(kXorMode, 13);
  DrawPointMarker(13, records[size_t(index)].x, records[size_t(index)].y);
  SetDrawColorAndMode(kCopyMode, 13);
}

}  // namespace

void RunSplitContourCommand() {
  if (!PrepareCurrentLayerForEdit(7)) return;
  ShowPathDirections(GetCurrentLayerFileName(), false);
  TPointRecord first{};
  if (!PromptEditPoint(kMessageFirstVertex, first, false)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (!PickContourForEdit(first, 0)) {
    EndEditCommand(false);
    return;
  }
  std::vector<TVectorRecord> contour;
  LoadEditStore(contour);
  const int32_t n = int32_t(contour.size());
  if (!IsContourClosed(contour.data(), n)) {
    ReturnStoreToLayer();
    ShowNotClosed();
    EndEditCommand(false);
    return;
  }
  const int32_t w = FindNearestVertexIndex(contour.data(), n, first.x, first.y);
  if (w < 0) {
    ReturnStoreToLayer();
    EndEditCommand(false);
    return;
  }
  MarkVertex(contour[size_t(w)].x, contour[size_t(w)].y);
  // The contour stays in the store until its pieces are written.
  TPointRecord second{};
  if (!PromptEditPoint(kMessageSecondVertex, second, false)) {
    ReturnStoreToLayer();
    EndEditCommand(false);
    return;
  }
  // The nearest vertex of the rest of the layer against that of the contour.
  TPointRecord layerVertex = second;
  int32_t j = 0;
  FindNearestVectorPoint(GetCurrentLayerFileName(), layerVertex, j, 0);
  const int32_t c = FindNearestVertexIndex(contour.data(), n, second.x, second.y);
  const double toLayer = std::hypot(double(layerVertex.x) - second.x, double(layerVertex.y) - second.y);
  const double toOwn = c < 0 ? 1e30 : std::hypot(double(contour[size_t(c)].x) - second.x,
                                                 double(contour[size_t(c)].y) - second.y);
  if (layerVertex.type != 0 && j > 0 && toLayer < toOwn) {
    MarkVertex(layerVertex.x, layerVertex.y);
    BridgeContours(contour, contour[size_t(w)], layerVertex);
    EndEditCommand(false);
    return;
  }
  std::vector<TVectorRecord> out;
  if (c >= 0) MarkVertex(contour[size_t(c)].x, contour[size_t(c)].y);
  if (c < 0 || !SplitAlongChord(contour, w, c, out) || !AppendRecordsToLayer(out, true)) ReturnStoreToLayer();
  EndEditCommand(false);
}

void RunBreakAtPointCommand() {
  if (!PrepareCurrentLayerForEdit(5)) return;
  const std::string layer = GetCurrentLayerFileName();
  const double pixel = ViewScaleX > 0 ? 1.0 / ViewScaleX : 0.0;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(layer, -1, records) || records.empty()) return;
  // The record under the cursor is marked until a button is pressed.
  int32_t marked = -1;
  float lastX = CursorPoint.x + 1, lastY = CursorPoint.y;
  WaitForMouseRelease();
  for (;;) {
    ButtonResult = 0;
    PollPointWaitCursor();
    if (ButtonResult == 0) ButtonResult = MouseButtonState;
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
    if (ButtonResult != 0) break;
    if (CursorPoint.x == lastX && CursorPoint.y == lastY) continue;
    lastX = CursorPoint.x;
    lastY = CursorPoint.y;
    const int32_t now = NearestRecordWithin(records, lastX, lastY, kPickTolerancePixels * pixel);
    if (now == marked) continue;
    ToggleBreakMarker(records, marked);
    marked = now;
    ToggleBreakMarker(records, marked);
  }
  ToggleBreakMarker(records, marked);
  if (ButtonResult != 2) return;
  TPointRecord window[2] = {CursorPoint, CursorPoint};
  const bool isWindow = DragPickWindow(window);
  TakeUndoSnapshot(kUndoCurrentLayer);
  TBreakPlace place;
  if (isWindow) {
    place.window = true;
    place.area = PickWindowExtents(window);
  } else {
    place.x = marked >= 0 ? records[size_t(marked)].x : window[0].x;
    place.y = marked >= 0 ? records[size_t(marked)].y : window[0].y;
    place.tolerance = pixel;
  }
  // Something must be hit: a point in the window, or a contour near the click.
  bool hit = false;
  if (isWindow) {
    for (const TVectorRecord& r : records) hit = hit || (IsEditPointType(r.type) && IsBreakPoint(r, place));
  } else {
    hit = NearestRecordWithin(records, place.x, place.y, kPickTolerancePixels * pixel) >= 0;
  }
  if (!hit) return;
  std::vector<TVectorRecord> out, breaks;
  BreakContoursAtPoints(records, place, out, breaks);
  if (breaks.empty()) return;
  // Written whole: a full disk keeps the layer as it was (message 8).
  if (!RewriteFileWhole(layer, out)) return;
  DrawVectorFile(layer, kCopyMode, GetCurrentLayerColour(), 0);
  for (const TVectorRecord& b : breaks) MarkNewStart(b.x, b.y);
}

void RunCutSegmentCommand() {
  if (!PrepareCurrentLayerForEdit(7)) return;
  TPointRecord click{};
  std::vector<TVectorRecord> contour, out;
  int32_t k = -1;
  if (!TakeContourAtSegment(kMessagePickSegment, false, click, contour, k)) return;
  double fx = 0, fy = 0;
  if (k < 1 || !FootOnSegment(contour[size_t(k) - 1], contour[size_t(k)], click.x, click.y, fx, fy) ||
      !CutContourAt(contour, k, fx, fy, out)) {
    ReturnStoreToLayer();
    EndEditCommand(false);
    return;
  }
  MarkNewStart(float(fx), float(fy));
  if (!AppendRecordsToLayer(out, true)) ReturnStoreToLayer();
  EndEditCommand(false);
}

void RunInsertPointCommand() {
  if (!PrepareCurrentLayerForEdit(5)) return;
  ErrorCode = 1;
  TPointRecord click{};
  std::vector<TVectorRecord> contour, out;
  int32_t k = -1;
  if (!TakeContourAtSegment(kMessagePickInsert, true, click, contour, k)) return;
  if (k < 1 || (contour[size_t(k)].type != kRecLinePoint && contour[size_t(k)].type != kRec3DPoint)) {
    ReturnStoreToLayer();
    EndEditCommand(false);
    return;
  }
  const TVectorRecord a = contour[size_t(k) - 1], b = contour[size_t(k)];
  double fx = a.x, fy = a.y;
  FindNearestPointOnSegment(a, b, click.x, click.y, fx, fy);
  // Rubber lines A - K - B follow the snapped cursor.
  ShowInputPrompt(GetMessageText(kMessageNewPoint, -39));
  std::string typed;
  TVectorRecord band[3] = {a, a, b};
  band[1].x = CursorPoint.x;
  band[1].y = CursorPoint.y;
  ToggleEditBand(band, 3);
  WaitForMouseRelease();  // the click that picked the segment is used up
  ButtonResult = 0;
  MouseButtonState = 0;
  for (;;) {
    EditPromptAndSnapCursor(typed);
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
    if (ButtonResult != 0) break;
    if (CursorPoint.x != band[1].x || CursorPoint.y != band[1].y) {
      ToggleEditBand(band, 3);
      band[1].x = CursorPoint.x;
      band[1].y = CursorPoint.y;
      ToggleEditBand(band, 3);
    }
  }
  ToggleEditBand(band, 3);
  bool inserted = false;
  if (ButtonResult == 2 || ButtonResult == 4) {
    double kx = fx, ky = fy;
    if (ButtonResult == 2) {
      kx = CursorPoint.x;
      ky = CursorPoint.y;
      TCoordinateList list;
      int count = 0;
      if (!typed.empty()) ParseCoordinateList(typed, list, 0, count);
      if (count == 2) {
        kx = CoordinateListValue(list, 1);
        ky = CoordinateListValue(list, 2);
      }
    }
    if (std::isfinite(kx) && std::isfinite(ky) && InsertPointIntoContour(contour, k, kx, ky, out)) {
      EraseEditStore();
      inserted = AppendRecordsToLayer(out, true);
    }
  }
  if (!inserted) ReturnStoreToLayer();
  else ErrorCode = 0;
  CreateEmptyFile(kEditScratchName);
  EndEditCommand(false);
}
