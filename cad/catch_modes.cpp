// Catch modes: the computations of every mode; see catch_modes.h.
//
// Sections:
//   results
//   line geometry
//   file searches
//   extreme points
//   main direction
//   the menu and the interactive modes
#include "cad/catch_modes.h"

#include <cmath>
#include <limits>

#include "cad/contour_editing.h"
#include "model/geometry_2d.h"
#include "cad/construction_frame.h"
#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {

// Holds the store's records while the menu runs on the store itself, because several modes use the
// store file for their scratch pick.
const char* const kStoreMovedName = "VekAR2.TMP";
constexpr int16_t kCatchMenuCommand = 8502;
constexpr int kCandidateColour = 13;
constexpr double kDiagonalReach = 99999.0;

// Messages of the menu and its prompts.
constexpr int16_t kMsgMenuTitle = 1383;
constexpr int16_t kMsgPickVector = 39;
constexpr int16_t kMsgPickObject = 1168;
constexpr int16_t kMsgEndPoint = 1381;
constexpr int16_t kMsgMainDirection = 1382;
constexpr int16_t kMsgNearest = 2000;

// The order is fixed: the one-based number of the chosen entry is passed to RunCatchMode as the
// mode, so an entry put in between would shift the meaning of those after it.
const TPopupEntry kCatchMenu[] = {
    {1384, "Eingabe"},   {1381, "Endpunkt"},     {1385, "VektMitte"},      {1386, "ObjektMitt"},
    {1387, "SchnittPkt"}, {1388, "SpktAufVek"},  {1389, "LotAufVekt"},     {2000, "VektNaechst"},
    {2033, "VektSchnObjekt"}, {1390, "ExtremPkte"}, {1391, "HauptRichtung"}, {2739, "_ZwPktMitte"},
};
constexpr int kCatchMenuEntries = int(sizeof kCatchMenu / sizeof kCatchMenu[0]);
// Searches start from these distances.
constexpr double kNearestSearchStart = 10000.0;
// A crossing this far or farther from the reference point is not taken.
constexpr double kCrossingSearchStart = 9999.0;

// The whole file in memory, its arcs and curves as the points along them (a
// circle's centre, extremes and crossings lie on its arc, not on its start
// and end); an unreadable or missing file gives none.
void LoadCatchFile(const std::string& name, TVectorArray& array) {
  // The callers loop over the count without asking whether the load worked, so the failing paths
  // hand back an empty array.
  array = TVectorArray{};
  if (name.empty() || !FileExistsPlain(name)) return;
  if (!LoadRecordsAsLines(name, array)) array = TVectorArray{};
}

// Crossing parameters of the lines a1 + t (a2 - a1) and b1 + u (b2 - b1);
// false when parallel.
bool LineParameters(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                    const TVectorRecord& b2, double& t, double& u) {
  const double ax = double(a2.x) - a1.x, ay = double(a2.y) - a1.y;
  const double bx = double(b2.x) - b1.x, by = double(b2.y) - b1.y;
  const double det = ax * by - ay * bx;
  // The determinant divided by this product is the sine of the angle between the lines, so the
  // parallel test does not depend on their lengths. A line of length zero has no direction and is
  // refused.
  const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
  if (scale == 0.0 || std::fabs(det) <= 1e-12 * scale) return false;
  const double cx = double(b1.x) - a1.x, cy = double(b1.y) - a1.y;
  // For (0,0)-(2,0) and (1,-1)-(1,1) the determinant is 4 and both parameters are 0.5, which is
  // the point (1,0). Values outside 0 to 1 lie beyond the given points.
  t = (cx * by - cy * bx) / det;
  u = (cx * ay - cy * ax) / det;
  return true;
}

TVectorRecord PointRec(double x, double y) {
  TVectorRecord r{};
  r.type = kRecLinePoint;
  r.x = static_cast<float>(x);
  r.y = static_cast<float>(y);
  return r;
}

}  // namespace

// --- results -------------------------------------------------------------------------------

void SetCatchResult(std::string& promptText, double x, double y) {
  // The result is handed over like a click: the cursor point takes the coordinates and both button
  // variables the value 2 that the callers test for. The text is cleared so that nothing typed
  // remains beside it.
  promptText.clear();
  CursorPoint.x = static_cast<float>(x);
  CursorPoint.y = static_cast<float>(y);
  MouseButtonState = 2;
  ButtonResult = 2;
}

// Leaves the cursor point and the prompt text as they are; the button values tell that there is no
// result.
void FailCatch() {
  MouseButtonState = 4;
  ButtonResult = 4;
  BeepSignal();
}

// -2 is the vector store and numbers from 0 to the highest layer name that layer; other values,
// such as -1, mean the current layer.
std::string CatchFileForSelector(int16_t selector) {
  if (selector == -2) return kVectorStoreName;
  if (selector >= 0 && selector <= kMaxLayerNumber) return BuildLayerFileName(selector);
  return GetCurrentLayerFileName();
}

// A type of 0 tells the callers that there is no last record. Since arcs are loaded as points, a
// layer that ends with an arc gives the last point along it.
void ReadLastLayerRecord(TVectorRecord& record) {
  record = TVectorRecord{};
  TVectorArray array;
  LoadCatchFile(GetCurrentLayerFileName(), array);
  if (array.count > 0) record = array.records[array.count - 1];
  FreeRecordArray(array);
}

// --- line geometry ---------------------------------------------------------------------------

bool IntersectLinesChecked(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                           const TVectorRecord& b2, double& x, double& y) {
  // Both lines count as endless, so the crossing may lie outside the given points. On false x and
  // y keep their former values.
  double t = 0.0, u = 0.0;
  if (!LineParameters(a1, a2, b1, b2, t, u)) return false;
  x = a1.x + t * (double(a2.x) - a1.x);
  y = a1.y + t * (double(a2.y) - a1.y);
  return true;
}

// The first line is endless, the second ends at its points, both included. The line through (0,0)
// and (1,0) meets the segment (5,-1)-(5,1) at (5,0) with u = 0.5, although that is far beyond the
// two points of the line.
bool IntersectLineWithSegment(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                              const TVectorRecord& b2, double& x, double& y) {
  double t = 0.0, u = 0.0;
  if (!LineParameters(a1, a2, b1, b2, t, u)) return false;
  if (u < 0.0 || u > 1.0) return false;
  x = b1.x + u * (double(b2.x) - b1.x);
  y = b1.y + u * (double(b2.y) - b1.y);
  return true;
}

bool ComputePerpendicularFoot(const TVectorRecord& p1, const TVectorRecord& p2, double px, double py, double& x,
                              double& y) {
  const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return false;
  // Not limited to the segment: for (0,0)-(4,0) and the point (6,3) t is 24 / 16 = 1.5 and the
  // foot is (6,0), on the extension.
  const double t = ((px - p1.x) * dx + (py - p1.y) * dy) / len2;
  x = p1.x + t * dx;
  y = p1.y + t * dy;
  return true;
}

// --- file searches ---------------------------------------------------------------------------

namespace {

// Each straight piece of a loaded catch file: from a contour point to the
// line or 3D point after it (curves are already their points).
template <typename F>
void ForEachCatchSegment(const TVectorArray& array, F f) {
  const TVectorRecord* previous = nullptr;
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord& r = array.records[i];
    if (!IsContourPointType(r.type)) continue;
    // A contour point of another type, such as a start, becomes the new previous point without a
    // piece leading to it, so the jump between two contours is not taken for a line. Records that
    // are no contour points are skipped and do not break the chain.
    if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && previous != nullptr) f(*previous, r);
    previous = &r;
  }
}

}  // namespace

// Offers the contour points as well as the nearest place on the pieces, so a start without a line
// after it can be found too. The comparison is strict: of equally near places the first in the
// file stays. When nothing lies within the starting distance, nx and ny are unchanged.
bool FindNearestPointOnFileVectors(const std::string& name, double x, double y, double& nx, double& ny) {
  TVectorArray array;
  LoadCatchFile(name, array);
  double best = kNearestSearchStart;
  bool found = false;
  const TVectorRecord* previous = nullptr;
  auto offer = [&](double cx, double cy) {
    const double d = std::hypot(cx - x, cy - y);
    if (d < best) {
      best = d;
      nx = cx;
      ny = cy;
      found = true;
    }
  };
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord& r = array.records[i];
    if (!IsContourPointType(r.type)) continue;
    offer(r.x, r.y);
    if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && previous != nullptr) {
      double sx = 0.0, sy = 0.0;
      if (FindNearestPointOnSegment(*previous, r, x, y, sx, sy)) offer(sx, sy);
    }
    previous = &r;
  }
  FreeRecordArray(array);
  return found;
}

bool FindNearestSegmentOnFileVectors(const std::string& name, double x, double y, TVectorRecord& a,
                                     TVectorRecord& b) {
  TVectorArray array;
  LoadCatchFile(name, array);
  double best = kNearestSearchStart;
  bool found = false;
  ForEachCatchSegment(array, [&](const TVectorRecord& from, const TVectorRecord& to) {
    const double d = DistancePointToSegment(x, y, from.x, from.y, to.x, to.y);
    if (d < best) {
      best = d;
      // Copied, because the records they come from are released before the return.
      a = from;
      b = to;
      found = true;
    }
  });
  FreeRecordArray(array);
  return found;
}

// The line through the two given points is endless in both directions and may cross many pieces;
// the crossing nearest to the reference point wins.
bool FindLineCrossingInFile(const std::string& name, const TVectorRecord& lineStart, const TVectorRecord& lineThrough,
                            double refX, double refY, double& x, double& y) {
  TVectorArray array;
  LoadCatchFile(name, array);
  double best = kCrossingSearchStart;
  bool found = false;
  ForEachCatchSegment(array, [&](const TVectorRecord& from, const TVectorRecord& to) {
    double cx = 0.0, cy = 0.0;
    if (!IntersectLineWithSegment(lineStart, lineThrough, from, to, cx, cy)) return;
    const double d = std::hypot(cx - refX, cy - refY);
    if (d < best) {
      best = d;
      x = cx;
      y = cy;
      found = true;
    }
  });
  FreeRecordArray(array);
  return found;
}

bool ComputeFileExtentCentre(const std::string& name, double& x, double& y) {
  TVectorArray array;
  LoadCatchFile(name, array);
  // The box starts inside out, so the first point sets all four sides.
  double x1 = std::numeric_limits<double>::max(), y1 = x1, x2 = -x1, y2 = -x1;
  bool any = false;
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord& r = array.records[i];
    if (!IsContourPointType(r.type) && r.type != kRecAltContourStart && r.type != kRecSplinePoint) continue;
    x1 = std::min(x1, double(r.x));
    x2 = std::max(x2, double(r.x));
    y1 = std::min(y1, double(r.y));
    y2 = std::max(y2, double(r.y));
    any = true;
  }
  FreeRecordArray(array);
  if (!any) return false;
  // The middle of the enclosing box, not the mean of the points: (0,0), (10,0), (10,4) give (5,2).
  x = (x1 + x2) / 2.0;
  y = (y1 + y2) / 2.0;
  return true;
}

// --- extreme points --------------------------------------------------------------------------

bool FindExtremePoints(const TVectorRecord* records, int32_t count, TVectorRecord extremes[4]) {
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    // Contour starts do not count, so a start with nothing drawn after it cannot become an
    // extreme.
    if (r.type != kRecLinePoint && r.type != kRec3DPoint && r.type != kRecSplinePoint) continue;
    if (!any) {
      // The first point fills all four places, so a single point gives four equal extremes. The
      // strict comparisons below keep the earliest of several points that share an extreme.
      for (int k = 0; k < 4; ++k) extremes[k] = r;
      any = true;
      continue;
    }
    // The order left, top, bottom, right is relied on by CollectMainDirectionCandidates, which
    // takes the width from entries 0 and 3 and the height from 2 and 1.
    if (r.x < extremes[0].x) extremes[0] = r;  // leftmost
    if (r.y > extremes[1].y) extremes[1] = r;  // top
    if (r.y < extremes[2].y) extremes[2] = r;  // bottom
    if (r.x > extremes[3].x) extremes[3] = r;  // rightmost
  }
  return any;
}

// The four records are filled only when true is returned.
bool FindFileExtremePoints(const std::string& name, TVectorRecord extremes[4]) {
  TVectorArray array;
  LoadCatchFile(name, array);
  const bool any = FindExtremePoints(array.records, array.count, extremes);
  FreeRecordArray(array);
  return any;
}

// Needs all four entries filled. On equal distances the lower index wins.
int ChooseNearestExtreme(const TVectorRecord extremes[4], double x, double y) {
  int chosen = 0;
  double best = std::hypot(extremes[0].x - x, extremes[0].y - y);
  for (int k = 1; k < 4; ++k) {
    const double d = std::hypot(extremes[k].x - x, extremes[k].y - y);
    if (d < best) {
      best = d;
      chosen = k;
    }
  }
  return chosen;
}

// --- main direction ----------------------------------------------------------------------------

int CollectMainDirectionCandidates(const TVectorRecord* records, int32_t count,
                                   TVectorRecord candidates[kMainDirectionCandidates]) {
  int32_t end = count;
  // Trailing contour starts carry no drawn point yet; a drawing of nothing
  // but a start keeps it.
  while (end > 1 && (records[end - 1].type == kRecContourStart || records[end - 1].type == kRecAltContourStart)) --end;
  if (end <= 0) return 0;
  // Goes back to the start of the last contour, so that earlier contours give no candidates. In a
  // long contour just its tail counts, for the extremes as well.
  int32_t begin = end - 1;
  while (begin > 0 && records[begin].type != kRecContourStart) --begin;
  if (end - begin > kMainDirectionTailRecords) begin = end - kMainDirectionTailRecords;

  // Only drawn points of the contour count.
  int32_t last = -1, beforeLast = -1;
  // Runs backwards and stops at the second point found, passing over records that are no points.
  for (int32_t i = end - 1; i >= begin && beforeLast < 0; --i) {
    const uint8_t t = records[i].type;
    if (!IsContourPointType(t) && t != kRecAltContourStart && t != kRecSplinePoint) continue;
    if (last < 0) last = i;
    else beforeLast = i;
  }
  if (last < 0) return 0;
  candidates[0] = records[last];
  // With a single point just the first candidate is filled; the caller must go by the returned
  // count and not by the size of the array.
  if (beforeLast < 0) return 1;
  const TVectorRecord& a = records[beforeLast];
  const TVectorRecord& b = records[last];
  // For a start at (0,0) followed by (10,0), (10,6), (2,6) the first three candidates are the last
  // point (2,6), the middle (6,6) and the point before, (10,6). The extremes, taken without the
  // start, then give the centre (6,3).
  candidates[1] = PointRec((double(a.x) + b.x) / 2.0, (double(a.y) + b.y) / 2.0);
  candidates[2] = a;
  TVectorRecord extremes[4];
  if (!FindExtremePoints(records + begin, end - begin, extremes)) {
    // Keeps the last five candidates defined when the tail holds points but none that counts as an
    // extreme.
    for (int k = 0; k < 4; ++k) extremes[k] = b;
  }
  candidates[3] = PointRec((double(extremes[0].x) + extremes[3].x) / 2.0, (double(extremes[2].y) + extremes[1].y) / 2.0);
  for (int k = 0; k < 4; ++k) candidates[4 + k] = extremes[k];
  return kMainDirectionCandidates;
}

// Arcs and curves arrive as points, so after an arc the last piece is its final short chord and
// not the whole arc.
int CollectMainDirectionCandidatesFromFile(const std::string& name,
                                           TVectorRecord candidates[kMainDirectionCandidates]) {
  TVectorArray array;
  LoadCatchFile(name, array);
  const int n = CollectMainDirectionCandidates(array.records, array.count, candidates);
  FreeRecordArray(array);
  return n;
}

// The smallest deviation over the candidates wins, and it has to be below the capture distance.
// For one candidate vertical is tried before horizontal and horizontal before diagonal, and the
// first that improves on the best so far is taken; a later candidate must be strictly nearer.
void CaptureMainDirection(const TVectorRecord* candidates, int count, double cursorX, double cursorY, double capture,
                          TDirectionCapture& out) {
  out = TDirectionCapture{};
  double best = capture;
  for (int i = 0; i < count; ++i) {
    const double cx = candidates[i].x, cy = candidates[i].y;
    const double dx = cursorX - cx, dy = cursorY - cy;
    // Zero when the cursor lies exactly on a diagonal through the candidate.
    const double adx = std::fabs(dx), ady = std::fabs(dy), diag = std::fabs(adx - ady);
    if (adx < best) {
      out = {kDirectionVertical, i, cx, cursorY, 0.0, dy};
      best = adx;
    } else if (ady < best) {
      out = {kDirectionHorizontal, i, cursorX, cy, dx, 0.0};
      best = ady;
    } else if (diag < best) {
      // The tracked point keeps the cursor's distance from the candidate: offsets of 10 and 8 give
      // a distance of 12.81 and thus 9.06 in both axes, with the signs of the cursor's quadrant.
      const double h = std::hypot(dx, dy) / std::sqrt(2.0);
      const double hx = dx < 0.0 ? -h : h, hy = dy < 0.0 ? -h : h;
      out = {kDirectionDiagonal, i, cx + hx, cy + hy, hx, hy};
      best = diag;
    }
  }
}

std::string FormatDirectionOffsets(const TDirectionCapture& capture) {
  return "dx=" + FormatRealText(0, 3, static_cast<float>(capture.offsetX)) +
         " dy=" + FormatRealText(0, 3, static_cast<float>(capture.offsetY));
}

// Typed numbers are signed offsets from the captured candidate, not coordinates. With a vertical
// capture at (10,5) a typed 7 gives (10,12); two numbers set both offsets whatever the direction.
// Even then a capture is required, as it names the candidate. Three or more numbers are refused.
bool ResolveMainDirectionInput(const TVectorRecord* candidates, const TDirectionCapture& capture,
                               const double* numbers, int numberCount, double& x, double& y, bool& beep) {
  beep = false;
  if (capture.direction == kDirectionNone || capture.candidate < 0) return false;
  const TVectorRecord& c = candidates[capture.candidate];
  switch (numberCount) {
    case 0:
      x = capture.trackedX;
      y = capture.trackedY;
      return true;
    case 1:
      if (capture.direction == kDirectionVertical) {
        x = c.x;
        y = c.y + numbers[0];
      } else if (capture.direction == kDirectionHorizontal) {
        x = c.x + numbers[0];
        y = c.y;
      } else {
        // A single number is not applied to a diagonal: the tracked point is used, and the beep
        // tells that the number was ignored.
        beep = true;
        x = capture.trackedX;
        y = capture.trackedY;
      }
      return true;
    case 2:
      x = c.x + numbers[0];
      y = c.y + numbers[1];
      return true;
    default:
      return false;
  }
}

// --- the menu and the interactive modes ----------------------------------------------------------

namespace {

double WorldOfPixels(double pixels) { return pixels / (ViewScaleX > 0.0f ? ViewScaleX : 1.0f); }

// A click (or typed point); false when cancelled.
bool AskClick(const std::string& prompt, TPointRecord& point) {
  // Type 0 is set first, so a point that the prompt leaves untouched reads as cancelled.
  point.type = 0;
  MouseButtonState = 0;  // the click that led here is used up
  PromptPoint(prompt, point);
  return point.type == kRecLinePoint;
}

// In xor mode a second call with the same values removes the marker, so the callers draw and erase
// in pairs with unchanged coordinates.
void DrawMarker(int mode, int colour, int kind, double x, double y) {
  EraseMouseCursor();
  SetDrawColorAndMode(mode, colour);
  DrawPointMarker(kind, static_cast<float>(x), static_cast<float>(y));
}

// Drawn in copy mode, so a repeated call does not remove it; the caller has to paint the segment
// again in its own colour.
void DrawSegment(const TVectorRecord& a, const TVectorRecord& b, int colour) {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, colour);
  MoveToWorldPoint(a.x, a.y);
  LineToWorldPoint(b.x, b.y);
}

// The clicked point moved to the nearest file point within 30 pixels.
bool AskFilePoint(const std::string& prompt, const std::string& file, TPointRecord& point) {
  if (!AskClick(prompt, point)) return false;
  // Finding no file point in the box is not a failure; the function returns true after the click
  // either way.
  FindNearestFilePointInBox(file, point, WorldOfPixels(kCatchEndPointPixels));
  return true;
}

// The vector store put aside around a scratch pick: the store file and its
// flag come back as they were, whatever the mode did. An empty store is not
// moved: a caller may keep its own records under the backup name meanwhile
// (the transform drag sets its selection aside there around this menu).
struct TParkedStore {
  // Tells RestoreStore whether there is a file to bring back or just a scratch store to empty.
  bool moved = false;
  uint8_t flag = 0;
  std::string backup;
};

// Has to be paired with RestoreStore on every path, because the store is empty and its flag 0 in
// between.
void ParkStore(TParkedStore& parked) {
  parked.flag = StoreHoldsData;
  parked.backup = MakeBackupName(kVectorStoreName);
  parked.moved = GetFileByteSizeQuiet(kVectorStoreName) >= int64_t(kVectorRecordSize);
  if (parked.moved) RenameFileReplacing(kVectorStoreName, parked.backup);
  StoreHoldsData = 0;
  // Comes after the rename, as it would otherwise overwrite the records to be kept. The pick then
  // starts with an empty store.
  WriteVectorRecords(kVectorStoreName, nullptr, 0, false);
}

// Renaming the backup back also replaces what the scratch pick wrote. The snap point cache is
// dropped because the contents of the store file have changed underneath it.
void RestoreStore(const TParkedStore& parked) {
  if (parked.moved) {
    RenameFileReplacing(parked.backup, kVectorStoreName);
  } else {
    WriteVectorRecords(kVectorStoreName, nullptr, 0, false);
  }
  InvalidateSnapPointCache();
  StoreHoldsData = parked.flag;
}

// Asks a click on an object and copies the contour with the segment nearest
// to it into the (empty) store. False when cancelled or nothing is there.
bool PickScratchObject(const std::string& file) {
  // Call it between ParkStore and RestoreStore: the picked contour goes into the store file, where
  // the caller then reads it.
  TPointRecord point{};
  if (!AskClick(GetMessageText(kMsgPickObject, -39), point) || ButtonResult != 2) return false;
  uint8_t found = 0;
  PickContourIntoStore(file, point, kPickBySegment, found);
  return found != 0;
}

bool CatchCentre(const std::string& file, double& x, double& y) {
  TParkedStore parked;
  ParkStore(parked);
  // Worked out before the store is restored, since the picked contour exists only in the scratch
  // store. A cancelled pick skips the computation but not the restoring.
  const bool ok = PickScratchObject(file) && ComputeFileExtentCentre(kVectorStoreName, x, y);
  RestoreStore(parked);
  return ok;
}

bool CatchCrossing(int mode, const std::string& file, double& x, double& y) {
  TVectorRecord a1{}, a2{}, b1{}, b2{};
  const std::string prompt = GetMessageText(kMsgPickVector, -39);
  if (!PickFileSegment(prompt + " #1", file, a1, a2)) return false;
  DrawSegment(a1, a2, kEditHighlightColour);
  const bool picked = PickFileSegment(prompt + " #2", file, b1, b2);
  // Repaints the first segment in the layer colour before the second pick is judged, so the
  // highlight also goes away after a cancel.
  DrawSegment(a1, a2, GetCurrentLayerColour());
  if (!picked) return false;
  // Mode 5 takes the crossing of the endless lines, which may lie off both segments; mode 6 asks
  // IntersectSegments, whose results are floats and need their own variables.
  if (mode == 5) return IntersectLinesChecked(a1, a2, b1, b2, x, y);
  float fx = 0.0f, fy = 0.0f;
  if (!IntersectSegments(a1, a2, b1, b2, fx, fy)) return false;
  x = fx;
  y = fy;
  return true;
}

bool CatchLineCrossing(const TPointRecord& reference, const std::string& file, double& x, double& y) {
  TVectorRecord last{};
  ReadLastLayerRecord(last);
  TParkedStore parked;
  ParkStore(parked);
  bool ok = PickScratchObject(file) && last.type != 0;
  if (ok) {
    TVectorRecord through{};
    through.type = kRecLinePoint;
    through.x = reference.x;
    through.y = reference.y;
    // The reference point is used twice: it gives the direction of the line from the last layer
    // point, and it selects the nearest of several crossings. The line is endless, so crossings
    // behind the last point count too.
    ok = FindLineCrossingInFile(kVectorStoreName, last, through, reference.x, reference.y, x, y);
  }
  RestoreStore(parked);
  return ok;
}

bool CatchExtreme(const std::string& file, double& x, double& y) {
  TParkedStore parked;
  ParkStore(parked);
  bool ok = PickScratchObject(file);
  TVectorRecord extremes[4];
  if (ok) ok = FindFileExtremePoints(kVectorStoreName, extremes);
  // The extremes are already in memory, so the store can come back before the second prompt is
  // shown.
  RestoreStore(parked);
  if (!ok) return false;
  for (const TVectorRecord& e : extremes) DrawMarker(kXorMode, kEditHighlightColour, 1, e.x, e.y);
  TPointRecord point{};
  ok = AskClick(GetMessageText(kMsgEndPoint, -39), point) && ButtonResult == 2;
  if (ok) {
    // The click need not hit a marker; the nearest of the four is taken at whatever distance.
    const TVectorRecord& chosen = extremes[ChooseNearestExtreme(extremes, point.x, point.y)];
    x = chosen.x;
    y = chosen.y;
  }
  // The second xor drawing removes the markers, after a cancelled click as well.
  for (const TVectorRecord& e : extremes) DrawMarker(kXorMode, kEditHighlightColour, 1, e.x, e.y);
  return ok;
}

bool CatchMiddleOfTwo(const std::string& file, double& x, double& y) {
  TPointRecord first{}, second{};
  if (!AskFilePoint(GetMessageText(kMsgFirstPoint, -39), file, first)) return false;
  DrawMarker(kXorMode, kEditHighlightColour, 2, first.x, first.y);
  // The answer is kept rather than tested at once, so that the first point's marker is erased on
  // both paths.
  const bool ok = AskFilePoint(GetMessageText(kMsgSecondPoint, -39), file, second);
  DrawMarker(kXorMode, kEditHighlightColour, 2, first.x, first.y);
  if (!ok) return false;
  x = (double(first.x) + second.x) / 2.0;
  y = (double(first.y) + second.y) / 2.0;
  return true;
}

// The guide of a capture: a dotted line through the candidate, its marker
// and the tracked point's marker, all in xor (drawing twice erases).
void DrawDirectionGuide(const TVectorRecord* candidates, const TDirectionCapture& c) {
  // With no capture nothing is drawn, so the caller can erase and redraw without asking whether a
  // guide was on the screen.
  if (c.direction == kDirectionNone) return;
  const TVectorRecord& k = candidates[c.candidate];
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  SetPenStyle(4, 0x3333, 1);
  if (c.direction == kDirectionVertical) {
    MoveToWorldPoint(k.x, WorldYMin);
    LineToWorldPoint(k.x, WorldYMax);
  } else if (c.direction == kDirectionHorizontal) {
    MoveToWorldPoint(WorldXMin, k.y);
    LineToWorldPoint(WorldXMax, k.y);
  } else {
    // The line runs along the diagonal on which the cursor was caught: offsets of -5 and 5 give a
    // line from lower right to upper left. An offset of zero counts as positive.
    const double sx = c.offsetX < 0.0 ? -1.0 : 1.0, sy = c.offsetY < 0.0 ? -1.0 : 1.0;
    MoveToWorldPoint(static_cast<float>(k.x - kDiagonalReach * sx), static_cast<float>(k.y - kDiagonalReach * sy));
    LineToWorldPoint(static_cast<float>(k.x + kDiagonalReach * sx), static_cast<float>(k.y + kDiagonalReach * sy));
  }
  // Back to the plain pen before the markers, which would otherwise be drawn dotted.
  SetPenStyle(0, 0xFFFF, 1);
  DrawPointMarker(1, k.x, k.y);
  DrawPointMarker(8, static_cast<float>(c.trackedX), static_cast<float>(c.trackedY));
}

// Exact comparison is enough, because an unmoved cursor gives the same computation again. The
// offsets follow from the candidate and the tracked point and need no test of their own.
bool SameCapture(const TDirectionCapture& a, const TDirectionCapture& b) {
  return a.direction == b.direction && a.candidate == b.candidate && a.trackedX == b.trackedX &&
         a.trackedY == b.trackedY;
}

// Main direction: false without a result (the button state is then left
// as the loop ended); fail set when the mode failed.
bool CatchMainDirection(const std::string& file, double& x, double& y, bool& fail) {
  // Failing and leaving without a result are kept apart: with fail set the caller signals an
  // error, without it the button state stays as the loop left it.
  fail = false;
  TVectorRecord candidates[kMainDirectionCandidates];
  const int count = CollectMainDirectionCandidatesFromFile(file, candidates);
  if (count == 0) {
    fail = true;
    return false;
  }
  for (int i = 0; i < count; ++i) DrawMarker(kXorMode, kCandidateColour, 2, candidates[i].x, candidates[i].y);
  ShowInputPrompt(GetMessageText(kMsgMainDirection, -39));
  WaitForMouseRelease();
  ClearKeyBuffer();
  std::string text;
  TDirectionCapture shown;
  ButtonResult = 0;
  MouseButtonState = 0;  // the click that led here is used up
  for (;;) {
    if (PointPromptAnswered(text)) break;
    TDirectionCapture now;
    CaptureMainDirection(candidates, count, CursorPoint.x, CursorPoint.y, WorldOfPixels(kCatchDirectionPixels), now);
    if (!SameCapture(now, shown)) {
      // The old guide is drawn again to erase it, then the new one. This happens just when the
      // capture has changed, so the picture is quiet while the cursor rests.
      DrawDirectionGuide(candidates, shown);
      DrawDirectionGuide(candidates, now);
      ShowTopBarText(now.direction == kDirectionNone ? std::string() : FormatDirectionOffsets(now));
      shown = now;
    }
  }
  // The last guide and the candidate markers are removed before the result is examined, so the
  // returns below leave none of them on the screen.
  DrawDirectionGuide(candidates, shown);
  ShowTopBarText("");
  for (int i = 0; i < count; ++i) DrawMarker(kXorMode, kCandidateColour, 2, candidates[i].x, candidates[i].y);
  if (ButtonResult != 2) return false;
  TCoordinateList list;
  int typed = 0;
  if (!text.empty()) ParseCoordinateList(text, list, 0, typed);
  double numbers[6] = {};
  // The list counts from 1, the array from 0. At most six numbers are copied, but the full count
  // is passed on, so that too many are refused and not cut short.
  for (int i = 0; i < typed && i < 6; ++i) numbers[i] = CoordinateListValue(list, i + 1);
  bool beep = false;
  // Uses the capture last shown, so the result belongs to the guide the operator saw. Without a
  // capture the mode fails, even if numbers were typed.
  if (!ResolveMainDirectionInput(candidates, shown, numbers, typed, x, y, beep)) {
    fail = true;
    return false;
  }
  if (beep) BeepSignal();
  return true;
}

}  // namespace

// No pixel limit applies here: the nearest segment is taken as long as it is within the starting
// distance of the file search.
bool PickFileSegment(const std::string& prompt, const std::string& file, TVectorRecord& a, TVectorRecord& b) {
  TPointRecord point{};
  if (!AskClick(prompt, point) || ButtonResult != 2) return false;
  return FindNearestSegmentOnFileVectors(file, point.x, point.y, a, b);
}

// The modes that run to the end finish with either SetCatchResult or FailCatch. Mode 1, an unknown
// mode and a main direction left without a result return earlier and set no point.
void RunCatchMode(int mode, const TPointRecord& reference, std::string& promptText, const std::string& file) {
  double x = 0.0, y = 0.0;
  bool ok = false;
  switch (mode) {
    case 1:
      MouseButtonState = 0;
      ButtonResult = 0;
      return;
    case 2: {
      TPointRecord point{};
      ok = AskFilePoint(GetMessageText(kMsgEndPoint, -39), file, point);
      // These values may be meaningless after a cancel; they are used only when ok is set.
      x = point.x;
      y = point.y;
      break;
    }
    case 3: {
      TVectorRecord a{}, b{};
      ok = PickFileSegment(GetMessageText(kMsgPickVector, -39), file, a, b);
      x = (double(a.x) + b.x) / 2.0;
      y = (double(a.y) + b.y) / 2.0;
      break;
    }
    case 4: ok = CatchCentre(file, x, y); break;
    case 5:
    case 6: ok = CatchCrossing(mode, file, x, y); break;
    case 7: {
      TVectorRecord a{}, b{}, last{};
      ok = PickFileSegment(GetMessageText(kMsgPickVector, -39), file, a, b);
      if (ok) ReadLastLayerRecord(last);
      // The foot is measured from the last point of the current layer, so an empty layer makes the
      // mode fail. It may lie beyond the ends of the picked segment.
      ok = ok && last.type != 0 && ComputePerpendicularFoot(a, b, last.x, last.y, x, y);
      break;
    }
    case 8: {
      TPointRecord point{};
      ok = AskClick(GetMessageText(kMsgNearest, -39) + " :", point) &&
           FindNearestPointOnFileVectors(file, point.x, point.y, x, y);
      break;
    }
    case 9: ok = CatchLineCrossing(reference, file, x, y); break;
    case 10: ok = CatchExtreme(file, x, y); break;
    case 11: {
      bool fail = false;
      ok = CatchMainDirection(file, x, y, fail);
      if (!ok && !fail) return;  // left without a result
      break;
    }
    case 12: ok = CatchMiddleOfTwo(file, x, y); break;
    default: return;
  }
  if (ok) SetCatchResult(promptText, x, y);
  else FailCatch();
}

void RunCatchModeMenu(const TPointRecord& reference, std::string& promptText, int16_t selector) {
  std::string file = CatchFileForSelector(selector);
  // Moved aside only when the store itself is searched, is marked as filled and holds more than
  // one record. Otherwise the modes' scratch pick would replace the very records to be searched.
  const bool storeMoved = selector == -2 && StoreHoldsData != 0 &&
                          GetFileByteSizeQuiet(kVectorStoreName) > int64_t(kVectorRecordSize);
  if (storeMoved) {
    RenameFileReplacing(kVectorStoreName, kStoreMovedName);
    StoreHoldsData = 0;
    // The search has to follow the records to their new name.
    file = kStoreMovedName;
  }
  const TCommandCode savedCommand = CommandWord;
  CommandWord = kCatchMenuCommand;

  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = GetMessageText(kMsgMenuTitle, -39);
  SetPopupEntries(list, kCatchMenu);
  ShowPopupMenu(list);
  // Closing the menu without a choice runs no mode, but the steps below still have to put the
  // command and the store back.
  if (list.result >= 1 && list.result <= kCatchMenuEntries) RunCatchMode(list.result, reference, promptText, file);

  CommandWord = savedCommand;
  if (storeMoved) {
    // Replaces whatever the modes left under the store's name. The flag was not 0 when the store
    // was moved, so it is set again here.
    RenameFileReplacing(kStoreMovedName, kVectorStoreName);
    StoreHoldsData = 1;
  }
  // Done even when the store was not moved, since a mode may have rewritten the store file for its
  // pick.
  InvalidateSnapPointCache();
}
