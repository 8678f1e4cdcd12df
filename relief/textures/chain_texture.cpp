// The chain.
// Sections: link shapes; laying along contours; the computation; the
// dialog; entry and replay.
#include "relief/textures/chain_texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_tolerances.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_shapes.h"
#include "ui/spin_value.h"
#include "view/world_lines.h"

// --- link shapes -------------------------------------------------------------------------------------

namespace {

constexpr int16_t kChainLinkColour = 13;
constexpr int kRampPoints = 8;
// Eight steps of r / 16 make a ramp r / 2 long.
constexpr double kRampPart = 16;  // ramp points r / 16 apart

// Points of an elliptic arc after its start, as SampleEllipticArc gives them.
void AppendArc(std::vector<TVectorRecord>& out, double x0, double y0, double rx, double ry, double a0, double sweep,
               uint8_t type, double zPerY) {
  // SampleEllipticArc writes its points here and hands their count back in n.
  std::vector<TVectorRecord> buffer(size_t(kMaxSampledPoints) + 2);
  int32_t n = 0;
  SampleEllipticArc(buffer.data(), n, float(x0), float(y0), 0, float(rx), float(ry), float(a0), float(sweep));
  // The count is held to the buffer's size, so the loop can't read past its end.
  n = std::clamp<int32_t>(n, 0, int32_t(buffer.size()));
  for (int32_t i = 0; i < n; ++i) {
    TVectorRecord r = buffer[size_t(i)];
    r.type = type;
    // A factor other than zero stands the curve upright: y turns into height and is then cleared.
    // With zPerY 2, a point at y 0.5 gets z 1 and y 0. A factor of zero keeps the curve flat in
    // plan.
    if (zPerY != 0) {
      r.z = float(zPerY * r.y);
      r.y = 0;
    } else {
      r.z = 0;
    }
    out.push_back(r);
  }
}

}  // namespace

// Closed outline around the link's own centre, lying along x: two straight sides of length a at y
// = r and y = -r, joined by half circles of radius r. With a = 4 and r = 2 it runs (-2, 2), (2,
// 2), round to (2, -2), (-2, -2) and round to the start. With a = 0 the straight sides are left
// out, since their end points would repeat the ones before, and a circle remains.
void BuildFlatLinkOutline(double a, double r, std::vector<TVectorRecord>& out) {
  out.clear();
  out.push_back({kRecContourStart, float(-a / 2), float(r), 0});
  if (a > 0) out.push_back({kRecLinePoint, float(a / 2), float(r), 0});
  AppendArc(out, a / 2, r, r, r, M_PI / 2, -M_PI, kRecLinePoint, 0);
  if (a > 0) out.push_back({kRecLinePoint, float(-a / 2), float(-r), 0});
  AppendArc(out, -a / 2, -r, r, r, -M_PI / 2, -M_PI, kRecLinePoint, 0);
}

// The bar crosses the middle of the link from one long side to the other, so it needs the same
// radius as the outline it goes with.
void BuildStudBar(double r, std::vector<TVectorRecord>& out) {
  out = {{kRecContourStart, 0, float(r), 0}, {kRecLinePoint, 0, float(-r), 0}};
}

// Side view of an upright link as a path along x, centred on 0, with the height in z; the highest
// value is twice the wire. Shape picks how the ends rise, and length is the outer length of the
// link.
void BuildUprightLinkProfile(int shape, double wire, double r, double length, std::vector<TVectorRecord>& out) {
  out.clear();
  const double half = length / 2, top = 2 * wire;
  // Without height, AppendArc would get a factor of zero and leave the arcs of shape 3 lying in
  // plan, so the plain line is used instead.
  if (wire == 0) shape = 0;
  switch (shape) {
    case 1:
      out.push_back({kRecContourStart, float(-half), 0, float(top)});
      out.push_back({kRec3DPoint, float(-half), 0, float(top)});
      out.push_back({kRec3DPoint, float(half), 0, float(top)});
      break;
    case 2:
      // The ramp covers the first r / 2 of the link. With wire 1 and r 2 its points are 0.125
      // apart and climb from 1.125 at the first to 2 at the eighth.
      out.push_back({kRecContourStart, float(-half), 0, 0});
      for (int i = 1; i <= kRampPoints; ++i)
        out.push_back({kRec3DPoint, float(-half + i * r / kRampPart), 0, float(wire * (1 + i / 8.0))});
      out.push_back({kRec3DPoint, float(half - r / 2), 0, float(top)});
      for (int i = 1; i <= kRampPoints; ++i)
        out.push_back({kRec3DPoint, float(half - r / 2 + i * r / kRampPart), 0, float(wire * (2 - i / 8.0))});
      break;
    case 3:
      out.push_back({kRecContourStart, float(-half), 0, 0});
      // A quarter ellipse of semi-axes r and 1: its second coordinate
      // times 2W is the height.
      AppendArc(out, -half, 0, r, 1, M_PI, -M_PI / 2, kRec3DPoint, top);
      out.push_back({kRec3DPoint, float(half - r), 0, float(top)});
      // Mirror of the first arc: it starts at second coordinate 1, which is full height, and comes
      // down to 0 at x = half.
      AppendArc(out, half - r, 1, r, 1, M_PI / 2, -M_PI / 2, kRec3DPoint, top);
      break;
    default:
      // Shapes outside 1..3 end here, as a level line of two plain line points; ChainStamps gives
      // a joining of 0 or less a raised base instead of hanging it from its top.
      out.push_back({kRecContourStart, float(-half), 0, float(top)});
      out.push_back({kRecLinePoint, float(half), 0, float(top)});
      break;
  }
}

// --- laying along contours ---------------------------------------------------------------------------

int32_t FitChainPairs(double length, double pitch, int compensation) {
  // Pairs of links that fit the length at this pitch. For length 47 and pitch 5 this is 4.7:
  // compensation 1 rounds to 5, 3 goes up to 5, and the others cut to 4. Compensation 3 goes up
  // only when the rest exceeds 0.05, so 4.03 stays 4.
  const double q = length / pitch / 2;
  // A pitch of zero gives infinity or not-a-number here; one pair is returned then. The 1e9 cap
  // below keeps the result within int32_t.
  if (!std::isfinite(q)) return 1;
  const double whole = std::trunc(std::min(q, 1e9));
  double k = whole;
  if (compensation == 1) k = std::nearbyint(std::min(q, 1e9));
  else if (compensation == 3) k = (q - whole <= 0.05) ? std::nearbyint(std::min(q, 1e9)) : whole + 1;
  // A contour shorter than two pitches still gets one pair.
  return int32_t(std::max(k, 1.0));
}

// Changes the link so that its pitch, 2 * (r - wire) + a, becomes the fitted one. The straight
// part takes up the difference first, and the radius gives way only when no straight part is left.
void AdjustChainLinkToPitch(double fitted, double nominal, double straight, double radius, double& a, double& r) {
  const double e = fitted - nominal;
  if (e > 0) {
    a = straight + e;
    r = radius;
  } else if (straight >= std::fabs(e)) {
    a = straight - std::fabs(e);
    r = radius;
  } else {
    a = 0;
    // The radius counts twice in the pitch, hence the half. With nominal 10, fitted 9 and straight
    // 0.5, half a unit comes off the straight part and the radius shrinks by 0.25.
    r = radius - (std::fabs(e) - straight) / 2;
  }
}

namespace {

// The three paths of one link about its own centre. They are built once per contour, because
// equalising may give each contour its own straight length and radius.
struct TChainShapes {
  std::vector<TVectorRecord> outline, stud, side;
};

// Turns a shape by phi about its centre, moves it to (mx, my) and appends it to the list; z is
// carried over unchanged.
void AppendChainLinkRecords(const std::vector<TVectorRecord>& shape, double phi, double mx, double my,
                            std::vector<TVectorRecord>& list, bool draw, bool& overflow) {
  // Tested before anything is appended, so a list never ends in part of a shape. The flag ends the
  // loops in LayChainAlongContour and LayChainLinks.
  if (list.size() + shape.size() > kChainListLimit) {
    overflow = true;
    return;
  }
  const double c = std::cos(phi), s = std::sin(phi);
  const size_t first = list.size();
  for (const TVectorRecord& p : shape) {
    TVectorRecord r = p;
    r.x = float(mx + p.x * c - p.y * s);
    r.y = float(my + p.x * s + p.y * c);
    list.push_back(r);
  }
  if (!draw) return;
  SetLinePenMode(kCopyMode, kChainLinkColour);
  for (size_t i = first; i < list.size(); ++i) {
    if (i == first) MovePenToWorldPoint(list[i].x, list[i].y);
    else DrawLineToWorldPoint(list[i].x, list[i].y);
  }
}

// Puts one link on the chord from a to b, centred on its midpoint, and switches flat so that the
// next link is of the other sort.
void PlaceChainLink(const TVectorRecord& a, const TVectorRecord& b, const TChainShapes& shapes, bool& flat,
                    bool draw, TChainLinks& links) {
  const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
  // Equal x would divide by zero, so a vertical chord is set to a right angle. The arctangent
  // gives the slope of the line, not its direction: a chord from (10, 0) to (0, 0) yields 0, just
  // like the reverse.
  const double phi = a.x == b.x ? M_PI / 2 : std::atan((double(b.y) - a.y) / (double(b.x) - a.x));
  if (flat) {
    AppendChainLinkRecords(shapes.outline, phi, mx, my, links.flat, draw, links.overflow);
    AppendChainLinkRecords(shapes.stud, phi, mx, my, links.studs, draw, links.overflow);
  } else {
    AppendChainLinkRecords(shapes.side, phi, mx, my, links.upright, draw, links.overflow);
  }
  ++links.links;
  flat = !flat;
}

double XYDistance(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// Walks the contour and cuts it into steps of one pitch measured along the line; each step's two
// ends give the chord of one link. Fewer than two records place nothing.
void LayChainAlongContour(const TVectorRecord* r, int32_t k, const TChainParams& p, bool draw, TChainLinks& links) {
  if (k < 2) return;
  // Neighbouring links overlap by the wire at both ends, so the pitch is shorter than the link.
  // With radius 2, wire 0.5 and straight 4 it is 7, while the outer length passed for the side
  // view is 8.
  const double nominal = 2 * (double(p.linkRadius) - p.linkStrength) + p.linkLength;
  double pitch = nominal, a = p.linkLength, radius = p.linkRadius;
  if (p.equalising != 0) {
    double length = 0;
    for (int32_t i = 1; i < k; ++i) length += XYDistance(r[i - 1], r[i]);
    // The length is divided into whole pairs, so a flat start is matched by an upright end. Length
    // 47 with nominal 7 and equalising 1 gives 3 pairs, a pitch of 7.833 and a straight part
    // longer by 0.833.
    pitch = length / (2.0 * FitChainPairs(length, nominal, p.equalising));
    AdjustChainLinkToPitch(pitch, nominal, p.linkLength, p.linkRadius, a, radius);
  }
  // A pitch without length would place links without end.
  if (!(pitch > kChainMinimumPitch) || !std::isfinite(pitch)) return;
  TChainShapes shapes;
  BuildFlatLinkOutline(a, radius, shapes.outline);
  BuildStudBar(radius, shapes.stud);
  BuildUprightLinkProfile(p.linkJoining, p.linkStrength, radius, 2 * radius + a, shapes.side);
  bool flat = true;
  // start is where the current link begins, q the point reached so far, and d the distance along
  // the contour between them.
  TVectorRecord start = r[0], q = r[0];
  double d = 0;
  for (int32_t i = 1; i < k && !links.overflow;) {
    const TVectorRecord& n = r[i];
    const double s = XYDistance(q, n);
    // The link ends inside this segment. As d is below the pitch here, s can't be zero in the
    // division. With pitch 7, d 5 and s 10, t is 0.2; the walk goes on from that point towards the
    // same record, so a long segment can take several links.
    if (d + s > pitch) {
      const double t = (pitch - d) / s;
      const TVectorRecord e{kRecLinePoint, float(q.x + t * (double(n.x) - q.x)), float(q.y + t * (double(n.y) - q.y)), 0};
      PlaceChainLink(start, e, shapes, flat, draw, links);
      start = q = e;
      d = 0;
      continue;  // the same record again
    }
    d += s;
    q = n;
    // The link ends exactly on a record, which then starts the next one. Resetting d keeps it
    // below the pitch for the next segment.
    if (d == pitch) {
      PlaceChainLink(start, n, shapes, flat, draw, links);
      start = n;
      d = 0;
    }
    ++i;
  }
  // A last step that falls short by less than half a wire still gets its link, so rounding in an
  // equalised pitch doesn't drop the final one. With pitch 7 and wire 0.5, a rest above 6.75
  // counts.
  if (!links.overflow && d > pitch - double(p.linkStrength) / 2) PlaceChainLink(start, r[k - 1], shapes, flat, draw, links);
}

}  // namespace

// Splits the records at each contour start and lays every piece separately, beginning with a flat
// link each time. Links from an earlier call are discarded.
void LayChainLinks(const TVectorRecord* records, int32_t count, const TChainParams& p, bool draw, TChainLinks& links) {
  links = TChainLinks{};
  int32_t first = 0;
  // The loop runs one step past the last record to finish the last contour; i < count is tested
  // first, so that step reads no record.
  for (int32_t i = 1; i <= count && !links.overflow; ++i) {
    if (i < count && records[i].type != kRecContourStart) continue;
    LayChainAlongContour(records + first, i - first, p, draw, links);
    first = i;
  }
}

// The comparisons are written so that not-a-number fails them. Holding the wire to a third of the
// radius keeps the nominal pitch at 4/3 of the radius or more. The wire needs no test for
// infinity, since the finite radius bounds it.
bool ChainParamsUsable(int32_t count, const TChainParams& p) {
  return count >= 2 && p.linkRadius >= 0.1f && p.linkStrength >= 0.05f && p.linkStrength <= p.linkRadius / 3 &&
         std::isfinite(p.linkRadius) && std::isfinite(p.linkLength) && p.linkLength >= 0 &&
         std::isfinite(p.middlePart) && std::isfinite(p.lowerLimit);
}

// --- the computation -------------------------------------------------------------------------------------

namespace {

// The corners start inside out, so the first record sets both. An empty list would keep them that
// way; ChainStamps passes on only lists with records.
TExtentsPair ChainListBox(const std::vector<TVectorRecord>& list) {
  TExtentsPair box{{kRecMinCorner, 0, 0}, {kRecMaxCorner, 0, 0}};
  float x0 = kBoxStartValue, y0 = kBoxStartValue, x1 = -kBoxStartValue, y1 = -kBoxStartValue;
  for (const TVectorRecord& r : list) {
    x0 = std::min(x0, float(r.x));
    y0 = std::min(y0, float(r.y));
    x1 = std::max(x1, float(r.x));
    y1 = std::max(y1, float(r.y));
  }
  box.minCorner = {kRecMinCorner, x0, y0};
  box.maxCorner = {kRecMaxCorner, x1, y1};
  return box;
}

// One list's stamp: its profile kind at size, based at base, hung from the
// profile's top when hang is set (the path's z is then the wire's top).
struct TChainStamp {
  // Points into the TChainLinks given to ChainStamps, which must outlive the stamp.
  std::vector<TVectorRecord>* list;
  float size;
  float base;
  uint8_t hang;
};

// Lists the stamps in the order flat links, bars, upright links, leaving out empty lists. Both the
// 16-bit and the float computation work from it, so a change here reaches both.
std::vector<TChainStamp> ChainStamps(TChainLinks& links, const TChainParams& p) {
  std::vector<TChainStamp> stamps;
  // The bar's size is a share of the wire, at most 1: a share of 0.5 on wire 2 gives size 1. Zero
  // or less leaves the bars out.
  const float m = std::min(p.middlePart, 1.0f);
  if (!links.flat.empty()) stamps.push_back({&links.flat, p.linkStrength, p.lowerLimit, 0});
  if (!links.studs.empty() && m > 0) stamps.push_back({&links.studs, m * p.linkStrength, p.lowerLimit, 0});
  if (!links.upright.empty()) {
    if (p.linkJoining <= 0) stamps.push_back({&links.upright, p.linkStrength, p.lowerLimit + p.linkStrength, 0});
    else stamps.push_back({&links.upright, p.linkStrength, p.lowerLimit, 1});
  }
  return stamps;
}

bool LayChainLinksChecked(const TVectorRecord* records, int32_t count, const TChainParams& p, bool echo,
                          TChainLinks& links) {
  LayChainLinks(records, count, p, echo, links);
  if (!links.overflow) return true;
  ShowMessageNumber(kMsgTooManyRecords);
  return false;
}

}  // namespace

// The links are laid and counted before the work buffer is opened, so unusable values or too many
// records end the call with ErrorCode 1 and the buffer unopened.
void LayChainIntoWorkRows(const TVectorRecord* records, int32_t count, const TChainParams& p, bool echo) {
  ErrorCode = 0;
  if (!ChainParamsUsable(count, p)) {
    ErrorCode = 1;
    return;
  }
  TChainLinks links;
  if (!LayChainLinksChecked(records, count, p, echo, links)) {
    ErrorCode = 1;
    return;
  }
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  auto table = std::make_unique<TProfileTable>();
  for (const TChainStamp& s : ChainStamps(links, p)) {
    // An error ends the stamping, but the buffer opened above is still closed below.
    if (ErrorCode != 0) break;
    // The table is shaped anew for each list, because bars may be thinner than the links.
    ShapeProfileToTable(p.chainType, *table, s.size, 0, 1, 1);
    const float top = s.hang ? MaxOfProfileTable(*table) : 0;
    ApplyToolShapeAlongPaths(g, rowIndex, s.list->data(), int32_t(s.list->size()), ChainListBox(*s.list), *table,
                             top, 1, s.base, echo, s.hang, 1, 0);
  }
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), p.mode);
}

// Float counterpart of LayChainIntoWorkRows, with the same checks and stamps. Errors on the way
// are held in QuietFileError, and the early exits set both error variables.
void LayChainIntoFloatRows(const TVectorRecord* records, int32_t count, const TChainParams& p, bool echo) {
  QuietFileError = 0;
  if (!ChainParamsUsable(count, p)) {
    QuietFileError = 1;
    ErrorCode = 1;
    return;
  }
  TChainLinks links;
  if (!LayChainLinksChecked(records, count, p, echo, links)) {
    QuietFileError = 1;
    ErrorCode = 1;
    return;
  }
  // The box is a placeholder; each list puts its own into the context before stamping.
  auto c = NewProfileStampContext(TExtentsPair{}, p.lowerLimit, 0, echo);
  if (CreateBlankReliefFromWork(c->grid)) {
    for (const TChainStamp& s : ChainStamps(links, p)) {
      if (QuietFileError != 0) break;
      ShapeProfileToTable(p.chainType, c->profile, s.size, 0, 1, 1);
      // Base, hanging and box are all set again for each list, since the one context serves them
      // all and would otherwise keep the previous list's values.
      c->baseHeight = s.base;
      c->hangFromTop = s.hang;
      c->pathBox = ChainListBox(*s.list);
      TakeProfileCombination(*c);
      StampContextAlongPaths(*c, s.list->data(), int32_t(s.list->size()), 1);
    }
    CommitFloatReliefToWork(c->grid, 1, p.mode);
  }
  // Runs also when the blank relief couldn't be created, so callers find the outcome in ErrorCode
  // in both modes.
  ErrorCode = int16_t(GetProgramStateWord());
}

// The loaded store owns the records and stays alive until the chosen computation returns.
void ComputeChain(const TChainParams& p, bool echo) {
  TStorePaths store = LoadVectorStorePaths();
  if (FloatReliefMode) LayChainIntoFloatRows(store.records.data(), store.count, p, echo);
  else LayChainIntoWorkRows(store.records.data(), store.count, p, echo);
}

// --- the dialog -------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgChainRadius = 1860, kMsgChainLength = 3322, kMsgChainWire = 3323, kMsgChainStud = 3324,
                  kMsgChainShape = 3325, kMsgChainProfile = 8884, kMsgChainCompensation = 3326,
                  kMsgChainLower = 1969;
// Captions are cut to these lengths before the colon; ChainCaption takes 0 as uncut.
constexpr size_t kChainRadiusChars = 8, kChainProfileChars = 29;

// A value and the message of its text; the first row is the default.
struct TChainChoice {
  int value;
  int16_t message;
};
constexpr TChainChoice kChainShapes[] = {{2, 3316}, {1, 446}, {3, 3317}};
// Values 1 and 129 share one text. The row offers only 0, 129 and 3, but a stored 1 is kept until
// the row is changed.
constexpr TChainChoice kChainProfiles[] = {{3, 2459}, {0, 2458}, {1, 1728}, {129, 1728}};
constexpr TChainChoice kChainCompensations[] = {{1, 8883}, {0, 8882}, {2, 3319}, {3, 3320}};

// The text of a value; a value outside its set becomes the default.
template <size_t N>
std::string ChainChoiceText(const TChainChoice (&choices)[N], int16_t& value) {
  // The value comes in by reference, so a lookup also repairs it: a joining of 7 becomes 2, the
  // first row of its table.
  for (const TChainChoice& c : choices)
    if (c.value == value) return GetMessageText(c.message, -39);
  value = int16_t(choices[0].value);
  return GetMessageText(choices[0].message, -39);
}

std::string ChainCaption(int16_t message, size_t chars, const std::string& value) {
  std::string text = GetMessageText(message, -39);
  if (chars > 0) text = text.substr(0, chars);
  return text + ":" + value;
}

void ChainInitialValues(TGeneratorRun& run, TChainParams& p, bool stored) {
  // Reset first, so a new operation starts from the defaults and not from what the caller's record
  // held.
  p = TChainParams{};
  if (stored) ReadChainParams(run.objectNumber, p);
  // Values outside their sets take their defaults, as their rows show them.
  ChainChoiceText(kChainShapes, p.linkJoining);
  ChainChoiceText(kChainProfiles, p.chainType);
  ChainChoiceText(kChainCompensations, p.equalising);
  run.mode = p.mode;
}

void ChainRows(const TGeneratorRun&, const TChainParams& shown, TPopupList& list) {
  // Works on a copy, because ChainChoiceText may change the value it looks up.
  TChainParams p = shown;
  SetGeneratorRow(list, kChainRadiusRow, ChainCaption(kMsgChainRadius, kChainRadiusChars, FormatThreeDecimals(p.linkRadius)),
                  "_RELKETTERAD");
  SetGeneratorRow(list, kChainLengthRow, ChainCaption(kMsgChainLength, 0, FormatThreeDecimals(p.linkLength)),
                  "_RELKETTESTRECK");
  SetGeneratorRow(list, kChainWireRow, ChainCaption(kMsgChainWire, 0, FormatThreeDecimals(p.linkStrength)),
                  "_RELKETTESTARK");
  SetGeneratorRow(list, kChainStudRow, ChainCaption(kMsgChainStud, 0, FormatThreeDecimals(p.middlePart)),
                  "_RELKETTEMITT");
  SetGeneratorRow(list, kChainShapeRow, ChainCaption(kMsgChainShape, 0, ChainChoiceText(kChainShapes, p.linkJoining)),
                  "_RELKETTEVERB");
  SetGeneratorRow(list, kChainProfileRow,
                  ChainCaption(kMsgChainProfile, kChainProfileChars, ChainChoiceText(kChainProfiles, p.chainType)),
                  "_RELKETTTYP");
  SetGeneratorRow(list, kChainCompensationRow,
                  ChainCaption(kMsgChainCompensation, 0, ChainChoiceText(kChainCompensations, p.equalising)),
                  "_RELKETTEAUSGL");
  SetGeneratorRow(list, kChainLowerRow, ChainCaption(kMsgChainLower, 0, FormatThreeDecimals(p.lowerLimit)),
                  "GrenzeUnten");
}

void ChainSpin(int16_t message, int textRow, float& value, float min, float max, float step) {
  uint8_t exit = 0;
  AskSpinValue(GetMessageText(message, -39), textRow, value, min, max, step, exit);
}

// Edits the value behind one row. The least radius, length and wire match ChainParamsUsable; the
// ratio of wire to radius is tested only when the chain is computed.
void ChainRow(TGeneratorRun&, TChainParams& p, int row) {
  const int textRow = GeneratorRowTextRow(ChainKind, row);
  switch (row) {
    case kChainRadiusRow: ChainSpin(kMsgChainRadius, textRow, p.linkRadius, 0.1f, 100, 0.5f); break;
    case kChainLengthRow: ChainSpin(kMsgChainLength, textRow, p.linkLength, 0, 100, 0.5f); break;
    case kChainWireRow: ChainSpin(kMsgChainWire, textRow, p.linkStrength, 0.05f, 10, 0.2f); break;
    case kChainStudRow: ChainSpin(kMsgChainStud, textRow, p.middlePart, 0, 1, 0.2f); break;
    case kChainShapeRow: p.linkJoining = int16_t(p.linkJoining == 1 ? 2 : p.linkJoining == 2 ? 3 : 1); break;
    // Steps 0, 129, 3 and back to 0; another value, such as 1, goes to 0.
    case kChainProfileRow: p.chainType = int16_t(p.chainType == 0 ? 129 : p.chainType == 129 ? 3 : 0); break;
    // Steps 0, 1, 2, 3 and back to 0, which switches equalising off.
    case kChainCompensationRow: p.equalising = int16_t(p.equalising >= 0 && p.equalising < 3 ? p.equalising + 1 : 0); break;
    case kChainLowerRow: InputValueOrPickHeight(GetMessageText(kMsgChainLower, -39), p.lowerLimit, textRow, 0); break;
    default: break;
  }
}

void ChainCompute(TGeneratorRun& run, TChainParams& p) { ComputeChain(ParamsOfRun(run, p), true); }

bool ChainRecord(TGeneratorRun& run, TChainParams& p) {
  return WriteChainParams(kVectorStoreName, ParamsOfRun(run, p));
}

}  // namespace

const TGeneratorKind ChainKind = {kMsgChainTitle, "_RELKETTE",       kChainModeRows, 1, kAnyContourState, false,
                                  kGeneratorPopupBelowPanel};
// The steps are matched by position: initial values, rows, row edit, OK check, computation,
// record.
const TGeneratorSteps<TChainParams> ChainSteps = {ChainInitialValues, ChainRows,    ChainRow,
                                                  AcceptGeneratorOk,  ChainCompute, ChainRecord};

// --- entry and replay ---------------------------------------------------------------------------------------

void GenerateChainRelief(uint8_t flag) { RunReliefGenerator(ChainKind, ChainSteps, flag); }

// Works from the stored record without ChainInitialValues, so the replacement of values outside
// their sets done there doesn't take place here.
void ReplayChain(int32_t n) {
  TChainParams p;
  ReadChainParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] { ComputeChain(p, true); });
}
