// The smooth curve through clicked points (commands 95 and 218), built
// inside one run of RunConstructionCommand from the last point of the layer
// file.
//
// The curve is laid piece by piece with the plane engine of
// model/curve_through_points.h: each new click emits the span ending at the
// click before it; the end emits the rest. A virtual point one degree
// before the start (on the arc through the first three points) guides the
// first span, one past the end the last.
//
// Line form (95): every span point a line point (type 10), written without
// the closing test. Record form (218): nothing until the second new point;
// then a curve start record (17) whose reflection through the start point is
// the guide point, one curve point (18) at the end of every span, and at the
// end a 17 at the guide point past the end and a line point at the last
// point. Read back by ConvertCurvesToLines with the same points per span,
// the records give the line form's points.
//
// The curve ends on the right button, Esc, a Ctrl-click or a click that
// catches the contour start (the last point then lies exactly on it). Clicks
// within 2 pixels of the previous point are ignored; at the end such a click
// only beeps. Ending after one or two points writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"
#include "model/curve_through_points.h"

constexpr int kCurveLineForm = 1;
constexpr int kCurveRecordForm = 0;
// Clicks closer than this many pixels to the previous point are not taken.
constexpr double kCurveClickGapPixels = 2.0;
// Prompt of every curve point.
constexpr int16_t kMsgCurvePoint = 17;

// The curve of one run: the engine's window (Pa .. Pe) and the points of
// the last step.
struct TCurveConstruction {
  TCurveState2D curve;
  int form = kCurveLineForm;
  std::vector<TVectorRecord> emitted;  // points of the last step (room for two spans)
};

// More than 2 pixels (at the current view scale) apart.
bool IsFarEnough(const TPointRecord& p, const TPointRecord& q);
// Points per span of the construction: the curve points per span setting,
// at least 1.
int CurvePointsPerSpan();
// mode kCurveStepStart: the window Pa .. Pd is set, the start tangent runs
// along Pa-Pb. mode kCurveStepSpan: Pe is set; the span Pb-Pc is emitted
// (with finish also Pc-Pd, leaving along Pd-Pe) and written; without finish
// the window moves on by one point.
void AdvanceCurveWindow(TCurveConstruction& c, int mode, bool finish);
// Writes the emitted points of one span (first .. first + count - 1): the
// line form appends each as a line point, the record form only draws them
// and writes the span's end as a curve point (18).
void WriteCubicSegment(const TCurveConstruction& c, size_t first, size_t count);
// The construction; form kCurveLineForm for 95, kCurveRecordForm for 218.
void DrawCurveThroughPoints(int form);
