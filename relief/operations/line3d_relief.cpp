// The 3D line relief.
// Sections: the record; the lines; the computation; the dialog; entry and
// replay.
#include "relief/operations/line3d_relief.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/relief_along_path.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"
#include "view/view_transform.h"

namespace {

// Turns the contours of the vector store into 3D lines whose height runs evenly from a start to an
// end value, and computes a relief by moving a profile along them. The dialog is a table of steps
// handed to the shared relief generator, which calls them with a run and this dialog's own values.
// Accepted values are kept as the next defaults and written as a record with the vectors, and the
// replay reads that record back and goes through the same computation. Mode and profile name live
// in the run while the dialog is open.
constexpr int16_t kLine3DMsgLine3DTitle = 3110;
constexpr int16_t kLine3DMsgChooseProfile = 1951;
constexpr int16_t kLine3DMsgEnds = 1959;
constexpr int16_t kLine3DMsgRoundEnds = 1727;
constexpr int16_t kLine3DMsgSquareEnds = 446;
constexpr int16_t kLine3DMsgStartHeight = 2131;
constexpr int16_t kLine3DMsgEndHeight = 2132;
constexpr int kLine3DMsgTooManyRecords = 1097;
constexpr int kSpinTextRow = 6;
constexpr float kSpinStep = 0.1f;
constexpr uint16_t kLine3DParamBlockSize = 287;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// Reading and writing share this list, so its order is the layout of the stored record: a slot
// moved or put in between would misread records already saved. The slots refer to the fields of p,
// which must outlive them.
std::array<TParamSlot, 5> Line3DSlots(TLine3DParams& p) {
  return {TextSlot(p.profileName), RealSlot(p.startHeight), RealSlot(p.endHeight), ByteSlot(p.ends),
          ByteSlot(p.mode)};
}

}  // namespace

void Read3DLineParams(int32_t n, TLine3DParams& params) {
  params = TLine3DParams{};
  ReadParamSlots(n, kLine3DKeyword, Line3DSlots(params));
  // An empty name is stored as a placeholder word, which is turned back here; Write3DLineParams
  // does the opposite.
  if (params.profileName == kEmptyProfileWord) params.profileName.clear();
}

bool Write3DLineParams(const std::string& vectorFile, const TLine3DParams& params) {
  // A copy, so that the placeholder goes into the record and not into the caller's parameters.
  TLine3DParams p = params;
  if (p.profileName.empty()) p.profileName = kEmptyProfileWord;
  return WriteParamSlots(vectorFile, kLine3DKeyword, Line3DSlots(p));
}

void Resolve3DLineProfileName(std::string& name, int maxLength) { ResolveStreckProfileName(name, maxLength); }

// --- the lines ---------------------------------------------------------------------------------------

namespace {

// One path as 3D line records appended to out; false when they do not fit.
bool AppendLinePath(std::vector<TVectorRecord>& path, std::vector<TVectorRecord>& out, float startHeight,
                    float endHeight) {
  // Too few points is no failure: the path is left out and true lets the caller go on with the
  // next.
  if (path.size() < 2) return true;
  double length = 0;
  for (size_t i = 1; i < path.size(); ++i)
    length += std::hypot(double(path[i].x) - path[i - 1].x, double(path[i].y) - path[i - 1].y);
  // A path without length has no direction in which to rise and would divide by zero below. The
  // negated test also catches NaN.
  if (!(length > 0)) return true;
  // The line starts at the start height: the start is repeated as a 3D
  // point unless a 3D point already repeats it.
  const bool repeated = path[1].type == kRec3DPoint && path[1].x == path[0].x && path[1].y == path[0].y;
  // This makes a second run harmless: a line that already went through here has the repeated point
  // and does not get another. Heights are assigned both when the store is rewritten and when the
  // relief is computed.
  if (!repeated) {
    TVectorRecord first = path[0];
    first.type = kRec3DPoint;
    path.insert(path.begin() + 1, first);
  }
  // Tested before the first record is added, so out holds whole paths and never the beginning of
  // one that does not fit.
  if (out.size() + path.size() > size_t(kReliefRecordCapacity)) return false;
  double s = 0;
  out.push_back(path[0]);
  for (size_t i = 1; i < path.size(); ++i) {
    s += std::hypot(double(path[i].x) - path[i - 1].x, double(path[i].y) - path[i - 1].y);
    TVectorRecord e = path[i];
    e.type = kRec3DPoint;
    // The height follows the length covered, not the point count: from 1 to 3 over a length of 10,
    // a point at 2.5 gets 1.5. The repeated start has s 0 and so gets exactly the start height.
    e.z = float(startHeight + s * (double(endHeight) - startHeight) / length);
    out.push_back(e);
  }
  return true;
}

}  // namespace

void AssignLineHeights(std::vector<TVectorRecord>& records, int32_t& count, float startHeight, float endHeight) {
  std::vector<TVectorRecord> out, path;
  bool fits = true;
  // One pass more than there are records: at i == count no record is read, but the last path is
  // still closed and appended.
  for (int32_t i = 0; i <= count && fits; ++i) {
    const bool end = i == count;
    if (end || records[size_t(i)].type == kRecContourStart) {
      fits = AppendLinePath(path, out, startHeight, endHeight);
      path.clear();
      if (!end) path.push_back(records[size_t(i)]);
    } else if (!path.empty() && (records[size_t(i)].type == kRecLinePoint || records[size_t(i)].type == kRec3DPoint)) {
      path.push_back(records[size_t(i)]);
    }
  }
  if (!fits) {
    // The paths that did fit are still handed back below; the caller learns of the loss from
    // ErrorCode.
    ShowMessageNumber(kLine3DMsgTooManyRecords);
    ErrorCode = kRecordLimitError;
  }
  // Has to be read before the move, which leaves out without its records.
  count = int32_t(out.size());
  records = std::move(out);
}

void Make3DLinesInStore(float startHeight, float endHeight) {
  std::vector<TVectorRecord> records;
  // Arcs and curves get their heights along the line points the view draws.
  if (!ReadRecordsAsLines(kVectorStoreName, -1, records)) return;
  for (TVectorRecord& e : records) {
    // In the records read here a line point with z at or below the mark is a contour start in
    // disguise. It gets the start type, since AssignLineHeights tells paths apart by type alone.
    if (e.type != kRecLinePoint || e.z > kContourStartMarkZ) continue;
    e.type = kRecContourStart;
    e.z = 0;
  }
  int32_t count = int32_t(records.size());
  AssignLineHeights(records, count, startHeight, endHeight);
  // Each line's start (a square) and end (a triangle) are marked on screen.
  SetDrawColorAndMode(kCopyMode, 2);
  for (int32_t i = 0; i < count; ++i) {
    const bool start = records[size_t(i)].type == kRecContourStart;
    const bool nextIsPoint = i + 1 < count && records[size_t(i) + 1].type == kRec3DPoint;
    // A start is marked if a 3D point follows it, any other record if none does, which makes it
    // the last of its line.
    if (start ? nextIsPoint : !nextIsPoint) DrawContourEndMark(records[size_t(i)]);
  }
  WriteVectorRecords(kVectorStoreName, records.data(), size_t(count), false);
  // Works on the stored file and so has to follow the write.
  RecodeContourStarts(kVectorStoreName, 1);
}

// --- the computation ------------------------------------------------------------------------------------

void Compute3DLineRelief(const std::string& profileName, uint8_t ends, uint8_t mode, float startHeight,
                         float endHeight, uint8_t showSpans) {
  // Outside float mode the two heights are not passed on; the profile is applied to the paths by
  // name and the function ends here.
  if (!FloatReliefMode) {
    ApplyZProfileToPaths16(profileName, 0, ends, mode, 0, showSpans, 1);
    return;
  }
  TStorePaths store = LoadVectorStorePaths();
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(profileName, *points);
  // Changes the loaded records only, not the store.
  AssignLineHeights(store.records, store.count, startHeight, endHeight);
  // Assigning heights may drop paths without length, so the box is taken from the records that
  // remain.
  ComputeRecordsBoundingBox(store.records.data(), store.count, store.box);
  GenerateProfileReliefAlongPaths(store.records.data(), store.count, store.box, points->points, points->count, 0, 1,
                                  showSpans, ends, mode);
}

// --- the dialog ----------------------------------------------------------------------------------------------

namespace {

void ReadLastHeights(float& start, float& end) {
  // Zeroed, so the heights are defined even if the block gives nothing; the range test below then
  // decides about them.
  uint8_t block[kLine3DParamBlockSize] = {};
  GetParamBlock(kLine3DParamBlock, block, kLine3DParamBlockSize);
  // Copied byte by byte, because a position in the block need not be aligned for a float.
  std::memcpy(&start, block + kLine3DStartHeightAt, sizeof start);
  std::memcpy(&end, block + kLine3DEndHeightAt, sizeof end);
  // A block that never held heights (or holds ones the dialog cannot
  // enter) gives the reader's default.
  for (float* h : {&start, &end})
    if (!(*h >= kLine3DHeightMin && *h <= kLine3DHeightMax)) *h = 1;
}

void KeepLastHeights(float start, float end) {
  uint8_t block[kLine3DParamBlockSize] = {};
  // The whole block is read first and written back with just the two heights changed, so its other
  // values survive.
  GetParamBlock(kLine3DParamBlock, block, kLine3DParamBlockSize);
  std::memcpy(block + kLine3DStartHeightAt, &start, sizeof start);
  std::memcpy(block + kLine3DEndHeightAt, &end, sizeof end);
  PutParamBlock(kLine3DParamBlock, block, kLine3DParamBlockSize);
}

void Line3DInitialValues(TGeneratorRun& run, TLine3DDialog& dialog, bool stored) {
  dialog = TLine3DDialog{};
  if (stored) {
    // An edited operation starts from its own record, a new one from subtracting and the heights
    // last accepted.
    Read3DLineParams(run.objectNumber, dialog.params);
    if (!dialog.params.profileName.empty()) ResolveProjectCurveFile(dialog.params.profileName, kPropertyLineMax);
  } else {
    dialog.params.mode = kRelSubtract;
    ReadLastHeights(dialog.params.startHeight, dialog.params.endHeight);
  }
  // The run gets its own copy of mode and profile, and the computation takes both from there.
  // Changing them in dialog.params alone would have no effect on the relief.
  run.mode = dialog.params.mode;
  run.profileName = dialog.params.profileName;
}

void Line3DRows(const TGeneratorRun&, const TLine3DDialog& dialog, TPopupList& list) {
  const TLine3DParams& p = dialog.params;
  SetGeneratorRow(list, kLine3DProfileRow, GetMessageText(kLine3DMsgChooseProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kLine3DEndsRow,
                  GetMessageText(kLine3DMsgEnds, -39) + " " + GetMessageText(p.ends == 1 ? kLine3DMsgRoundEnds : kLine3DMsgSquareEnds, -39),
                  p.ends == 1 ? "RELENDRUND" : "RELENDGLATT");
  SetGeneratorRow(list, kLine3DStartRow, GetMessageText(kLine3DMsgStartHeight, -39) + " " + FormatThreeDecimals(p.startHeight),
                  "_Lin3DPosZ0");
  SetGeneratorRow(list, kLine3DEndRow, GetMessageText(kLine3DMsgEndHeight, -39) + " " + FormatThreeDecimals(p.endHeight),
                  "_Lin3DPosZ1");
}

void Line3DRow(TGeneratorRun& run, TLine3DDialog& dialog, int row) {
  TLine3DParams& p = dialog.params;
  uint8_t exitCode = 0;
  switch (row) {
    // The choice goes into the run, not into the parameters; Line3DRecord brings the two together
    // before writing.
    case kLine3DProfileRow: ChooseGeneratorProfile(run, kProfileKindFalling); break;
    // Only 1 means round ends. Any other stored value shows as square and turns to 1 at the first
    // click.
    case kLine3DEndsRow: p.ends = p.ends == 1 ? 0 : 1; break;
    case kLine3DStartRow:
      AskSpinValue(GetMessageText(kLine3DMsgStartHeight, -39), kSpinTextRow, p.startHeight, kLine3DHeightMin,
                   kLine3DHeightMax, kSpinStep, exitCode);
      break;
    case kLine3DEndRow:
      AskSpinValue(GetMessageText(kLine3DMsgEndHeight, -39), kSpinTextRow, p.endHeight, kLine3DHeightMin, kLine3DHeightMax,
                   kSpinStep, exitCode);
      break;
    default: break;
  }
}

TGeneratorOk Line3DOk(TGeneratorRun& run, TLine3DDialog&) {
  // Without a profile the dialog stays open, as there would be nothing to move along the lines.
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

// After OK, new or edited: the heights kept, the store's contours made 3D lines.
void AcceptLine3D(const TLine3DParams& p) {
  KeepLastHeights(p.startHeight, p.endHeight);
  Make3DLinesInStore(p.startHeight, p.endHeight);
}

void Line3DCompute(TGeneratorRun& run, TLine3DDialog& dialog) {
  const TLine3DParams& p = dialog.params;
  // Done before the profile is looked at, so the store holds 3D lines even when the file is
  // missing and no relief is computed.
  AcceptLine3D(p);
  if (run.profileName.empty() || TestFileExists(run.profileName) == 0) return;
  Compute3DLineRelief(run.profileName, p.ends, run.mode, p.startHeight, p.endHeight, 1);
}

bool Line3DRecord(TGeneratorRun& run, TLine3DDialog& dialog) {
  if (run.editing) AcceptLine3D(dialog.params);
  // The parameters hold the heights and the ends, the run the current profile choice; the record
  // needs both.
  TLine3DParams p = ParamsOfRunWithProfile(run, dialog.params);
  // Must come before the list is changed: if the record cannot be written, the old operation stays
  // in the list as it was.
  if (!Write3DLineParams(kVectorStoreName, p)) return false;
  if (run.editing) {
    // The edited chain replaces the operation's own records in the list.
    std::vector<TVectorRecord> first;
    // One record is enough, as its z tells which object of the list is replaced. If it cannot be
    // read the list is left alone.
    if (ReadVectorRecords(kVectorStoreName, 1, first) && !first.empty()) ReplaceListObjectWithStore(first[0].z);
  }
  return true;
}

}  // namespace

const TGeneratorKind Line3DKind = {kLine3DMsgLine3DTitle, "_RELLIN3D", kLine3DModeRows,           1,
                                   kAnyContourState, true,       kGeneratorPopupBelowPanel};
// The entries are matched by position, so their order must follow the fields of TGeneratorSteps.
const TGeneratorSteps<TLine3DDialog> Line3DSteps = {Line3DInitialValues, Line3DRows,    Line3DRow,
                                                    Line3DOk,            Line3DCompute, Line3DRecord};

// --- entry and replay ----------------------------------------------------------------------------------------

void Generate3DLineRelief(uint8_t mode) { RunReliefGenerator(Line3DKind, Line3DSteps, mode); }

// Both callbacks hold params by reference, so a name put right by the second is the one the first
// computes with. The spans are not shown here, unlike after the dialog, and the last heights kept
// for new lines are not touched.
void Replay3DLineOperation(int32_t n) {
  TLine3DParams params;
  Read3DLineParams(n, params);
  ReplayGeneratorOperation(
      n, params.mode,
      [&] { Compute3DLineRelief(params.profileName, params.ends, params.mode, params.startHeight, params.endHeight, 0); },
      [&] { Resolve3DLineProfileName(params.profileName, kPropertyLineMax); });
}
