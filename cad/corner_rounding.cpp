// Corner rounding, chamfers and reversing; see corner_rounding.h.
#include "cad/corner_rounding.h"

#include <cmath>
#include <cstring>
#include <string>

#include "cad/contour_direction.h"
#include "cad/contour_editing.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "model/record_files.h"
#include "frame/file_helpers.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/nearest_search.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// ComputeFillet refuses sharper turns because tan(s / 2) grows without bound as s nears pi. At
// this limit the tangent distance is already about 200 times the radius.
constexpr double kLargestTurn = kPi - 0.01;
constexpr int16_t kMsgPickCorner = 32;
constexpr int16_t kMsgFormTitle = 116;
constexpr int16_t kMsgRadius = 117;
constexpr int16_t kMsgCornerFailed = 1285;
constexpr int16_t kMsgKind = 1859;
constexpr int16_t kMsgFillet = 1860;
constexpr int16_t kMsgChamfer = 1861;
constexpr int16_t kMsgCornerArc = 2431;
constexpr int16_t kMsgOpenEnd = 4640;
constexpr uint8_t kFormEsc = 3;
constexpr int kRoundingPrepareFlags = 7;

// Compares each axis on its own, so the region is a square: at tolerance 0.02, points 0.015 apart
// in both x and y count as near although their distance is 0.021.
bool Near(const TVectorRecord& a, const TVectorRecord& b, double tolerance) {
  return std::fabs(double(a.x) - b.x) < tolerance && std::fabs(double(a.y) - b.y) < tolerance;
}

double Length(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

TVectorRecord LinePoint(double x, double y) { return TVectorRecord{kRecLinePoint, float(x), float(y), 0.0f}; }

}  // namespace

bool ComputeFillet(const TVectorRecord& p, const TVectorRecord& v, const TVectorRecord& n, double r,
                   TVectorRecord& t1, double& startAngle, double& sweep) {
  // Coinciding points would leave a segment without a direction, and lengthIn is a divisor below.
  if (Near(p, v, 0.02) || Near(v, n, 0.02) || Near(p, n, 0.02)) return false;
  const double ax = double(v.x) - p.x, ay = double(v.y) - p.y;
  const double bx = double(n.x) - v.x, by = double(n.y) - v.y;
  // The cross product of P-V and P-N has the same sign as that of P-V and V-N, so it is positive
  // for a left turn at V.
  const double cross = ax * (double(n.y) - p.y) - ay * (double(n.x) - p.x);
  // The centre lies on the inner side of the turn, so T1 is seen from it a quarter turn back from
  // the travel direction on a left turn and a quarter turn ahead on a right turn.
  const double o = cross > 0 ? kPi / 2 : -kPi / 2;
  const double a1 = std::atan2(ay, ax), a2 = std::atan2(by, bx);
  startAngle = a1 - o;
  // The offset o cancels out, leaving the change of direction at V, which the loops bring into -pi
  // .. pi. For P (0,0), V (10,0), N (10,10) and r = 2, the start angle is -pi/2, the sweep pi/2, t
  // = 2 and T1 = (8,0).
  double s = (a2 - o) - startAngle;
  while (s > kPi) s -= 2 * kPi;
  while (s < -kPi) s += 2 * kPi;
  if (std::fabs(s) > kLargestTurn) return false;
  const double t = r * std::fabs(std::tan(s / 2));
  const double lengthIn = std::hypot(ax, ay), lengthOut = std::hypot(bx, by);
  // Equality passes: the tangent point may fall exactly on P or N.
  if (t > lengthIn || t > lengthOut) return false;
  const double f = (lengthIn - t) / lengthIn;
  t1 = LinePoint(p.x + ax * f, p.y + ay * f);
  sweep = s;
  return true;
}

bool ComputeCornerArc(const TVectorRecord& p, const TVectorRecord& v, const TVectorRecord& n, double r,
                      TVectorRecord& t1, double& startAngle, double& sweep) {
  // Also keeps both lengths above zero for the divisions below.
  if (Near(p, v, 0.01) || Near(v, n, 0.01) || Near(p, n, 0.01)) return false;
  const double lengthIn = Length(p, v), lengthOut = Length(v, n);
  t1 = LinePoint(v.x - r * (double(v.x) - p.x) / lengthIn, v.y - r * (double(v.y) - p.y) / lengthIn);
  const TVectorRecord t2 = LinePoint(v.x + r * (double(n.x) - v.x) / lengthOut, v.y + r * (double(n.y) - v.y) / lengthOut);
  // This call takes the sweep before the start angle, the reverse of the order in this function's
  // own parameters.
  ComputeShortArcSweepWithRadius(t1, v, t2, r, sweep, startAngle);
  return std::isfinite(sweep) && std::isfinite(startAngle);
}

void BuildCornerRecords(int kind, const TVectorRecord& t1, double startAngle, double sweep, double r,
                        std::vector<TVectorRecord>& corner) {
  // T1 must stay the first entry: RoundContourCorner turns corner[0] into the new start of a
  // closed contour.
  corner.assign(1, LinePoint(t1.x, t1.y));
  if (kind == kCornerChamfer) {
    double x = 0, y = 0;
    // T2 is the end of the fillet arc, so the chamfer needs only the arc's values and not the
    // point N.
    ComputeArcEndPoint(t1.x, t1.y, r, startAngle, sweep, x, y);
    corner.push_back(LinePoint(x, y));
    return;
  }
  std::vector<TVectorRecord> arc(kMaxSampledPoints + 1);
  uint16_t count = 0;
  ApproximateArcToPoints(arc.data(), count, t1.x, t1.y, 0.0f, float(r), float(r), float(startAngle), float(sweep));
  for (uint16_t i = 0; i < count; ++i) corner.push_back(LinePoint(arc[i].x, arc[i].y));
}

TCornerResult RoundContourCorner(const std::vector<TVectorRecord>& contour, int32_t index, double r, int kind,
                                 std::vector<TVectorRecord>& out) {
  const int32_t n = int32_t(contour.size());
  if (n < 2 || index < 0 || index >= n) return TCornerResult::kImpossible;
  // A closed contour repeats its start as its last record, so it needs at least three records to
  // count as one.
  const bool closed = n >= 3 && CheckPointsCoincide(contour[0], contour[size_t(n - 1)]);
  int32_t k = index;
  // The closing record of a closed contour is its start corner.
  if (k == n - 1) {
    if (!closed) return TCornerResult::kOpenEnd;
    k = 0;
  }
  // From here k is below n - 1, so reading record k + 1 stays inside the contour.
  const bool startCorner = k == 0;
  if (startCorner && !closed) return TCornerResult::kOpenEnd;
  if (contour[size_t(k + 1)].type == kRecContourStart) return TCornerResult::kImpossible;
  const TVectorRecord& v = contour[size_t(k)];
  // Record n - 1 only repeats the start, so the point before the start corner is record n - 2.
  const TVectorRecord& p = startCorner ? contour[size_t(n - 2)] : contour[size_t(k - 1)];
  const TVectorRecord& next = contour[size_t(k + 1)];
  TVectorRecord t1{};
  double startAngle = 0, sweep = 0;
  const bool ok = kind == kCornerArc ? ComputeCornerArc(p, v, next, r, t1, startAngle, sweep)
                                     : ComputeFillet(p, v, next, r, t1, startAngle, sweep);
  if (!ok) return TCornerResult::kFailed;
  std::vector<TVectorRecord> corner;
  BuildCornerRecords(kind, t1, startAngle, sweep, r, corner);
  // Nothing touches out before this point, so a refused corner leaves it as it was. It must not be
  // the same vector as contour, whose records are still copied below.
  out.clear();
  out.insert(out.end(), contour.begin(), contour.begin() + k);
  if (startCorner) {
    TVectorRecord start = corner[0];
    start.type = kRecContourStart;
    start.z = contour[0].z;
    out.push_back(start);
    out.insert(out.end(), corner.begin() + 1, corner.end());
    // Leaves out both the old start and the old closing record, since V is no longer on the
    // contour. A square of five records with its start chamfered becomes T1, T2, records 1 .. 3
    // and T1 again, six in all.
    out.insert(out.end(), contour.begin() + 1, contour.end() - 1);
    out.push_back(corner[0]);  // closes the contour at T1
  } else {
    out.insert(out.end(), corner.begin(), corner.end());
    out.insert(out.end(), contour.begin() + k + 1, contour.end());
  }
  return TCornerResult::kBuilt;
}

uint8_t AskCornerRounding() {
  float radius = 0;
  uint8_t kind = 1;
  uint8_t block[153] = {};
  // The whole block is read, changed at two places and written back, so the other settings in it
  // are kept.
  GetParamBlock(0, block, sizeof block);
  std::memcpy(&radius, block + kCornerRadiusOffset, sizeof radius);
  kind = block[kCornerKindOffset];
  // A stored value that is not a number or lies outside the form's limits is replaced by 1 before
  // the form shows it.
  if (!std::isfinite(radius) || radius < 0.001f || radius > 9999.999f) radius = 1.0f;
  if (kind < 1 || kind > 3) kind = 1;
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kMsgRadius, -20);
  fields[0].kind = 'S';
  fields[0].value = radius;
  fields[0].width = 8;
  fields[0].decimals = 3;
  fields[0].lowerLimit = 0.001f;
  fields[0].upperLimit = 9999.999f;
  fields[1].caption = GetMessageText(kMsgKind, -39);
  fields[1].kind = 'A';
  fields[1].value = kind;
  fields[1].width = 8;
  fields[1].lowerLimit = 1;
  fields[1].upperLimit = 3;
  NewFieldChoiceList(fields[1].choiceList);
  // The order must follow the kinds 1, 2, 3, because the chosen option number is stored directly
  // as the kind.
  const int16_t choices[3] = {kMsgFillet, kMsgCornerArc, kMsgChamfer};
  for (int i = 0; i < 3; ++i) SetFieldChoiceOption(*fields[1].choiceList, i + 1, GetMessageText(choices[i], -8));
  const uint8_t code = RunInputFormWithPicture(GetMessageText(kMsgFormTitle, -20), fields, 2, 31, 92, "BogenFase");
  if (code == kFormEsc) return code;
  radius = fields[0].value;
  kind = uint8_t(std::lround(fields[1].value));
  if (kind < 1 || kind > 3) kind = 1;
  std::memcpy(block + kCornerRadiusOffset, &radius, sizeof radius);
  block[kCornerKindOffset] = kind;
  PutParamBlock(0, block, sizeof block);
  return code;
}

void RunCornerRoundingCommand() {
  if (!PrepareCurrentLayerForEdit(kRoundingPrepareFlags)) return;
  if (AskCornerRounding() == kFormEsc) return;
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  float radius = 0;
  std::memcpy(&radius, block + kCornerRadiusOffset, sizeof radius);
  const int kind = block[kCornerKindOffset] >= 1 && block[kCornerKindOffset] <= 3 ? block[kCornerKindOffset] : 1;
  // Written as a negated comparison so that a NaN radius ends the command too.
  if (!(radius >= 0.001f)) return;
  // Taken once before the loop, so it holds the layer as it was before the first corner of the
  // run.
  TakeUndoSnapshot(kUndoCurrentLayer);
  const std::string layer = GetCurrentLayerFileName();
  bool found = true;
  do {
    TPointRecord point{};
    PromptPoint(GetMessageText(kMsgPickCorner, -39), point);
    if (point.type != kRecLinePoint || ButtonResult != 2) break;
    found = PickContourForEdit(point, 0);
    if (!found) break;
    std::vector<TVectorRecord> contour, changed;
    ReadVectorRecords(kVectorStoreName, -1, contour);
    TPointRecord near = point;
    int32_t index = -1;
    // The pick gives only a position; the index of the nearest record in the store tells
    // RoundContourCorner which corner is meant.
    FindNearestVectorPoint(kVectorStoreName, near, index, 0);
    const TCornerResult result = RoundContourCorner(contour, index, radius, kind, changed);
    if (result == TCornerResult::kFailed || result == TCornerResult::kOpenEnd) {
      const TVectorRecord v = index >= 0 && index < int32_t(contour.size()) ? contour[size_t(index)] : TVectorRecord{};
      SetDrawColorAndMode(kXorMode, kEditHighlightColour);
      DrawPointMarker(1, v.x, v.y);
      ShowErrorText(GetMessageText(result == TCornerResult::kFailed ? kMsgCornerFailed : kMsgOpenEnd, -39));
      // Drawing the same marker again in XOR mode removes it, so colour, mode and point must match
      // the first drawing.
      SetDrawColorAndMode(kXorMode, kEditHighlightColour);
      DrawPointMarker(1, v.x, v.y);
      SetRopCopy();
    }
    // Runs for refused corners as well. The && writes the changed records only for kBuilt, and the
    // argument is false when the corner was refused or the write reports failure.
    PutEditResultToLayer(
        result == TCornerResult::kBuilt && WriteVectorRecords(kRectangleRestName, changed.data(), changed.size(), false),
        layer);
  } while (MouseButtonState != 4 && ButtonResult != 4 && found);
  EndEditCommand(false);  // a contour that could not go back stays the selection
}

bool ReverseMarkedContours() {
  if (!AskStripToolAnd3DRecords(kVectorStoreName, kEditHighlightColour, kRoundingPrepareFlags)) return false;
  // Covers the store as well as the layer, and comes before the conversion because that already
  // changes the store. A cancelled question takes no snapshot.
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  // Reversing keeps only points: arcs and curves become line points first.
  if (!ConvertStoreCurvesToLines()) return false;
  ReverseFileContours(kVectorStoreName, kEditHighlightColour);
  if (DisplayFlags & 32) RedrawCurrentView(2);
  return true;
}
