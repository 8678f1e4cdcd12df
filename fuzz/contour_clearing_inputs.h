// One input of the contour clearing, shared by the libFuzzer target and the
// corpus replay test (seeds of the vector file target): the bytes become the
// boundary contours "FUZZ.TMP", which are grouped by nesting and cleared per
// group with each block letter (G Q q U u, both directions). What must hold:
// every pattern written holds whole 13-byte records, only moves and draws,
// every point a finite number inside the contours' extent grown by a step;
// nothing reads or writes past a buffer (the sanitizers see to that).
// The extent takes arcs and curves by their geometry (DrawingBound), not by
// the walker that samples them for the clearing, so that a sampler putting
// points where no curve runs is caught.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/vector_store.h"
#include "paths/hatching.h"
#include "platform/files.h"
#include "relief/machining/contour_block_clearing.h"

namespace fuzzinput {

// A box that grows; a corner that is no number leaves it as it was.
struct TBoundBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool Empty() const { return x0 > x1 || y0 > y1; }
  void Add(double ax, double ay, double bx, double by) {
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    x0 = std::min(x0, std::min(ax, bx));
    x1 = std::max(x1, std::max(ax, bx));
    y0 = std::min(y0, std::min(ay, by));
    y1 = std::max(y1, std::max(ay, by));
  }
  void Add(const TBoundBox& b) {
    if (!b.Empty()) Add(b.x0, b.y0, b.x1, b.y1);
  }
  static TBoundBox Point(double x, double y) {
    TBoundBox b;
    b.Add(x, y, x, y);
    return b;
  }
  TBoundBox Grown(double dx, double dy) const {
    TBoundBox b;
    if (!Empty()) b.Add(x0 - dx, y0 - dy, x1 + dx, y1 + dy);
    return b;
  }
  TBoundBox Shifted(double dx, double dy) const {
    TBoundBox b;
    if (!Empty()) b.Add(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
    return b;
  }
  // The farthest any point of the box lies from (x, y).
  double Reach(double x, double y) const {
    return std::hypot(std::max(std::fabs(x0 - x), std::fabs(x1 - x)), std::max(std::fabs(y0 - y), std::fabs(y1 - y)));
  }
};

// The box the drawing's points, arcs and curves lie in, from their geometry
// alone: an arc (13, 21 after 20) lies on its circle or ellipse about the
// centre its start and start angle give; a Bezier segment inside the box of
// its control points; a curve through points (17, 18) strays from each
// chord by less than the chord's length (its spans are cubic Hermite pieces
// whose tangent parts are at most 1: at most 8/27 of the chord); an arc
// about a centre (19) lies on the circle through its start; a builder piece
// (26) inside the box of the current point, the list points (25) since the
// last piece and its end (a line, a quadratic Bezier or a B-spline over
// them), and the next curve starts somewhere in that box (a piece refused
// for too many points leaves the current point). A curve before the first
// point draws nothing. Where a curve starts is itself a box: an
// arc of more than a turn may end short of its end angle (a turn takes at
// most 1000 points), so the next one starts anywhere on the circle.
struct TDrawingBound {
  TBoundBox box;
  TBoundBox current;  // where the next curve starts; empty before any point
  TVectorRecord control1{}, control2{}, radii{}, centre{};
  bool centrePending = false;
  bool curveOpen = false;
  int curvePoints = 0;
  TBoundBox curve;  // the open curve's start and points
  TBoundBox builderList;  // the builder's list points since its last piece
  double longestChord = 0;
  TVectorRecord lastCurvePoint{};

  void Arc(double rx, double ry, double a0, double sweep) {
    const TBoundBox centre = current.Shifted(-rx * std::cos(a0), -ry * std::sin(a0));
    if (!std::isfinite(sweep) || centre.Empty()) return;  // the sampler gives no point
    const TBoundBox whole = centre.Grown(std::fabs(rx), std::fabs(ry));
    box.Add(whole);
    current = std::fabs(sweep) <= 2.0 * std::numbers::pi + 1e-3
                  ? current.Shifted(rx * (std::cos(a0 + sweep) - std::cos(a0)), ry * (std::sin(a0 + sweep) - std::sin(a0)))
                  : whole;
  }
  void CurvePoint(const TVectorRecord& r) {
    if (!curveOpen) return;
    const double from = curvePoints == 0 ? curve.Reach(r.x, r.y)
                                         : std::hypot(double(r.x) - lastCurvePoint.x, double(r.y) - lastCurvePoint.y);
    longestChord = std::max(longestChord, from);
    curve.Add(r.x, r.y, r.x, r.y);
    lastCurvePoint = r;
    ++curvePoints;
    if (curvePoints >= 2) current = curve.Grown(longestChord, longestChord);  // spans run as the window moves
  }
  void CloseCurve() {
    if (!curveOpen) return;
    curveOpen = false;
    if (curvePoints >= 2) box.Add(curve.Grown(longestChord, longestChord));
    if (curvePoints >= 1) box.Add(curve), current = TBoundBox::Point(lastCurvePoint.x, lastCurvePoint.y);
  }
  void Take(const TVectorRecord& r) {
    const bool centreArc = centrePending && (r.type == kRecLinePoint || r.type == kRec3DPoint);
    centrePending = false;
    if (centreArc && !current.Empty()) box.Add(TBoundBox::Point(centre.x, centre.y).Grown(
                                           current.Reach(centre.x, centre.y), current.Reach(centre.x, centre.y)));
    const bool start = !current.Empty();
    switch (r.type) {
      case kRecLinePoint: case kRecContourStart: case kRec3DPoint: case kRecAltContourStart:
        if (r.type != kRecAltContourStart && IsUsablePatternCoordinate(r.x) && IsUsablePatternCoordinate(r.y))
          box.Add(r.x, r.y, r.x, r.y);
        current = TBoundBox::Point(r.x, r.y);
        break;
      case kRecArcCentre: centre = r, centrePending = true; break;
      case kRecArc: if (start) Arc(r.x, r.x, r.y, r.z); break;
      case kRecEllipseRadii: if (start) radii = r; break;
      case kRecEllipticArc: if (start && radii.x > 0 && radii.y > 0) Arc(radii.x, radii.y, r.x, r.y); break;
      case kRecBezierControl1: if (start) control1 = r; break;
      case kRecBezierControl2: if (start) control2 = r; break;
      case kRecBezierEnd:
        if (!start) break;
        box.Add(current);
        box.Add(control1.x, control1.y, control2.x, control2.y);
        box.Add(r.x, r.y, r.x, r.y);
        current = TBoundBox::Point(r.x, r.y);
        break;
      case kRecSplineStartEnd:
        if (curveOpen) {
          CloseCurve();
        } else if (start) {
          curveOpen = true;
          curvePoints = 0;
          curve = current;
          longestChord = 0;
        }
        break;
      case kRecSplinePoint: CurvePoint(r); break;
      case kRecCurveListPoint: if (start) builderList.Add(r.x, r.y, r.x, r.y); break;
      case kRecCurvePieceEnd:
        if (!start) break;
        builderList.Add(current);
        builderList.Add(r.x, r.y, r.x, r.y);
        box.Add(builderList);
        current = builderList;
        builderList = TBoundBox{};
        break;
      default: break;
    }
  }
};

// The extent the clearing's points must keep to (only usable coordinates
// count: a contour with others is left out).
inline TBoundBox DrawingBound(const std::vector<TVectorRecord>& records) {
  TDrawingBound b;
  for (const TVectorRecord& r : records) b.Take(r);
  b.CloseCurve();
  const double x0 = std::max(b.box.x0, -kMaxHatchCoordinate), x1 = std::min(b.box.x1, kMaxHatchCoordinate);
  const double y0 = std::max(b.box.y0, -kMaxHatchCoordinate), y1 = std::min(b.box.y1, kMaxHatchCoordinate);
  TBoundBox usable;
  if (x0 <= x1 && y0 <= y1) usable.Add(x0, y0, x1, y1);
  // Sampled points are floats: their rounding is part of the drawing.
  const double slack = 1e-6 * std::max({std::fabs(usable.x0), std::fabs(usable.x1), std::fabs(usable.y0),
                                        std::fabs(usable.y1), 1.0});
  return usable.Grown(slack, slack);
}

struct TContourClearingRun {
  int patterns = 0;  // patterns with records
  bool sound = true;
};

inline TContourClearingRun RunContourClearing(const uint8_t* data, size_t size) {
  TContourClearingRun run;
  WriteInput("FUZZ.TMP", data, size);
  // The extent of the usable contour points, grown by the step and the
  // block margin: no pattern point may lie beyond it.
  std::vector<TVectorRecord> records;
  ReadVectorRecords("FUZZ.TMP", -1, records);
  const TBoundBox extent = DrawingBound(records);
  const double x0 = extent.x0, y0 = extent.y0, x1 = extent.x1, y1 = extent.y1;
  constexpr float kStep = 1.0f;
  const double grow = kStep + 0.02;
  for (char letter : {'G', 'Q', 'q', 'U', 'u'}) {
    for (char direction : {'A', 'I'}) {
      QuietFileError = 0;
      ErrorCode = 0;
      EraseFileQuiet("PAT.TMP");
      ClearContourBlocks("FUZZ.TMP", letter, direction, "PAT.TMP", 1.5f * kStep, 0, kStep);
      if (!plat::FileExists("PAT.TMP")) continue;
      if (plat::FileSizeBytes("PAT.TMP") % int64_t(sizeof(TVectorRecord)) != 0) run.sound = false;
      std::vector<TVectorRecord> pattern;
      ReadVectorRecords("PAT.TMP", -1, pattern);
      if (!pattern.empty()) ++run.patterns;
      for (const TVectorRecord& p : pattern) {
        const bool kind = p.type == kRecContourStart || p.type == kRecLinePoint;
        const bool inside = p.x >= x0 - grow && p.x <= x1 + grow && p.y >= y0 - grow && p.y <= y1 + grow;
        if (!kind || !std::isfinite(p.x) || !std::isfinite(p.y) || !inside) run.sound = false;
      }
    }
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
