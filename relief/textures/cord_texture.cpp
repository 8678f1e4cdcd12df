// The cord.
// Sections: sizes and strands; the computation; the dialog; entry and
// replay.
#include "relief/textures/cord_texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "cad/dash_patterns.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/relief_along_path.h"
#include "ui/spin_value.h"

// --- sizes and strands ----------------------------------------------------------------------------------

namespace {

constexpr double kCordSmallest = 0.01;     // f, d and s at least
constexpr double kCordPeriodOfWidth = 0.1;  // h at least W / 10
constexpr double kStrandShortDash = 20;     // a dash below h / 20 takes its direction from before
// Adding this floor keeps dx away from zero, so the division in GetStrandDirection is defined for
// a vertical dash.
constexpr double kStrandFlatX = 0.0001;     // a smaller x difference counts as this
constexpr double kLastStrandGap = 0.9;      // of h: one more strand at the last point
constexpr int kStrandProfileCode = 6;       // the round arc
constexpr int16_t kMsgCordTooManyRecords = 1097;
// A float cell at or below this value counts as blank. The merge in LayCordIntoFloatRows tests
// with <= and writes this same value back into cells it clears.
constexpr float kFloatNoHeight = -9999.999f;

}  // namespace

// The spacing is limited first because the period is built from the limited value. Width 10,
// gradient 50 and distance 20 give spacing 2, period 10 + 2 = 12, half-length 5 and strand size 5.
// A negative distance would make the spacing negative, so it becomes 0.01 and the strands then
// follow each other almost without extra room. At gradient 100 the half-length would be 0 and is
// held at 0.01.
TCordSizes ComputeCordSizes(double width, double gradient, double distance) {
  TCordSizes s;
  s.spacing = std::max(distance / 100 * gradient * width / 50, kCordSmallest);
  s.period = std::max(gradient * width / 50 + s.spacing, width * kCordPeriodOfWidth);
  s.halfLength = std::max(width - gradient * width / 100, kCordSmallest);
  s.strandSize = std::max(gradient * width / 100, kCordSmallest);
  return s;
}

// The direction is the chord from the dash's first to its last record, not the tangent at its end.
// Adding pi for a negative dx puts the angle in the correct half plane: dx = -1, dy = 1 gives -45
// + 180 = 135 degrees. The assert states the precondition: both indices lie inside the list and
// start does not pass end.
double GetStrandDirection(const std::vector<TVectorRecord>& list, size_t start, size_t end, double period) {
  assert(start <= end && end < list.size());
  size_t from = start;
  const double length = std::hypot(double(list[end].x) - list[start].x, double(list[end].y) - list[start].y);
  // A very short dash has an unreliable chord, so it is measured from the record before it, the
  // last one of the preceding dash. With period 12 this applies below 0.6. The first dash has no
  // such record and keeps its own start.
  if (length < period / kStrandShortDash && start > 0) from = start - 1;
  double dx = double(list[end].x) - list[from].x;
  const double dy = double(list[end].y) - list[from].y;
  // The sign is kept so that the half-plane test below still works; an exact 0 counts as positive.
  // For dx = 0, dy = 1 the result is atan(10000), just under 90 degrees.
  if (std::fabs(dx) < kStrandFlatX) dx = dx < 0 ? -kStrandFlatX : kStrandFlatX;
  return std::atan(dy / dx) + (dx < 0 ? M_PI : 0);
}

namespace {

// The point is the strand's middle, so its full length is twice halfLength. With phi = 0, angle =
// 0 and halfLength 5 the strand runs from 5 below the point to 5 above it, square to the path.
void AppendStrand(double px, double py, double phi, const TCordSizes& sizes, double angle,
                  std::vector<TVectorRecord>& strands) {
  const double a = phi + M_PI / 2 + angle;
  const double ux = std::cos(a) * sizes.halfLength, uy = std::sin(a) * sizes.halfLength;
  strands.push_back({kRecContourStart, float(px - ux), float(py - uy), 0});
  strands.push_back({kRecLinePoint, float(px + ux), float(py + uy), 0});
}

}  // namespace

// Returns true with no strands when there are fewer than two records, so an empty cord is not an
// error here; false comes solely from ApplyDashPattern. The angle is in radians. Any strands
// already in the vector are dropped first.
bool BuildCordStrands(const TVectorRecord* records, int32_t count, const TCordSizes& sizes, double angle,
                      std::vector<TVectorRecord>& strands) {
  strands.clear();
  TDashPattern pattern{};
  pattern.count = 2;
  pattern.lengths[0] = float(sizes.period / 2);
  // The negative length marks the gap of the pattern, the positive one before it the dash.
  pattern.lengths[1] = -float(sizes.period / 2);
  pattern.total = float(sizes.period);
  std::vector<TVectorRecord> dashes;
  int32_t n = 0;
  if (count < 2) return true;
  if (!ApplyDashPattern(records, count, dashes, true, pattern, n)) return false;
  // The reported count is held to the vector's real size before the resize, so the list is cut to
  // the valid records and never padded with empty ones.
  n = std::clamp<int32_t>(n, 0, int32_t(dashes.size()));
  dashes.resize(size_t(n));
  size_t start = 0;
  double lastX = 0, lastY = 0;
  bool any = false;
  for (size_t i = 0; i < dashes.size(); ++i) {
    if (dashes[i].type == kRecContourStart) start = i;
    // A dash ends where the next record starts another one. The last dash has no such follower, so
    // the loop never closes it and the block after the loop decides about it.
    const bool end = i + 1 < dashes.size() && dashes[i + 1].type == kRecContourStart;
    // A dash of a single record has no direction and gets no strand.
    if (!end || i == start) continue;
    AppendStrand(dashes[i].x, dashes[i].y, GetStrandDirection(dashes, start, i, sizes.period), sizes, angle, strands);
    lastX = dashes[i].x;
    lastY = dashes[i].y;
    any = true;
  }
  if (!dashes.empty()) {
    const TVectorRecord& last = dashes.back();
    // Without an earlier strand the gap counts as a whole period, so a path with a single dash
    // still gets one strand. With period 12 the limit is 10.8: a last strand at 6 and a last point
    // at 18 are 12 apart and a strand is added, while a last point at 14 adds none.
    const double gap = any ? std::hypot(double(last.x) - lastX, double(last.y) - lastY) : sizes.period;
    if (gap >= kLastStrandGap * sizes.period && dashes.size() - 1 > start)
      AppendStrand(last.x, last.y, GetStrandDirection(dashes, start, dashes.size() - 1, sizes.period), sizes, angle,
                   strands);
  }
  return true;
}

// --- the computation ---------------------------------------------------------------------------------------

namespace {

// With no records the start values come back unchanged, giving a box whose minimum lies above its
// maximum.
TExtentsPair CordBox(const TVectorRecord* records, int32_t count) {
  float x0 = kBoxStartValue, y0 = kBoxStartValue, x1 = -kBoxStartValue, y1 = -kBoxStartValue;
  for (int32_t i = 0; i < count; ++i) {
    x0 = std::min(x0, float(records[i].x));
    y0 = std::min(y0, float(records[i].y));
    x1 = std::max(x1, float(records[i].x));
    y1 = std::max(y1, float(records[i].y));
  }
  return TExtentsPair{{kRecMinCorner, x0, y0}, {kRecMaxCorner, x1, y1}};
}

// Pen-up marks as contour starts, as the stamping takes them.
std::vector<TVectorRecord> CordPaths(const TVectorRecord* records, int32_t count) {
  // The work is done on a copy, so the caller's records keep their marks. A negative count is
  // taken as empty.
  std::vector<TVectorRecord> paths(records, records + std::max(count, 0));
  for (TVectorRecord& r : paths)
    if (r.type == kRecLinePoint && r.z <= kContourStartMarkZ) {
      // The type now carries the meaning of the mark, so z is cleared and the mark value does not
      // stay behind as a coordinate.
      r.type = kRecContourStart;
      r.z = 0;
    }
  return paths;
}

// Filled by PrepareCord and used by both the 16-bit and the float computation. The tables are
// owned here and must outlive the stamping that refers to them.
struct TCordProfiles {
  std::unique_ptr<TProfileTable> body = std::make_unique<TProfileTable>();
  std::unique_ptr<TProfileTable> strand = std::make_unique<TProfileTable>();
  TCordSizes sizes;
};

// The order matters: the resampled body gives the width, the width gives the sizes, and the sizes
// give both the strand profile and the strand lines. On false the caller must stop, as the outputs
// may be partly filled.
bool PrepareCord(const TVectorRecord* records, int32_t count, const TPointRecord* body, int32_t bodyCount,
                 const TCordParams& p, std::vector<TVectorRecord>& paths, std::vector<TVectorRecord>& strands,
                 TCordProfiles& profiles) {
  paths = CordPaths(records, count);
  ResampleProfileTable(body, bodyCount, *profiles.body, 1, 1);
  const double width = profiles.body->length;
  // Written as a negated comparison so that a NaN width fails too. These cases return without a
  // message; a message appears just when the dashes fail.
  if (!(width > 0) || !std::isfinite(width) || !std::isfinite(p.crossGradient) || !std::isfinite(p.crossDistance) ||
      !std::isfinite(p.crossAngle))
    return false;
  profiles.sizes = ComputeCordSizes(width, p.crossGradient, p.crossDistance);
  ShapeProfileToTable(kStrandProfileCode, *profiles.strand, float(profiles.sizes.strandSize), 0, 1, 1);
  if (!BuildCordStrands(paths.data(), int32_t(paths.size()), profiles.sizes, p.crossAngle * M_PI / 180, strands)) {
    ShowMessageNumber(kMsgCordTooManyRecords);
    return false;
  }
  return true;
}

}  // namespace

// Body and strands are stamped into separate grids and combined cell by cell before the result is
// merged into the relief. Once the work buffer is open, each path through the function reaches
// CloseReliefWorkBuffer, even when the strand grid cannot be allocated.
void LayCordIntoWorkRows(const TVectorRecord* records, int32_t count, const TPointRecord* body, int32_t bodyCount,
                         const TCordParams& p, bool echo) {
  std::vector<TVectorRecord> paths, strands;
  TCordProfiles profiles;
  if (!PrepareCord(records, count, body, bodyCount, p, paths, strands, profiles)) {
    ErrorCode = 1;
    return;
  }
  TReliefGrid bodyGrid;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(bodyGrid, rowIndex)) return;
  const TExtentsPair box = CordBox(paths.data(), int32_t(paths.size()));
  ApplyToolShapeAlongPaths(bodyGrid, rowIndex, paths.data(), int32_t(paths.size()), box, *profiles.body, 0, 1,
                           p.lowerLimit, echo, 0, 1, uint8_t(ProfileRisesAboveStart(*profiles.body)));
  if (ErrorCode == 0) {
    TReliefGrid strandGrid;
    // The shared header gives both grids the same layout, so row r and column c mean the same
    // place in the merge below.
    strandGrid.header = bodyGrid.header;
    if (AllocateRelief16Rows(strandGrid)) {
      // The grid must start blank, because the merge reads a blank strand cell as "no strand here"
      // and removes the body there.
      FillRelief16(strandGrid, kNoHeightCell);
      int strandRow = 0;
      // The strand takes 0 where the body takes the lower limit, so its cells are a rise to add
      // and the limit is not counted twice.
      ApplyToolShapeAlongPaths(strandGrid, strandRow, strands.data(), int32_t(strands.size()),
                               CordBox(strands.data(), int32_t(strands.size())), *profiles.strand, 0, 0, 0, echo, 0, 0,
                               0);
      // Only the body under a strand stays, raised by it.
      for (size_t r = 0; r < bodyGrid.rows16.size() && r < strandGrid.rows16.size(); ++r) {
        std::vector<int16_t>& cells = bodyGrid.rows16[r];
        const std::vector<int16_t>& strand = strandGrid.rows16[r];
        for (size_t c = 0; c < cells.size() && c < strand.size(); ++c) {
          if (cells[c] == kNoHeightCell) continue;
          // The sum is formed in 32 bits: 30000 + 5000 reaches SaturateCell as 35000 instead of
          // wrapping round to a negative height.
          cells[c] = strand[c] == kNoHeightCell ? kNoHeightCell : SaturateCell(int32_t(cells[c]) + strand[c]);
        }
      }
      FreeRelief16Rows(strandGrid);
    } else {
      ErrorCode = 1;
    }
  }
  CloseReliefWorkBuffer(bodyGrid, std::max(rowIndex, 0), p.mode);
}

// Follows the same plan as LayCordIntoWorkRows on float grids. If either grid cannot be created
// nothing is committed, and ErrorCode is still set from the program state at the end.
void LayCordIntoFloatRows(const TVectorRecord* records, int32_t count, const TPointRecord* body, int32_t bodyCount,
                          const TCordParams& p, bool echo) {
  QuietFileError = 0;
  std::vector<TVectorRecord> paths, strands;
  TCordProfiles profiles;
  if (!PrepareCord(records, count, body, bodyCount, p, paths, strands, profiles)) {
    QuietFileError = 1;
    ErrorCode = 1;
    return;
  }
  auto bodyContext = NewProfileStampContext(CordBox(paths.data(), int32_t(paths.size())), p.lowerLimit, 0, echo);
  auto strandContext = NewProfileStampContext(CordBox(strands.data(), int32_t(strands.size())), 0, 0, echo);
  if (CreateBlankReliefFromWork(bodyContext->grid) && CreateBlankReliefFromWork(strandContext->grid)) {
    // Each profile is placed in its context before TakeProfileCombination and the stamping, which
    // work on the context alone.
    bodyContext->profile = *profiles.body;
    TakeProfileCombination(*bodyContext);
    StampContextAlongPaths(*bodyContext, paths.data(), int32_t(paths.size()), 1);
    strandContext->profile = *profiles.strand;
    TakeProfileCombination(*strandContext);
    StampContextAlongPaths(*strandContext, strands.data(), int32_t(strands.size()), 0);
    TReliefGrid& g = bodyContext->grid;
    const TReliefGrid& s = strandContext->grid;
    for (size_t r = 0; r < g.rowsFloat.size() && r < s.rowsFloat.size(); ++r)
      for (size_t c = 0; c < g.rowsFloat[r].size() && c < s.rowsFloat[r].size(); ++c) {
        float& cell = g.rowsFloat[r][c];
        if (cell <= kFloatNoHeight) continue;
        // A body height of 3.0 under a strand of 1.5 becomes 4.5; without a strand the cell is
        // blanked. The tests for blank cells come first, so the blank value never enters a sum.
        cell = s.rowsFloat[r][c] <= kFloatNoHeight ? kFloatNoHeight : cell + s.rowsFloat[r][c];
      }
    FreeFloatReliefRows(strandContext->grid);
    CommitFloatReliefToWork(g, 1, p.mode);
  }
  ErrorCode = int16_t(GetProgramStateWord());
}

void ResolveCordProfileName(std::string& name, int maxLength) { ResolveStreckProfileName(name, maxLength); }

// The name serves just as a test for an empty profile. The points come from the scratch file, so
// the caller must have copied the chosen profile there first, as CordCompute and ReplayCord do.
void ComputeCord(const std::string& profileName, const TCordParams& p, bool echo) {
  if (profileName.empty()) return;
  TStorePaths store = LoadVectorStorePaths();
  auto body = std::make_unique<TProfilePointList>();
  LoadContourPoints(kProfileScratchName, *body);
  if (FloatReliefMode) LayCordIntoFloatRows(store.records.data(), store.count, body->points, body->count, p, echo);
  else LayCordIntoWorkRows(store.records.data(), store.count, body->points, body->count, p, echo);
}

// --- the dialog -------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgCordProfile = 1951, kMsgCordGradient = 2574, kMsgCordDistance = 2575, kMsgCordAngle = 2576,
                  kMsgCordLower = 1969;
constexpr size_t kCordGradientChars = 29;
constexpr int kCordProfileKind = 1;

// Defaults come first and a stored record replaces them, so the additive mode is set for a new
// operation alone. Mode and profile name are also handed to the run, from which the compute and
// record steps take them back.
void CordInitialValues(TGeneratorRun& run, TCordParams& p, bool stored) {
  p = TCordParams{};
  p.crossAngle = 30;  // the dialog's default; a missing line reads 0
  if (stored) {
    ReadCordParams(run.objectNumber, p);
    if (!p.profileName.empty()) ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
  } else {
    p.mode = kRelAdd;
  }
  run.mode = p.mode;
  run.profileName = p.profileName;
}

void CordRows(const TGeneratorRun&, const TCordParams& p, TPopupList& list) {
  SetGeneratorRow(list, kCordProfileRow, GetMessageText(kMsgCordProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kCordGradientRow,
                  GetMessageText(kMsgCordGradient, -39).substr(0, kCordGradientChars) + " " +
                      FormatThreeDecimals(p.crossGradient),
                  "QuerVerlauf");
  SetGeneratorRow(list, kCordDistanceRow, GetMessageText(kMsgCordDistance, -39) + " " + FormatThreeDecimals(p.crossDistance),
                  "QuerAbstand");
  SetGeneratorRow(list, kCordAngleRow, GetMessageText(kMsgCordAngle, -39) + " " + FormatThreeDecimals(p.crossAngle),
                  "QuerWinkel");
  SetGeneratorRow(list, kCordLowerRow, GetMessageText(kMsgCordLower, -39) + " " + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
}

void CordSpin(int16_t message, int textRow, float& value, float min, float max, float step) {
  uint8_t exit = 0;
  AskSpinValue(GetMessageText(message, -39), textRow, value, min, max, step, exit);
}

// The limits keep the sizes usable. At an angle of 90 degrees a strand would lie along the cord;
// at 80 it still crosses it at 10 degrees. A distance down to -90 is allowed because
// ComputeCordSizes limits the spacing.
void CordRow(TGeneratorRun& run, TCordParams& p, int row) {
  const int textRow = GeneratorRowTextRow(CordKind, row);
  switch (row) {
    case kCordProfileRow: ChooseGeneratorProfile(run, kCordProfileKind); break;
    case kCordGradientRow: CordSpin(kMsgCordGradient, textRow, p.crossGradient, 10, 100, 5); break;
    case kCordDistanceRow: CordSpin(kMsgCordDistance, textRow, p.crossDistance, -90, 100, 5); break;
    case kCordAngleRow: CordSpin(kMsgCordAngle, textRow, p.crossAngle, -80, 80, 5); break;
    case kCordLowerRow: InputValueOrPickHeight(GetMessageText(kMsgCordLower, -39), p.lowerLimit, textRow, 0); break;
    default: break;
  }
}

TGeneratorOk CordOk(TGeneratorRun& run, TCordParams&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

// A missing name or file leaves the relief as it is. The copy must come before ComputeCord, which
// reads the scratch file.
void CordCompute(TGeneratorRun& run, TCordParams& p) {
  if (run.profileName.empty() || TestFileExists(run.profileName) == 0) return;
  CopyOrAppendRecordFile(run.profileName, kProfileScratchName, kCopyNew, 0);
  ComputeCord(run.profileName, ParamsOfRun(run, p), true);
}

bool CordRecord(TGeneratorRun& run, TCordParams& p) {
  return WriteCordParams(kVectorStoreName, ParamsOfRunWithProfile(run, p));
}

}  // namespace

const TGeneratorKind CordKind = {kMsgCordTitle, "RelKordel",        kCordModeRows, 1, kAnyContourState, true,
                                 kGeneratorPopupBelowPanel};
const TGeneratorSteps<TCordParams> CordSteps = {CordInitialValues, CordRows,    CordRow,
                                                CordOk,            CordCompute, CordRecord};

// --- entry and replay ---------------------------------------------------------------------------------------

void GenerateCordRelief(uint8_t flag) { RunReliefGenerator(CordKind, CordSteps, flag); }

// Both steps capture name by reference, so a path resolved by the second is the one the first
// tests and copies when it runs afterwards. The replay computes without echo, unlike the dialog.
void ReplayCord(int32_t n) {
  TCordParams p;
  ReadCordParams(n, p);
  std::string name = p.profileName;
  ReplayGeneratorOperation(
      n, p.mode,
      [&] {
        if (TestFileExists(name) == 0) return;
        CopyOrAppendRecordFile(name, kProfileScratchName, kCopyNew, 0);
        ComputeCord(name, p, false);
      },
      [&] { ResolveCordProfileName(name, kPropertyLineMax); });
}
