// Editing single points of contours: start point, align, delete, move,
// delete segment and point heights.
//
// Sections: record transforms; file operations; commands.
#include "cad/point_editing.h"

#include <cmath>
#include <cstdio>

#include "cad/contour_editing.h"
#include "cad/point_entry.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// The line that ProjectVertexOntoLine puts points on. RunAlignPointsCommand sets both ends before
// its first projection and keeps them for the points picked after it. While both are still equal,
// a projection leaves the point where it is.
TVectorRecord AlignLineStart{};
TVectorRecord AlignLineEnd{};

namespace {

using TRecs = std::vector<TVectorRecord>;

constexpr int kPrepareWith3D = 7;     // tool records, 3D points, marked starts
constexpr int kPrepareKeep3D = 5;     // tool records and marked starts
// The largest value that fits the height field, 8 characters wide with 3 decimals.
constexpr float kHeightLimit = 9999.999f;

// A start record at the point of r; a 3D point keeps its height as the
// start's height pair.
void AppendStartFrom(TRecs& out, const TVectorRecord& r, float mark) {
  // A start's z holds its mark, so a height needs a second record at the same place: a 3D point
  // (5, 5) of height 2 with mark 0 becomes a start (5, 5, 0) followed by the 3D point (5, 5, 2). r
  // must not lie inside out, because the first push_back may move its elements.
  TVectorRecord start = r;
  start.type = kRecContourStart;
  start.z = mark;
  out.push_back(start);
  if (r.type == kRec3DPoint) out.push_back(r);
}

std::string FourDecimals(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.4f", v);
  return buffer;
}

void ShowVertexCoordinates(const TVectorRecord& r) {
  ShowTopBarText("X=" + FourDecimals(r.x) + " Y=" + FourDecimals(r.y));
}

// The square of command 607 around a point, only when it lies strictly inside the view.
void DrawStartSquare(float x, float y, int colour) {
  if (!(x > WorldXMin && x < WorldXMax && y > WorldYMin && y < WorldYMax)) return;
  SetDrawColorAndMode(kCopyMode, colour);
  DrawSquareMark(3, x, y);
}

// Drawing the same records a second time in XOR mode removes them again, which the preview of
// MovePointsInWindow relies on. The copy mode is put back at the end so that later drawing is not
// inverted.
void DrawContour(const TRecs& records, int mode, int colour) {
  SetDrawColorAndMode(mode, colour);
  for (const TVectorRecord& r : records) {
    if (IsContourStartType(r.type))
      MoveToWorldPoint(r.x, r.y);
    else
      LineToWorldPoint(r.x, r.y);
  }
  SetDrawColorAndMode(kCopyMode, colour);
}

// An empty store counts as a failure too, so callers may use the first record without a test.
bool ReadStore(TRecs& records) { return LoadEditStore(records) && !records.empty(); }

// Typed numbers of the prompt text: their count, the first two in values.
int TypedNumbers(const std::string& text, float (&values)[2]) {
  // Empty text leaves values as the caller set them. Callers compare the result with 1 or 2 to
  // tell an angle or a coordinate pair from no usable entry.
  if (text.empty()) return 0;
  TCoordinateList list{};
  int count = 0;
  const int n = ParseCoordinateList(text, list, 0, count);
  values[0] = CoordinateListValue(list, 1);
  values[1] = CoordinateListValue(list, 2);
  return n;
}

}  // namespace

// --- record transforms ---------------------------------------------------------------------

std::vector<TVectorRecord> RotateContourRecords(const std::vector<TVectorRecord>& contour, int32_t k) {
  // Expects a closed contour, whose last record repeats the start; that is why record 0 can be
  // dropped. With A B C D A and k = 2 the result is C, then D A, then B C: closed again and still
  // 5 records. A 3D point at k adds one more. An index outside 1 to n - 1 returns the contour
  // unchanged.
  const int32_t n = int32_t(contour.size());
  if (k < 1 || k >= n) return contour;
  TRecs out;
  out.reserve(contour.size() + 1);
  // The new start keeps the contour's mark; a 3D point keeps its height as the start's pair.
  AppendStartFrom(out, contour[size_t(k)], contour[0].z);
  for (int32_t i = k + 1; i < n; ++i) out.push_back(contour[size_t(i)]);
  for (int32_t i = 1; i <= k; ++i) out.push_back(contour[size_t(i)]);
  return out;
}

// Removes record i and repairs the start and the closure where they are affected. False tells the
// caller that no contour is left; an index out of range leaves c as it is and returns true,
// provided it has at least 3 records.
bool DeleteContourPoint(std::vector<TVectorRecord>& c, int32_t i) {
  const int32_t n = int32_t(c.size());
  if (n < 3) return false;
  if (i < 0 || i >= n) return true;
  // Both answers are taken first, since the erasing below would change them.
  const bool closed = IsContourClosed(c.data(), n);
  const bool startPair = HasStartHeightPair(c.data(), n);
  if (i == n - 1) {
    if (closed) {
      // The last record lies on the start, so the point before it takes over the start: A B C A
      // becomes C B C and stays closed.
      TVectorRecord start = c[size_t(n - 2)];
      start.type = kRecContourStart;
      start.z = 0;
      c[0] = start;
      // The old start's height went with it.
      if (startPair) c.erase(c.begin() + 1);
    }
    c.pop_back();
  } else if (i == 0) {
    // A start followed directly by a 3D point is kept, and the contour is returned unchanged.
    if (c[1].type == kRec3DPoint) return true;
    c.erase(c.begin());
    c[0].type = kRecContourStart;
    // A start's z is read as its mark, so the former point's z must not remain there.
    c[0].z = 0;
  } else if (i == 1 && startPair) {
    // The start and its height go; the contour starts at the next point and stays closed.
    c.erase(c.begin(), c.begin() + 2);
    c[0].type = kRecContourStart;
    c[0].z = 0;
    if (closed) {
      // The old end lay on the deleted start, so it is replaced by a copy of the new one: A, its
      // height record, B C A becomes B C B.
      c.pop_back();
      TVectorRecord end = c[0];
      end.type = kRecLinePoint;
      c.push_back(end);
    }
  } else {
    c.erase(c.begin() + i);
  }
  return c.size() >= 2;
}

std::vector<TVectorRecord> DeleteWindowPoints(const std::vector<TVectorRecord>& run,
                                              const TPointRecord (&window)[2]) {
  TRecs out;
  for (const TContourRange& range : SplitContourRanges(run)) {
    const TVectorRecord* c = run.data() + range.first;
    // Judged on the original records, because the window may take the start or the end away.
    const bool closed = IsContourStartType(c[0].type) && IsContourClosed(c, range.count);
    TRecs kept;
    bool startKept = false;
    for (int32_t i = 0; i < range.count; ++i) {
      const TVectorRecord& r = c[i];
      if (!IsEditPointType(r.type) && r.type != kRecAltContourStart) continue;
      if (PointInPickWindow(window, r.x, r.y)) continue;
      if (kept.empty()) {
        // Only a surviving first record keeps its mark; a later point that becomes the start gets
        // mark 0.
        startKept = i == 0;
        if (startKept) {
          kept.push_back(r);
          kept[0].type = kRecContourStart;
        } else {
          AppendStartFrom(kept, r, 0.0f);
        }
      } else {
        kept.push_back(r);
      }
    }
    // Closes the contour again when its start fell into the window. From A B C D A without A
    // remain B C D, and B is appended. If only B C remain, they stay an open line, since closing
    // them would trace the same segment twice.
    if (closed && !startKept && kept.size() >= 3 && !EditPointsCoincide(kept.front(), kept.back())) {
      TVectorRecord end = kept.front();
      end.type = kRecLinePoint;
      end.z = 0;
      kept.push_back(end);
    }
    // A single remaining record is no line, so that contour disappears from the result.
    if (kept.size() >= 2) out.insert(out.end(), kept.begin(), kept.end());
  }
  return out;
}

// Moves one vertex in x and y together with the records that stand for the same point: the start,
// its height record and the end of a closed contour. Heights are left alone, so a caller that
// changes z has to set it itself.
void MoveContourVertex(std::vector<TVectorRecord>& c, int32_t i, float x, float y) {
  const int32_t n = int32_t(c.size());
  if (i < 0 || i >= n) return;
  // Both tests compare positions, so they must run before anything moves; afterwards the start and
  // its partners no longer coincide.
  const bool closed = IsContourClosed(c.data(), n);
  const bool startPair = HasStartHeightPair(c.data(), n);
  auto moveStart = [&] {
    c[0].x = x;
    c[0].y = y;
    c[0].type = kRecContourStart;
    if (startPair) {
      c[1].x = x;
      c[1].y = y;
    }
  };
  c[size_t(i)].x = x;
  c[size_t(i)].y = y;
  if (i == 0 || (startPair && i == 1)) {
    moveStart();
    // A closed contour's start is its end too: both move.
    if (closed && n > 1) {
      c[size_t(n) - 1].x = x;
      c[size_t(n) - 1].y = y;
    }
  }
  // The reverse case: picking the end of a closed contour pulls the start and its height record
  // along.
  if (i == n - 1 && n > 1 && closed) moveStart();
}

bool FindWindowReference(const std::vector<TVectorRecord>& run, const TPointRecord (&window)[2],
                         TVectorRecord& reference) {
  for (const TVectorRecord& r : run) {
    if (PointInPickWindow(window, r.x, r.y)) {
      // The first hit in record order is the grip: the cursor's distance from it becomes the
      // displacement for the whole window.
      reference = r;
      return true;
    }
  }
  return false;
}

// The window is tested against the present positions, so run must hold the undisplaced points. A
// second call on the same records could miss points that have already left the window.
void DisplaceWindowPoints(std::vector<TVectorRecord>& run, const TPointRecord (&window)[2], float dx, float dy) {
  for (TVectorRecord& r : run) {
    if (!PointInPickWindow(window, r.x, r.y)) continue;
    r.x = float(double(r.x) + dx);
    r.y = float(double(r.y) + dy);
  }
}

// Segment k joins records k - 1 and k. With 5 records and k = 2, before gets records 0 and 1, and
// after gets a new start from record 2 followed by 3 and 4. A side with only one point stays
// empty, as for k = 1 or k = n - 1. An invalid k puts the whole contour into before. Neither
// output may be c itself, as both are cleared first.
void SplitContourAtSegment(const std::vector<TVectorRecord>& c, int32_t k, std::vector<TVectorRecord>& before,
                           std::vector<TVectorRecord>& after) {
  before.clear();
  after.clear();
  const int32_t n = int32_t(c.size());
  if (k < 1 || k >= n) {
    before = c;
    return;
  }
  if (k > 1) before.assign(c.begin(), c.begin() + k);
  if (n - k > 1) {
    AppendStartFrom(after, c[size_t(k)], 0.0f);
    after.insert(after.end(), c.begin() + k + 1, c.end());
  }
}

// Returns how many records were inserted, so that a caller looping over c can step past them. The
// start's own z is its mark and is never used for the height.
int32_t SetContourPointHeight(std::vector<TVectorRecord>& c, int32_t i, float h) {
  const int32_t n = int32_t(c.size());
  if (i < 0 || i >= n) return 0;
  auto give = [h](TVectorRecord& r) {
    r.type = kRec3DPoint;
    r.z = h;
  };
  auto startHeight = [&]() -> int32_t {
    // A record already lying on the start is turned into its height record; only without one is a
    // new record inserted.
    if (n > 1 && EditPointsCoincide(c[0], c[1])) {
      give(c[1]);
      return 0;
    }
    TVectorRecord copy = c[0];
    give(copy);
    c.insert(c.begin() + 1, copy);
    return 1;
  };
  // A closed contour's start is its end too: both get the height.
  const bool closed = IsContourClosed(c.data(), n);
  if (i == 0) {
    const int32_t added = startHeight();
    if (closed) give(c.back());
    return added;
  }
  if (i == 1) {
    // If record 1 lies on the start, this was the start's height. Otherwise it is the real second
    // point, and a flat copy of the start goes in between: start (0, 0) and point (10, 0) with
    // height 5 become start (0, 0), line point (0, 0) and 3D point (10, 0, 5).
    give(c[1]);
    if (EditPointsCoincide(c[0], c[1])) {
      if (closed) give(c.back());
      return 0;
    }
    TVectorRecord copy = c[0];
    copy.type = kRecLinePoint;
    copy.z = 0;
    c.insert(c.begin() + 1, copy);
    return 1;
  }
  if (i == n - 1) {
    give(c[size_t(i)]);
    // The closed contour's start lies here too and gets the same height, possibly through an
    // inserted record that has to be reported.
    return closed ? startHeight() : 0;
  }
  give(c[size_t(i)]);
  return 0;
}

void SetWindowPointHeights(std::vector<TVectorRecord>& run, const TPointRecord (&window)[2], float h) {
  TRecs out;
  out.reserve(run.size());
  for (const TContourRange& range : SplitContourRanges(run)) {
    // Worked on as a copy, because insertions would shift the positions that the later ranges
    // refer to.
    TRecs c(run.begin() + range.first, run.begin() + range.first + range.count);
    for (int32_t j = 0; j < int32_t(c.size()); ++j) {
      // r must not be used after SetContourPointHeight, which may insert into c and move its
      // records.
      const TVectorRecord& r = c[size_t(j)];
      if (!IsEditPointType(r.type) || !PointInPickWindow(window, r.x, r.y)) continue;
      // Skips what was inserted: a start at j = 0 without a height record gets one at 1, j becomes
      // 1, and the loop goes on at 2.
      j += SetContourPointHeight(c, j, h);
    }
    out.insert(out.end(), c.begin(), c.end());
  }
  run.swap(out);
}

// Moves p to the foot of the perpendicular on the endless line through a and b; type and z stay.
// (dy, dx) is the line's normal and t the distance along it. For a (0, 0), b (10, 0) and p (3, 4),
// dx is -10, dy 0 and t 0.4, which gives (3, 0). If a and b coincide there is no direction, and p
// stays put.
void ProjectPointOntoLine(TVectorRecord& p, const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(a.x) - b.x;
  const double dy = double(b.y) - a.y;
  const double d2 = dx * dx + dy * dy;
  if (d2 == 0) return;
  const double t = (dx * (double(a.y) - p.y) + dy * (double(a.x) - p.x)) / d2;
  p.x = float(p.x + dy * t);
  p.y = float(p.y + dx * t);
}

// One number is an angle in degrees and two are a point; anything else, including an angle beyond
// 360, leaves the cursor as the direction. 90 gives the point 10 units above l. The 10 only fixes
// a direction, because the projection treats the line as endless.
TVectorRecord AlignDirectionPoint(int count, const float* values, const TVectorRecord& l,
                                  const TVectorRecord& cursor) {
  TVectorRecord d = cursor;
  if (count == 1) {
    const double a = values[0];
    if (std::fabs(a) <= 360.0) {
      const double r = a * kPi / 180.0;
      d.x = float(l.x + 10.0 * std::cos(r));
      d.y = float(l.y + 10.0 * std::sin(r));
    }
  } else if (count == 2) {
    d.x = values[0];
    d.y = values[1];
  }
  return d;
}

// --- file operations --------------------------------------------------------------------------

void RotateClosedContourStart(const std::string& storeFile, const std::string& layerFile, int32_t index) {
  TRecs contour;
  if (!ReadVectorRecords(storeFile, -1, contour) || contour.empty()) return;
  const TRecs rotated = RotateContourRecords(contour, index);
  // Into the current layer where the picked contour stood; another file at its end.
  if (layerFile == GetCurrentLayerFileName()) {
    // Not written: the picked contour goes back unchanged, or stays the selection.
    if (!AppendRecordsToLayer(rotated, true) && storeFile == kVectorStoreName) ReturnStoreToLayer();
    return;
  }
  InsertRecordsIntoLayer(layerFile, rotated, -1, true);
}

// Works directly on the layer file instead of the store: the picked record and those standing for
// the same point move, and the file is rewritten. No record is added or removed.
void ProjectVertexOntoLine(int32_t index) {
  const std::string layer = GetCurrentLayerFileName();
  TRecs records;
  if (!ReadVectorRecords(layer, -1, records) || index < 0 || index >= int32_t(records.size())) return;
  const int32_t n = int32_t(records.size());
  const auto at = [&](int32_t k) -> TVectorRecord& { return records[size_t(k)]; };
  const auto isStart = [&](int32_t k) { return k < n && IsContourStartType(at(k).type); };
  // The height record of the start at s, or -1.
  const auto heightOf = [&](int32_t s) {
    return s + 1 < n && at(s + 1).type == kRec3DPoint && EditPointsCoincide(at(s), at(s + 1)) ? s + 1 : -1;
  };
  // A start's height record picked stands for the start.
  if (index > 0 && isStart(index - 1) && heightOf(index - 1) == index) --index;
  // A copy, since the comparison with the old place must not follow the records once they move.
  const TVectorRecord old = at(index);
  const auto exactlyAtOld = [&](int32_t k) { return at(k).x == old.x && at(k).y == old.y; };
  // The records that stand for this point move with it: a start's height
  // record, and the other end of a closed contour when it lies exactly there.
  std::vector<int32_t> moving{index};
  if (isStart(index)) {
    if (heightOf(index) > 0) moving.push_back(index + 1);
    // Runs to the last record before the next start. In (0, 0), (10, 0), (10, 10), (0, 0), picking
    // record 0 moves 0 and 3.
    int32_t end = moving.back();
    while (end + 1 < n && !isStart(end + 1)) ++end;
    if (end > moving.back() && exactlyAtOld(end)) moving.push_back(end);
  } else if (!(index + 1 < n && !isStart(index + 1))) {
    int32_t s = index;
    while (s > 0 && !isStart(s)) --s;
    if (s < index && isStart(s) && exactlyAtOld(s)) {
      moving.push_back(s);
      if (heightOf(s) > 0 && heightOf(s) < index) moving.push_back(s + 1);
    }
  }
  const auto drawNeighbours = [&](int colour) {
    SetDrawColorAndMode(kCopyMode, colour);
    for (const int32_t k : moving) {
      if (k > 0 && !isStart(k)) {
        MoveToWorldPoint(at(k - 1).x, at(k - 1).y);
        LineToWorldPoint(at(k).x, at(k).y);
      }
      if (k + 1 < n && !isStart(k + 1)) {
        MoveToWorldPoint(at(k).x, at(k).y);
        LineToWorldPoint(at(k + 1).x, at(k + 1).y);
      }
    }
  };
  TVectorRecord target = old;
  // Projected once and given to each of the moving records, so a closed contour stays closed to
  // the last bit.
  ProjectPointOntoLine(target, AlignLineStart, AlignLineEnd);
  // drawNeighbours reads the records as they stand, so the old lines must be painted over before
  // the coordinates change.
  drawNeighbours(PaperColor);
  for (const int32_t k : moving) {
    at(k).x = target.x;
    at(k).y = target.y;
  }
  drawNeighbours(GetCurrentLayerColour());
  RewriteFileWhole(layer, records);
}

// Writes the contour to the scratch file, erases the store from the screen
// and appends the scratch file to the layer.
static void RebuildFromRecords(const TRecs& records) {
  EraseEditStore();
  if (records.empty()) return;
  // The original contour is still in the store at this point and goes back when the layer cannot
  // take the new one.
  if (!AppendRecordsToLayer(records, true)) ReturnStoreToLayer();
}

void DeleteNearestPoint(const TPointRecord& point) {
  TRecs c;
  if (!ReadStore(c)) return;
  const int32_t i = FindNearestVertexIndex(c.data(), int32_t(c.size()), point.x, point.y);
  // False means that too little is left for a contour, so it is erased from the screen and nothing
  // is written back.
  if (!DeleteContourPoint(c, i)) {
    EraseEditStore();
    return;
  }
  RebuildFromRecords(c);
}

void DeletePointsInWindow(const TPointRecord (&window)[2]) {
  TRecs run;
  if (!ReadStore(run)) return;
  // Contour by contour, so that each result goes where its contour stood.
  std::vector<TRecs> kept;
  bool any = false;
  for (const TContourRange& range : SplitContourRanges(run)) {
    const TRecs c(run.begin() + range.first, run.begin() + range.first + range.count);
    // Empty results stay in the list, so that each entry still matches the contour it came from.
    kept.push_back(DeleteWindowPoints(c, window));
    any = any || !kept.back().empty();
  }
  EraseEditStore();
  if (any && !PutContoursToLayer(kept, true)) ReturnStoreToLayer();
}

void MoveNearestPoint(const TPointRecord& point) {
  TRecs c;
  if (!ReadStore(c)) return;
  const int32_t n = int32_t(c.size());
  const int32_t i = FindNearestVertexIndex(c.data(), n, point.x, point.y);
  if (i < 0) {
    ReturnStoreToLayer();
    return;
  }
  const bool closed = IsContourClosed(c.data(), n);
  // The rubber band runs from the previous vertex over the moving one to the next. At the end of a
  // closed contour A B C A it is C, A, B, as record 0 is the same point as the end. Where a
  // neighbour is missing, its slot repeats the moving point and follows it.
  TVectorRecord band[3];
  band[1] = c[size_t(i)];
  band[0] = i == 0 ? c[0] : c[size_t(i) - 1];
  if (i < n - 1)
    band[2] = c[size_t(i) + 1];
  else
    band[2] = closed && n > 1 ? c[1] : c[size_t(i)];
  const bool prevFollows = i == 0;
  const bool nextFollows = i == n - 1 && !closed;
  ToggleEditBand(band, 3);
  ShowInputPrompt(GetMessageText(kMessagePickPoint, -39));
  ShowVertexCoordinates(c[size_t(i)]);
  WaitForMouseRelease();
  std::string text;
  ButtonResult = 0;
  do {
    EditPointPromptLine(text);
    // Once something has been typed the band stops following the mouse.
    if (text.empty() && (CursorPoint.x != band[1].x || CursorPoint.y != band[1].y)) {
      // Toggled with the old points first: the same points must be drawn twice, or a stray band
      // would stay on the screen.
      ToggleEditBand(band, 3);
      band[1].x = CursorPoint.x;
      band[1].y = CursorPoint.y;
      if (prevFollows) band[0] = band[1];
      if (nextFollows) band[2] = band[1];
      ToggleEditBand(band, 3);
    }
    // A request to close ends the wait as a cancel; otherwise the loop would go on waiting for a
    // button.
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
  } while (ButtonResult == 0);
  ToggleEditBand(band, 3);
  // Saved now, so that nothing the 3D entry does to ButtonResult can alter how the drag ended.
  const uint8_t ended = ButtonResult;
  PromptActive = 0;
  DrawPanelBackground();
  float values[2] = {0, 0};
  TVectorRecord target = c[size_t(i)];
  if (TypedNumbers(text, values) == 2) {
    target.x = values[0];
    target.y = values[1];
  } else {
    target.x = CursorPoint.x;
    target.y = CursorPoint.y;
  }
  if (c[size_t(i)].type == kRec3DPoint) {
    // A 3D point: x, y and z on the 3D point line; a cancelled drag starts from the old point.
    if (ended == 4) target = c[size_t(i)];
    TVectorRecord edited = target;
    const uint8_t taken = EnterTyped3DPoint(edited);
    // Only when both the drag and the entry were cancelled does the contour go back unchanged. A
    // finished drag without an entry keeps its new x and y and the old height.
    if (taken == 0 && ended == 4) {
      ReturnStoreToLayer();
      return;
    }
    if (taken != 0) target = edited;
    // Set here because MoveContourVertex changes only x and y.
    c[size_t(i)].z = target.z;
  }
  MoveContourVertex(c, i, target.x, target.y);
  RebuildFromRecords(c);
}

void MovePointsInWindow(const TPointRecord (&window)[2]) {
  TRecs run;
  if (!ReadStore(run)) return;
  TVectorRecord reference{};
  if (!FindWindowReference(run, window, reference)) {
    ReturnStoreToLayer();
    return;
  }
  TRecs preview = run;
  float shownX = reference.x, shownY = reference.y;
  DrawContour(preview, kXorMode, kEditHighlightColour);
  ShowInputPrompt(GetMessageText(kMessagePickPoint, -39));
  WaitForMouseRelease();
  std::string text;
  ButtonResult = 0;
  do {
    EditPointPromptLine(text);
    if (text.empty() && (CursorPoint.x != shownX || CursorPoint.y != shownY)) {
      DrawContour(preview, kXorMode, kEditHighlightColour);
      shownX = CursorPoint.x;
      shownY = CursorPoint.y;
      // Each preview starts again from the original records, so that the window test sees the old
      // positions and rounding does not add up.
      preview = run;
      DisplaceWindowPoints(preview, window, shownX - reference.x, shownY - reference.y);
      DrawContour(preview, kXorMode, kEditHighlightColour);
    }
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
  } while (ButtonResult == 0);
  // Removes the last preview before the contours are drawn for good or put back.
  DrawContour(preview, kXorMode, kEditHighlightColour);
  PromptActive = 0;
  DrawPanelBackground();
  if (ButtonResult == 4) {
    ReturnStoreToLayer();
    return;
  }
  float values[2] = {0, 0};
  double tx = CursorPoint.x, ty = CursorPoint.y;
  if (TypedNumbers(text, values) == 2) {
    tx = values[0];
    ty = values[1];
  }
  DisplaceWindowPoints(run, window, float(tx - reference.x), float(ty - reference.y));
  RebuildFromRecords(run);
}

// Changes only z, and nothing at all when the form is cancelled (result 3). A negative z is
// offered as 0, the field's lower limit.
bool AskPointHeight(TVectorRecord& record) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kMessageHeightCaption, -39);
  fields[0].kind = 'S';
  fields[0].value = record.z < 0 ? 0.0f : float(record.z);
  fields[0].lowerLimit = 0;
  fields[0].upperLimit = kHeightLimit;
  fields[0].width = 8;
  fields[0].decimals = 3;
  if (RunInputForm(GetMessageText(kMessageHeightTitle, -39), fields, 1) == 3) return false;
  record.z = fields[0].value;
  return true;
}

void SetNearestPointHeight(const TPointRecord& point) {
  TRecs c;
  if (!ReadStore(c)) return;
  const int32_t i = FindNearestVertexIndex(c.data(), int32_t(c.size()), point.x, point.y);
  // A copy, so its z can be adapted for the form without touching the contour.
  TVectorRecord asked = i >= 0 ? c[size_t(i)] : TVectorRecord{};
  // The form shows the point's height: a start's z is its mark, its height
  // stands in its pair.
  if (i == 0 && HasStartHeightPair(c.data(), int32_t(c.size())))
    asked.z = c[1].z;
  else if (i >= 0 && c[size_t(i)].type != kRec3DPoint)
    asked.z = 0;
  if (i >= 0 && AskPointHeight(asked)) SetContourPointHeight(c, i, asked.z);
  // The contour goes back in any case, where it stood: the store is only
  // emptied (kept as the selection when the layer cannot take it).
  if (!AppendRecordsToLayer(c, false)) ReturnStoreToLayer();
}

// Asks before reading anything, so a cancel leaves the layer alone. It edits the layer file
// itself, without the store, and rewrites it whole because height records may have been inserted.
void SetPointHeightsInWindow(const TPointRecord (&window)[2]) {
  TVectorRecord asked{};
  if (!AskPointHeight(asked)) return;
  const std::string layer = GetCurrentLayerFileName();
  TRecs run;
  if (!ReadVectorRecords(layer, -1, run)) return;
  SetWindowPointHeights(run, window, asked.z);
  RewriteFileWhole(layer, run);
}

// --- commands ---------------------------------------------------------------------------------

void RunStartPointCommand() {
  if (!PrepareCurrentLayerForEdit(kPrepareWith3D)) return;
  TPointRecord point{};
  if (!PromptEditPoint(kMessagePickContourForStart, point, false)) return;
  // Taken before the pick, which moves the contour out of the layer into the store.
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (!PickContourForEdit(point, kPickBySegment | kPickDraw)) return EndEditCommand(false);
  TRecs c;
  if (!ReadStore(c)) return EndEditCommand(false);
  if (!IsContourClosed(c.data(), int32_t(c.size()))) {
    ShowErrorText(GetMessageText(kMessageContourNotClosed, -39));
    ReturnStoreToLayer();
    return EndEditCommand(false);
  }
  DrawStartSquare(c[0].x, c[0].y, 2);
  TPointRecord chosen{};
  // Stays 0 when the prompt is cancelled; the old start picked again gives 0 too, and the contour
  // then goes back as it was.
  int32_t k = 0;
  if (PromptEditPoint(kMessagePickNewStart, chosen, false)) {
    k = FindNearestVertexIndex(c.data(), int32_t(c.size()), chosen.x, chosen.y);
    DrawStartSquare(c[0].x, c[0].y, PaperColor);
    DrawStartSquare(chosen.x, chosen.y, 2);
  } else {
    DrawStartSquare(c[0].x, c[0].y, PaperColor);
  }
  if (k > 0) {
    EraseEditStore();
    RotateClosedContourStart(kVectorStoreName, GetCurrentLayerFileName(), k);
  } else {
    ReturnStoreToLayer();
  }
  EndEditCommand(false);
}

void RunAlignPointsCommand() {
  if (!PrepareCurrentLayerForEdit(kPrepareWith3D)) return;
  const std::string layer = GetCurrentLayerFileName();
  ShowPathDirections(layer, true);
  TPointRecord point{};
  if (!PromptEditPoint(kMessagePickPoint, point, false)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  int32_t index = -1;
  TPointRecord nearest = point;
  FindNearestVectorPoint(layer, nearest, index, kNearestMark);
  if (nearest.type == 0 || index < 0) return;
  TVectorRecord v{};
  MakeVectorRecordFromPoint(nearest, v);
  TPointRecord linePoint{};
  PromptPoint(GetMessageText(kMessageAlignLinePoint, -39), linePoint);
  // Without a left click on a line point, the line passes through the picked vertex itself.
  TVectorRecord l = v;
  if (linePoint.type == kRecLinePoint && ButtonResult == 2) {
    l.x = linePoint.x;
    l.y = linePoint.y;
  }
  // The rubber line through L and the cursor, reaching past both by twice the view height.
  const double h = double(WorldYMax) - WorldYMin;
  auto band = [&](const TVectorRecord& c, TVectorRecord (&ends)[2]) {
    TVectorRecord cc = c;
    // With the cursor on L the length would be 0 and the division below would fail; the nudge by
    // 0.01 in x and y gives a short diagonal instead.
    if (std::fabs(double(cc.x) - l.x) + std::fabs(double(cc.y) - l.y) < 0.01) {
      if (std::fabs(double(cc.x) - l.x) < 0.01) cc.x = float(cc.x + 0.01);
      if (std::fabs(double(cc.y) - l.y) < 0.01) cc.y = float(cc.y + 0.01);
    }
    const double len = std::hypot(double(cc.x) - l.x, double(cc.y) - l.y);
    const double ux = (cc.x - l.x) / len, uy = (cc.y - l.y) / len;
    ends[0] = l;
    // With a view height of 100, L at (0, 0) and the cursor at (10, 0), the ends are (-200, 0) and
    // (210, 0).
    ends[0].x = float(l.x - 2 * h * ux);
    ends[0].y = float(l.y - 2 * h * uy);
    ends[1] = cc;
    ends[1].x = float(cc.x + 2 * h * ux);
    ends[1].y = float(cc.y + 2 * h * uy);
  };
  ShowInputPrompt(GetMessageText(kMessageAlignDirection, -39));
  ShowVertexCoordinates(v);
  WaitForMouseRelease();
  TVectorRecord cursor = l;
  cursor.x = CursorPoint.x;
  cursor.y = CursorPoint.y;
  TVectorRecord ends[2];
  band(cursor, ends);
  ToggleEditBand(ends, 2);
  std::string text;
  ButtonResult = 0;
  do {
    EditPointPromptLine(text);
    if (text.empty() && (CursorPoint.x != cursor.x || CursorPoint.y != cursor.y)) {
      ToggleEditBand(ends, 2);
      cursor.x = CursorPoint.x;
      cursor.y = CursorPoint.y;
      band(cursor, ends);
      ToggleEditBand(ends, 2);
    }
    if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
  } while (ButtonResult == 0);
  ToggleEditBand(ends, 2);
  PromptActive = 0;
  DrawPanelBackground();
  // Nothing has been written yet, so a cancel here leaves the layer as it was.
  if (ButtonResult == 4) return;
  float values[2] = {0, 0};
  const int count = TypedNumbers(text, values);
  cursor.x = CursorPoint.x;
  cursor.y = CursorPoint.y;
  const TVectorRecord d = AlignDirectionPoint(count, values, l, cursor);
  AlignLineStart = l;
  AlignLineEnd = d;
  // The final line stays visible while further points are picked; ends must not change until the
  // toggle after the loop removes it.
  band(d, ends);
  ToggleEditBand(ends, 2);
  ProjectVertexOntoLine(index);
  for (;;) {
    TPointRecord next{};
    if (!PromptEditPoint(kMessagePickPoint, next, false)) break;
    int32_t i = -1;
    FindNearestVectorPoint(layer, next, i, kNearestMark);
    // A click that finds no vertex just asks again; only a cancelled prompt ends the loop.
    if (next.type == 0 || i < 0) continue;
    ProjectVertexOntoLine(i);
  }
  ToggleEditBand(ends, 2);
  RedrawFileView(layer, 0);
}

void RunDeletePointCommand() {
  TPointRecord window[2] = {};
  if (!PromptEditPoint(kMessagePickPoint, window[0], true)) return;
  // Decides between a single pick and a window; for a single pick, window[0] is the clicked point.
  const bool isWindow = DragPickWindow(window);
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (isWindow) {
    if (TakeContoursForEdit(window)) DeletePointsInWindow(window);
  } else if (PickContourForEdit(window[0], kPickDraw)) {
    DeleteNearestPoint(window[0]);
  }
  EndEditCommand(true);
}

void RunMovePointCommand() {
  if (!PrepareCurrentLayerForEdit(kPrepareWith3D)) return;
  TPointRecord window[2] = {};
  if (!PromptEditPoint(kMessagePickPoint, window[0], true)) return;
  const bool isWindow = DragPickWindow(window);
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (isWindow) {
    if (TakeContoursForEdit(window)) MovePointsInWindow(window);
  } else if (PickContourForEdit(window[0], 0)) {
    // Both branches put their contours back themselves, also after a cancel, so the command can
    // end the same way in each case.
    MoveNearestPoint(window[0]);
  }
  EndEditCommand(true);
}

void RunDeleteSegmentCommand() {
  if (!PrepareCurrentLayerForEdit(kPrepareWith3D)) return;
  TPointRecord point{};
  if (!PromptEditPoint(kMessagePickPoint, point, false)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (!PickContourForEdit(point, kPickBySegment)) return EndEditCommand(false);
  TRecs c;
  if (!ReadStore(c)) return EndEditCommand(false);
  const int32_t k = FindNearestSegmentIndex(c.data(), int32_t(c.size()), point.x, point.y);
  if (k < 1) {
    ReturnStoreToLayer();
    return EndEditCommand(false);
  }
  TRecs before, after;
  SplitContourAtSegment(c, k, before, after);
  // Only the deleted segment is painted over; the rest of the contour may stay on the screen.
  SetDrawColorAndMode(kCopyMode, PaperColor);
  MoveToWorldPoint(c[size_t(k) - 1].x, c[size_t(k) - 1].y);
  LineToWorldPoint(c[size_t(k)].x, c[size_t(k)].y);
  // Both pieces can be written as one run, because the second begins with its own start. A contour
  // of a single segment leaves nothing to write.
  before.insert(before.end(), after.begin(), after.end());
  if (!before.empty() && !AppendRecordsToLayer(before, true)) {
    // Nothing may be lost: the contour goes back whole.
    ReturnStoreToLayer();
  }
  EndEditCommand(false);
}

void RunPointHeightCommand() {
  // Prepared without the 3D part, because this command works on the heights themselves.
  if (!PrepareCurrentLayerForEdit(kPrepareKeep3D)) return;
  TPointRecord window[2] = {};
  if (!PromptEditPoint(kMessagePickPoint, window[0], true)) return;
  const bool isWindow = DragPickWindow(window);
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (isWindow) {
    SetPointHeightsInWindow(window);
  } else if (PickContourForEdit(window[0], 0)) {
    SetNearestPointHeight(window[0]);
  }
  EndEditCommand(true);
}
