// The weave strand relief.
// Sections: the record; the height path; the dialog; entry and replay.
#include "relief/textures/weave_strand_relief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "frame/messages.h"
#include "model/arcs_to_points.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/relief_along_path.h"
#include "relief/textures/height_paths.h"
#include "ui/spin_value.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Builds a relief whose cross-section changes height along one contour, together with its dialog,
// its stored record and its replay. Dialog and replay both end in ComputeWeaveStrandRelief, which
// passes BuildStrandHeightPath to the shared stamping call; that function turns the contour into a
// 3D path of flank, flat middle and second flank. Writing and reading the record both go through
// this slot list, so the order of its entries is the format of the record. While the dialog runs,
// mode and profile name live in the run and are copied into the parameters before computing.
std::array<TParamSlot, 10> WeaveStrandSlots(TWeaveStrandParams& p) {
  return {TextSlot(p.profileName),   RealSlot(p.innerWidth),    RealSlot(p.startTransition),
          RealSlot(p.startHeight),   RealSlot(p.middlePosition), RealSlot(p.middleHeight),
          RealSlot(p.endTransition), RealSlot(p.endHeight),     RealSlot(p.lowerLimit),
          ModeSlot(p.mode)};
}

}  // namespace

bool WriteWeaveStrandParams(const std::string& vectorFile, const TWeaveStrandParams& p) {
  // The slots take non-const references, so writing goes through a copy and the caller's
  // parameters can stay const.
  TWeaveStrandParams copy = p;
  return WriteParamSlots(vectorFile, PropertyKindKeyword(kKindWeaveStrand), WeaveStrandSlots(copy));
}

void ReadWeaveStrandParams(int32_t n, TWeaveStrandParams& p) {
  // Starting from the defaults means that a field the read does not fill holds its default, not a
  // value from an earlier operation.
  p = TWeaveStrandParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindWeaveStrand), WeaveStrandSlots(p));
}

// --- the height path -------------------------------------------------------------------------------------

void BuildTransitionCurveTable(const double (&x)[4], const double (&y)[4], int steps, TProfileTable& table) {
  TVectorRecord control[4];
  for (int k = 0; k < 4; ++k) control[k] = {kRecLinePoint, float(x[k]), float(y[k]), 0};
  // Room for the start point, the sampled points and one more: 42 records for 40 steps. The count
  // starts at 1 so that the sampler continues behind the start point placed by hand.
  std::vector<TVectorRecord> curve(size_t(steps) + 2);
  curve[0] = control[0];
  uint16_t count = 1;
  SampleCubicBezierPoints(control, curve.data(), count, int16_t(steps));
  std::vector<TPointRecord> points(count);
  for (uint16_t k = 0; k < count; ++k) points[k] = {kRecLinePoint, curve[k].x, curve[k].y};
  ResampleProfileTable(points.data(), int32_t(points.size()), table, 1, 1);
}

// Worked example: L = 100, inner width 5 and middle position 0.5 give M1 = 47.5 and M2 = 52.5;
// with both transitions at 0.5, cA and cE are 23.75. For h0 = 2 and height factors 1, 2, 1 the
// offsets are zA = 0, zM = 2, zE = 0. On a refusal the path is left empty, since nothing is pushed
// before the last check has passed.
int16_t BuildStrandHeightPath(std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path,
                              const TWeaveStrandParams& p, int steps, double h0) {
  path.clear();
  // The negated comparison also catches NaN, which fails every ordering test; isfinite then stops
  // an infinite height.
  if (!(h0 >= kHeightPathMinCentreHeight) || !std::isfinite(h0)) return kHeightPathFlatProfile;
  // Keeps the divisions by steps below defined as well: 0 becomes 10, 100 becomes 50.
  steps = std::clamp(steps, kStrandLeastSteps, kStrandMostSteps);
  if (contours.size() < 2) return kHeightPathTooFewRecords;
  bool several = false;
  const double length = AccumulatePathDistances(contours, several);
  if (several) return kHeightPathBadContours;
  const double middle = length * p.middlePosition;
  const double m1 = middle - p.innerWidth / 2.0, m2 = middle + p.innerWidth / 2.0;
  // Each flank needs a length of its own. With L = 10, inner width 10 and position 0.5, M1 is 0
  // and the path is refused. Negated again, so that a NaN is refused too.
  if (!(m1 >= kStrandEndGap) || !(length - m2 >= kStrandEndGap)) return kHeightPathMiddleOutside;
  const double cA = m1 * p.startTransition, cE = (length - m2) * p.endTransition;
  const double zA = (p.startHeight - 1.0) * h0, zM = (p.middleHeight - 1.0) * h0, zE = (p.endHeight - 1.0) * h0;
  if (!std::isfinite(zA) || !std::isfinite(zM) || !std::isfinite(zE) || !std::isfinite(cA) || !std::isfinite(cE))
    return kHeightPathMiddleOutside;
  // Both opening records carry zA, the height at which the first curve starts, so the height does
  // not jump at the beginning.
  path.push_back({kRecAltContourStart, contours[0].x, contours[0].y, float(zA)});
  path.push_back({kRec3DPoint, contours[0].x, contours[0].y, float(zA)});
  THeightPathWalk walk;
  StartHeightPathWalk(walk, contours, path);
  auto table = std::make_unique<TProfileTable>();
  // The two inner control points share the distance cA but have the heights of the two ends. With
  // cA between 0 and M1 the curve therefore leaves zA level and arrives level at zM, without a
  // kink against the flat stretch. For transitions from 0 to 1 the distance never runs backwards
  // along the curve.
  BuildTransitionCurveTable({0, cA, cA, m1}, {zA, zA, zM, zM}, steps, *table);
  FlankTo(walk, 0, m1, 1, *table, false, m1 / steps);
  FlatCopyTo(walk, m2, zM);
  // The one table is refilled here, so the first flank must already be walked. Its distances count
  // from 0 again, now measured from M2.
  BuildTransitionCurveTable({0, cE, cE, length - m2}, {zM, zM, zE, zE}, steps, *table);
  FlankTo(walk, m2, length, 1, *table, false, (length - m2) / steps);
  return 0;
}

bool ComputeWeaveStrandRelief(const TWeaveStrandParams& p, int steps, bool newFlag) {
  return StampHeightPathRelief(p.profileName, p.lowerLimit, p.mode, newFlag,
                               [&](std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path, double h0) {
                                 return BuildStrandHeightPath(contours, path, p, steps, h0);
                               });
}

// --- the dialog --------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgStrandProfile = 1951, kMsgStrandHeight = 3411, kMsgStrandTransition = 3412,
                  kMsgStrandInner = 3413, kMsgStrandLower = 1969;
constexpr int kStrandProfileKind = 1;

std::string StrandText(int16_t message) { return GetMessageText(message, -39); }

// A stored operation is read from its record, a new one keeps the defaults. Mode and profile name
// are handed to the run, where StrandCompute later fetches them.
void StrandInitialValues(TGeneratorRun& run, TWeaveStrandParams& p, bool stored) {
  p = TWeaveStrandParams{};
  if (stored) {
    ReadWeaveStrandParams(run.objectNumber, p);
    if (!p.profileName.empty()) ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
  }
  run.mode = p.mode;
  run.profileName = p.profileName;
}

// The row constants tie each line here to its case in StrandActOnRow, so a new row needs both. A,
// M and E mark the values of start, middle and end.
void StrandRows(const TGeneratorRun&, const TWeaveStrandParams& p, TPopupList& list) {
  auto value = [](int16_t message, const char* suffix, float v) {
    return StrandText(message) + suffix + FormatThreeDecimals(v);
  };
  SetGeneratorRow(list, kStrandProfileRow, StrandText(kMsgStrandProfile), "OEFFNEN");
  SetGeneratorRow(list, kStrandStartHeightRow, value(kMsgStrandHeight, " A:", p.startHeight), "_RWHOEHEA");
  SetGeneratorRow(list, kStrandStartTransitionRow, value(kMsgStrandTransition, " A:", p.startTransition),
                  "_RWUBERGA");
  SetGeneratorRow(list, kStrandMiddleHeightRow, value(kMsgStrandHeight, " M:", p.middleHeight), "_RWHOEHEM");
  SetGeneratorRow(list, kStrandMiddlePositionRow, value(kMsgStrandTransition, " M:", p.middlePosition),
                  "_RWUEBERM");
  SetGeneratorRow(list, kStrandEndHeightRow, value(kMsgStrandHeight, " E:", p.endHeight), "_RWHOEHEE");
  SetGeneratorRow(list, kStrandEndTransitionRow, value(kMsgStrandTransition, " E:", p.endTransition), "_RWUEBERE");
  SetGeneratorRow(list, kStrandInnerRow, value(kMsgStrandInner, ":", p.innerWidth), "_RELQUERINNEN");
  SetGeneratorRow(list, kStrandLowerRow, value(kMsgStrandLower, ":", p.lowerLimit), "GrenzeUnten");
}

// The entry works on a copy, so a result that is not finite leaves the former value standing.
void StrandSpin(int16_t message, const char* suffix, int row, float& value, float max) {
  uint8_t exit = 0;
  float v = value;
  AskSpinValue(StrandText(message) + suffix, GeneratorRowTextRow(WeaveStrandKind, row), v, 0, max, 0.1f, exit);
  if (std::isfinite(v)) value = v;
}

void StrandActOnRow(TGeneratorRun& run, TWeaveStrandParams& p, int row) {
  switch (row) {
    case kStrandProfileRow: ChooseGeneratorProfile(run, kStrandProfileKind); break;
    case kStrandStartHeightRow: StrandSpin(kMsgStrandHeight, " A", row, p.startHeight, 10); break;
    // The limit is 1 because the transition is a fraction of the flank's length; a larger one
    // would put the control points beyond M1.
    case kStrandStartTransitionRow: StrandSpin(kMsgStrandTransition, " A", row, p.startTransition, 1); break;
    case kStrandMiddleHeightRow: StrandSpin(kMsgStrandHeight, " M", row, p.middleHeight, 10); break;
    case kStrandMiddlePositionRow: StrandSpin(kMsgStrandTransition, " M", row, p.middlePosition, 1); break;
    case kStrandEndHeightRow: StrandSpin(kMsgStrandHeight, " E", row, p.endHeight, 10); break;
    case kStrandEndTransitionRow: StrandSpin(kMsgStrandTransition, " E", row, p.endTransition, 1); break;
    case kStrandInnerRow: StrandSpin(kMsgStrandInner, "", row, p.innerWidth, 1000); break;
    case kStrandLowerRow:
      InputValueOrPickHeight(StrandText(kMsgStrandLower), p.lowerLimit, GeneratorRowTextRow(WeaveStrandKind, row), 0);
      break;
    default: break;
  }
}

TGeneratorOk StrandOk(TGeneratorRun& run, TWeaveStrandParams&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

void StrandCompute(TGeneratorRun& run, TWeaveStrandParams& p) {
  p.mode = run.mode;
  p.profileName = run.profileName;
  // As many samples as the replay takes: a recompute gives the same relief.
  ComputeWeaveStrandRelief(p, kStrandTransitionSteps, true);
}

bool StrandRecord(TGeneratorRun& run, TWeaveStrandParams& p) {
  return WriteWeaveStrandParams(kVectorStoreName, ParamsOfRunWithProfile(run, p));
}

}  // namespace

// The extern declaration in the header gives this const object external linkage and lets the row
// functions above name it before it is defined.
const TGeneratorKind WeaveStrandKind = {kMsgStrandTitle, "_RWEAVES1", kStrandModeRows, 1, kAnyContourState, true,
                                        kGeneratorPopupBelowPanel};
const TGeneratorSteps<TWeaveStrandParams> WeaveStrandSteps = {StrandInitialValues, StrandRows,    StrandActOnRow,
                                                              StrandOk,            StrandCompute, StrandRecord};

// --- entry and replay ----------------------------------------------------------------------------------------

void GenerateWeaveStrandRelief(uint8_t flag) { RunReliefGenerator(WeaveStrandKind, WeaveStrandSteps, flag); }

// Both callbacks share the local p, so a profile name resolved by the second is the one the first
// computes with.
void ReplayWeaveStrandOperation(int32_t n) {
  TWeaveStrandParams p;
  ReadWeaveStrandParams(n, p);
  ReplayGeneratorOperation(
      n, p.mode, [&] { ComputeWeaveStrandRelief(p, kStrandTransitionSteps, false); },
      [&] { ResolveStreckProfileName(p.profileName, kPropertyLineMax); });
}
