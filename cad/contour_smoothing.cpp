// Contour smoothing into curves; see contour_smoothing.h. Sections: the
// stretch; the editor's points; the editor loop.
#include "cad/contour_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/contour_editing.h"
#include "cad/curve_construction.h"
#include "commands/input_wait.h"
#include "commands/menu_bar.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "ui/zoom_commands.h"
#include "view/cursor_tracking.h"
#include "model/curve_through_points.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kSmoothPrepareFlags = 7;
// The optimisation settings, whose first float (points per inch) an edit resets
// the reduction resolution to.
constexpr int16_t kSmoothReductionBlock = 23;
// The numbers from here to 1236 and 5016 name prompts and error texts. The pick prompt 32 serves
// deleting, inserting and moving alike.
constexpr int16_t kSmoothMsgFirst = 50;
constexpr int16_t kSmoothMsgSecond = 51;
constexpr int16_t kSmoothMsgSide = 52;
constexpr int16_t kSmoothMsgPick = 32;
constexpr int16_t kSmoothMsgHandle = 1229;
constexpr int16_t kSmoothMsgPoint = 1230;
constexpr int16_t kSmoothMsgResolution = 1231;
constexpr int16_t kSmoothMsgTooMany = 1232;
constexpr int16_t kSmoothMsgTooFew = 1233;
constexpr int16_t kSmoothMsgToleranceUsed = 5016;
constexpr int16_t kSmoothMsgInvalid = 1234;
constexpr int16_t kSmoothMsgOpen = 1235;
constexpr int16_t kSmoothMsgShort = 1236;
constexpr int16_t kSmoothSideMenu = 24;
constexpr int kSmoothColour = 12;
// N may grow to 5000, which is the last index of the 5001 slots, so the end handle always has a
// slot of its own.
constexpr int32_t kSmoothEditLimit = 5000;
constexpr double kHandleLength = 2.0;
// The stretch gets a file apart from the store, so the untouched contour stays in the store until
// the edit is accepted.
constexpr const char* kSmoothStretchName = "VekAR3.TMP";

// A point record has no z, so the vector record gets z 0, whatever its type.
TVectorRecord AsRecord(const TPointRecord& p, uint8_t type) { return TVectorRecord{type, p.x, p.y, 0.0f}; }

// Gives twice the signed area of the triangle h, m, i. It is zero when the three are in line, and
// divided by the length of h-i it is the distance of m from that line. For (0,0), (5,1), (10,0)
// its size is 10, and 10 / 10 = 1 is the offset of m.
double Cross(const TPointRecord& h, const TPointRecord& m, const TPointRecord& i) {
  return (double(h.x) - m.x) * (double(h.y) - i.y) - (double(h.x) - i.x) * (double(h.y) - m.y);
}

// Squeezes out the points of type 0 between the handles.
void SqueezeRemoved(TSmoothingEditor& e) {
  // Writing starts at slot 1, as the start handle is never removed. The write position never
  // passes the read position, so compacting in place overwrites nothing still needed.
  int32_t out = 1;
  for (int32_t k = 1; k < e.N; ++k)
    if (e.points[size_t(k)].type != 0) e.points[size_t(out++)] = e.points[size_t(k)];
  // The end handle must follow the last kept point directly, because N marks both its slot and the
  // end of the points. What lies beyond the new N is left over and not read.
  e.points[size_t(out)] = e.points[size_t(e.N)];
  e.N = out;
}

void ShowSmoothingError(int16_t message) { ShowErrorText(GetMessageText(message, -39)); }

}  // namespace

// --- the stretch ------------------------------------------------------------------------------

TStretchChoice ChooseSmoothingStretch(int32_t recordCount, int32_t a, int32_t b, int32_t c, bool closed) {
  // The choice depends on a <= b, which the caller arranges by swapping. Positions are indices
  // into the contour, with record 0 its start.
  if (a == b) return TStretchChoice::kWhole;
  // An inner stretch needs a point between its ends: a = 2, b = 3 is too short, while a = 2, b = 4
  // gives the three records 2, 3, 4.
  if (a <= c && c < b) return a >= b - 1 ? TStretchChoice::kTooShort : TStretchChoice::kInner;
  if (!closed) return TStretchChoice::kOpenContour;
  // The outer stretch holds count - b records from b to the end and a records from 1 to a. With 10
  // records, a = 2 and b = 8 that is 2 + 2 = 4, enough for the editor's minimum of three points.
  if (recordCount + a - b < 3) return TStretchChoice::kTooShort;
  return TStretchChoice::kOuter;
}

std::vector<TVectorRecord> CutSmoothingStretch(const std::vector<TVectorRecord>& contour, int32_t a, int32_t b,
                                               bool inner) {
  std::vector<TVectorRecord> out;
  if (inner) {
    out.assign(contour.begin() + a, contour.begin() + b + 1);
  } else {
    out.assign(contour.begin() + b, contour.end());
    // Record 0 is left out because in a closed contour it coincides with the last record, just
    // copied. Taking both would put two equal points in the middle of the stretch.
    out.insert(out.end(), contour.begin() + 1, contour.begin() + a + 1);
    if (!out.empty()) out[0].type = kRecLinePoint;
  }
  return out;
}

// a, b and inner must be the values the stretch was cut with. The stretch may have come back with
// another number of records, since only positions in the old contour are used.
std::vector<TVectorRecord> PutBackSmoothingStretch(const std::vector<TVectorRecord>& contour, int32_t a, int32_t b,
                                                   bool inner, const std::vector<TVectorRecord>& stretch) {
  std::vector<TVectorRecord> out;
  if (inner) {
    out.assign(contour.begin(), contour.begin() + a);
    out.insert(out.end(), stretch.begin(), stretch.end());
    out.insert(out.end(), contour.begin() + b + 1, contour.end());
  } else {
    out = stretch;
    if (!out.empty()) out[0].type = kRecContourStart;
    // The stretch ends at a, so the untouched part a+1 .. b follows and ends where the stretch
    // began, which keeps the contour closed. With 10 records, a = 2, b = 7 and no edit, the
    // stretch 7, 8, 9, 1, 2 is followed by 3 .. 7.
    out.insert(out.end(), contour.begin() + a + 1, contour.begin() + b + 1);
  }
  return out;
}

// --- the editor's points --------------------------------------------------------------------

bool LoadSmoothingRecords(const std::vector<TVectorRecord>& records, TSmoothingEditor& e) {
  int32_t n = 0;
  bool started = false;
  for (const TVectorRecord& r : records) {
    if (r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint) continue;
    if (r.type == kRecContourStart) {
      if (started) return false;
      started = true;
    }
    // One infinite or undefined coordinate would spread through the distances, handles and curve,
    // so the whole load is refused.
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) return false;
    if (n + 1 >= kSmoothingLoadLimit) return false;
    e.points[size_t(++n)] = TPointRecord{r.type, r.x, r.y};
  }
  e.N = n + 1;
  // Both handle slots are only cleared here; ComputeSmoothingHandles must fill them before
  // anything is drawn or the curve is built.
  e.points[0] = e.points[size_t(e.N)] = TPointRecord{};
  e.closed = n >= 2 && TestPointsCoincide(e.points[1], e.points[size_t(n)]);
  e.selected = -1;
  return true;
}

// The handle and curve code reads points 1, 2, 3 and n-2 .. n, and takes its end directions from
// neighbouring points. Fewer points, or a first or last pair at one place, would leave an end
// without a direction.
bool CheckSmoothingPoints(const TSmoothingEditor& e) {
  const int32_t n = e.N - 1;
  if (n < 3) return false;
  return !TestPointsCoincide(e.points[1], e.points[2]) &&
         !TestPointsCoincide(e.points[size_t(n - 1)], e.points[size_t(n)]);
}

void ComputeEndHandle(const TPointRecord& e, const TPointRecord& p, const TPointRecord& q, TPointRecord& handle) {
  // M is Q mirrored through P, that is, where the line Q-P arrives when continued past P by its
  // own length.
  const double mx = 2.0 * p.x - q.x, my = 2.0 * p.y - q.y;
  const double ex = double(p.x) - e.x, ey = double(p.y) - e.y;
  const double len2 = ex * ex + ey * ey;
  // t places M along the line from E through P: 0 at E, 1 at P. With E and P at one place t is 0,
  // which avoids a division by zero.
  const double t = len2 > 0 ? ((mx - e.x) * ex + (my - e.y) * ey) / len2 : 0.0;
  double hx = q.x, hy = q.y;
  // Normally H is the foot of M on the line E-P, pushed a quarter of M's offset to the other side,
  // so the end bends the same way as the contour. E (0,0), P (10,0), Q (20,10) give M (0,-10), t =
  // 0, H (0,2.5) and a handle near (-1.94, 0.49). When t > 1 the contour turns back sharply at P
  // and H stays Q: with Q (5,5) the handle lies near (-1.41, 1.41).
  if (t <= 1) {
    const double fx = e.x + t * ex, fy = e.y + t * ey;
    hx = fx - (mx - fx) / 4;
    hy = fy - (my - fy) / 4;
  }
  const double dx = hx - p.x, dy = hy - p.y;  // the handle is E - (P - H)
  const double length = std::hypot(dx, dy);
  handle.type = kRecLinePoint;
  handle.x = float(length > 0 ? e.x + dx * kHandleLength / length : e.x);
  handle.y = float(length > 0 ? e.y + dy * kHandleLength / length : e.y);
}

// Needs at least three points in slots 1 .. n and the closed flag set by the load. Later edits do
// not call it again, so a handle the user has turned keeps its place.
void ComputeSmoothingHandles(TSmoothingEditor& e) {
  const int32_t n = e.N - 1;
  std::vector<TPointRecord>& p = e.points;
  if (e.closed) {
    // The curve continues smoothly across the closing point.
    const auto towards = [](const TPointRecord& end, const TPointRecord& to) {
      const double dx = double(to.x) - end.x, dy = double(to.y) - end.y, l = std::hypot(dx, dy);
      return TPointRecord{kRecLinePoint, float(l > 0 ? end.x + dx * kHandleLength / l : end.x),
                          float(l > 0 ? end.y + dy * kHandleLength / l : end.y)};
    };
    // Points 1 and n are the same place here, so the contour's real neighbour before point 1 is
    // n-1 and the one after point n is 2. Each handle points at that neighbour, two millimetres
    // out.
    p[0] = towards(p[1], p[size_t(n - 1)]);
    p[size_t(e.N)] = towards(p[size_t(n)], p[2]);
    return;
  }
  ComputeEndHandle(p[1], p[2], p[3], p[0]);
  // The end is computed by the same rule read backwards: n is the end, n-1 its neighbour and n-2
  // the third point.
  ComputeEndHandle(p[size_t(n)], p[size_t(n - 1)], p[size_t(n - 2)], p[size_t(e.N)]);
}

int32_t SmoothingResetResolution() {
  float r = 0;
  GetParamBlock(kSmoothReductionBlock, &r, sizeof r);
  // r starts at 0, so a block that leaves it unset, or holds a negative or undefined value, gives
  // 0. With 0 the next reduction is refused instead of dividing by zero.
  if (!std::isfinite(r) || r <= 0) return 0;
  // The cap at 1e9 keeps the conversion within 32 bits; 600.4 becomes 600.
  return int32_t(std::min(double(std::nearbyint(r)), 1e9));
}

// Handles count as well as points, so the caller has to sort out which kind was hit. The result is
// -1 when everything is 10000 or farther away, and the edit operations turn that index down.
int32_t PickSmoothingSlot(const TSmoothingEditor& e, double x, double y) {
  int32_t best = -1;
  double bestDistance = 10000;
  for (int32_t k = 0; k <= e.N; ++k) {
    const double d = std::hypot(e.points[size_t(k)].x - x, e.points[size_t(k)].y - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

int32_t PickSmoothingSegment(const TSmoothingEditor& e, double x, double y) {
  int32_t best = -1;
  double bestDistance = 1e300;
  for (int32_t k = 2; k <= e.N - 1; ++k) {
    const TPointRecord& a = e.points[size_t(k - 1)];
    const TPointRecord& b = e.points[size_t(k)];
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    const double da = std::hypot(x - a.x, y - a.y), db = std::hypot(x - b.x, y - b.y);
    double d = std::min(da, db);
    // Only when both ends are no farther from the click than the segment is long does the
    // perpendicular distance count; otherwise the nearer end does. This keeps a segment from being
    // picked by its extension far beyond its ends.
    if (da <= length && db <= length) {
      const double cross = (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
      // Apart from the lower bound, da cancels and leaves the cross product over the length. For
      // (0,0) to (10,0) and a click at (4,3), da is 5 and d = 30 / 50 * 5 = 3. The bound 0.0001
      // keeps a click exactly on point a from dividing by zero.
      d = std::fabs(cross) / std::max(length * da, 0.0001) * da;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

TSmoothingResult DeleteSmoothingPoint(TSmoothingEditor& e, int32_t index) {
  const int32_t n = e.N - 1;
  if (n <= 3 || index < 2 || index > n - 1) return TSmoothingResult::kNothing;
  // Erasing shifts the later points and the end handle down one slot. The empty record added at
  // the back keeps the array at its fixed number of slots, which the other operations index into.
  e.points.erase(e.points.begin() + index);
  e.points.push_back(TPointRecord{});
  --e.N;
  e.reductionResolution = SmoothingResetResolution();
  return TSmoothingResult::kDone;
}

TSmoothingResult InsertSmoothingPoint(TSmoothingEditor& e, int32_t k, const TPointRecord& p) {
  if (e.N >= kSmoothEditLimit || k < 2 || k > e.N - 1) return TSmoothingResult::kNothing;
  e.points.insert(e.points.begin() + k, TPointRecord{kRecLinePoint, p.x, p.y});
  // Drops the unused last slot to keep the array's size. Since N was below 5000, the end handle
  // has moved to slot 5000 at most and is not the one dropped here once N is counted up.
  e.points.pop_back();
  ++e.N;
  e.reductionResolution = SmoothingResetResolution();
  return TSmoothingResult::kDone;
}

TSmoothingResult MoveSmoothingPoint(TSmoothingEditor& e, int32_t index, const TPointRecord& p) {
  const int32_t n = e.N - 1;
  // Slots 1 and n must stay, because an edited stretch has to meet the rest of the contour there.
  // Slots 0 and N are the handles and may move.
  if (index < 0 || index > e.N || index == 1 || index == n) return TSmoothingResult::kNothing;
  e.points[size_t(index)] = TPointRecord{kRecLinePoint, p.x, p.y};
  e.reductionResolution = SmoothingResetResolution();
  return TSmoothingResult::kDone;
}

TSmoothingResult CutCornersAtThirds(TSmoothingEditor& e) {
  // The left side is the N that would result: with 4 points N is 5 and becomes 2 * 2 + 3 = 7.
  // Refusing comes before any change, so the editor stays as it was.
  if (2 * (e.N - 3) + 3 >= kSmoothEditLimit) return TSmoothingResult::kRefused;
  const int32_t n = e.N - 1;
  const std::vector<TPointRecord>& p = e.points;
  std::vector<TPointRecord> out;
  out.resize(size_t(kSmoothingSlots));
  const auto at = [&](int32_t k, double t) {
    const TPointRecord& a = p[size_t(k - 1)];
    const TPointRecord& b = p[size_t(k)];
    return TPointRecord{kRecLinePoint, float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y))};
  };
  int32_t m = 0;
  out[size_t(m++)] = p[0];
  out[size_t(m++)] = p[1];
  // The first segment gives only its point at two thirds and the last only its point at one third,
  // because the end points themselves stay. Segments between give both, and the old interior
  // points vanish. Four points become point 1, 2/3 of 1-2, 1/3 and 2/3 of 2-3, 1/3 of 3-4 and
  // point 4: six.
  out[size_t(m++)] = at(2, 2.0 / 3.0);
  for (int32_t k = 3; k <= n - 1; ++k) {
    out[size_t(m++)] = at(k, 1.0 / 3.0);
    out[size_t(m++)] = at(k, 2.0 / 3.0);
  }
  out[size_t(m++)] = at(n, 1.0 / 3.0);
  out[size_t(m++)] = p[size_t(n)];
  out[size_t(m)] = p[size_t(e.N)];
  e.points = std::move(out);
  e.N = m;
  e.reductionResolution = SmoothingResetResolution();
  return TSmoothingResult::kDone;
}

int16_t ReductionRefusalMessage(const TSmoothingEditor& e) {
  return e.N <= 6 ? kSmoothMsgTooFew : kSmoothMsgToleranceUsed;
}

// Two passes mark points with type 0 and squeeze them out, the first by triangle area, the second
// by distance. The first point and the last two are not candidates, so the ends hold. A refusal
// comes before any change.
TSmoothingResult ReduceSmoothingPoints(TSmoothingEditor& e) {
  // Below 1 point per inch the tolerance is undefined (25.4 / 0).
  if (e.N <= 6 || e.reductionResolution < 1) return TSmoothingResult::kRefused;
  // At the starting 4800 the tolerance is about 0.0053 mm; at 300 it is about 0.085 mm.
  const double d = 25.4 / e.reductionResolution;
  const double d2 = d * d;
  std::vector<TPointRecord>& p = e.points;
  for (int32_t k = 0; k <= e.N; ++k)
    if (p[size_t(k)].type == 0) p[size_t(k)].type = kRecLinePoint;
  // Pass 1: the area test.
  for (int32_t h = 1, m = 2, i = 4; i < e.N - 1; m = i, ++i) {
    // h is the last kept point, m the candidate and i the point after it. Twice the triangle's
    // area is compared with d squared, so over a long chord very little offset is allowed: with d
    // = 0.1 and a chord of 1, up to 0.01.
    if (std::fabs(Cross(p[size_t(h)], p[size_t(m)], p[size_t(i)])) <= d2) {
      p[size_t(m)].type = 0;
      // While points are dropped h stays behind, and a slow bend could vanish because each single
      // step looks straight. So the point midway between h and i is tested too; if it stands out
      // it is kept and becomes the new h. For h = 1 and i = 6 that is point 3.
      if (i - h >= 3) {
        const int32_t k = (h + i) / 2;
        if (std::fabs(Cross(p[size_t(h)], p[size_t(k)], p[size_t(i)])) > d2) {
          p[size_t(k)].type = kRecLinePoint;
          h = k;
        }
      }
    } else {
      h = m;
    }
  }
  SqueezeRemoved(e);
  // Pass 2: the distance test.
  for (int32_t h = 1, m = 2, i = 4; i < e.N - 1; m = i, ++i) {
    const TPointRecord &a = p[size_t(h)], &b = p[size_t(m)], &c = p[size_t(i)];
    // A candidate almost on top of its successor goes even when it stands off the chord, since the
    // successor marks the same place.
    const bool close = std::fabs(double(b.x) - c.x) < d && std::fabs(double(b.y) - c.y) < d;
    const double chord = std::hypot(double(c.x) - a.x, double(c.y) - a.y);
    // Area over chord length is the distance of the candidate from the line h-i. When h and i
    // coincide there is no line, and the distance to h is used.
    const double off = chord > 0 ? std::fabs(Cross(a, b, c)) / chord : std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (close || off < d) p[size_t(m)].type = 0;
    else h = m;
  }
  SqueezeRemoved(e);
  // Whole-number halving gives 4800, 2400, 1200 and so on down to 1 and then 0, where the next
  // call is refused. Each reduction thus works with at least twice the tolerance of the one
  // before.
  e.reductionResolution /= 2;
  return TSmoothingResult::kDone;
}

// A window of consecutive points slides along the slots, starting with the start handle and ending
// with the end handle, and each step appends the points it yields. Fewer than three points give an
// empty result.
std::vector<TVectorRecord> BuildSmoothingCurve(const TSmoothingEditor& e) {
  std::vector<TVectorRecord> out;
  if (e.N < 4) return out;
  const std::vector<TPointRecord>& p = e.points;
  // Point 1 keeps its own type, so a whole contour still begins with a contour start and an outer
  // stretch with a line point.
  out.push_back(AsRecord(p[1], p[1].type == 0 ? uint8_t(kRecLinePoint) : p[1].type));
  TCurveState2D state;
  state.resolution = std::clamp<int16_t>(e.curveResolution, kSmoothingResolutionMin, kSmoothingResolutionMax);
  // The finishing step delivers two spans at once, hence twice the resolution plus a reserve of
  // two: 18 records at 8 points per span, 162 at 80.
  std::vector<TVectorRecord> buffer(size_t(2 * state.resolution + 2));
  const auto step = [&](int kind, bool finish) {
    // The buffer is used afresh in each step, so the count has to go back to zero first; otherwise
    // earlier points would be appended again.
    state.outCount = 0;
    ComputeCurveSegmentPoints(state, buffer.data(), int32_t(buffer.size()), kind, 0.0f, finish);
    for (int32_t k = 0; k < state.outCount; ++k) out.push_back(TVectorRecord{kRecLinePoint, buffer[size_t(k)].x,
                                                                            buffer[size_t(k)].y, 0.0f});
  };
  state.pa = AsRecord(p[0], kRecLinePoint);
  state.pb = AsRecord(p[1], kRecLinePoint);
  state.pc = AsRecord(p[2], kRecLinePoint);
  state.pd = AsRecord(p[3], kRecLinePoint);
  step(kCurveStepStart, false);
  // With five points N is 6: slots 4 and 5 enter here one after the other, and the end handle in
  // slot 6 enters after the loop. With three points the loop does not run at all.
  for (int32_t k = 4; k < e.N; ++k) {
    state.pe = AsRecord(p[size_t(k)], kRecLinePoint);
    step(kCurveStepSpan, false);
    ShiftCurveWindow2D(state);
  }
  // The end handle closes the window: the last two spans leave point n along it.
  state.pe = AsRecord(p[size_t(e.N)], kRecLinePoint);
  step(kCurveStepSpan, true);
  return out;
}

// --- the editor loop ----------------------------------------------------------------------------

namespace {

// XOR pictures (drawing twice erases them).
void ToggleSmoothingHandles(const TSmoothingEditor& e) {
  SetDrawColorAndMode(kXorMode, kSmoothColour);
  const int32_t n = e.N - 1;
  const TVectorRecord start[2] = {AsRecord(e.points[1], kRecContourStart), AsRecord(e.points[0], kRecLinePoint)};
  const TVectorRecord end[2] = {AsRecord(e.points[size_t(n)], kRecContourStart),
                                AsRecord(e.points[size_t(e.N)], kRecLinePoint)};
  DrawVectorRecords(start, 2, kXorMode, kSmoothColour, 0);
  DrawVectorRecords(end, 2, kXorMode, kSmoothColour, 0);
  SetDrawColorAndMode(kXorMode, kSmoothColour);
  DrawPointMarker(8, e.points[0].x, e.points[0].y);
  DrawPointMarker(8, e.points[size_t(e.N)].x, e.points[size_t(e.N)].y);
  SetRopCopy();
}

void ToggleSmoothingMarkers(const TSmoothingEditor& e) {
  SetDrawColorAndMode(kXorMode, kSmoothColour);
  for (int32_t k = 1; k < e.N; ++k) DrawPointMarker(1, e.points[size_t(k)].x, e.points[size_t(k)].y);
  SetRopCopy();
}

void ToggleSmoothingCurve(const TSmoothingEditor& e) {
  std::vector<TVectorRecord> curve = BuildSmoothingCurve(e);
  if (curve.empty()) return;
  // A stretch may begin with a line point, but drawn alone it needs a contour start so that the
  // pen has a place to begin.
  curve[0].type = kRecContourStart;
  DrawVectorRecords(curve.data(), curve.size(), kXorMode, kSmoothColour, 0);
  SetRopCopy();
}

void ToggleSmoothingPicture(const TSmoothingEditor& e) {
  ToggleSmoothingHandles(e);
  ToggleSmoothingMarkers(e);
  ToggleSmoothingCurve(e);
}

bool WriteAndDrawRecords(const std::string& file, const std::vector<TVectorRecord>& records) {
  // Writing comes first: if it fails nothing is drawn, and the false result travels up as the
  // editor's answer that the file was not rewritten.
  if (!WriteVectorRecords(file, records.data(), records.size(), false)) return false;
  DrawVectorRecords(records.data(), records.size(), kCopyMode, GetCurrentLayerColour(), 0);
  return true;
}

// The point is placed with the cursor: the lines to its neighbours follow the
// cursor until a click. False on any other button.
bool PlaceSmoothingPoint(const TSmoothingEditor& e, int32_t before, int32_t after, int16_t message, TPointRecord& placed) {
  const TPointRecord* a = before >= 0 ? &e.points[size_t(before)] : nullptr;
  const TPointRecord* b = after >= 0 ? &e.points[size_t(after)] : nullptr;
  const auto band = [&](const TPointRecord& p) {
    TVectorRecord r[3];
    size_t count = 0;
    if (a != nullptr) r[count++] = AsRecord(*a, kRecContourStart);
    const uint8_t type = count == 0 ? uint8_t(kRecContourStart) : uint8_t(kRecLinePoint);
    r[count++] = AsRecord(p, type);
    if (b != nullptr) r[count++] = AsRecord(*b, kRecLinePoint);
    DrawVectorRecords(r, count, kXorMode, kSmoothColour, 0);
    SetDrawColorAndMode(kXorMode, kSmoothColour);
    DrawPointMarker(1, p.x, p.y);
    SetRopCopy();
  };
  ShowInputPrompt(GetMessageText(message, -39));
  std::string typed;
  TPointRecord shown = CursorPoint;
  band(shown);
  do {
    EditPointPromptLine(typed);
    // shown always holds the position of the lines now on the screen. They are drawn again only
    // after a real move, so a resting cursor does not make them flicker.
    if (ButtonResult == 0 && (CursorPoint.x != shown.x || CursorPoint.y != shown.y)) {
      band(shown);
      shown = CursorPoint;
      band(shown);
    }
  } while (ButtonResult == 0 && !CloseRequested);
  // Takes the lines off on every way out, before the button is looked at, so that neither
  // acceptance nor cancelling leaves them behind.
  band(shown);
  DrawPanelBackground();
  if (ButtonResult != 2 || CloseRequested) return false;
  placed = TPointRecord{kRecLinePoint, CursorPoint.x, CursorPoint.y};
  TCoordinateList list{};
  int count = 0;
  // Typed coordinates win over the cursor, but only when the text yields exactly two values;
  // otherwise the clicked position stands.
  if (!typed.empty() && ParseCoordinateList(typed, list, 0, count) == 2)
    placed = TPointRecord{kRecLinePoint, CoordinateListValue(list, 1), CoordinateListValue(list, 2)};
  return true;
}

void ChangeCurveResolution(TSmoothingEditor& e) {
  TSpinValue spin;
  spin.value = e.curveResolution;
  spin.min = kSmoothingResolutionMin;
  spin.max = kSmoothingResolutionMax;
  spin.step = 1;
  ShowSpinPromptLine(GetMessageText(kSmoothMsgResolution, -39), spin);
  do EditSpinPromptValue(spin);
  while (ButtonResult == 0 && !CloseRequested);
  DrawPanelBackground();
  if (ButtonResult != 2 || CloseRequested) return;
  double value = spin.value;
  // Typed text takes precedence over the spin value and may be an expression. One that does not
  // parse leaves the resolution alone; 3.6 is rounded to 4 and 200 is held at 80.
  if (!spin.text.empty()) {
    int16_t code = 0;
    value = ParseNumberExpression(spin.text, code);
    if (code != 0) return;
  }
  if (!std::isfinite(value)) return;
  const int16_t r = int16_t(std::clamp<long>(std::lround(value), kSmoothingResolutionMin, kSmoothingResolutionMax));
  if (r == e.curveResolution) return;
  // The curve depends on the resolution, so the old one is erased before the value changes.
  // Handles and markers do not depend on it and stay on the screen.
  ToggleSmoothingCurve(e);
  e.curveResolution = r;
  ToggleSmoothingCurve(e);
}

// One editor command; true when the editor ends.
bool RunSmoothingCommand(TSmoothingEditor& e, uint16_t code, const std::string& file, bool& written, uint8_t keptFlag) {
  TPointRecord click{};
  switch (code) {
    case 651:
    case 653:
    case 652: {
      // Checked before the pick, so the user is not asked for a point when three points are left
      // or the slots are full.
      if ((code == 651 && e.N - 1 <= 3) || (code == 652 && e.N >= kSmoothEditLimit)) return false;
      if (!PromptEditPoint(kSmoothMsgPick, click, false)) return false;
      // The edit is made on a copy, because e must go on matching the picture until that is
      // erased. A cancelled or refused edit just drops the copy.
      TSmoothingEditor changed = e;
      TPointRecord placed{};
      TSmoothingResult result = TSmoothingResult::kNothing;
      if (code == 651) {
        result = DeleteSmoothingPoint(changed, PickSmoothingSlot(e, click.x, click.y));
      } else if (code == 652) {
        const int32_t k = PickSmoothingSegment(e, click.x, click.y);
        if (k >= 2 && PlaceSmoothingPoint(e, k - 1, k, kSmoothMsgPoint, placed))
          result = InsertSmoothingPoint(changed, k, placed);
      } else {
        const int32_t k = PickSmoothingSlot(e, click.x, click.y);
        const int32_t n = e.N - 1;
        // A handle is drawn with one line to its own end point. A pick on point 1 or n falls
        // through both branches, leaves the result at nothing and changes nothing.
        if (k == 0 || k == e.N) {
          if (PlaceSmoothingPoint(e, k == 0 ? 1 : n, -1, kSmoothMsgHandle, placed))
            result = MoveSmoothingPoint(changed, k, placed);
        } else if (k >= 2 && k <= n - 1 && PlaceSmoothingPoint(e, k - 1, k + 1, kSmoothMsgPoint, placed)) {
          result = MoveSmoothingPoint(changed, k, placed);
        }
      }
      if (result != TSmoothingResult::kDone) return false;
      ToggleSmoothingPicture(e);
      e = std::move(changed);
      ToggleSmoothingPicture(e);
      return false;
    }
    case 654: {
      TSmoothingEditor changed = e;
      if (CutCornersAtThirds(changed) != TSmoothingResult::kDone) {
        ShowSmoothingError(kSmoothMsgTooMany);
        return false;
      }
      ToggleSmoothingPicture(e);
      e = std::move(changed);
      ToggleSmoothingPicture(e);
      return false;
    }
    case 655: ChangeCurveResolution(e); return false;
    case 656: {
      TSmoothingEditor changed = e;
      if (ReduceSmoothingPoints(changed) != TSmoothingResult::kDone) {
        ShowSmoothingError(ReductionRefusalMessage(changed));
        return false;
      }
      ToggleSmoothingPicture(e);
      e = std::move(changed);
      ToggleSmoothingPicture(e);
      ShowPromptLine(0, std::to_string(e.reductionResolution) + " dpi", 261, 12);
      return false;
    }
    case 657: {
      // The XOR picture goes first, because the records are then drawn in copy mode and a later
      // toggle would no longer erase it cleanly.
      ToggleSmoothingPicture(e);
      std::vector<TVectorRecord> records;
      for (int32_t k = 1; k < e.N; ++k)
        records.push_back(AsRecord(e.points[size_t(k)], e.points[size_t(k)].type == 0 ? uint8_t(kRecLinePoint)
                                                                                    : e.points[size_t(k)].type));
      // The editor ends even if the write fails; written then stays false and the caller treats
      // the edit as not accepted.
      written = WriteAndDrawRecords(file, records);
      return true;
    }
    case 658: {
      ToggleSmoothingHandles(e);
      ToggleSmoothingMarkers(e);
      ToggleSmoothingCurve(e);
      written = WriteAndDrawRecords(file, BuildSmoothingCurve(e));
      return true;
    }
    case 659: ToggleSmoothingPicture(e); return true;
    case 1092:
      ToggleSmoothingPicture(e);
      RunSettingsDialog();
      EnterMarkMode();
      ToggleSmoothingPicture(e);
      return false;
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111: {
      // The redraw runs with the flag the caller had set, and it is zero again for the loop
      // afterwards. One toggle is enough, since the view has been drawn anew without the picture.
      StoreHoldsData = keptFlag;
      if (code == 1102) RedrawCurrentView(2);
      else if (code == 1105) RedrawWithExtent(CurrentViewExtent, 2);
      else if (code == 1106) ZoomOutCurrentView(2);
      else if (code == 1107) ZoomWindowCurrentView(2);
      else ZoomAllCurrentView(2);
      StoreHoldsData = 0;
      ToggleSmoothingPicture(e);
      return false;
    }
    default: return false;
  }
}

}  // namespace

bool RunSmoothingEditor(const std::string& file) {
  if (!AskStripToolAnd3DRecords(file, kSmoothColour, 3)) return false;
  TSmoothingEditor e;
  // The load must succeed before the check, which relies on N and the filled slots. Both come
  // before any menu or flag is changed, so this early return has nothing to restore.
  if (!LoadSmoothingRecords(ReadAllVectorRecords(file), e) || !CheckSmoothingPoints(e)) {
    ShowSmoothingError(kSmoothMsgInvalid);
    return false;
  }
  e.curveResolution = int16_t(std::clamp<int>(CurvePointsPerSpan(), kSmoothingResolutionMin,
                                               kSmoothingResolutionMax));
  e.reductionResolution = kSmoothingStartResolution;
  ComputeSmoothingHandles(e);
  ToggleSmoothingPicture(e);
  const int16_t keptSideMenu = SideMenuNumber;
  SetMenuBarMode(0);
  ShowSideMenu(kSmoothSideMenu);
  const uint8_t keptFlag = StoreHoldsData;
  // The flag is zero while the loop waits for commands; the old value is lent to the redraw
  // commands and put back after the loop.
  StoreHoldsData = 0;
  bool written = false;
  for (;;) {
    WaitForMenuCommand();
    if (CloseRequested) {
      // Closing the program leaves the file as it was: the picture is erased and written is still
      // false.
      ToggleSmoothingPicture(e);
      break;
    }
    const uint16_t code = uint16_t(CommandWord);
    // Cleared before the command runs, so that the same command is not taken a second time in the
    // next round.
    CommandWord = 0;
    const bool leave = RunSmoothingCommand(e, code, file, written, keptFlag);
    UpdateGraphicDragState();
    if (leave) break;
  }
  StoreHoldsData = keptFlag;
  SetMenuBarMode(7);
  CommandSubMode = 0;
  ShowSideMenu(keptSideMenu);
  return written;
}

void RunContourSmoothingCommand() {
  if (!PrepareCurrentLayerForEdit(kSmoothPrepareFlags)) return;
  TPointRecord first{};
  if (!PromptEditPoint(kSmoothMsgFirst, first, false)) return;
  // The snapshot has to precede the pick, which takes the contour out of the layer into the store.
  // From then on every exit must return the store or replace the contour in the layer.
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (!PickContourForEdit(first, kPickBySegment | kPickDraw)) {
    PlayMessageBeep(0);
    return EndEditCommand(false);
  }
  const std::vector<TVectorRecord> contour = ReadAllVectorRecords(kVectorStoreName);
  const int32_t count = int32_t(contour.size());
  int32_t a = FindNearestVertexIndex(contour.data(), count, first.x, first.y);
  TPointRecord second{};
  if (a < 0 || !PromptEditPoint(kSmoothMsgSecond, second, false)) {
    ReturnStoreToLayer();
    return EndEditCommand(false);
  }
  int32_t b = FindNearestVertexIndex(contour.data(), count, second.x, second.y);
  // The picks may come in either order, but cutting and choosing the stretch need a <= b.
  if (b < a) std::swap(a, b);
  if (a == b) {
    StoreHoldsData = 1;
    // The editor works on the store itself here, so its result can be ignored: the store goes back
    // to the layer afterwards, edited or not.
    RunSmoothingEditor(kVectorStoreName);
    StoreHoldsData = 0;
    ReturnStoreToLayer();
    return EndEditCommand(false);
  }
  TPointRecord side{};
  if (!PromptEditPoint(kSmoothMsgSide, side, false)) {
    ReturnStoreToLayer();
    return EndEditCommand(false);
  }
  // The subtraction makes c a position comparable with a and b in the test a <= c < b. With a = 2
  // and b = 5, values of 2, 3 and 4 mean the inner stretch.
  const int32_t c = FindNearestSegmentIndex(contour.data(), count, side.x, side.y) - 1;
  const TStretchChoice choice = ChooseSmoothingStretch(count, a, b, c, IsContourClosed(contour.data(), count));
  if (choice == TStretchChoice::kOpenContour || choice == TStretchChoice::kTooShort) {
    ShowSmoothingError(choice == TStretchChoice::kOpenContour ? kSmoothMsgOpen : kSmoothMsgShort);
    ReturnStoreToLayer();
    return EndEditCommand(false);
  }
  const bool inner = choice == TStretchChoice::kInner;
  const std::vector<TVectorRecord> stretch = CutSmoothingStretch(contour, a, b, inner);
  WriteVectorRecords(kSmoothStretchName, stretch.data(), stretch.size(), false);
  StoreHoldsData = 1;
  const bool written = RunSmoothingEditor(kSmoothStretchName);
  StoreHoldsData = 0;
  if (written) {
    // The old contour is drawn over and the rebuilt one takes its place.
    const std::vector<TVectorRecord> rebuilt =
        PutBackSmoothingStretch(contour, a, b, inner, ReadAllVectorRecords(kSmoothStretchName));
    // The rebuilt contour is complete in memory before the old one is erased, so the stretch file
    // has already been read when it is emptied below.
    EraseEditStore();
    if (!AppendRecordsToLayer(rebuilt, true)) ReturnStoreToLayer();  // nothing lost: the contour goes back
  } else {
    ReturnStoreToLayer();
  }
  EmptyVectorFile(kSmoothStretchName);
  EndEditCommand(false);
}
