// Measuring and placing text lines.
#include "text/text_placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "frame/math_constants.h"
#include "frame/window_draw.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "text/kerning.h"
#include "view/view_transform.h"

namespace {

// A percentage of the job head as a factor. A head that was never filled in
// (zero) or holds no number counts as 100 percent, so a toggle and its undo
// stay finite and cancel.
double PercentFactor(float percent) {
  return std::isfinite(percent) && percent > 0.0f ? percent / 100.0 : 1.0;
}

// A computed value as a record float; a value no float holds becomes 0.
float ToRecordFloat(double v) {
  if (!std::isfinite(v)) return 0.0f;
  return static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
}

std::string FontNameOf(const TTextParams& params) {
  // The first byte holds the length; the cap keeps a larger value from reading past 12 name
  // characters.
  const int n = std::min<int>(params.fontName[0], 12);
  return std::string(reinterpret_cast<const char*>(params.fontName + 1), size_t(n));
}

// Vertical shift of the alignment: 0 bottom, H / 2 middle, H top.
double VerticalShift(uint8_t alignment, double height) {
  // The top two bits decide. 'L' is 76 and gives 1, the bottom; 76 + 64 = 140 gives 2, the middle;
  // 76 + 128 = 204 gives 3, the top.
  switch (alignment >> 6) {
    case 2: return height / 2.0;
    case 3: return height;
    default: return 0.0;
  }
}

enum THorizontal { kHorLeft, kHorCentre, kHorRight };
THorizontal HorizontalChoice(uint8_t alignment) {
  // 26 and 18 are the low six bits of 'Z' (90) and 'R' (82); other values count as left.
  switch (alignment & 63) {
    case 26: return kHorCentre;
    case 18: return kHorRight;
    default: return kHorLeft;
  }
}

// Inner points of an arc drawn as a polyline beyond a few full turns only
// redraw the same circle; this bounds the work for a tiny radius.
constexpr double kMaxArcSteps = 20000.0;

}  // namespace

void MeasureTextLine(const TTextJobHead& head, TTextParams& params, double& height, double& width) {
  const double h = params.height;
  // Glyph widths count in tenths of the text height: at height 5 the unit is 0.5, and a glyph of
  // width 6 advances 3 at factor 1.
  double u = h / 10.0;
  double lastUnit = u;
  // 'B' is measured at factor 1 because its real factor is worked out from the result below.
  const double f = params.kind == 'B' ? 1.0 : params.widthFactor;
  double factor = f;
  double spacing = params.spacing;
  double gap = 0.0;
  bool wideSpacing = false, larger = false, smaller = false, wideChars = false;
  const double largerFactor = PercentFactor(head.largerPercent);
  const double smallerFactor = PercentFactor(head.smallerPercent);
  const double widenFactor = PercentFactor(head.widenPercent);
  const double wordSpace = std::isfinite(head.wordSpaceFactor) ? head.wordSpaceFactor : 1.0;
  width = 0.0;

  const int length = params.text[0];
  // A length byte outside the range is treated like an empty text, which ends at the minimum
  // width.
  if (length >= 1 && length <= kTextMaxChars) {
    LoadFontFile(FontNameOf(params));
    const uint8_t* text = params.text + 1;
    for (int i = 0; i < length; ++i) {
      const uint8_t c = text[i];
      switch (c) {
        case 4: case 15: case 30: case 31:
          break;
        case 19:
          wideSpacing = !wideSpacing;
          spacing = wideSpacing ? params.spacing * widenFactor : params.spacing;
          break;
        case 24:
          // Multiplying and dividing u, instead of resetting it, lets the larger and smaller codes
          // overlap: switching one off leaves the other in force.
          larger = !larger;
          u = larger ? u * largerFactor : u / largerFactor;
          break;
        case 25:
          smaller = !smaller;
          u = smaller ? u * smallerFactor : u / smallerFactor;
          break;
        case 26:
          // This code and the next shift by half a unit of the character measured last, not of the
          // size now switched on.
          width += 0.5 * lastUnit * factor;
          break;
        case 27:
          width -= 0.5 * lastUnit * factor;
          break;
        case 29:
          wideChars = !wideChars;
          factor = wideChars ? f * widenFactor : f;
          break;
        default: {
          uint8_t changed = 0;
          const uint8_t mapped = params.capitals == 'G' ? ToUpperCaseOem(c, changed) : c;
          if (mapped < 32) break;
          // With capitals 'G', a letter that had to be converted is measured at the smaller size,
          // while one that already was a capital keeps the full size.
          lastUnit = changed ? u * smallerFactor : u;
          // Layout codes are skipped so that kerning pairs a character with the next one that is
          // not such a code. The last character has no successor and gets no gap.
          int next = i + 1;
          while (next < length && IsTextLayoutCode(text[next])) ++next;
          gap = next < length ? (GetKerningValue(mapped, text[next]) / 10.0 + spacing) * lastUnit * factor : 0.0;
          double advance = GetGlyphWidth(mapped) * lastUnit * factor;
          if (mapped == ' ') advance *= wordSpace;
          width += advance + gap;
          break;
        }
      }
    }
    // gap is still set here if the last measured character was followed only by codes that add no
    // width of their own, such as an unhandled control code; the space towards them is taken off
    // again.
    width -= gap;
  }
  height = h;
  // An empty text or a sum that is no number becomes 0.01, so the divisions by width below never
  // meet zero.
  if (!std::isfinite(width) || std::fabs(width) < 0.01) width = 0.01;

  switch (params.kind) {
    case 'B':
      // A text measured at 20 with a text width of 30 gets the factor 1.5.
      params.widthFactor = width > 0.0 ? ToRecordFloat(params.textWidth / width) : 1.0f;
      width = params.textWidth;
      break;
    case 'T':
      // A text measured at 40 with a text width of 30 has its factor multiplied by 0.75. The
      // reduced factor is stored in params and never raised again here, even if the text gets
      // shorter later.
      if (width > params.textWidth) params.widthFactor = ToRecordFloat(params.widthFactor * params.textWidth / width);
      width = params.textWidth;
      break;
    case 'V':
      params.textWidth = ToRecordFloat(width);
      break;
    default:
      break;
  }
}

// Settles the widths in params, moves the text point by the vertical alignment, then builds either
// a slanted and turned box or two arcs. Everything is computed in doubles and local arrays first,
// so the placement still holds the old values when its old outline is drawn.
void ComputeTextPlacement(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                          int16_t penMode, int16_t colour, bool draw) {
  double r = std::fabs(double(params.radius));
  double h = 0.0, w = 0.0;
  MeasureTextLine(head, params, h, w);

  const double a = params.angle * kPi / 180.0;
  const bool reverse = params.direction == 'N';
  const double aRef = reverse ? a + kPi / 2.0 : a - kPi / 2.0;
  const double s = VerticalShift(params.alignment, h);
  const THorizontal horizontal = HorizontalChoice(params.alignment);

  double cx = params.x, cy = params.y;
  // With a negative radius the text point is the centre of the circle: going out by the full
  // radius here, shortening r by the shift and moving back by the shift below leave the centre
  // computed further down at x, y. With a positive radius the unshifted text point lies on the
  // circle.
  if (params.radius < 0.0f) {
    const double r0 = r;
    r -= s;
    cx += r0 * std::cos(aRef);
    cy += r0 * std::sin(aRef);
  }
  // Tested after the shift has come off r: radius -4 with a shift of 4 is laid out as straight
  // text. This also keeps zero out of the division w / r.
  const bool straight = r == 0.0;
  if (s != 0.0) {
    // The sign follows the side on which the text stands. For straight text that is not reversed,
    // at angle 0, y = 20 and height 4, top alignment puts the lower edge at 16.
    const double t = (straight && reverse) || (!straight && !reverse) ? -s : s;
    cx += t * std::sin(a);
    cy -= t * std::cos(a);
  }

  double radius[2] = {0, 0}, start[2] = {0, 0}, sweep[2] = {0, 0};
  double corners[4][2];
  if (straight) {
    double x1 = cx;
    if (horizontal == kHorCentre) x1 -= w / 2.0;
    if (horizontal == kHorRight) x1 -= w;
    // The slant moves only the upper edge: 45 degrees at height 4 shifts it by 4.
    const double e = std::tan(params.slant * kPi / 180.0) * h;
    corners[0][0] = x1;         corners[0][1] = cy;
    corners[1][0] = x1 + w;     corners[1][1] = cy;
    corners[2][0] = x1 + w + e; corners[2][1] = cy + h;
    corners[3][0] = x1 + e;     corners[3][1] = cy + h;
    // The box is built level and then turned about the shifted text point; direction 'N' adds half
    // a turn.
    if (a != 0.0 || reverse) {
      const double turn = reverse ? a + kPi : a;
      const double c = std::cos(turn), sn = std::sin(turn);
      for (auto& p : corners) {
        const double dx = p[0] - cx, dy = p[1] - cy;
        p[0] = cx + dx * c - dy * sn;
        p[1] = cy + dx * sn + dy * c;
      }
    }
  } else {
    // The width is laid along radius r, so width 10 on radius 20 spans 0.5 radians and centred
    // text starts 0.25 before the middle.
    const double phi = w / r;
    double a1 = aRef;
    if (reverse) {
      if (horizontal == kHorCentre) a1 += phi / 2.0;
      if (horizontal == kHorRight) a1 += phi;
      // The second arc starts at the angle where the first ends and runs back, so the two arcs and
      // two joining lines close a band.
      radius[0] = r;     start[0] = a1;       sweep[0] = -phi;
      radius[1] = r + h; start[1] = a1 - phi; sweep[1] = phi;
    } else {
      if (horizontal == kHorCentre) a1 -= phi / 2.0;
      if (horizontal == kHorRight) a1 -= phi;
      radius[0] = r + h; start[0] = a1;       sweep[0] = phi;
      radius[1] = r;     start[1] = a1 + phi; sweep[1] = -phi;
    }
    const double ox = cx - r * std::cos(aRef), oy = cy - r * std::sin(aRef);
    for (int k = 0; k < 2; ++k) {
      // Corners 0 and 1 are the ends of the first arc, 2 and 3 those of the second. The outline
      // and the view test start their arcs at corners 0 and 2 and depend on this order.
      corners[2 * k][0] = ox + radius[k] * std::cos(start[k]);
      corners[2 * k][1] = oy + radius[k] * std::sin(start[k]);
      corners[2 * k + 1][0] = ox + radius[k] * std::cos(start[k] + sweep[k]);
      corners[2 * k + 1][1] = oy + radius[k] * std::sin(start[k] + sweep[k]);
    }
  }

  // With an xor pen this erases the old outline, so it must come before the fields are
  // overwritten.
  if (draw) DrawTextPlacementOutline(placement, penMode, colour);
  placement.radius1 = ToRecordFloat(radius[0]);
  placement.start1 = ToRecordFloat(start[0]);
  placement.sweep1 = ToRecordFloat(sweep[0]);
  placement.radius2 = ToRecordFloat(radius[1]);
  placement.start2 = ToRecordFloat(start[1]);
  placement.sweep2 = ToRecordFloat(sweep[1]);
  for (int i = 0; i < 4; ++i) {
    placement.corners[i][0] = ToRecordFloat(corners[i][0]);
    placement.corners[i][1] = ToRecordFloat(corners[i][1]);
  }
  placement.onCircle = straight ? 0 : 1;
  if (draw) DrawTextPlacementOutline(placement, penMode, colour);
}

void DrawTextPlacementOutline(const TTextPlacement& placement, int16_t penMode, int16_t colour) {
  if (TextFrameFlag == 0) return;
  SetDrawColorAndMode(penMode, colour);
  DrawTextOutline(placement);
}

void DrawTextOutline(const TTextPlacement& placement) {
  float p[4][2];  // by value: the placement record is packed
  std::memcpy(p, placement.corners, sizeof p);
  if (placement.onCircle == 1) {
    DrawPlacementArc(p[0][0], p[0][1], placement.radius1, placement.start1, placement.sweep1);
    LineToWorldPoint(p[2][0], p[2][1]);
    DrawPlacementArc(p[2][0], p[2][1], placement.radius2, placement.start2, placement.sweep2);
    LineToWorldPoint(p[0][0], p[0][1]);
    return;
  }
  if (p[0][0] == p[1][0] && p[0][1] == p[1][1]) return;
  MoveToWorldPoint(p[0][0], p[0][1]);
  LineToWorldPoint(p[1][0], p[1][1]);
  LineToWorldPoint(p[2][0], p[2][1]);
  LineToWorldPoint(p[3][0], p[3][1]);
  LineToWorldPoint(p[0][0], p[0][1]);
}

void DrawPlacementArc(double x, double y, double radius, double start, double sweep) {
  // The pen moves before the values are checked, so the line that follows starts at this corner
  // even when no arc can be drawn.
  MoveToWorldPoint(ToRecordFloat(x), ToRecordFloat(y));
  if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep)) return;
  const double ox = x - radius * std::cos(start), oy = y - radius * std::sin(start);
  auto lineAt = [&](double angle) {
    LineToWorldPoint(ToRecordFloat(ox + radius * std::cos(angle)), ToRecordFloat(oy + radius * std::sin(angle)));
  };
  // k is the number of steps per radian, held between 12 / pi (24 steps for a full turn) and 80;
  // the negated test also turns a value that is no number into 80. Radius times view scale 300
  // gives k = 10, so a sweep of 1.5 takes 15 steps.
  double k = std::fabs(radius) * ViewScaleX / 30.0;
  if (!(k <= 80.0)) k = 80.0;
  k = std::max(k, 12.0 / kPi);
  if (sweep < 0.0) k = -k;
  const double steps = std::fabs(sweep * k);
  if (steps > 2.0) {
    double step = 1.0 / k;
    double m = std::nearbyint(steps);
    if (m > kMaxArcSteps) {
      m = kMaxArcSteps;
      // Fewer steps must still cover the whole sweep, so the step is widened. The sign comes from
      // sweep here and from k otherwise.
      step = sweep / m;
    }
    // The loop stops short of the end, which is drawn from start + sweep itself, so rounding the
    // step count cannot move it.
    for (int32_t i = 1; i < int32_t(m); ++i) lineAt(start + i * step);
  } else {
    lineAt(start + sweep / 2.0);
  }
  lineAt(start + sweep);
}

namespace {

// Widens the box by the points where an arc from (x, y) crosses the
// directions 0, 90, 180 and 270 degrees of its centre: with its ends, they
// bound the arc.
void WidenByArc(double x, double y, double radius, double start, double sweep, double box[4]) {
  if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep) || radius == 0.0) return;
  const double ox = x - radius * std::cos(start), oy = y - radius * std::sin(start);
  const double from = std::min(start, start + sweep), to = std::max(start, start + sweep);
  // From a full turn on, the box is that of the whole circle.
  if (to - from >= 2.0 * kPi) {
    box[0] = std::min(box[0], ox - std::fabs(radius)), box[1] = std::max(box[1], ox + std::fabs(radius));
    box[2] = std::min(box[2], oy - std::fabs(radius)), box[3] = std::max(box[3], oy + std::fabs(radius));
    return;
  }
  // Less than a full turn crosses at most four of them (counted, so that a
  // start angle too large for a quarter turn to change it still ends).
  const double first = std::ceil(from / (kPi / 2.0));
  // From 0.5 to 2.0 radians the first quarter is 1, at about 1.571, which widens the box; the
  // next, at about 3.142, is past the end.
  for (int k = 0; k < 4 && (first + k) * (kPi / 2.0) <= to; ++k) {
    const double turn = (first + k) * (kPi / 2.0);
    const double px = ox + radius * std::cos(turn), py = oy + radius * std::sin(turn);
    box[0] = std::min(box[0], px), box[1] = std::max(box[1], px);
    box[2] = std::min(box[2], py), box[3] = std::max(box[3], py);
  }
}

}  // namespace

bool IsTextPlacementOutsideView(const TTextPlacement& placement) {
  float p[4][2];  // by value: the placement record is packed
  std::memcpy(p, placement.corners, sizeof p);
  double box[4] = {p[0][0], p[0][0], p[0][1], p[0][1]};  // min x, max x, min y, max y
  for (const auto& c : p) {
    box[0] = std::min<double>(box[0], c[0]), box[1] = std::max<double>(box[1], c[0]);
    box[2] = std::min<double>(box[2], c[1]), box[3] = std::max<double>(box[3], c[1]);
  }
  // Text on a circle lies along its arcs, which may bulge far beyond the
  // corners: a band over the top of a circle has them all at its ends.
  if (placement.onCircle == 1) {
    WidenByArc(p[0][0], p[0][1], placement.radius1, placement.start1, placement.sweep1, box);
    WidenByArc(p[2][0], p[2][1], placement.radius2, placement.start2, placement.sweep2, box);
  }
  return box[1] < WorldXMin || box[0] > WorldXMax || box[3] < WorldYMin || box[2] > WorldYMax;
}

// params is not only read: measuring stores the settled width factor or text width in it. The pen
// mode and colour have no effect because draw is false.
bool PlaceTextLine(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement) {
  placement = TTextPlacement{};
  ComputeTextPlacement(head, params, placement, 13, 3, false);
  return true;
}
