// Shape generators; see shape_generators.h.
//
// Sections: outlines; dialog helpers; parameter blocks; geometry; dialogs;
// the circular slot's panel; rectangles, ellipse and rhombus.
#include "cad/shape_generators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "cad/point_entry.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// Limit for coordinates and most sizes, used both when stored blocks are read and as the upper
// limit of the form fields, so a value taken from a block is also one the form accepts.
constexpr float kCoordinateLimit = 9999.999f;
// Lower limit of slot length, width and radius. Being above zero, it keeps a clamped radius usable
// as a divisor in the slot geometry.
constexpr float kSmallestSize = 0.001f;
constexpr float kSmallestBoxSize = 0.01f;
constexpr float kLargestCorner = 999.999f;
// In degrees, like the other angles of the slot block; ComputeCircularSlot converts to radians
// only at its end.
constexpr float kSmallestSpan = 0.01f;
constexpr float kLowestBoxAngle = -3599.999f;
// Return codes of RunInputFormWithPicture that the dialogs below tell apart; the code that
// EditSlotRealRow gives for a choice row and the one RunSlotPanel takes as cancel is also 3.
constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kFormPick = 9;

// Messages of the dialogs.
constexpr int16_t kMsgPickReference = 113;
constexpr int16_t kMsgAngle = 706;
constexpr int16_t kMsgGivenX = 2530;
constexpr int16_t kMsgGivenY = 2531;
constexpr int16_t kMsgMiddleX = 2532;
constexpr int16_t kMsgMiddleY = 2533;
constexpr int16_t kMsgArcCentre = 2529;
constexpr int16_t kMsgMiddle = 361;
constexpr int16_t kMsgSlotWidth = 2550;
constexpr int16_t kMsgSlotLength = 2552;
constexpr int16_t kMsgStraightTitle = 2553;
constexpr int16_t kMsgSlotKinds = 2554;
constexpr int16_t kMsgCircularTitle = 2547;
constexpr int16_t kMsgBoxWidth = 2740;
constexpr int16_t kMsgBoxHeight = 2741;
constexpr int16_t kMsgCornerSize = 2742;
constexpr int16_t kMsgReference = 2743;
constexpr int16_t kMsgReferenceX = 2744;
constexpr int16_t kMsgReferenceY = 2745;
constexpr int16_t kMsgBoxAngle = 2746;
constexpr int16_t kMsgEllipse = 1279;
constexpr int16_t kMsgRhombus = 2794;

// Texts of the reference points 1-9.
constexpr int16_t kReferenceTexts[9] = {650, 651, 652, 647, 648, 649, 351, 352, 353};

// Clamps v to low..high and gives a usable number for non-finite input too: plus infinity becomes
// high, minus infinity low, and NaN, which fails both comparisons, becomes the value of the range
// nearest zero. A NaN width with limits 0.001 and 9999.999 therefore reads as 0.001. It takes v by
// value, so fields of the packed parameter blocks can be passed directly.
float Clamped(float v, float low, float high) {
  if (!std::isfinite(v)) return v > 0 ? high : (v < 0 ? low : std::clamp(0.0f, low, high));
  return std::clamp(v, low, high);
}

// --- outlines -----------------------------------------------------------------------------------

// A closed outline put together from lines and arcs. Arcs are sampled by the
// arc sampler and keep every stride-th point (their end point always), so
// that a contour too long for the buffer can be built again more coarsely.
class TOutline {
 public:
  // The stride is held at 1 or more because Arc divides by it with the remainder operator.
  explicit TOutline(int stride) : stride_(std::max(stride, 1)) {}
  void Start(double x, double y) { Put(kRecContourStart, x, y); }
  void Line(double x, double y) { Put(kRecLinePoint, x, y); }
  // An arc from the last point: radii rx, ry, start angle a0, sweep; its
  // end is placed exactly where the geometry puts it. The arc is sampled in
  // pieces of at most an eighth of a turn, each well within what the sampler
  // writes at once.
  void Arc(double rx, double ry, double a0, double sweep) {
    // The arc has no centre parameter: it is worked out from the last point, which must already
    // lie on the arc at angle a0. An arc on an empty outline, or one with a non-finite sweep, adds
    // nothing.
    if (points_.empty() || !std::isfinite(sweep)) return;
    const TVectorRecord from = points_.back();
    const double cx = double(from.x) - rx * std::cos(a0), cy = double(from.y) - ry * std::sin(a0);
    // The small deduction before rounding up keeps an exact multiple of an eighth turn from
    // gaining a piece through rounding error: a full turn gives 8 pieces, a quarter turn 2. A zero
    // sweep still counts as one piece.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (kPi / 4.0) - 1e-9)));
    std::vector<TVectorRecord> samples(kMaxSampledPoints);
    // Counts on across the pieces, so the thinning stays even over the whole arc instead of
    // starting again at each piece.
    int counted = 0;
    for (int k = 0; k < pieces; ++k) {
      const double a = a0 + sweep * k / pieces, part = sweep / pieces;
      uint16_t n = 0;
      // The start of each piece is computed afresh from the centre and angle, so sampling errors
      // of one piece do not carry into the next.
      ApproximateArcToPoints(samples.data(), n, float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a)), 0.0f,
                             float(rx), float(ry), float(a), float(part));
      for (uint16_t i = 0; i < n; ++i) {
        if (i + 1 == n) {
          // The end of a piece, placed exactly; the arc's end always kept.
          const double e = a + part;
          // On the last piece the first condition is already true, so the arc's end is written
          // whatever the stride; the next Line or Arc relies on starting there. Ends of inner
          // pieces are thinned like other samples.
          if (k + 1 == pieces || ++counted % stride_ == 0) Line(cx + rx * std::cos(e), cy + ry * std::sin(e));
        } else if (++counted % stride_ == 0) {
          Put(kRecLinePoint, samples[i].x, samples[i].y);
        }
      }
    }
  }
  // The last point on the first, every point rotated about the pivot.
  void Close(double px, double py, double angle) {
    // Adds a closing point when the outline has one point only or its last point is more than 1e-4
    // from the first. A nearer last point, such as the end of a slot's final cap, serves as the
    // closing point itself, which avoids a tiny extra side.
    if (points_.empty()) return;
    if (points_.size() == 1 || PointsApart(points_.back(), points_.front())) Line(points_.front().x, points_.front().y);
    if (angle != 0.0) {
      // The angle is in radians. Rotation comes after the closing point is added, so that point
      // turns with the rest.
      const TVectorRecord pivot{0, float(px), float(py), 0.0f};
      for (TVectorRecord& r : points_) {
        float x = r.x, y = r.y;
        RotatePointAroundCentre(x, y, pivot, angle);
        r.x = x;
        r.y = y;
      }
    }
    // Copies the start exactly, since the last point may still differ from it by up to the 1e-4
    // tolerance or by rounding in the rotation.
    points_.back().x = points_.front().x;
    points_.back().y = points_.front().y;
  }
  std::vector<TVectorRecord>& Points() { return points_; }

 private:
  // Measured in double, so the subtraction of two close float coordinates loses nothing more.
  static bool PointsApart(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y) > 1e-4;
  }
  // Coordinates are narrowed to float here. A value too large for float can turn infinite, which
  // BuildIntoBuffer looks for before it hands the outline over.
  void Put(uint8_t type, double x, double y) { points_.push_back(TVectorRecord{type, float(x), float(y), 0.0f}); }
  int stride_;
  std::vector<TVectorRecord> points_;
};

// Builds the outline with ever coarser arcs until it fits the buffer; an
// outline whose numbers are not finite leaves the buffer empty.
template <typename TBuild>
void BuildIntoBuffer(std::vector<TVectorRecord>& buffer, TBuild build) {
  // Emptied first, so a failed build leaves no earlier shape behind; the builders and their
  // callers treat an empty buffer as no shape.
  buffer.clear();
  // Each pass runs the whole build again with a fresh outline, so the build callback must give the
  // same shape each time and change nothing outside. Stride 2 keeps about half of the arc samples,
  // stride 3 a third, while corners and arc ends stay. If no stride fits, the buffer remains
  // empty.
  for (int stride = 1; stride <= kMaxSampledPoints; ++stride) {
    TOutline outline(stride);
    build(outline);
    std::vector<TVectorRecord>& points = outline.Points();
    if (points.size() > size_t(kShapeBufferRecords)) continue;
    for (const TVectorRecord& r : points)
      if (!std::isfinite(r.x) || !std::isfinite(r.y)) return;
    // The points can be moved out because the outline is dropped on return.
    buffer = std::move(points);
    return;
  }
}

// --- dialog helpers --------------------------------------------------------------------------------

void SetRealField(TInputField& f, int16_t caption, float value, float low, float high) {
  // The preset is clamped to the same limits the field gets, so the form never opens with a value
  // outside its own range.
  f.caption = GetMessageLine(caption);
  f.kind = 'S';
  f.value = Clamped(value, low, high);
  f.lowerLimit = low;
  f.upperLimit = high;
  f.width = 8;
  f.decimals = 3;
}

// The reference is held twice, as the field's number and as the chosen entry of its list, and both
// are preset alike. Entry i + 1 of the list takes text i, so the list numbers are the reference
// numbers 1 to 9.
void SetReferenceField(TInputField& f, uint8_t reference) {
  f.caption = GetMessageLine(kMsgReference);
  f.kind = 'A';
  f.value = reference;
  f.lowerLimit = 1;
  f.upperLimit = 9;
  NewFieldChoiceList(f.choiceList);
  for (int i = 0; i < 9; ++i) SetFieldChoiceOption(*f.choiceList, i + 1, GetMessageText(kReferenceTexts[i], -8));
  f.choiceList->Chosen = reference;
}

// Turns the form's real number back into a reference number by rounding: 6.6 gives 7. Clamping
// before the rounding keeps lround away from values it cannot represent.
uint8_t ReferenceOf(float v) { return uint8_t(std::clamp<long>(std::lround(Clamped(v, 1, 9)), 1, 9)); }

// The refusal of a slot: two lines in an OK box.
void ShowSlotRefusal() { ShowTitledMessage(GetMessageLine(kMsgSlotTooShort) + "\r\n" + GetMessageLine(kMsgSlotHint)); }

// Form field numbers (1-based) of the x and y of the reference point.
bool IsPickField(int field, int xField) { return field == xField || field == xField + 1; }

}  // namespace

// --- parameter blocks ------------------------------------------------------------------------------

void ReadSlotParams(TSlotParams& p) {
  // Cleared first, so fields the block read does not fill are zero and not random. The lines after
  // it bring each field into range; a zero length, for example, becomes 0.001 and a zero span
  // 0.01.
  std::memset(&p, 0, sizeof p);
  GetParamBlock(kSlotParamBlock, &p, sizeof p);
  // Any value other than the middle reference counts as the arc centre.
  p.reference = p.reference == kSlotAtMiddle ? kSlotAtMiddle : kSlotAtCentre;
  p.x = Clamped(p.x, -kCoordinateLimit, kCoordinateLimit);
  p.y = Clamped(p.y, -kCoordinateLimit, kCoordinateLimit);
  p.length = Clamped(p.length, kSmallestSize, kCoordinateLimit);
  p.width = Clamped(p.width, kSmallestSize, kCoordinateLimit);
  p.angle = Clamped(p.angle, -360.0f, 360.0f);
  p.radius = Clamped(p.radius, kSmallestSize, kCoordinateLimit);
  // RowText uses the mode minus one as a table index, so a mode outside the known range must not
  // get past this point.
  if (p.mode < kSlotMiddleSpan || p.mode > kSlotStartEnd) p.mode = kSlotMiddleSpan;
  p.middle = Clamped(p.middle, -360.0f, 360.0f);
  p.span = Clamped(p.span, kSmallestSpan, 360.0f);
  p.start = Clamped(p.start, -360.0f, 360.0f);
  p.end = Clamped(p.end, -360.0f, 360.0f);
}

// Same scheme as ReadSlotParams for the block shared by the corner rectangles, the ellipse and the
// rhombus. An unknown reference becomes 7, the lower left corner, as in GetBoxLowerLeft.
void ReadShapeBoxParams(TShapeBoxParams& p) {
  std::memset(&p, 0, sizeof p);
  GetParamBlock(kShapeBoxParamBlock, &p, sizeof p);
  p.width = Clamped(p.width, kSmallestBoxSize, kCoordinateLimit);
  p.height = Clamped(p.height, kSmallestBoxSize, kCoordinateLimit);
  p.corner = Clamped(p.corner, kSmallestBoxSize, kLargestCorner);
  p.reference = p.reference >= 1 && p.reference <= 9 ? p.reference : 7;
  p.x = Clamped(p.x, -kCoordinateLimit, kCoordinateLimit);
  p.y = Clamped(p.y, -kCoordinateLimit, kCoordinateLimit);
  p.angle = Clamped(p.angle, kLowestBoxAngle, 360.0f);
}

// --- geometry -----------------------------------------------------------------------------------------

void GetBoxLowerLeft(int reference, double w, double h, double x, double y, double& x0, double& y0) {
  // The nine references form a grid read row by row from the top left. Reference 1 gives column 0,
  // row 0 and so y0 = y - h; reference 5 gives column 1, row 1, the middle of the box; reference 7
  // gives column 0, row 2, so the point is itself the lower left corner.
  if (reference < 1 || reference > 9) reference = 7;
  const int column = (reference - 1) % 3, row = (reference - 1) / 3;
  x0 = x - w * column / 2.0;
  y0 = y - h * (2 - row) / 2.0;
}

// Strict on both sides, so a straight piece remains between two corners: with a width of 10 a
// corner of 4.9 fits and one of 5 does not.
bool CornerSizeFits(double w, double h, double r) { return 2.0 * r < w && 2.0 * r < h; }

// Turns the four ways of giving a circular slot into one form: span and middle angle in radians
// and the arc centre. The outputs count only when it returns true; span and middle may already be
// written when it returns false.
bool ComputeCircularSlot(const TSlotParams& p, double& span, double& middle, double& cx, double& cy) {
  const double R = p.radius, w = p.width;
  // The width must stay below the diameter: this keeps the arcsine below within its domain and the
  // inner arc's radius above zero. The negated comparisons also refuse NaN.
  if (!(R > 0.0) || !(w > 0.0) || w >= 2.0 * R) return false;
  // The angle, seen from the arc centre, between the middle of an end cap and the ray that touches
  // the cap. The span is measured between these touching rays, so it contains t at both ends.
  const double t = std::asin(w / 2.0 / R);
  double s = 0.0, m = 0.0;  // degrees
  switch (p.mode) {
    case kSlotMiddleLength: {
      // The length is the straight distance over both caps, so half the distance between the cap
      // centres is (length - width) / 2. With radius 50, width 10 and length 60, q is 25 / 50 =
      // 0.5; asin gives 30 degrees, t is about 5.74, and the span comes to about 71.48 degrees.
      const double q = (p.length / 2.0 - w / 2.0) / R;
      if (!(q >= -1.0 && q <= 1.0)) return false;
      m = p.middle;
      s = 2.0 * (std::asin(q) + t) / kDegree;
      break;
    }
    case kSlotStartSpan:
      s = p.span;
      // The start is the counter-clockwise end of the slot, so the middle lies half a span below
      // it: start 90 and span 60 give a middle of 60.
      m = p.start - s / 2.0;
      break;
    case kSlotStartEnd:
      // The slot runs clockwise from start to end. Start 30 and end 330 give -300, which becomes
      // 60 by adding a full turn, and the middle is then 30 - 30 = 0.
      s = double(p.start) - p.end;
      if (s < 0.0) s += 360.0;
      m = p.start - s / 2.0;
      break;
    default:
      m = p.middle;
      s = p.span;
      break;
  }
  span = s * kDegree;
  middle = m * kDegree;
  // The caps alone take 2 t of the span: a slot needs more than that.
  if (!std::isfinite(span) || !std::isfinite(middle) || span <= 2.0 * t) return false;
  cx = p.x;
  cy = p.y;
  // Here x and y name the middle of the slot on its centre line, so the arc centre lies one radius
  // back along the middle direction. This needs the middle already in radians.
  if (p.reference == kSlotAtMiddle) {
    cx -= R * std::cos(middle);
    cy -= R * std::sin(middle);
  }
  return true;
}

void BuildStraightSlot(std::vector<TVectorRecord>& buffer, double angle, double width, double length, double y,
                       double x) {
  // The length is measured over the caps: length 60 and width 10 give g = 25 and h = 5, so the
  // tips lie 30 either side of x. The length must exceed the width, which EnterStraightSlot
  // checks. Note that y comes before x in the parameters.
  const double g = (length - width) / 2.0, h = width / 2.0;
  BuildIntoBuffer(buffer, [&](TOutline& o) {
    // Clockwise from the upper left end of the straight part. Each cap starts at the point just
    // written and turns by minus half a circle, which takes it round the outside; the second one
    // ends on the start.
    o.Start(x - g, y + h);
    o.Line(x + g, y + h);
    o.Arc(h, h, kPi / 2.0, -kPi);
    o.Line(x - g, y - h);
    o.Arc(h, h, -kPi / 2.0, -kPi);
    // The slot is built lying flat and is then turned about its own middle.
    o.Close(x, y, angle);
  });
}

bool BuildCircularSlot(std::vector<TVectorRecord>& buffer, double span, double middle, double width, double radius,
                       double cy, double cx) {
  // Repeats the checks of ComputeCircularSlot, because the values arrive as plain parameters and
  // need not come from there. Angles are in radians, and cy comes before cx.
  buffer.clear();
  if (!(radius > 0.0) || !(width > 0.0) || width >= 2.0 * radius) return false;
  const double t = std::asin(width / 2.0 / radius);
  if (!std::isfinite(span) || !std::isfinite(middle) || span <= 2.0 * t) return false;
  // The angles of the two cap centres, a1 the counter-clockwise one. For the middle 0 and a span
  // of 71.48 degrees with t = 5.74 they are 30 and -30 degrees.
  const double a1 = middle + span / 2.0 - t, a2 = middle - span / 2.0 + t;
  const double h = width / 2.0, outer = radius + h, inner = radius - h;
  BuildIntoBuffer(buffer, [&](TOutline& o) {
    // Outer arc clockwise from a1 to a2, cap at a2, inner arc back to a1, cap at a1. Each arc
    // begins where the one before ended, so the order and the start angles belong together. The
    // second cap starts at a1 - pi because the inner arc's end lies on the side of the cap facing
    // the arc centre.
    o.Start(cx + outer * std::cos(a1), cy + outer * std::sin(a1));
    o.Arc(outer, outer, a1, a2 - a1);
    o.Arc(h, h, a2, -kPi);
    o.Arc(inner, inner, a2, a1 - a2);
    o.Arc(h, h, a1 - kPi, -kPi);
    // No rotation here: the middle angle is already part of a1 and a2.
    o.Close(cx, cy, 0.0);
  });
  // The buffer can still be empty after the checks, when the outline was not finite or did not
  // fit.
  return !buffer.empty();
}

void BuildCornerRectangle(const TShapeBoxParams& p, int kind, std::vector<TVectorRecord>& buffer) {
  buffer.clear();
  const double w = p.width, h = p.height, r = p.corner;
  // A corner that does not fit leaves the buffer empty, so the builder also holds for values that
  // did not come through the dialog.
  if (!(w > 0.0) || !(h > 0.0) || !(r > 0.0) || !CornerSizeFits(w, h, r)) return;
  double x0 = 0.0, y0 = 0.0;
  GetBoxLowerLeft(p.reference, w, h, p.x, p.y, x0, y0);
  // The corners clockwise from the top left: the corner K, the point A the
  // side arrives at and the point D it leaves from.
  struct TCorner {
    double kx, ky, ax, ay, dx, dy;
  };
  const TCorner corners[4] = {
      {x0, y0 + h, x0, y0 + h - r, x0 + r, y0 + h},
      {x0 + w, y0 + h, x0 + w - r, y0 + h, x0 + w, y0 + h - r},
      {x0 + w, y0, x0 + w, y0 + r, x0 + w - r, y0},
      {x0, y0, x0 + r, y0, x0, y0 + r},
  };
  BuildIntoBuffer(buffer, [&](TOutline& o) {
    // The start is the point where the last corner is left, so the contour closes there without an
    // extra side.
    o.Start(x0, y0 + r);
    for (const TCorner& c : corners) {
      o.Line(c.ax, c.ay);
      // The inner point: the centre of the rounded corner, the notch's corner.
      const double ix = c.ax + c.dx - c.kx, iy = c.ay + c.dy - c.ky;
      switch (kind) {
        // In that example the rounded corner turns about (5, 45) from 180 to 90 degrees, clockwise
        // like the contour. The inner arc turns about K itself from -90 to 0 degrees, the other
        // way, and so cuts into the box. Both end on D.
        case kRectCornerArc: o.Arc(r, r, std::atan2(c.ay - iy, c.ax - ix), -kPi / 2.0); break;
        case kRectCornerInnerArc: o.Arc(r, r, std::atan2(c.ay - c.ky, c.ax - c.kx), kPi / 2.0); break;
        case kRectCornerNotch:
          o.Line(ix, iy);
          o.Line(c.dx, c.dy);
          break;
        // Kinds without a case of their own get a straight bevel from A to D.
        default: o.Line(c.dx, c.dy); break;
      }
    }
    // The pivot is the reference point, not the middle of the box, so the point the user gave
    // stays in place when the box is turned.
    o.Close(p.x, p.y, double(p.angle) * kDegree);
  });
}

namespace {

// The buffer emptied and the lower left corner of the box; false for a box
// without width or height.
bool StartBoxShape(const TShapeBoxParams& p, std::vector<TVectorRecord>& buffer, double& x0, double& y0) {
  // Cleared before the size check, so a refused box also leaves an empty buffer.
  buffer.clear();
  if (!(p.width > 0.0f) || !(p.height > 0.0f)) return false;
  GetBoxLowerLeft(p.reference, p.width, p.height, p.x, p.y, x0, y0);
  return true;
}

}  // namespace

void BuildBoxEllipse(const TShapeBoxParams& p, std::vector<TVectorRecord>& buffer) {
  double x0 = 0.0, y0 = 0.0;
  if (!StartBoxShape(p, buffer, x0, y0)) return;
  const double w = p.width, h = p.height;
  BuildIntoBuffer(buffer, [&](TOutline& o) {
    // Starts at the right end of the horizontal axis, which is angle 0 of the arc, and makes one
    // counter-clockwise turn back to it. The half width and half height serve as radii; the tilt
    // is added only by Close.
    o.Start(x0 + w, y0 + h / 2.0);
    o.Arc(w / 2.0, h / 2.0, 0.0, 2.0 * kPi);
    o.Close(p.x, p.y, double(p.angle) * kDegree);
  });
}

void BuildRhombus(const TShapeBoxParams& p, std::vector<TVectorRecord>& buffer) {
  double x0 = 0.0, y0 = 0.0;
  if (!StartBoxShape(p, buffer, x0, y0)) return;
  const double w = p.width, h = p.height;
  BuildIntoBuffer(buffer, [&](TOutline& o) {
    // The corners are the middles of the box sides, clockwise from the left one; Close adds the
    // last side.
    o.Start(x0, y0 + h / 2.0);
    o.Line(x0 + w / 2.0, y0 + h);
    o.Line(x0 + w, y0 + h / 2.0);
    o.Line(x0 + w / 2.0, y0);
    o.Close(p.x, p.y, double(p.angle) * kDegree);
  });
}

// --- dialogs ------------------------------------------------------------------------------------------

void PickReferencePoint(float& x, float& y) {
  // The cursor mode is shared state: it is set to 0 for the entry only and put back before the
  // result is looked at, so an abandoned entry restores it as well.
  const uint8_t savedMode = CursorMode;
  CursorMode = 0;
  TVectorRecord point{kRecLinePoint, x, y, 0.0f};
  AskPointByMouseOrTyped(GetMessageLine(kMsgPickReference), point);
  CursorMode = savedMode;
  // Leaves x and y as they were when the entry ends with button result 4 or gives no finite point.
  if (ButtonResult == 4 || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
  x = Clamped(point.x, -kCoordinateLimit, kCoordinateLimit);
  y = Clamped(point.y, -kCoordinateLimit, kCoordinateLimit);
}

void ChooseSlotKind(std::vector<TVectorRecord>& buffer) {
  buffer.clear();
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.pictureName = "LangLochAusw";
  list.pictureWidth = 50;
  list.pictureHeight = 70;
  list.title = GetMessageLine(kMsgSlotKinds);
  const TPopupEntry entries[] = {{2555, "LangLochLinear"}, {2556, "LangLochKreisf"}};
  SetPopupEntries(list, entries);
  // Preset to the first entry. A result that is neither 1 nor 2 opens no dialog and leaves the
  // buffer empty.
  list.result = 1;
  ShowPopupMenu(list);
  WaitForMouseRelease();
  if (list.result == 1) EnterStraightSlot(buffer);
  else if (list.result == 2) EnterCircularSlot(buffer);
}

void EnterStraightSlot(std::vector<TVectorRecord>& buffer) {
  buffer.clear();
  // The block is shared with the circular slot. It is read whole and written back whole, so the
  // radius, mode and angles used only there are carried along.
  TSlotParams p;
  ReadSlotParams(p);
  for (;;) {
    TInputField fields[kInputFieldEntries];
    SetRealField(fields[0], kMsgGivenX, p.x, -kCoordinateLimit, kCoordinateLimit);
    SetRealField(fields[1], kMsgGivenY, p.y, -kCoordinateLimit, kCoordinateLimit);
    SetRealField(fields[2], kMsgSlotLength, p.length, kSmallestSize, kCoordinateLimit);
    SetRealField(fields[3], kMsgSlotWidth, p.width, kSmallestSize, kCoordinateLimit);
    SetRealField(fields[4], kMsgAngle, p.angle, -360.0f, 360.0f);
    if (RunInputFormWithPicture(GetMessageLine(kMsgStraightTitle), fields, 5, 50, 22, "LangLochLinearB") == kFormCancelled)
      return;
    // Taken over before the check, so a refused form opens again with what was typed.
    p.x = fields[0].value;
    p.y = fields[1].value;
    p.length = fields[2].value;
    p.width = fields[3].value;
    p.angle = fields[4].value;
    // Equal length and width are refused too: the straight part would have no length and only a
    // circle would remain.
    if (p.length > p.width) break;
    ShowSlotRefusal();
  }
  // Reached only with accepted values; cancelling returns earlier and leaves the stored block
  // alone.
  PutParamBlock(kSlotParamBlock, &p, sizeof p);
  BuildStraightSlot(buffer, double(p.angle) * kDegree, p.width, p.length, p.y, p.x);
}

// --- the circular slot's panel ---------------------------------------------------------------------------

namespace {

constexpr int kSlotRows = 8;
constexpr int kRowReference = 1;
constexpr int kRowMode = 6;
constexpr int16_t kLabelColour = 274;
// Indexed by mode minus one, so the order must match the mode numbers.
const char* const kModeTexts[4] = {"   LW/UW", "    LW/B", "   AW/UW", "   AW/EW"};

// x1 to y2 are pixels; the columns and the first row are character cells, 8 pixels wide and 16
// high. The two boxes are filled while the panel is drawn and are needed later for the click test.
struct TSlotPanel {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int labelColumn = 0, valueColumn = 0, firstRow = 0;
  TBox cancel{}, ok{};
};

// Labels of rows 2 and 3 depend on the reference, those of rows 7 and 8 on the mode. The choices
// must agree with RowField, or a label would stand beside another field's value.
int16_t RowLabel(const TSlotParams& p, int row) {
  const bool middleMode = p.mode == kSlotMiddleSpan || p.mode == kSlotMiddleLength;
  switch (row) {
    case 1: return 2548;
    case 2: return p.reference == kSlotAtMiddle ? kMsgMiddleX : kMsgGivenX;
    case 3: return p.reference == kSlotAtMiddle ? kMsgMiddleY : kMsgGivenY;
    case 4: return 2549;
    case 5: return kMsgSlotWidth;
    case 6: return 2551;
    case 7: return middleMode ? 2534 : 2535;
    default: return p.mode == kSlotMiddleLength ? 2537 : (p.mode == kSlotStartEnd ? 2538 : 2536);
  }
}

// The field of block 57 a real row edits (0 for the choice rows) and its limits.
enum TSlotField { kNoField, kFieldX, kFieldY, kFieldRadius, kFieldWidth, kFieldMiddle, kFieldStart, kFieldLength,
                  kFieldEnd, kFieldSpan };

// Rows 7 and 8 edit different fields depending on the mode, so the answer holds only until the
// mode changes. Row 8 is the length in the middle and length mode, the end angle in the start and
// end mode, otherwise the span. The default limits are those of x and y.
TSlotField RowField(const TSlotParams& p, int row, float& low, float& high) {
  low = -kCoordinateLimit;
  high = kCoordinateLimit;
  switch (row) {
    case 2: return kFieldX;
    case 3: return kFieldY;
    case 4: low = kSmallestSize; return kFieldRadius;
    case 5: low = kSmallestSize; return kFieldWidth;
    case 7:
      low = -360.0f;
      high = 360.0f;
      return p.mode == kSlotMiddleSpan || p.mode == kSlotMiddleLength ? kFieldMiddle : kFieldStart;
    case 8:
      if (p.mode == kSlotMiddleLength) {
        low = kSmallestSize;
        return kFieldLength;
      }
      low = p.mode == kSlotStartEnd ? -360.0f : kSmallestSpan;
      high = 360.0f;
      return p.mode == kSlotStartEnd ? kFieldEnd : kFieldSpan;
    default: return kNoField;
  }
}

// Block 57 is packed: its floats are read and written by value.
float GetSlotField(const TSlotParams& p, TSlotField f) {
  switch (f) {
    case kFieldX: return p.x;
    case kFieldY: return p.y;
    case kFieldRadius: return p.radius;
    case kFieldWidth: return p.width;
    case kFieldMiddle: return p.middle;
    case kFieldStart: return p.start;
    case kFieldLength: return p.length;
    case kFieldEnd: return p.end;
    case kFieldSpan: return p.span;
    default: return 0.0f;
  }
}

void SetSlotField(TSlotParams& p, TSlotField f, float v) {
  switch (f) {
    case kFieldX: p.x = v; break;
    case kFieldY: p.y = v; break;
    case kFieldRadius: p.radius = v; break;
    case kFieldWidth: p.width = v; break;
    case kFieldMiddle: p.middle = v; break;
    case kFieldStart: p.start = v; break;
    case kFieldLength: p.length = v; break;
    case kFieldEnd: p.end = v; break;
    case kFieldSpan: p.span = v; break;
    default: break;
  }
}

// The table lookup needs a mode from 1 to 4, which ReadSlotParams and the choice row both keep to.
std::string RowText(TSlotParams& p, int row) {
  if (row == kRowReference) return GetMessageText(p.reference == kSlotAtMiddle ? kMsgMiddle : kMsgArcCentre, 8);
  if (row == kRowMode) return kModeTexts[p.mode - 1];
  float low = 0, high = 0;
  const TSlotField f = RowField(p, row, low, high);
  return f != kNoField ? FormatRealText(8, 3, GetSlotField(p, f)) : std::string();
}

void DrawSlotRow(const TSlotPanel& d, TSlotParams& p, int row) {
  // Rows count from 1, so row 1 lies on firstRow itself. The background is filled first because a
  // new label may be shorter than the one it replaces.
  const int line = d.firstRow + row - 1;
  FillColorRect(d.x1 + 7, 16 * line, d.x2 - 7, 16 * line + 15, plat::Rgb(192, 192, 192));
  WriteCellText(d.labelColumn, line, GetMessageLine(RowLabel(p, row)), false, kLabelColour, kLabelColour);
  DrawPlainCellButton(d.valueColumn, line, RowText(p, row), kFieldRestText, kFieldRestBox);
}

void DrawSlotPanel(TSlotPanel& d, TSlotParams& p) {
  // Background first, rows last: each step paints over the one before.
  DrawGreyDialogPanel(d.x1, d.y1, d.x2, GetMessageLine(kMsgCircularTitle), d.y2);
  DrawWhiteField(d.x1 + 4, d.y1 + 28, d.x2 - 4, d.y2 - 4, 0);
  FillColorRect(d.x1 + 6, d.y1 + 30, d.x2 - 6, d.y2 - 6, plat::Rgb(192, 192, 192));
  DrawNamedPicture("LANGLOCHKREISB", d.x1 + 12, d.y1 + 32, 115, 58, 0);
  DrawEtchedLine(d.x1 + 6, d.y1 + 92, d.x2 - 6);
  PlaceCancelButton(d.x2 - 25, d.y1 + 4, d.cancel);
  PlaceOkButton(d.x2 - 47, d.y1 + 4, d.ok);
  for (int row = 1; row <= kSlotRows; ++row) DrawSlotRow(d, p, row);
}

// A popup of choices below the row; the entry chosen or 0.
int ChooseFromPopup(const TSlotPanel& d, int row, int16_t title, int16_t first, int count) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(d.valueColumn * 8);
  list.y = int16_t(16 * (d.firstRow + row - 1) + 18);
  list.title = GetMessageLine(title);
  // The captions must be consecutive messages starting at first. The caller stores the entry
  // number directly as reference or mode, so their order must follow those numbers.
  for (int i = 0; i < count; ++i) list.captions[i] = GetMessageLine(int16_t(first + i));
  list.result = 1;
  ShowPopupMenu(list);
  WaitForMouseRelease();
  return list.result >= 1 && list.result <= count ? list.result : 0;
}

// The key loop of the reference and mode rows; the exit code as the cell fields give it.
uint8_t EditSlotChoiceRow(const TSlotPanel& d, TSlotParams& p, int row) {
  const int line = d.firstRow + row - 1;
  uint8_t exitCode = 0;
  // Drawn in the edit colours to mark the active row; RunSlotPanel puts the rest colours back when
  // it redraws the rows.
  DrawCellButton(d.valueColumn, line, RowText(p, row), false, kFieldEditText, kFieldEditBackground);
  WaitForMouseRelease();
  while (exitCode == 0) {
    const uint8_t key = PollChoiceKey(exitCode, true);
    // Goes back to the loop test, where a set exit code ends the loop. It also keeps 0 away from
    // strchr below, which would find the string's terminator and yield mode 5.
    if (key == 0) continue;
    if (row == kRowReference) {
      if (key == 'Z') p.reference = kSlotAtCentre;
      else if (key == 'M') p.reference = kSlotAtMiddle;
    } else {
      // Digit and letter of each mode stand side by side, so half the position gives the mode: 'A'
      // is at position 5, 5 / 2 = 2, mode 3. Other keys change nothing.
      const char* const keys = "1L2B3A4E";
      const char* at = std::strchr(keys, key);
      if (at != nullptr) p.mode = uint8_t((at - keys) / 2 + 1);
    }
    DrawCellButton(d.valueColumn, line, RowText(p, row), false, kFieldEditText, kFieldEditBackground);
  }
  // Exit code 9 opens the popup instead. RunSlotPanel has no case for 9, so the same row stays
  // active afterwards, with the new choice shown. A popup result of 0 keeps the old value.
  if (exitCode == 9) {
    const int chosen = row == kRowReference ? ChooseFromPopup(d, row, 2539, 2540, 2) : ChooseFromPopup(d, row, 2542, 2543, 4);
    if (chosen != 0) {
      if (row == kRowReference) p.reference = uint8_t(chosen);
      else p.mode = uint8_t(chosen);
    }
  }
  return exitCode;
}

uint8_t EditSlotRealRow(const TSlotPanel& d, TSlotParams& p, int row) {
  float low = 0, high = 0;
  const TSlotField f = RowField(p, row, low, high);
  uint8_t exitCode = 0;
  // A choice row has no number to edit; the code returned is the one RunSlotPanel takes as cancel.
  if (f == kNoField) return 3;
  // The editor works on a local copy because the packed field is handed over by value. Note that
  // EditRealField takes the upper limit before the lower.
  float v = GetSlotField(p, f);
  EditRealField(v, d.valueColumn, d.firstRow + row - 1, high, low, 3, exitCode);
  SetSlotField(p, f, Clamped(v, low, high));
  // On leaving the length row a length below twice the width is raised to it: with width 10 an
  // entered 15 becomes 20.
  if (row == 8 && p.mode == kSlotMiddleLength && p.length < 2.0f * p.width) p.length = 2.0f * p.width;
  return exitCode;
}

// The row under the mouse, 0 none.
int HitSlotRow(const TSlotPanel& d) {
  // Tests the whole row across the panel, label included, so a click on the label also selects the
  // field.
  for (int row = 1; row <= kSlotRows; ++row) {
    const int line = d.firstRow + row - 1;
    if (MouseX >= d.x1 + 6 && MouseX <= d.x2 - 6 && MouseY >= 16 * line && MouseY <= 16 * line + 15) return row;
  }
  return 0;
}

// Runs the panel until OK (true) or cancel (false).
bool RunSlotPanel(TSlotParams& p) {
  TSlotPanel d;
  int16_t cx = 0, cy = 0;
  GetWindowCentreCell(cx, cy);
  // The panel is 320 pixels wide around the window's centre. The cell positions are derived from
  // the pixel corners by whole-number division, so the rows sit on the character grid and not at a
  // fixed pixel distance from the frame.
  d.x1 = cx - 160;
  d.y1 = cy - 112;
  d.x2 = cx + 160;
  d.y2 = cy + 123;
  d.labelColumn = d.x1 / 8 + 1;
  d.valueColumn = d.x2 / 8 - 9;
  d.firstRow = d.y1 / 16 + 6;
  TPopupFrame frame{};
  frame.left = int16_t(d.x1);
  frame.right = int16_t(d.x2);
  frame.top = int16_t(d.y1);
  frame.bottom = int16_t(d.y2);
  frame.lines = int16_t(LinesForHeight(d.y2 - d.y1 + 1));
  OpenPopupFrame(frame);
  DrawSlotPanel(d, p);
  int row = 1;
  int result = 0;  // 1 OK, -1 cancel
  while (result == 0) {
    // Tested before each row is edited, so a request to close ends the panel as a cancel and still
    // passes the clean-up below the loop.
    if (CloseRequested) {
      result = -1;
      break;
    }
    const uint8_t code = row == kRowReference || row == kRowMode ? EditSlotChoiceRow(d, p, row) : EditSlotRealRow(d, p, row);
    // All rows are redrawn, since a change of reference or mode in one row alters labels and
    // values of others.
    for (int r = 1; r <= kSlotRows; ++r) DrawSlotRow(d, p, r);
    // Code 2 with the button down is a click: on OK, cancel or a row. A click elsewhere keeps the
    // current row. Without the button, code 2 moves on to the next row like code 5.
    if (code == 2 && MouseButtonState == 2) {
      if (IsClickInBox(d.ok)) result = 1;
      else if (IsClickInBox(d.cancel)) result = -1;
      else if (const int hit = HitSlotRow(d); hit != 0) row = hit;
      WaitForMouseRelease();
      continue;
    }
    switch (code) {
      // Moving stops at the first and last row and does not wrap round.
      case 2: case 5: row = std::min(row + 1, kSlotRows); break;
      case 4: row = std::max(row - 1, 1); break;
      case 3: result = -1; break;
      case 8: result = 1; break;
      default: break;
    }
  }
  // Both ways out come through here, so the frame opened above is closed after OK and cancel
  // alike.
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  return result == 1;
}

}  // namespace

void EnterCircularSlot(std::vector<TVectorRecord>& buffer) {
  buffer.clear();
  TSlotParams p;
  ReadSlotParams(p);
  for (;;) {
    // The panel edits p in place. On cancel p is dropped without being stored, and the buffer
    // stays empty.
    if (!RunSlotPanel(p)) return;
    // Stored before the geometry is checked, so a refused slot is kept in the block as well, and
    // the panel opens again with the same values.
    PutParamBlock(kSlotParamBlock, &p, sizeof p);
    double span = 0, middle = 0, cx = 0, cy = 0;
    if (ComputeCircularSlot(p, span, middle, cx, cy) && BuildCircularSlot(buffer, span, middle, p.width, p.radius, cy, cx))
      return;
    ShowSlotRefusal();
  }
}

// --- rectangles, ellipse and rhombus ----------------------------------------------------------------------

namespace {

// Runs the form of block 59 until the values are accepted (true) or the form
// is cancelled; a middle click in the x or y field picks the reference point
// and shows the form again.
bool AskShapeBox(TShapeBoxParams& p, bool withCorner, const std::string& title, const std::string& picture) {
  for (;;) {
    // The fields are rebuilt on each pass from p, which carries the typed values and a picked
    // point into the next showing.
    TInputField fields[kInputFieldEntries];
    int n = 0;
    SetRealField(fields[n++], kMsgBoxWidth, p.width, kSmallestBoxSize, kCoordinateLimit);
    SetRealField(fields[n++], kMsgBoxHeight, p.height, kSmallestBoxSize, kCoordinateLimit);
    if (withCorner) SetRealField(fields[n++], kMsgCornerSize, p.corner, kSmallestBoxSize, kLargestCorner);
    const int referenceField = n;
    SetReferenceField(fields[n++], p.reference);
    // Depends on whether the corner field is present: with it x is field 5, without it field 4.
    // Reading back by xField keeps y and angle right in both cases.
    const int xField = n + 1;  // 1-based number of the x field
    SetRealField(fields[n++], kMsgReferenceX, p.x, -kCoordinateLimit, kCoordinateLimit);
    SetRealField(fields[n++], kMsgReferenceY, p.y, -kCoordinateLimit, kCoordinateLimit);
    SetRealField(fields[n++], kMsgBoxAngle, p.angle, kLowestBoxAngle, 360.0f);
    const uint8_t code = RunInputFormWithPicture(title, fields, uint8_t(n), 114, 58, picture);
    if (code == kFormCancelled) return false;
    int i = 0;
    // Read back before the exit code is looked at, so a pick in the middle of the entry does not
    // lose what was typed in the other fields.
    p.width = fields[i++].value;
    p.height = fields[i++].value;
    if (withCorner) p.corner = fields[i++].value;
    p.reference = ReferenceOf(fields[referenceField].value);
    p.x = fields[xField - 1].value;
    p.y = fields[xField].value;
    p.angle = fields[xField + 1].value;
    if (code == kFormPick) {
      // The form reports the number of the field it was left from in the lower limit of its result
      // entry. A pick from a field other than x or y just shows the form again.
      if (IsPickField(int(std::lround(fields[kInputResultEntry].lowerLimit)), xField)) {
        float x = p.x, y = p.y;  // the block is packed
        PickReferencePoint(x, y);
        p.x = x;
        p.y = y;
      }
      continue;
    }
    // Checked only on acceptance, so width, height and corner can be typed in any order without a
    // refusal in between.
    if (withCorner && !CornerSizeFits(p.width, p.height, p.corner)) {
      ShowTitledMessage(GetMessageLine(kMsgCornerTooLarge));
      continue;
    }
    return true;
  }
}

}  // namespace

void EnterCornerRectangle(int kind, std::vector<TVectorRecord>& buffer) {
  buffer.clear();
  static const char* const kPictures[4] = {"_GRECKRAUSSEN", "_GRECKRInnen", "_GRECKRSchraeg", "_GRECKRInnenEc"};
  static const int16_t kTitles[4] = {2747, 2748, 2749, 2793};
  // Must come before the tables are used: kind minus one is the index into both.
  if (kind < kRectCornerArc || kind > kRectCornerNotch) return;
  TShapeBoxParams p;
  ReadShapeBoxParams(p);
  if (!AskShapeBox(p, true, GetMessageLine(kTitles[kind - 1]), kPictures[kind - 1])) return;
  // Stored only once the form is accepted. The ellipse and rhombus use the same block, so the size
  // entered here is their next preset.
  PutParamBlock(kShapeBoxParamBlock, &p, sizeof p);
  BuildCornerRectangle(p, kind, buffer);
}

void EnterEllipseOrRhombus(int kind, std::vector<TVectorRecord>& buffer) {
  buffer.clear();
  if (kind != kBoxEllipse && kind != kBoxRhombus) return;
  TShapeBoxParams p;
  // The form for these two shapes has no corner field; the corner size read here goes back
  // unchanged when the block is written.
  ReadShapeBoxParams(p);
  const bool ellipse = kind == kBoxEllipse;
  if (!AskShapeBox(p, false, GetMessageLine(ellipse ? kMsgEllipse : kMsgRhombus), ellipse ? "_GRECKRELLIPSE" : "_GRECKRAUTE"))
    return;
  PutParamBlock(kShapeBoxParamBlock, &p, sizeof p);
  if (ellipse) BuildBoxEllipse(p, buffer);
  else BuildRhombus(p, buffer);
}
