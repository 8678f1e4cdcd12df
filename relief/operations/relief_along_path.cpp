// The relief along a path.
// Sections: the record; the computation; the dialog; entry and replay.
#include "relief/operations/relief_along_path.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "view/curves_to_lines.h"
#include "paths/path_ordering.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/one_sided_stamping.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_shapes.h"
#include "ui/common_dialogs.h"

namespace {

constexpr int16_t kStreckMsgStreckTitle = 1958;
constexpr int16_t kStreckMsgChooseProfile = 1951;
constexpr int16_t kStreckMsgEnds = 1959;
constexpr int16_t kStreckMsgRoundEnds = 1727;
constexpr int16_t kStreckMsgSquareEnds = 446;
constexpr int16_t kStreckMsgSide = 3482;
constexpr int16_t kStreckMsgSideNames[3] = {3481, 3328, 3330};  // both, left, right
constexpr int16_t kStreckMsgLowerLimit = 1969;
constexpr float kSamePointDistance = 0.001f;
// The store with its arcs and curves as line points, for a store streamed from its file.
constexpr int kSides = 3;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// Reading and writing both go through this list, so its order is the layout of the stored record:
// moving or removing a slot makes existing records read wrongly. The slots refer to the fields of
// p, which must outlive them.
std::array<TParamSlot, 5> StreckSlots(TStreckParams& p) {
  return {TextSlot(p.profileName), ModeSlot(p.ends, 254), ModeSlot(p.mode, 254), RealSlot(p.lowerLimit),
          IntegerSlot(p.side)};
}

}  // namespace

void ReadStreckParams(int32_t n, TStreckParams& params) {
  // Reset first, so that a field the record does not supply keeps its default and not a value from
  // an earlier call.
  params = TStreckParams{};
  ReadParamSlots(n, kStreckKeyword, StreckSlots(params));
}

bool WriteStreckParams(const std::string& vectorFile, const TStreckParams& params) {
  // StreckSlots needs fields it may write to, hence the copy of the const parameters.
  TStreckParams p = params;
  return WriteParamSlots(vectorFile, kStreckKeyword, StreckSlots(p));
}

void ResolveStreckProfileName(std::string& name, int maxLength) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  // Only ".PLI", in any case, is looked up as a project curve; every other name, one without an
  // extension included, goes to the standard profiles.
  if (ext == ".PLI") ResolveProjectCurveFile(name, maxLength);
  else ResolveStandardProfile(name, maxLength, kShapeBezierSteps);
}

// --- the computation ------------------------------------------------------------------------------

namespace {

bool ProfileFileUsable(const std::string& name) {
  // An empty name or a file under 2 bytes is refused with a message, and both callers return
  // before they touch the relief.
  if (!name.empty() && plat::FileSizeBytes(name) >= 2) return true;
  ShowFileNameMessage(name);
  return false;
}

// The two records of a two-record file; true when they lie at one point.
bool PathsAreOnePoint(const std::string& paths, std::vector<TVectorRecord>& two) {
  if (!ReadVectorRecords(paths, 2, two) || two.size() < 2) return false;
  // Only x and y count, a difference in z is ignored. Offsets of 0.0006 in both give about
  // 0.00085, which is below 0.001 and so one point.
  return std::hypot(double(two[1].x) - two[0].x, double(two[1].y) - two[0].y) < kSamePointDistance;
}

// Used for paths too long to be loaded: the extents come from the file, and the two corners are
// handed on as records of type 1 (minimum) and 5 (maximum).
TExtentsPair PathsExtents(const std::string& paths) {
  TVectorExtentsPair e{};
  ReadFileExtents(paths, e);
  return TExtentsPair{{1, e.minCorner.x, e.minCorner.y}, {5, e.maxCorner.x, e.maxCorner.y}};
}

}  // namespace

void ApplyZProfileToPaths16(const std::string& profileName, int16_t side, uint8_t ends, uint8_t mode,
                            float lowerLimit, uint8_t showSpans, uint8_t hangFromTop) {
  if (!ProfileFileUsable(profileName)) return;
  // The scratch loaders below take no file name, so the profile has to be copied to the scratch
  // name before any of them runs.
  CopyOrAppendRecordFile(profileName, kProfileScratchName, kCopyNew, 0);
  TReliefGrid g;
  int rowIndex = 0;
  // The only exit between opening and closing: once the buffer is open, every branch, even one
  // that stamps nothing, must run on to CloseReliefWorkBuffer.
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  // 1 is left and 2 is right, passed on as the flag side == 2; any other value is treated as both
  // sides.
  if (side == 1 || side == 2) {
    TStorePaths store = LoadVectorStorePaths();
    const std::unique_ptr<TProfileTable> p = LoadScratchProfileTable();
    // The empty table has length 0, so a profile that could not be loaded stamps nothing here.
    if (p->length != 0 && p->step != 0)
      StampOneSidedAlongPaths(g, store.records.data(), store.count, side == 2, *p, ends, lowerLimit, showSpans);
  } else {
    // The result is either a file to be left alone or kStorePathLinesFile, a temporary one that is
    // deleted at the end of this branch. An empty name gives n = 0, and nothing is stamped.
    const std::string paths = StorePathsFile();
    const int32_t n = paths.empty() ? 0 : CountFileRecords(paths);
    std::vector<TVectorRecord> two;
    // Two records at one point have no direction to follow, so the profile is stamped as a disc
    // around the second one. This test must come before the n >= 2 branch, which would take them
    // as a path.
    if (n == 2 && PathsAreOnePoint(paths, two)) {
      TScratchStampProfile p;
      if (LoadScratchStampProfile(hangFromTop, p))
        StampToolShapeDisc(g, rowIndex, two[1], hangFromTop, showSpans, p.combineByMin, p.profileMax, lowerLimit,
                           *p.table);
    } else if (n >= 2 && n <= kReliefRecordLimit) {
      // Up to kReliefRecordLimit records the store is held in memory, and the paths file has
      // served only for the count; above it the paths are read from the file.
      TStorePaths store = LoadVectorStorePaths();
      ApplyProfileFileAlongPaths(g, rowIndex, store.records.data(), store.count, store.box, ends, lowerLimit, showSpans,
                                 hangFromTop, 1);
    } else if (n > kReliefRecordLimit) {
      ApplyProfileAlongPathFile(g, rowIndex, paths, ends, showSpans, PathsExtents(paths), hangFromTop, lowerLimit);
    }
    if (paths == kStorePathLinesFile) DeleteFileQuiet(kStorePathLinesFile);
  }
  // The 16-bit relief is stamped without regard to mode, which is applied only on closing; the
  // float generators each take it as an argument.
  CloseReliefWorkBuffer(g, 0, mode);
}

void ApplyZProfileToPathsFloat(const std::string& profileName, int16_t side, uint8_t ends, uint8_t mode,
                               float lowerLimit, uint8_t showSpans, uint8_t hangFromTop) {
  if (!ProfileFileUsable(profileName)) return;
  QuietFileError = 0;
  if (side == 1 || side == 2) {
    TStorePaths store = LoadVectorStorePaths();
    // Only the one-sided branch goes through the scratch copy; the others read the profile under
    // its own name.
    CopyOrAppendRecordFile(profileName, kProfileScratchName, kCopyNew, 0);
    const std::unique_ptr<TProfileTable> p = LoadScratchProfileTable();
    if (p->length != 0 && p->step != 0)
      GenerateOneSidedFloatRelief(store.records.data(), store.count, side == 2, *p, ends, lowerLimit, showSpans, mode);
  } else {
    const std::string paths = StorePathsFile();
    const int32_t n = paths.empty() ? 0 : CountFileRecords(paths);
    std::vector<TVectorRecord> two;
    // About 18 KB (2001 records of 9 bytes), kept on the heap rather than the stack.
    auto points = std::make_unique<TProfilePointList>();
    if (n == 2 && PathsAreOnePoint(paths, two)) {
      // The extents stay empty, as the disc is placed by its centre. Table (unscaled, both factors
      // 1), combination and centre must all be in the context before GenerateContextDisc runs.
      auto c = NewProfileStampContext(TExtentsPair{}, lowerLimit, hangFromTop, showSpans);
      LoadScaledProfileTable(profileName, c->profile, 1, 1);
      TakeProfileCombination(*c);
      c->discCentre = two[1];
      GenerateContextDisc(*c, mode);
    } else if (n >= 2 && n <= kReliefRecordLimit) {
      TStorePaths store = LoadVectorStorePaths();
      // The generators take the curve's points, not a table. The count is 0 when the file gave no
      // curve, and is passed on as it is.
      LoadContourPoints(profileName, *points);
      GenerateProfileReliefAlongPaths(store.records.data(), store.count, store.box, points->points, points->count,
                                      lowerLimit, hangFromTop, showSpans, ends, mode);
    } else if (n > kReliefRecordLimit) {
      LoadContourPoints(profileName, *points);
      GenerateProfileReliefAlongPathFile(paths, PathsExtents(paths), points->points, points->count, lowerLimit,
                                         hangFromTop, showSpans, ends, mode);
    }
    if (paths == kStorePathLinesFile) DeleteFileQuiet(kStorePathLinesFile);
  }
  ErrorCode = int16_t(GetProgramStateWord());
}

void ApplyZProfileToPaths(const std::string& profileName, int16_t side, uint8_t ends, uint8_t mode,
                          float lowerLimit, uint8_t showSpans, uint8_t hangFromTop) {
  // Both variants take the same arguments and the same choice of branches; a change to one usually
  // needs its counterpart in the other.
  if (FloatReliefMode) ApplyZProfileToPathsFloat(profileName, side, ends, mode, lowerLimit, showSpans, hangFromTop);
  else ApplyZProfileToPaths16(profileName, side, ends, mode, lowerLimit, showSpans, hangFromTop);
}

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

void StreckInitialValues(TGeneratorRun& run, TStreckParams& params, bool stored) {
  params = TStreckParams{};
  if (stored) {
    ReadStreckParams(run.objectNumber, params);
    if (!params.profileName.empty()) ResolveProjectCurveFile(params.profileName, kPropertyLineMax);
  }
  // From here on run holds the mode and the profile name, while ends, side and lower limit stay in
  // params; the later steps read each from its own place.
  run.mode = params.mode;
  run.profileName = params.profileName;
}

void StreckRows(const TGeneratorRun&, const TStreckParams& params, TPopupList& list) {
  // A stored side outside 0 to 2 is shown as both sides, which is also how the computation treats
  // it; params itself is not changed.
  const int side = params.side >= 0 && params.side < kSides ? params.side : 0;
  SetGeneratorRow(list, kStreckProfileRow, GetMessageText(kStreckMsgChooseProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kStreckEndsRow,
                  GetMessageText(kStreckMsgEnds, -39) + ":" +
                      GetMessageText(params.ends == 1 ? kStreckMsgRoundEnds : kStreckMsgSquareEnds, -39),
                  params.ends == 1 ? "RELENDRUND" : "RELENDGLATT");
  SetGeneratorRow(list, kStreckSideRow,
                  GetMessageText(kStreckMsgSide, -39) + ":" + GetMessageText(kStreckMsgSideNames[side], -39), "RelStrecke");
  SetGeneratorRow(list, kStreckLowerLimitRow,
                  GetMessageText(kStreckMsgLowerLimit, -39) + ":" + FormatThreeDecimals(params.lowerLimit), "GrenzeUnten");
}

void StreckRow(TGeneratorRun& run, TStreckParams& params, int row) {
  switch (row) {
    case kStreckProfileRow: ChooseGeneratorProfile(run, kProfileKindFalling); break;
    case kStreckEndsRow: params.ends = params.ends == 1 ? 0 : 1; break;
    // Steps 0, 1, 2 and back to 0: 2 is no longer below kSides - 1, so it returns to 0, as does a
    // value out of range.
    case kStreckSideRow: params.side = int16_t(params.side >= 0 && params.side < kSides - 1 ? params.side + 1 : 0); break;
    case kStreckLowerLimitRow:
      InputValueOrPickHeight(GetMessageText(kStreckMsgLowerLimit, -39), params.lowerLimit,
                             GeneratorRowTextRow(ReliefAlongPathKind, row), 0);
      break;
    default: break;
  }
}

// Without a profile the dialog stays open, so StreckCompute is not reached with an unchosen one.
TGeneratorOk StreckOk(TGeneratorRun& run, TStreckParams&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

void StreckCompute(TGeneratorRun& run, TStreckParams& params) {
  // The dialog run asks for showSpans (1), the replay does not (0); hangFromTop is 0 in both.
  ApplyZProfileToPaths(run.profileName, params.side, params.ends, run.mode, params.lowerLimit, 1, 0);
}

bool StreckRecord(TGeneratorRun& run, TStreckParams& params) {
  // Mode and profile may have changed in run since the start, so they are merged into the
  // parameters before writing; params alone would record the old ones.
  return WriteStreckParams(kVectorStoreName, ParamsOfRunWithProfile(run, params));
}

}  // namespace

// Filled by position: the functions must stay in the order of the TGeneratorSteps members.
const TGeneratorSteps<TStreckParams> ReliefAlongPathSteps = {StreckInitialValues, StreckRows,    StreckRow,
                                                             StreckOk,            StreckCompute, StreckRecord};

const TGeneratorKind ReliefAlongPathKind = {kStreckMsgStreckTitle, "RelStrecke", kStreckModeRows,           1,
                                            kAnyContourState, true,        kGeneratorPopupBelowPanel};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateReliefAlongPath(uint8_t mode) { RunReliefGenerator(ReliefAlongPathKind, ReliefAlongPathSteps, mode); }

void ReplayReliefAlongPathOperation(int32_t n) {
  TStreckParams params;
  ReadStreckParams(n, params);
  // The lambda holds params by reference and replaces its profile name with the resolved one, so
  // it has to run before this function returns.
  ReplayGeneratorOperation(n, params.mode, [&] {
    ResolveStreckProfileName(params.profileName, kPropertyLineMax);
    ApplyZProfileToPaths(params.profileName, params.side, params.ends, params.mode, params.lowerLimit, 0, 0);
  });
}
