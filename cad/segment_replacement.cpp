// Segment replacement; see segment_replacement.h.
// Sections: the contour as drawn; the replacement arc and stretch; the command.
#include "cad/segment_replacement.h"

#include <algorithm>
#include <cmath>

#include "cad/contour_editing.h"
#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/curve_records.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/nearest_search.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// --- the contour as drawn -------------------------------------------------------------------

namespace {

constexpr double kStraightRadius = 9999.99;

TVectorRecord LinePoint(double x, double y) { return TVectorRecord{kRecLinePoint, float(x), float(y), 0.0f}; }

double AngleOnCircle(double x, double y, double cx, double cy, double r) {
  double q = (x - cx) / r;
  q = std::clamp(q, -1.0, 1.0);
  const double a = std::acos(q);
  return y < cy ? 2 * kPi - a : a;
}

// Writes the rebuilt contour: the pending start, the start's height pair and
// type-11 records inside the copied part.
struct TStretchWriter {
  std::vector<TVectorRecord>& out;
  float startZ = 0;
  bool both3D = false;
  bool startPending = false;
  TVectorRecord newStart{};  // the record that became the start, as it was

  void Put(TVectorRecord r) {
    if (startPending) {
      newStart = r;
      TVectorRecord start = r;
      start.type = kRecContourStart;
      start.z = startZ;
      out.push_back(start);
      if (both3D && r.type == kRec3DPoint) out.push_back(r);  // the start's height
      startPending = false;
      return;
    }
    // Only the first record written starts the contour.
    if (r.type == kRecContourStart && !out.empty()) r.type = kRecLinePoint;
    out.push_back(r);
  }
  // A part cut out of a curve through points (17 .. 17) stays that curve:
  // a part that begins at one of its points opens it again there, guided
  // by the point before; one that ends at one of its points closes it there,
  // guided by the point after.
  void Copy(const std::vector<TVectorRecord>& contour, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
      TVectorRecord r = contour[size_t(i)];
      const bool cut = (i == from || i == to) && r.type == kRecSplinePoint && IsInsideCurveChain(contour, i);
      if (cut && i == from && i >= 2) {
        const TVectorRecord& before = contour[size_t(i - 1)];
        const TVectorRecord& previous = before.type == kRecSplineStartEnd ? contour[size_t(i - 2)] : before;
        r.type = kRecLinePoint;
        Put(r);
        Put(TVectorRecord{kRecSplineStartEnd, 2 * r.x - previous.x, 2 * r.y - previous.y, 0.0f});
        continue;
      }
      Put(r);
      if (cut && i == to && size_t(i) + 1 < contour.size()) {
        const TVectorRecord& next = contour[size_t(i) + 1];
        Put(TVectorRecord{kRecSplineStartEnd, next.x, next.y, 0.0f});
      }
    }
  }
  // Whether record i lies inside a curve through points: an odd number of
  // 17 records before it.
  static bool IsInsideCurveChain(const std::vector<TVectorRecord>& contour, int32_t i) {
    int32_t marks = 0;
    for (int32_t k = 0; k < i; ++k) marks += contour[size_t(k)].type == kRecSplineStartEnd ? 1 : 0;
    return marks % 2 == 1;
  }
};

// The contour as it is drawn: the points of its records and those its arcs
// and curves are walked into, in order. place[k] is where record k's own
// point stands (-1 for a record the walk takes: its points are walked ones).
struct TDrawnContour {
  std::vector<TVectorRecord> points;
  std::vector<bool> walked;
  std::vector<int32_t> place;
  TCurveWalker walker;
};

void TakeWalkedPoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TDrawnContour& d = *static_cast<TDrawnContour*>(context);
  for (int32_t i = 0; i < count; ++i) {
    d.points.push_back(points[i]);
    d.walked.push_back(true);
    d.walker.current = points[i];
  }
}

void WalkContourAsDrawn(const std::vector<TVectorRecord>& contour, TDrawnContour& d) {
  const TCurveSink sink{&d, nullptr, TakeWalkedPoints};
  d.place.assign(contour.size(), -1);
  for (size_t k = 0; k < contour.size(); ++k) {
    const TVectorRecord& r = contour[k];
    if (WalkRecordAsLines(d.walker, r, sink, true)) continue;
    if (!IsContourPointType(r.type) && r.type != kRecAltContourStart) continue;
    d.place[k] = int32_t(d.points.size());
    d.points.push_back(r);
    d.walked.push_back(false);
    d.walker.current = r;
  }
  FinishCurveWalk(d.walker, sink);
}

// Closed when the contour ends, as drawn, on its start: a closing arc ends
// there though its record holds a radius and angles.
bool IsContourClosedAsDrawn(const std::vector<TVectorRecord>& contour) {
  if (contour.size() < 3) return false;
  TDrawnContour d;
  WalkContourAsDrawn(contour, d);
  return !d.points.empty() && CheckPointsCoincide(contour.front(), d.points.back());
}

}  // namespace

// --- the replacement arc and stretch -----------------------------------------------------------

void ComputeReplacementArc(const TVectorRecord& start, const TVectorRecord& k, const TVectorRecord& end,
                           double& startAngle, double& sweep, double& radius) {
  const double ax = start.x, ay = start.y, bx = k.x, by = k.y, cx = end.x, cy = end.y;
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double scale = std::max({std::fabs(bx - ax), std::fabs(by - ay), std::fabs(cx - ax), std::fabs(cy - ay), 1e-9});
  if (std::fabs(d) <= 1e-12 * scale * scale) {
    radius = kStraightRadius;
    startAngle = 0;
    sweep = 0;
    return;
  }
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  radius = std::hypot(ax - ux, ay - uy);
  startAngle = AngleOnCircle(ax, ay, ux, uy, radius);
  const double endAngle = AngleOnCircle(cx, cy, ux, uy, radius);
  const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  sweep = cross > 0 ? endAngle - startAngle + 2 * kPi : endAngle - startAngle - 2 * kPi;
  if (sweep > 2 * kPi) sweep -= 2 * kPi;
  if (sweep < -2 * kPi) sweep += 2 * kPi;
}

void SampleReplacementArc(const TVectorRecord& start, const TVectorRecord& k, const TVectorRecord& end,
                          std::vector<TVectorRecord>& points) {
  points.clear();
  double a = 0, s = 0, r = 0;
  ComputeReplacementArc(start, k, end, a, s, r);
  if (s != 0) {
    std::vector<TVectorRecord> buffer(kMaxSampledPoints + 1);
    uint16_t count = 0;
    ApproximateArcToPoints(buffer.data(), count, start.x, start.y, 0.0f, float(r), float(r), float(a), float(s));
    for (uint16_t i = 0; i + 1 < count; ++i) points.push_back(LinePoint(buffer[i].x, buffer[i].y));
  }
  points.push_back(LinePoint(end.x, end.y));
}

bool ComputeCurveTangentPoints(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, bool outer,
                               TVectorRecord& first, TVectorRecord& second) {
  const int32_t n = int32_t(contour.size());
  if (w < 0 || c >= n || w >= c) return false;
  const TVectorRecord& pw = contour[size_t(w)];
  const TVectorRecord& pc = contour[size_t(c)];
  const double d = std::hypot(double(pw.x) - pc.x, double(pw.y) - pc.y) / 3;
  // The neighbour of the end on the replaced part, as the contour is drawn:
  // the next point along an arc or curve, never the radius and angles of
  // its record. A missing one is the point on the other side reflected
  // through the end. Walked points on the end itself (an arc's last point
  // before the record of its end) are passed over.
  TDrawnContour drawn;
  WalkContourAsDrawn(contour, drawn);
  const int32_t drawnCount = int32_t(drawn.points.size());
  auto neighbour = [&](int32_t end, int32_t step, int32_t& j) {
    const int32_t at = drawn.place[size_t(end)];
    if (at < 0) {
      j = end + step;  // a point of a curve through points: its records' neighbour
      return j >= 0 && j < n ? 1 : 0;
    }
    const TVectorRecord& e = contour[size_t(end)];
    j = at + step;
    while (j >= 0 && j < drawnCount && drawn.walked[size_t(j)] &&
           std::hypot(double(drawn.points[size_t(j)].x) - e.x, double(drawn.points[size_t(j)].y) - e.y) < 1e-4)
      j += step;
    return j >= 0 && j < drawnCount ? 2 : 0;
  };
  auto tangent = [&](int32_t end, int32_t step, TVectorRecord& t) {
    const TVectorRecord& e = contour[size_t(end)];
    double nx = 0, ny = 0;
    int32_t j = 0;
    if (const int found = neighbour(end, step, j); found != 0) {
      const TVectorRecord& p = found == 2 ? drawn.points[size_t(j)] : contour[size_t(j)];
      nx = p.x;
      ny = p.y;
    } else if (const int other = neighbour(end, -step, j); other != 0) {
      const TVectorRecord& p = other == 2 ? drawn.points[size_t(j)] : contour[size_t(j)];
      nx = 2.0 * e.x - p.x;
      ny = 2.0 * e.y - p.y;
    } else {
      return false;
    }
    const double length = std::hypot(nx - e.x, ny - e.y);
    if (length == 0) return false;
    t = LinePoint(e.x + (nx - e.x) * d / length, e.y + (ny - e.y) * d / length);
    return true;
  };
  if (!outer) return tangent(w, +1, first) && tangent(c, -1, second);
  return tangent(c, +1, first) && tangent(w, -1, second);
}

void SampleReplacementCurve(const TVectorRecord& start, const TVectorRecord& firstTangent, const TVectorRecord& k,
                            const TVectorRecord& secondTangent, const TVectorRecord& end, bool quadratic, int m,
                            std::vector<TVectorRecord>& points) {
  m = std::clamp(m, 1, int(kMaxSampledPoints));
  std::vector<TVectorRecord> buffer(kMaxSampledPoints + 1);
  uint16_t count = 0;
  if (quadratic) {
    const TVectorRecord control[3] = {start, k, end};
    SampleQuadraticCurvePoints(control, buffer.data(), count, int16_t(m));
  } else {
    const TVectorRecord control[5] = {start, firstTangent, k, secondTangent, end};
    SampleQuarticBezierPoints(control, buffer.data(), count, int16_t(m));
  }
  points.clear();
  for (uint16_t i = 0; i < count; ++i) points.push_back(LinePoint(buffer[i].x, buffer[i].y));
  if (!points.empty()) points.back() = LinePoint(end.x, end.y);
}

bool IsInnerPartPick(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, int32_t vertex, double x,
                     double y) {
  const int32_t n = int32_t(contour.size());
  if (w < 0 || c >= n || w >= c) return false;
  // A point of an arc or curve nearer to the pick than the nearest vertex
  // tells the part: the part whose drawn stretch holds it.
  TDrawnContour drawn;
  WalkContourAsDrawn(contour, drawn);
  const int32_t from = drawn.place[size_t(w)], to = drawn.place[size_t(c)];
  if (vertex >= 0 && vertex < n && from >= 0 && to >= 0) {
    const TVectorRecord& v = contour[size_t(vertex)];
    double best = std::hypot(double(v.x) - x, double(v.y) - y);
    int32_t nearest = -1;
    for (size_t j = 0; j < drawn.points.size(); ++j) {
      if (!drawn.walked[j]) continue;
      const double d = std::hypot(double(drawn.points[j].x) - x, double(drawn.points[j].y) - y);
      if (d < best) {
        best = d;
        nearest = int32_t(j);
      }
    }
    if (nearest >= 0) return from < nearest && nearest < to;
  }
  return w <= vertex && vertex < c;
}

bool CanReplaceStretch(int32_t n, int32_t w, int32_t c, bool outer, bool closed) {
  if (w < 0 || c >= n || w >= c) return false;
  if (outer) return closed && (n - c) + w >= 3;
  return c - w > 1;
}

bool ReplaceContourStretch(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, bool outer, uint8_t kind,
                           const std::vector<TVectorRecord>& newPoints, std::vector<TVectorRecord>& out) {
  const int32_t n = int32_t(contour.size());
  const bool closed = IsContourClosedAsDrawn(contour);
  if (!CanReplaceStretch(n, w, c, outer, closed)) return false;
  std::vector<TVectorRecord> result;
  TStretchWriter writer{result};
  writer.startZ = contour[0].z;
  writer.both3D = contour[size_t(w)].type == kRec3DPoint && contour[size_t(c)].type == kRec3DPoint;
  if (kind == kReplaceDelete) {
    if (!outer) {
      bool tailWritten = false;
      if (n - c >= 2) {
        writer.startPending = true;
        writer.Copy(contour, c, n - 1);
        tailWritten = true;
      }
      if (w >= 1) {
        if (closed && tailWritten) {
          writer.Copy(contour, 1, w);  // record 0 lies on the tail's last point
        } else {
          writer.startPending = true;
          writer.Copy(contour, 0, w);
        }
      }
    } else {
      writer.startPending = true;
      writer.Copy(contour, w, c);
    }
    out.swap(result);
    return true;
  }
  // The new points, with heights along the path when both vertices are 3D.
  const TVectorRecord& from = outer ? contour[size_t(c)] : contour[size_t(w)];
  const TVectorRecord& to = outer ? contour[size_t(w)] : contour[size_t(c)];
  std::vector<TVectorRecord> points = newPoints;
  for (TVectorRecord& p : points) p = LinePoint(p.x, p.y);
  if (writer.both3D && !points.empty()) {
    std::vector<double> along(points.size());
    double length = 0;
    TVectorRecord last = from;
    for (size_t i = 0; i < points.size(); ++i) {
      length += std::hypot(double(points[i].x) - last.x, double(points[i].y) - last.y);
      along[i] = length;
      last = points[i];
    }
    length += std::hypot(double(to.x) - last.x, double(to.y) - last.y);
    for (size_t i = 0; i < points.size(); ++i) {
      points[i].type = kRec3DPoint;
      points[i].z = float(length > 0 ? from.z + (double(to.z) - from.z) * along[i] / length : from.z);
    }
  }
  if (!outer) {
    writer.Copy(contour, 0, w);
    for (const TVectorRecord& p : points) writer.Put(p);
    writer.Copy(contour, c, n - 1);
  } else {
    writer.startPending = true;
    for (const TVectorRecord& p : points) writer.Put(p);
    writer.Copy(contour, w, c);
    TVectorRecord closing = writer.newStart;
    if (closing.type != kRec3DPoint) {
      closing.type = kRecLinePoint;
      closing.z = 0;
    }
    result.push_back(closing);
  }
  out.swap(result);
  return true;
}

// --- the command ---------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgFirstVertex = 50;
constexpr int16_t kMsgSecondVertex = 51;
constexpr int16_t kMsgPartPoint = 52;
constexpr int16_t kMsgNewPoint = 53;
constexpr int16_t kMsgArcPoint = 55;
constexpr int16_t kMsgReplacementCurvePoint = 1640;
constexpr int16_t kMsgCurveFailed = 1886;  // 1886 .. 1889 make one text
constexpr int16_t kMsgNothingToReplace = 5061;
constexpr int kPrepareFlags = 5;

constexpr uint16_t kGuidePattern = 0x3333;

void DrawBandLine(const std::vector<TVectorRecord>& line, bool dotted = false) {
  if (line.size() < 2) return;
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  if (dotted) SetPenStyle(4, kGuidePattern, 1);
  MoveToWorldPoint(line[0].x, line[0].y);
  for (size_t i = 1; i < line.size(); ++i) LineToWorldPoint(line[i].x, line[i].y);
  if (dotted) SetPenStyle(0, 0xFFFF, 1);
  SetRopCopy();
}

// A vertex of the store nearest to the prompted point, marked; -1 when the
// prompt did not end with a left click or Enter.
int32_t AskStoreVertex(int16_t message, TPointRecord* picked = nullptr) {
  TPointRecord point{};
  PromptPoint(GetMessageText(message, -39), point);
  if (point.type != kRecLinePoint || ButtonResult != 2) return -1;
  if (picked != nullptr) *picked = point;
  int32_t index = -1;
  FindNearestVectorPoint(kVectorStoreName, point, index, kNearestMark);
  return index;
}

}  // namespace

uint8_t TrackEditRubberBand(const std::string& prompt, const TEditBand& band, bool snap, TVectorRecord& point,
                            const TEditBand& guide) {
  ShowInputPrompt(prompt);
  WaitForMouseRelease();
  ClearKeyBuffer();
  std::string text;
  ButtonResult = 0;
  MouseButtonState = 0;  // the click that led here is used up
  std::vector<TVectorRecord> shown, guideShown;
  TVectorRecord cursor{kRecLinePoint, 0, 0, 0};
  bool first = true;
  for (;;) {
    if (PointPromptAnswered(text)) break;
    TPointRecord now = CursorPoint;
    now.type = kRecLinePoint;
    if (snap) SnapCursorPoint(now);
    if (first || now.x != cursor.x || now.y != cursor.y) {
      cursor = TVectorRecord{kRecLinePoint, now.x, now.y, 0.0f};
      DrawBandLine(shown);
      DrawBandLine(guideShown, true);
      shown.clear();
      guideShown.clear();
      band(cursor, shown);
      if (guide) guide(cursor, guideShown);
      DrawBandLine(shown);
      DrawBandLine(guideShown, true);
      first = false;
    }
  }
  DrawBandLine(shown);
  DrawBandLine(guideShown, true);
  const uint8_t state = ButtonResult;
  // The point where the prompt ended (the click's own position).
  TPointRecord now = CursorPoint;
  now.type = kRecLinePoint;
  if (snap) SnapCursorPoint(now);
  point = TVectorRecord{kRecLinePoint, now.x, now.y, 0.0f};
  if (state == 2 && !text.empty()) {
    TCoordinateList list;
    int typed = 0;
    ParseCoordinateList(text, list, 0, typed);
    if (typed == 2) {
      point.x = CoordinateListValue(list, 1);
      point.y = CoordinateListValue(list, 2);
    }
  }
  return state;
}

void RunReplaceSegmentCommand(uint8_t kind) {
  if (kind != kReplaceLine && kind != kReplaceCorner && kind != kReplaceArc && kind != kReplaceDelete &&
      kind != kReplaceCurve)
    return;
  if (!PrepareCurrentLayerForEdit(kPrepareFlags)) return;
  TPointRecord point{};
  point.type = 255;
  PromptPoint(GetMessageText(kMsgFirstVertex, -39), point);
  if (point.type != kRecLinePoint || ButtonResult != 2) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  const std::string layer = GetCurrentLayerFileName();
  if (!PickContourForEdit(point, 0)) return;
  std::vector<TVectorRecord> contour, out;
  bool done = false;
  if (ReadVectorRecords(kVectorStoreName, -1, contour) && !contour.empty()) {
    const int32_t n = int32_t(contour.size());
    const bool closed = IsContourClosedAsDrawn(contour);
    int32_t first = -1, second = -1, part = -1;
    FindNearestVectorPoint(kVectorStoreName, point, first, kNearestMark);
    if (first >= 0) second = AskStoreVertex(kMsgSecondVertex);
    TPointRecord partPoint{};
    if (second >= 0) part = AskStoreVertex(kMsgPartPoint, &partPoint);
    const int32_t w = std::min(first, second), c = std::max(first, second);
    const bool outer = !IsInnerPartPick(contour, w, c, part, partPoint.x, partPoint.y);
    // Picks that leave no stretch (one vertex twice, neighbours, the outer
    // part of an open contour) are said, not just dropped.
    const bool replaceable = part >= 0 && CanReplaceStretch(n, w, c, outer, closed);
    if (part >= 0 && !replaceable) ShowMessageNumber(kMsgNothingToReplace);
    if (replaceable) {
      // The new stretch runs from its start end to its other end.
      const TVectorRecord& s = outer ? contour[size_t(c)] : contour[size_t(w)];
      const TVectorRecord& e = outer ? contour[size_t(w)] : contour[size_t(c)];
      std::vector<TVectorRecord> points;
      bool ok = true;
      TVectorRecord k{};
      switch (kind) {
        case kReplaceCorner:
          ok = TrackEditRubberBand(GetMessageText(kMsgNewPoint, -39),
                                   [&](const TVectorRecord& cur, std::vector<TVectorRecord>& line) {
                                     line = {s, cur, e};
                                   },
                                   true, k) == 2;
          points = {k};
          break;
        case kReplaceArc:
          ok = TrackEditRubberBand(GetMessageText(kMsgArcPoint, -39),
                                   [&](const TVectorRecord& cur, std::vector<TVectorRecord>& line) {
                                     line = {s};
                                     std::vector<TVectorRecord> arc;
                                     if (TestPointsCoincide(cur, s) || TestPointsCoincide(cur, e)) arc = {e};
                                     else SampleReplacementArc(s, cur, e, arc);
                                     line.insert(line.end(), arc.begin(), arc.end());
                                   },
                                   true, k) == 2;
          // An arc point on an end gives the straight line.
          if (ok && !TestPointsCoincide(k, s) && !TestPointsCoincide(k, e)) {
            SampleReplacementArc(s, k, e, points);
            points.pop_back();
          }
          break;
        case kReplaceCurve: {
          TVectorRecord t1{}, t2{};
          if (!ComputeCurveTangentPoints(contour, w, c, outer, t1, t2)) {
            std::string text;
            for (int16_t m = kMsgCurveFailed; m < kMsgCurveFailed + 4; ++m)
              text += (m == kMsgCurveFailed ? "" : "\r\n") + GetMessageText(m, -39);
            ShowTitledMessage(text);
            ok = false;
            break;
          }
          const int m = std::max(1, int(ArcResolution));
          ok = TrackEditRubberBand(GetMessageText(kMsgReplacementCurvePoint, -39),
                                   [&](const TVectorRecord& cur, std::vector<TVectorRecord>& line) {
                                     std::vector<TVectorRecord> curve;
                                     SampleReplacementCurve(s, t1, cur, t2, e, !IsShiftKeyUp(), m, curve);
                                     line = {s};
                                     line.insert(line.end(), curve.begin(), curve.end());
                                   },
                                   true, k,
                                   [&](const TVectorRecord& cur, std::vector<TVectorRecord>& line) {
                                     line = {s, cur, e};
                                   }) == 2;
          if (ok) {
            SampleReplacementCurve(s, t1, k, t2, e, !IsShiftKeyUp(), m, points);
            points.pop_back();
          }
          break;
        }
        default: break;
      }
      done = ok && ReplaceContourStretch(contour, w, c, outer, kind, points, out) &&
             WriteVectorRecords(kRectangleRestName, out.data(), out.size(), false);
    }
  }
  PutEditResultToLayer(done, layer);
}
