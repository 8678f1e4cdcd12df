// The cross-section relief along paths.
// Sections: the record; the height path; the computation; the dialog;
// entry and replay.
#include "relief/textures/cross_section_relief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "cad/point_markers.h"
#include "frame/messages.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/relief_along_path.h"
#include "relief/textures/height_paths.h"
#include "ui/spin_value.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Writing and reading share this one list, so both keep the same order of fields. A new parameter
// needs a slot here and a matching array size.
std::array<TParamSlot, 14> CrossSectionSlots(TCrossSectionParams& p) {
  return {TextSlot(p.profileName),  IntegerSlot(p.crossForm),  IntegerSlot(p.crossProfile),
          IntegerSlot(p.crossOrder), RealSlot(p.positionX),     RealSlot(p.positionY),
          RealSlot(p.heightFactor),  RealSlot(p.width),         RealSlot(p.innerWidth),
          RealSlot(p.runOutLength),  IntegerSlot(p.runOutProfile), IntegerSlot(p.runOutEnds),
          RealSlot(p.lowerLimit),    ModeSlot(p.mode)};
}

}  // namespace

bool WriteCrossSectionParams(const std::string& vectorFile, const TCrossSectionParams& p) {
  // CrossSectionSlots takes a changeable reference, so the slots are made over a copy and the
  // caller's parameters stay const.
  TCrossSectionParams copy = p;
  return WriteParamSlots(vectorFile, PropertyKindKeyword(kKindCrossSection), CrossSectionSlots(copy));
}

void ReadCrossSectionParams(int32_t n, TCrossSectionParams& p) {
  // The reset keeps values of an earlier read from mixing with those of this record.
  p = TCrossSectionParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindCrossSection), CrossSectionSlots(p));
}

// --- the height path -------------------------------------------------------------------------------------

namespace {

constexpr int kCrossStepProfile = 0;
constexpr int kCrossCubicProfile = 5;
constexpr int kCrossLinearProfile = 129;
constexpr double kCrossZoneMeet = 0.001;  // a neighbour this much beyond the bound moves it

// The codes are 0 for neither, 1 for starts, 2 for ends and 3 for both.
bool RunOutAtStarts(int16_t ends) { return ends == 1 || ends == 3; }
bool RunOutAtEnds(int16_t ends) { return ends == 2 || ends == 3; }

// The over and under state of one builder run with its tables.
struct TCrossingBuild {
  const TCrossSectionParams* p = nullptr;
  // Heights in the path are relative to the profile's normal position: 0 is unchanged, +lift
  // passes over, -lift passes under and -h0 is a full dive. length is the position at the end of
  // all contours.
  double h0 = 0, lift = 0, length = 0;
  THeightPathWalk walk;
  std::vector<TPathEvent> events;
  std::unique_ptr<TProfileTable> crossing = std::make_unique<TProfileTable>();
  std::unique_ptr<TProfileTable> runOut = std::make_unique<TProfileTable>();
  // These say whether the tables hold usable contents. HandleCrossing clears both after a zone of
  // form 3.
  bool crossingBuilt = false, runOutBuilt = false;
  double runOutLength = 0;  // of the run-out table
};

// The table is kept from the first call on, and a different length would not rebuild it. That
// holds because its caller derives the length from the width and inner width alone, which stay the
// same during a run.
const TProfileTable& CrossingTable(TCrossingBuild& b, double length) {
  if (!b.crossingBuilt) BuildTransitionTable(b.p->crossProfile, b.lift, length, *b.crossing);
  b.crossingBuilt = true;
  return *b.crossing;
}

// The run-out table for the length the run-out takes (a run-out shortened
// to half the way to its neighbour still dives the whole h0).
const TProfileTable& RunOutTable(TCrossingBuild& b, double length) {
  // Run-outs can differ in length within one path, so the table is rebuilt whenever the length
  // changes and reused for equal neighbours.
  if (!b.runOutBuilt || b.runOutLength != length) BuildTransitionTable(b.p->runOutProfile, b.h0, length, *b.runOut);
  b.runOutBuilt = true;
  b.runOutLength = length;
  return *b.runOut;
}

// The lift as vertical steps at a and e.
void StepLift(TCrossingBuild& b, double a, double e, double sign) {
  FlatCopyTo(b.walk, a, 0);
  // This is a copy, not a reference, because the appends below can move the vector's storage.
  TVectorRecord last = b.walk.out->back();
  AppendHeightPathRecord(b.walk, kRecContourStart, last.x, last.y, b.lift);
  AppendHeightPathRecord(b.walk, kRec3DPoint, last.x, last.y, sign * b.lift);
  FlatCopyTo(b.walk, e, sign * b.lift);
  last = b.walk.out->back();
  AppendHeightPathRecord(b.walk, kRecContourStart, last.x, last.y, 0);
  AppendHeightPathRecord(b.walk, kRec3DPoint, last.x, last.y, 0);
}

// The zone of a crossing of cross form 3: from the neighbouring events.
void NeighbourZone(const TCrossingBuild& b, double c, double& a, double& e) {
  const TCrossSectionParams& p = *b.p;
  // Without a nearer neighbour the zone begins at the path's start, or behind the run-out there if
  // starts have one.
  a = RunOutAtStarts(p.runOutEnds) ? p.runOutLength : 0;
  double best = a;
  bool start = false;
  for (const TPathEvent& ev : b.events) {
    if (!(ev.position < c && ev.position > best)) continue;
    if (ev.kind <= kEventUnder) {
      best = ev.position;
      start = false;
    } else if (ev.kind == kEventStartRunOut) {
      // The run-out keeps its own length free: a start at 20 with a run-out of 5 gives a = 25.
      // Because best stays at 20, the test after the loop leaves this bound alone.
      a = ev.position + p.runOutLength;
      best = ev.position;
      start = true;
    } else if (ev.kind == kEventPlainStart) {
      best = ev.position;
      start = true;
    }
  }
  // For c = 50, a crossing at 20 gives a = 35, so the two neighbours meet halfway, while a plain
  // start at 20 gives a = 20. If a nearer crossing at 40 follows a run-out ending at 25, a becomes
  // 45.
  if (best > a + kCrossZoneMeet) a = start ? best : (c + best) / 2;
  // The far side mirrors the near one. For c = 50 and a crossing at 80 the zone ends at 65.
  e = RunOutAtEnds(p.runOutEnds) ? b.length - p.runOutLength : b.length;
  best = e;
  bool end = false;
  for (const TPathEvent& ev : b.events) {
    if (!(ev.position > c && ev.position < best)) continue;
    if (ev.kind <= kEventUnder) {
      best = ev.position;
      end = false;
    } else if (ev.kind == kEventEndRunOut) {
      e = ev.position - p.runOutLength;
      best = ev.position;
      end = true;
    } else if (ev.kind == kEventPlainEnd) {
      best = ev.position;
      end = true;
    }
  }
  if (e > best + kCrossZoneMeet) e = end ? best : (c + best) / 2;
}

// Builds a flat approach, a rising flank, a plateau of the inner width and a falling flank; sign
// -1 turns the lift into a dip. The walk moves forward along the path, so the pieces must be laid
// in this order. Form 3 ignores previous and next and takes its zone from NeighbourZone.
void HandleCrossing(TCrossingBuild& b, double c, double previous, double next, double sign) {
  const TCrossSectionParams& p = *b.p;
  const double half = p.innerWidth / 2.0;
  // Other profile codes, among them the step profile 0, take the vertical steps of StepLift.
  const bool shaped = p.crossProfile == kCrossCubicProfile || p.crossProfile == kCrossLinearProfile;
  if (p.crossForm == 3) {
    double a = 0, e = 0;
    NeighbourZone(b, c, a, e);
    // Each flank gets what the plateau leaves of its side. With c = 50, a zone from 35 to 65 and
    // inner width 4, both flanks are 13 long and the plateau runs from 48 to 52.
    const double rise = (c - a) - half, fall = (e - c) - half;
    // If the plateau leaves no room on either side, the whole zone is lifted with vertical steps.
    // The negated tests also catch NaN.
    if (!shaped || !(rise > 0) || !(fall > 0)) {
      StepLift(b, a, e, sign);
      return;
    }
    const double bStart = std::max(c - half, a), dEnd = std::min(c + half, e);
    auto table = std::make_unique<TProfileTable>();
    FlatCopyTo(b.walk, a, 0);
    BuildTransitionTable(p.crossProfile, b.lift, rise, *table);
    FlankTo(b.walk, a, bStart, sign, *table, true, (c - a) / kCrossingFlankSteps);
    FlatCopyTo(b.walk, dEnd, sign * b.lift);
    // The two flanks may differ in length, so the same table is filled again; the rising flank
    // must be finished before this.
    BuildTransitionTable(p.crossProfile, b.lift, fall, *table);
    FlankTo(b.walk, dEnd, e, sign, *table, false, (e - c) / kCrossingFlankSteps);
    // The zone's tables replace the cached ones.
    b.crossingBuilt = b.runOutBuilt = false;
    return;
  }
  const double tableLength = (p.width - p.innerWidth) / 2.0;
  // The zone is cut at the neighbouring events so that it does not run back over path already laid
  // or past the next event. Width 10 at c = 50 gives 45 to 55, but a previous event at 49 makes it
  // start at 49.
  const double a = std::max(c - p.width / 2.0, previous), e = std::min(c + p.width / 2.0, next);
  if (!shaped || !(tableLength > 0)) {
    StepLift(b, a, e, sign);
    return;
  }
  // When the zone is cut, the plateau bounds are held inside it. With inner width 4 the plateau
  // would start at 48, but for a zone starting at 49 it starts at 49 and no rising flank remains.
  const double bStart = std::max(c - half, a), dEnd = std::min(c + half, e);
  const double step = tableLength / kCrossingFlankSteps;
  // The table keeps its full length even when the zone is cut, so all crossings share one flank
  // shape.
  const TProfileTable& table = CrossingTable(b, tableLength);
  FlatCopyTo(b.walk, a, 0);
  FlankTo(b.walk, a, bStart, sign, table, true, step);
  FlatCopyTo(b.walk, dEnd, sign * b.lift);
  FlankTo(b.walk, dEnd, e, sign, table, false, step);
}

// previous and next are the positions of the neighbouring events in sorted order. They limit
// crossings and halve the room for run-outs, so that a run-out and the event next to it do not
// overlap.
void HandleEvent(TCrossingBuild& b, uint8_t kind, double c, double previous, double next) {
  const TCrossSectionParams& p = *b.p;
  switch (kind) {
    case kEventOver: HandleCrossing(b, c, previous, next, 1); break;
    case kEventUnder: HandleCrossing(b, c, previous, next, -1); break;
    case kEventStartRunOut: {
      // Too short a run-out leaves a plain start: the strand is kept.
      const double r = std::min(double(p.runOutLength), std::fabs(next - c) / 2);
      // The negated test sends NaN the same way as a too short run-out.
      if (!(r >= kHeightPathMinRunOut)) {
        FlatCopyTo(b.walk, c, 0);
        break;
      }
      // A later contour must begin at the dived height. At position 0 this is left out, since
      // BuildCrossingHeightPath has already placed the starting record at -h0.
      if (c > 0) FlatCopyTo(b.walk, c, -b.h0);
      // The table falls from h0 to 0, and the sign -1 turns this into a climb from -h0 to the
      // normal height. With a run-out length of 5 and the next event 6 away, r is 3.
      FlankTo(b.walk, c, c + r, -1, RunOutTable(b, r), false, r / kCrossingFlankSteps);
      break;
    }
    case kEventEndRunOut: {
      const double r = std::min(double(p.runOutLength), std::fabs(c - previous) / 2);
      if (!(r >= kHeightPathMinRunOut)) {
        FlatCopyTo(b.walk, c, 0);
        break;
      }
      // The path stays at normal height until the dive begins at c - r; the flank then goes from 0
      // down to -h0 and ends exactly at c.
      FlatCopyTo(b.walk, c - r, 0);
      FlankTo(b.walk, c - r, c, -1, RunOutTable(b, r), true, r / kCrossingFlankSteps);
      break;
    }
    // Plain starts and ends just bring the path forward to this position at normal height.
    default: FlatCopyTo(b.walk, c, 0); break;
  }
}

// Start and end events of every contour of positive length.
void AddContourEndEvents(const std::vector<TVectorRecord>& r, int16_t ends, std::vector<TPathEvent>& events) {
  const uint8_t startKind = RunOutAtStarts(ends) ? kEventStartRunOut : kEventPlainStart;
  const uint8_t endKind = RunOutAtEnds(ends) ? kEventEndRunOut : kEventPlainEnd;
  size_t s = 0;
  for (size_t i = 1; i <= r.size(); ++i) {
    if (i < r.size() && !IsHeightPathStart(r[i].type)) continue;
    const double a = r[s].z, e = r[i - 1].z;
    // A contour without length, such as a single point, gets no events, since a run-out has no
    // room there.
    if (e - a > 0) {
      events.push_back({startKind, a});
      events.push_back({endKind, e});
    }
    s = i;
  }
}

}  // namespace

// Returns 0 or one of the error codes, and after an error the path may already hold its first
// records. The z values of contours are replaced by running distances. Crossing events are
// gathered first, then contour ends, and all are then walked in order of position to build the
// path.
int16_t BuildCrossingHeightPath(std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path,
                                const TCrossSectionParams& p, double h0) {
  path.clear();
  // The negated comparison also rejects a NaN height.
  if (!(h0 >= kHeightPathMinCentreHeight) || !std::isfinite(h0)) return kHeightPathFlatProfile;
  if (contours.size() < 2) return kHeightPathTooFewRecords;
  TCrossingBuild b;
  b.p = &p;
  b.h0 = h0;
  // heightFactor scales the whole centre height, so the lift is the part above it: factor 1.5 and
  // h0 = 2 give hx = 3 and a lift of 1. A factor of 1 or less still gives the minimum lift, and so
  // does an overflow.
  const double hx = std::max(double(p.heightFactor) * h0, h0 + kHeightPathMinLift);
  b.lift = std::isfinite(hx) ? hx - h0 : kHeightPathMinLift;
  path.push_back({contours[0].type, contours[0].x, contours[0].y, 0});
  // With run-outs at the starts, a second start at the same point begins the path at the dived
  // height, from which the run-out climbs.
  if (RunOutAtStarts(p.runOutEnds) && p.runOutProfile > 0 && p.runOutLength > 0)
    path.push_back({kRecAltContourStart, contours[0].x, contours[0].y, float(-h0)});
  bool several = false;
  b.length = AccumulatePathDistances(contours, several);
  // Bit by bit, order 0 is always over, 1 always under, 2 alternates beginning with over and 3
  // alternates beginning with under.
  bool over = !(p.crossOrder == 1 || p.crossOrder == 3);
  const bool alternate = !(p.crossOrder == 0 || p.crossOrder == 1);
  switch (p.crossForm) {
    case 0:
      // The middle is half of the whole length, which has a meaning for a single contour alone.
      if (several) return kHeightPathBadContours;
      b.events.push_back({uint8_t(over ? kEventOver : kEventUnder), b.length / 2});
      break;
    case 1: {
      double at = 0;
      // If no position is found there is no crossing event, but the contour ends added below can
      // still give a usable path.
      if (FindNearestPathPosition(contours, p.positionX, p.positionY, at))
        b.events.push_back({uint8_t(over ? kEventOver : kEventUnder), at});
      break;
    }
    case 2:
    case 3:
      if (const int16_t error = FindPathCrossings(contours, b.events, over, alternate); error != 0) return error;
      break;
    // Form -1 ends up here: no crossings, so just the contour ends shape the path.
    default: break;
  }
  AddContourEndEvents(contours, p.runOutEnds, b.events);
  if (b.events.empty()) return kHeightPathNoEvents;
  // By position, ties in list order; events at 100000 mm or beyond never.
  std::vector<size_t> order;
  // Indices are sorted and the events stay in place, because NeighbourZone keeps searching the
  // full list during the walk.
  for (size_t i = 0; i < b.events.size(); ++i)
    if (b.events[i].position < kHeightPathEventLimit) order.push_back(i);
  // The stable sort matters where one contour's end and the next one's start share a position: the
  // end was added first and so is handled first.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return b.events[x].position < b.events[y].position; });
  StartHeightPathWalk(b.walk, contours, path);
  double previous = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    TPathEvent& ev = b.events[order[k]];
    // The kind is saved before the event is marked as done, since HandleEvent still needs it.
    const uint8_t kind = ev.kind;
    ev.kind = kEventDone;
    const double c = ev.position;
    // The last event has no follower and is bounded by the total length, as the first is bounded
    // by 0.
    const double next = k + 1 < order.size() ? b.events[order[k + 1]].position : b.length;
    HandleEvent(b, kind, c, previous, next);
    previous = c;
  }
  return 0;
}

// --- the computation -------------------------------------------------------------------------------------

bool ComputeCrossSectionRelief(const TCrossSectionParams& p, bool newFlag) {
  // The height path depends on the profile's centre height, which is not known here. The builder
  // is therefore passed as a callback that receives h0 along with the contours, and its error code
  // goes back to StampHeightPathRelief.
  return StampHeightPathRelief(p.profileName, p.lowerLimit, p.mode, newFlag,
                               [&](std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path, double h0) {
                                 return BuildCrossingHeightPath(contours, path, p, h0);
                               });
}

// --- the dialog --------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgCrossProfile = 1951, kMsgCrossLower = 1969;
constexpr int16_t kMsgCrossFormLabel = 3416, kMsgCrossShapeLabel = 3425, kMsgCrossOrderLabel = 3426,
                  kMsgCrossFactor = 3427, kMsgCrossWidth = 3428, kMsgCrossInner = 3413, kMsgCrossPosition = 3429,
                  kMsgCrossEndsLabel = 3430, kMsgCrossRunOutShape = 3431, kMsgCrossRunOutLength = 3432;
constexpr int16_t kMsgCrossNone = 3414, kMsgCrossMiddle = 3415, kMsgCrossAtPosition = 9487,
                  kMsgCrossJoined = 3417, kMsgCrossStep = 101, kMsgCrossCubic = 3418, kMsgCrossLinear = 9488,
                  kMsgCrossOrderFirst = 3419, kMsgCrossAtStarts = 9486, kMsgCrossAtEnds = 601,
                  kMsgCrossAtBoth = 3423;
constexpr uint8_t kCrossDimmedRow = 19;
constexpr int16_t kCrossCatchMode = -3;
constexpr int kCrossProfileKind = 1;

std::string CrossText(int16_t message) { return GetMessageText(message, -39); }

std::string CrossFormText(int16_t form) {
  switch (form) {
    case -1: return CrossText(kMsgCrossNone);
    case 0: return CrossText(kMsgCrossMiddle);
    case 1: return CrossText(kMsgCrossAtPosition);
    // The same message serves as the row's label and as the name of form 2.
    case 2: return CrossText(kMsgCrossFormLabel);
    case 3: return CrossText(kMsgCrossJoined);
    default: return "";
  }
}

std::string CrossShapeText(int16_t shape, bool runOut) {
  switch (shape) {
    // For a run-out, profile 0 means there is none, so it gets its own word instead of the step's
    // name.
    case kCrossStepProfile: return runOut ? std::string("kein") : CrossText(kMsgCrossStep);
    case kCrossCubicProfile: return CrossText(kMsgCrossCubic);
    case kCrossLinearProfile: return CrossText(kMsgCrossLinear);
    default: return "";
  }
}

const char* CrossShapePicture(int16_t shape) {
  return shape == kCrossCubicProfile ? "RelLCUBIC" : shape == kCrossLinearProfile ? "RelLLin" : "RelSprung";
}

std::string CrossEndsText(int16_t ends) {
  switch (ends) {
    case 0: return CrossText(kMsgCrossNone);
    case 1: return CrossText(kMsgCrossAtStarts);
    case 2: return CrossText(kMsgCrossAtEnds);
    case 3: return CrossText(kMsgCrossAtBoth);
    default: return "";
  }
}

// Rows count from 1 and the states from 0, hence row - 1. Dimming changes the look of the row; in
// CrossActOnRow just the position row tests its own condition again.
void CrossRow(TPopupList& list, int row, int16_t label, const std::string& value, const char* picture, bool dim) {
  SetGeneratorRow(list, row, CrossText(label) + ":" + value, picture);
  if (dim) list.states[row - 1] = kCrossDimmedRow;
}

// The old marker is removed before the form is tested, so switching away from form 1 also clears
// it. The background must be saved before the new marker is drawn over it.
void ShowCrossPositionMarker(const TCrossSectionParams& p) {
  RestorePointMarkerBackground(0);
  if (p.crossForm != 1) return;
  const TPointRecord at{kRecLinePoint, p.positionX, p.positionY};
  SavePointMarkerBackground(at, 0);
  DrawNumberedPointMarker(at, 12, 0, kPointMarkerNoHeight);
}

// Unlike the cord, a new operation keeps the mode that TCrossSectionParams starts with.
void CrossInitialValues(TGeneratorRun& run, TCrossSectionParams& p, bool stored) {
  p = TCrossSectionParams{};
  if (stored) {
    ReadCrossSectionParams(run.objectNumber, p);
    if (!p.profileName.empty()) ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
  }
  run.mode = p.mode;
  run.profileName = p.profileName;
}

void CrossRows(const TGeneratorRun&, const TCrossSectionParams& p, TPopupList& list) {
  const bool none = p.crossForm == -1;
  SetGeneratorRow(list, kCrossProfileRow, CrossText(kMsgCrossProfile), "OEFFNEN");
  CrossRow(list, kCrossFormRow, kMsgCrossFormLabel, CrossFormText(p.crossForm), "_RELKREUZFORM", false);
  CrossRow(list, kCrossShapeRow, kMsgCrossShapeLabel, CrossShapeText(p.crossProfile, false),
           CrossShapePicture(p.crossProfile), none);
  CrossRow(list, kCrossOrderRow, kMsgCrossOrderLabel,
           p.crossOrder >= 0 && p.crossOrder <= 3 ? CrossText(int16_t(kMsgCrossOrderFirst + p.crossOrder)) : "",
           "_RELKREUZFORM", none);
  CrossRow(list, kCrossFactorRow, kMsgCrossFactor, FormatThreeDecimals(p.heightFactor), "_RELQUERHOEHE", none);
  // Form 3 takes its zone from the neighbouring events, so the width has no effect there; the
  // inner width still sets the plateau in both cases.
  CrossRow(list, kCrossWidthRow, kMsgCrossWidth, FormatThreeDecimals(p.width), "_RELQUERBREITE",
           none || p.crossForm == 3);
  CrossRow(list, kCrossInnerRow, kMsgCrossInner, FormatThreeDecimals(p.innerWidth), "_RELQUERINNEN", none);
  SetGeneratorRow(list, kCrossPositionRow, CrossText(kMsgCrossPosition), "PPosEingabe");
  if (p.crossForm != 1) list.states[kCrossPositionRow - 1] = kCrossDimmedRow;
  CrossRow(list, kCrossEndsRow, kMsgCrossEndsLabel, CrossEndsText(p.runOutEnds), "_RELAUSLAUFEND", false);
  CrossRow(list, kCrossRunOutShapeRow, kMsgCrossRunOutShape, CrossShapeText(p.runOutProfile, true),
           CrossShapePicture(p.runOutProfile), p.runOutEnds == 0);
  CrossRow(list, kCrossRunOutLengthRow, kMsgCrossRunOutLength, FormatThreeDecimals(p.runOutLength),
           "_RELAUSLAUFLEN", p.runOutEnds == 0);
  CrossRow(list, kCrossLowerRow, kMsgCrossLower, FormatThreeDecimals(p.lowerLimit), "GrenzeUnten", false);
}

// The dialog works on a copy, and a result that is not finite is dropped, so the parameter keeps
// its last usable value.
void CrossSpin(int16_t message, int row, float& value, float min, float max, float step) {
  uint8_t exit = 0;
  float v = value;
  AskSpinValue(CrossText(message), GeneratorRowTextRow(CrossSectionKind, row), v, min, max, step, exit);
  if (std::isfinite(v)) value = v;
}

void CrossActOnRow(TGeneratorRun& run, TCrossSectionParams& p, int row) {
  switch (row) {
    case kCrossProfileRow: ChooseGeneratorProfile(run, kCrossProfileKind); break;
    // Steps through -1, 0, 1, 2, 3 and back to -1; a stored value outside this range also goes to
    // -1.
    case kCrossFormRow: p.crossForm = int16_t(p.crossForm >= 3 || p.crossForm < -1 ? -1 : p.crossForm + 1); break;
    case kCrossShapeRow:
      // The cycle is step, linear, cubic and back to step; an unknown code becomes step.
      p.crossProfile = int16_t(p.crossProfile == kCrossStepProfile     ? kCrossLinearProfile
                               : p.crossProfile == kCrossLinearProfile ? kCrossCubicProfile
                                                                       : kCrossStepProfile);
      break;
    case kCrossOrderRow: p.crossOrder = int16_t(p.crossOrder >= 3 || p.crossOrder < 0 ? 0 : p.crossOrder + 1); break;
    // The smallest factor lies above 1 so that the crossing strand rises over the centre height:
    // with h0 = 2 the factor 1.01 gives hx = 2.02.
    case kCrossFactorRow: CrossSpin(kMsgCrossFactor, row, p.heightFactor, 1.01f, 3, 0.1f); break;
    case kCrossWidthRow: CrossSpin(kMsgCrossWidth, row, p.width, 0.1f, 1000, 0.5f); break;
    case kCrossInnerRow: CrossSpin(kMsgCrossInner, row, p.innerWidth, 0.05f, 500, 0.5f); break;
    case kCrossPositionRow:
      if (p.crossForm == 1) {
        TPointRecord at{kRecLinePoint, p.positionX, p.positionY};
        bool changed = false;
        // The dialog's own marker is taken away first, as EditPointWithMarker works with a marker
        // of its own. The position is taken over just when it was changed.
        RestorePointMarkerBackground(0);
        EditPointWithMarker(at, 0, kCrossCatchMode, kPointMarkerNoHeight, changed);
        if (changed) {
          p.positionX = at.x;
          p.positionY = at.y;
        }
      }
      break;
    case kCrossEndsRow: p.runOutEnds = int16_t(p.runOutEnds >= 3 || p.runOutEnds < 0 ? 0 : p.runOutEnds + 1); break;
    case kCrossRunOutShapeRow:
      // This row switches between linear and cubic alone. A stored 0 becomes linear at the first
      // click and cannot be chosen again here.
      p.runOutProfile = int16_t(p.runOutProfile == kCrossLinearProfile ? kCrossCubicProfile : kCrossLinearProfile);
      break;
    case kCrossRunOutLengthRow: CrossSpin(kMsgCrossRunOutLength, row, p.runOutLength, 0.05f, 500, 0.5f); break;
    case kCrossLowerRow:
      InputValueOrPickHeight(CrossText(kMsgCrossLower), p.lowerLimit, GeneratorRowTextRow(CrossSectionKind, row), 0);
      break;
    default: break;
  }
  // Runs after every row, since a change of form or position can show, move or hide the marker.
  ShowCrossPositionMarker(p);
}

TGeneratorOk CrossOk(TGeneratorRun& run, TCrossSectionParams& p) {
  if (!RequireGeneratorProfile(run)) return TGeneratorOk::kStay;
  // Without a crossing and without run-outs the height path would have nothing to shape, so the
  // dialog stays open with a message.
  if (p.crossForm == -1 && p.runOutEnds == 0) {
    ShowMessageNumber(kMsgNoLiftNoRunOut);
    return TGeneratorOk::kStay;
  }
  return TGeneratorOk::kAccept;
}

// The frame keeps the chosen mode and profile in the run, so they are copied into the parameters
// before computing.
void CrossCompute(TGeneratorRun& run, TCrossSectionParams& p) {
  p.mode = run.mode;
  p.profileName = run.profileName;
  ComputeCrossSectionRelief(p, true);
}

bool CrossRecord(TGeneratorRun& run, TCrossSectionParams& p) {
  return WriteCrossSectionParams(kVectorStoreName, ParamsOfRunWithProfile(run, p));
}

void CrossOpenDialog(TGeneratorRun&, TCrossSectionParams& p, bool) { ShowCrossPositionMarker(p); }

// The background is restored while the marker table still exists; freeing it first would leave
// nothing to restore from.
void CrossCloseDialog(TGeneratorRun&, TCrossSectionParams&) {
  RestorePointMarkerBackground(0);
  FreePointMarkerTable();
}

// The first six steps are filled by position, so their order must match the struct. The two dialog
// steps, which the cord does without, are set by name.
TGeneratorSteps<TCrossSectionParams> MakeCrossSectionSteps() {
  TGeneratorSteps<TCrossSectionParams> s = {CrossInitialValues, CrossRows,    CrossActOnRow,
                                            CrossOk,            CrossCompute, CrossRecord};
  s.openDialog = CrossOpenDialog;
  s.closeDialog = CrossCloseDialog;
  return s;
}

}  // namespace

const TGeneratorKind CrossSectionKind = {kMsgCrossSectionTitle, "_RELWEAVE", kCrossModeRows, 1, kAnyContourState,
                                         true, kGeneratorPopupBelowPanel};
const TGeneratorSteps<TCrossSectionParams> CrossSectionSteps = MakeCrossSectionSteps();

// --- entry and replay ----------------------------------------------------------------------------------------

void GenerateCrossSectionRelief(uint8_t flag) { RunReliefGenerator(CrossSectionKind, CrossSectionSteps, flag); }

// Both steps share p by reference, so a profile name resolved by the second is seen by the first
// when it runs afterwards. The replay passes false where the dialog passes true.
void ReplayCrossSectionOperation(int32_t n) {
  TCrossSectionParams p;
  ReadCrossSectionParams(n, p);
  ReplayGeneratorOperation(
      n, p.mode, [&] { ComputeCrossSectionRelief(p, false); },
      [&] { ResolveStreckProfileName(p.profileName, kPropertyLineMax); });
}
