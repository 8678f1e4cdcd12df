// The contour relief.
// Sections: the record; stamping; the computation; the dialog; entry and replay.
#include "relief/operations/contour_relief.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>

#include "cad/contour_direction.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_screen.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/profile_curve_files.h"
#include "ui/common_dialogs.h"
#include "view/curves_to_lines.h"

namespace {

// Builds a relief by stamping heights along lines offset from the contours at closely spaced
// distances, each height looked up in the profile at that distance. Before a dialog run the
// contours are thinned and given a uniform direction, which decides the side the offsets fall on.
// The offset is then computed once for the whole profile length, and one set of lines is drawn
// from it for each distance and stamped into the work buffer, where the higher value wins.
// Remaining gaps are filled along the rows before the buffer is combined by mode.
constexpr int16_t kMsgContourReliefTitle = 2264;
constexpr int16_t kMsgChooseContourProfile = 1951;
constexpr int16_t kMsgContourLowerLimit = 1969;
constexpr int16_t kMsgCornersSharp = 1728, kMsgCornersRound = 1727;
constexpr int16_t kMsgSideOuter = 1725, kMsgSideInner = 1726;
constexpr int kContourReliefModeRows = 5;  // the first mode row
constexpr uint8_t kContourOffsetSide = 1;
constexpr int16_t kContourThinColour = 12;     // thinned contours and drawn offset lines
constexpr float kContourThinTolerance = 0.01f;  // of the thinning step
constexpr float kContourThinMode = -1.0f;       // step: the extent / 50
constexpr float kContourThinMinStep = 0.0001f;
constexpr int16_t kContourOffsetSpacing = 1;
constexpr double kContourStampStepLimit = 4503599627370496.0;  // 2^52: whole numbers still exact

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// The order of the slots is the order of the values on the property line, for reading and writing
// alike. They refer to p, which must stay alive while they are used.
std::array<TParamSlot, 5> ContourReliefSlots(TContourReliefParams& p) {
  return {TextSlot(p.profileName), ByteSlot(p.sharpCorners), ByteSlot(p.outerSide), ModeSlot(p.mode),
          RealSlot(p.lowerLimit)};
}

}  // namespace

void ReadContourReliefParams(int32_t n, TContourReliefParams& params) {
  // Defaults are set first so that a record without a line leaves defined values and nothing from
  // an earlier operation.
  params = TContourReliefParams{};
  ReadParamSlots(n, kContourReliefKeyword, ContourReliefSlots(params));
}

bool WriteContourReliefParams(const std::string& vectorFile, const TContourReliefParams& params) {
  // The slots need a writable object, hence the copy of the const params.
  TContourReliefParams p = params;
  return WriteParamSlots(vectorFile, kContourReliefKeyword, ContourReliefSlots(p));
}

// --- stamping ---------------------------------------------------------------------------------------

void StampReliefCell(TReliefGrid& g, double y, double x, int16_t height, bool display) {
  const TReliefHeader& h = g.header;
  // Takes the cell whose centre is nearest: with origin 0 and step 0.5, x = 1.2 gives 2.4 and so
  // column 2. Note that y comes before x in the parameters.
  const double column = std::nearbyint((x - h.originX) / h.stepX);
  const double row = std::nearbyint((y - h.originY) / h.stepY);
  // The range is tested on the doubles, before any conversion to an index, and in negated form so
  // that NaN is turned away too.
  if (!(column >= 0 && column < h.cellsPerRow && row >= 0 && row < h.rows)) return;
  assert(size_t(row) < g.rows16.size() && size_t(column) < g.rows16[size_t(row)].size());
  int16_t& cell = g.rows16[size_t(row)][size_t(column)];
  // Only raising makes the result independent of the order in which lines and distances are
  // stamped. The pixel below is plotted even when the cell already stood higher.
  if (height > cell) cell = height;
  if (display) PlotReliefPixel(WorldXToScreenColumn(float(x)), WorldYToScreenRow(float(y)));
}

namespace {

// The range of k for which a + k * step lies within [low, high], cut to [first, last].
void NarrowStampSteps(double a, double step, double low, double high, double& first, double& last) {
  // A coordinate that does not move is inside for each k or for none; setting last below first
  // marks the empty range.
  if (step == 0) {
    if (a < low || a > high) last = first - 1;
    return;
  }
  // Example: a = 0, step 0.5, limits 2 and 4 give k from 4 to 8. A negative step yields the two
  // bounds in reverse, which the swap puts right.
  double k1 = (low - a) / step, k2 = (high - a) / step;
  if (k1 > k2) std::swap(k1, k2);
  // Rounding inwards keeps only whole steps within the limits. The range is cut and never widened
  // past empty, so x and y can be narrowed one after the other.
  first = std::max(first, std::ceil(k1));
  last = std::min(last, std::floor(k2));
}

}  // namespace

void StampSegmentCells(TReliefGrid& g, const TVectorRecord& p, const TVectorRecord& q, int16_t height, bool display) {
  const TReliefHeader& h = g.header;
  const double sx = h.stepX, sy = h.stepY;
  // Both ends are moved to whole multiples of the cell step, so 1.3 with step 0.5 becomes 3 steps,
  // or 1.5. The relief's origin enters only later, in StampReliefCell.
  const double px = std::nearbyint(double(p.x) / sx), py = std::nearbyint(double(p.y) / sy);
  const double qx = std::nearbyint(double(q.x) / sx), qy = std::nearbyint(double(q.y) / sy);
  if (!std::isfinite(px + py + qx + qy)) return;  // no cell of the relief lies on such a segment
  const double ax = sx * px, ay = sy * py;
  // The loop below begins after the start point and includes the end point. Only the first segment
  // of a contour must stamp its start; later ones find it done by their predecessor.
  if (p.type == kRecContourStart) StampReliefCell(g, ay, ax, height, display);
  const double dx = sx * (qx - px), dy = sy * (qy - py);
  double n = 0;
  // n counts the cells along the axis with the greater extent. Both ends in the same cell leave n
  // without a value, and the function returns before dividing.
  if (std::fabs(dx) > std::fabs(dy) && dx != 0) n = std::fabs(qx - px);
  else if (dy != 0) n = std::fabs(qy - py);
  else return;
  // Only the points that can fall into a cell are visited: a segment of a
  // hostile list may run over millions of cells outside the relief.
  const double stepX = dx / (n + 1), stepY = dy / (n + 1);
  double first = 1, last = n + 1;
  // The limits reach one cell beyond the outermost centres, because a point slightly outside can
  // still round into an edge cell. StampReliefCell makes the exact decision.
  NarrowStampSteps(ax, stepX, h.originX - sx, h.originX + sx * h.cellsPerRow, first, last);
  NarrowStampSteps(ay, stepY, h.originY - sy, h.originY + sy * h.rows, first, last);
  if (!(first <= last)) return;
  // Each step advances about one cell along the longer axis: more points
  // within the relief than it has rows and columns means the numbers have
  // lost their precision (a segment of astronomic length), not cells to stamp.
  const double inside = last - first + 1;
  // For a relief of 100 columns and 80 rows the bound is 2 * 180 + 8 = 368 points.
  if (!(inside <= 2.0 * (double(h.cellsPerRow) + h.rows) + 8) || first > kContourStampStepLimit) return;
  for (int64_t i = 0; i < int64_t(inside); ++i) {
    // Each point is computed from its step number and not from the point before, so rounding
    // errors do not add up along a long segment.
    const double k = first + double(i);
    StampReliefCell(g, ay + k * stepY, ax + k * stepX, height, display);
  }
}

void StampOffsetContourRecords(TReliefGrid& g, const std::vector<TVectorRecord>& records, int16_t height,
                               bool display) {
  // Starting at 1 lets an empty or single-record list pass without work.
  for (size_t i = 1; i < records.size(); ++i) {
    const TVectorRecord& prev = records[i - 1];
    // A contour start is never joined to the record before it, so separate offset lines stay
    // separate; a record of another type likewise interrupts the line.
    if (records[i].type == kRecLinePoint && (prev.type == kRecLinePoint || prev.type == kRecContourStart))
      StampSegmentCells(g, prev, records[i], height, display);
  }
}

// --- the computation ------------------------------------------------------------------------------

int16_t ContourReliefHeightAt(const TProfileTable& table, double d, float lowerLimit, float zUnit) {
  // The end height stands unless the distance falls within the table, so a NaN distance, a zero
  // step or an index past the last entry all end with it.
  float h = table.endHeight;
  if (d < table.length && table.step > 0) {
    const double k = std::trunc(d / table.step);
    if (k >= 0 && k < kProfileTableHeights) h = table.heights[int(k)];
  }
  if (!(zUnit > 0)) return 0;
  // Profile height and lower limit are added in mm before rounding, so one rounding applies: 1.5 +
  // 0.5 with a Z unit of 0.01 gives 200.
  const double v = std::nearbyint((double(h) + lowerLimit) / zUnit);
  // Converting a double outside the 16-bit range is undefined, so the value is clamped first and a
  // non-finite one replaced by 0.
  return int16_t(std::clamp(std::isfinite(v) ? v : 0.0, -32766.0, 32767.0));
}

std::vector<double> ContourReliefDistances(double s, double length) {
  std::vector<double> distances;
  const double increment = s / 2;
  // Too fine a spacing would make the list enormous, so it comes back empty, and the caller then
  // stamps nothing. NaN fails these tests as well.
  if (!(increment >= kContourReliefMinIncrement) || !(length >= 0)) return distances;
  for (int64_t k = 0;; ++k) {
    // Lines lie half a cell apart, starting an eighth of a cell from the contour. With s = 0.4 and
    // length 1 they are 0.05, 0.25, 0.45, 0.65 and 0.85; 1.05 is past the end.
    const double d = s / 8 + double(k) * increment;
    if (d > length) break;
    distances.push_back(d);
  }
  return distances;
}

void PrepareContourReliefContours(uint8_t outerSide) {
  // Arcs and curves are thinned and oriented as the line points the view draws.
  std::vector<TVectorRecord> records;
  // The store is rewritten here only if it holds curves; line contours go to the thinning as they
  // are.
  if (ReadVectorRecords(kVectorStoreName, -1, records) && HoldsCurveRecords(records)) {
    records = ConvertRecordsToLines(records);
    WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false);
  }
  ReduceContourPoints(kVectorStoreName, kContourReliefThinnedFile, kContourThinColour, kContourThinTolerance,
                      kContourThinMode, kContourThinMinStep, 0);
  // The oriented contours are appended, so the store must be emptied first, or the unthinned ones
  // would remain beside them. The thinned file holds the data in between.
  WriteVectorRecords(kVectorStoreName, nullptr, 0, false);
  AppendContoursOriented(kContourReliefThinnedFile, kVectorStoreName, false, false, false);
  // The offset is taken on one fixed side of the direction of travel, kContourOffsetSide.
  // Reversing the contours is therefore what moves the relief to the other side.
  if (outerSide == 0) ReverseFileContours(kVectorStoreName, -1);
}

void ComputeContourRelief(const std::string& profileName, uint8_t sharpCorners, bool display, float lowerLimit,
                          uint8_t mode) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  auto table = std::make_unique<TProfileTable>();
  FetchProfileTable(profileName, table->heights, table->length, table->step, table->endHeight);
  const TReliefHeader& h = g.header;
  // The finer of the two cell steps sets the line spacing, so that the lines are close enough for
  // both directions.
  const double s = std::min(double(h.stepX), double(h.stepY));
  // The loop runs only while ErrorCode is 0, so a value left by an earlier operation would stop it
  // at once.
  ErrorCode = 0;
  std::vector<TVectorRecord> contours;
  ReadRecordsAsLines(kVectorStoreName, -1, contours);
  const std::vector<double> distances = ContourReliefDistances(s, table->length);
  if (int64_t(contours.size() * kVectorRecordSize) >= kContourReliefMinStoreBytes && !distances.empty()) {
    const float angle = sharpCorners == 1 ? kContourReliefSharpAngle : kContourReliefRoundAngle;
    const float range = ComputeOffsetTolerance(LayoutArea, table->length);
    // This is done once, with a range derived from the profile length; the loop then only takes
    // lines at single distances from the result. The corner angle is converted to radians here.
    OffsetContourRecords(contours, kContourOffsetSide, range, float(angle * kPi / 180), float(kPi));
    // Negative codes do not stop the operation, but left in place they would end the loop before
    // its first pass.
    if (ErrorCode < 0) ErrorCode = 0;
    StartProgressBar(int32_t(distances.size()));
    std::vector<TVectorRecord> line;
    for (size_t i = 0; i < distances.size() && ErrorCode == 0; ++i) {
      // The buffer is reused, and only lines of the present distance may be stamped with its
      // height.
      line.clear();
      WriteOffsetResultRecords(line, kContourOffsetSide, range, float(distances[i]), display ? kContourThinColour : -1,
                               kContourOffsetSpacing);
      StampOffsetContourRecords(g, line, ContourReliefHeightAt(*table, distances[i], lowerLimit, h.zUnit), display);
      UpdateProgressBar(int32_t(i + 1));
      // Esc sets a positive code, which ends the loop, is reported below and skips the gap
      // filling.
      if (CheckEscapeAbort() != 0) ErrorCode = 1;
    }
    ClearProgressBox();
  }
  if (ErrorCode > 0) ReportGlobalError();
  // Stamped lines can leave unset cells between them; they are closed along the rows only when no
  // positive error occurred.
  if (ErrorCode <= 0) FillWorkRowGaps(g, kContourReliefGapColumns);
  // Reached on each path after a successful open, after an abort too, so the buffer is not left
  // open.
  CloseReliefWorkBuffer(g, 0, mode);
}

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

void ContourReliefInitialValues(TGeneratorRun& run, TContourReliefParams& params, bool stored) {
  params = TContourReliefParams{};
  if (stored) {
    ReadContourReliefParams(run.objectNumber, params);
    if (!params.profileName.empty()) ResolveProjectCurveFile(params.profileName, kPropertyLineMax);
  }
  // run holds the values the frame edits; ContourReliefRecord merges them back into the params.
  run.mode = params.mode;
  run.profileName = params.profileName;
}

void ContourReliefRows(const TGeneratorRun&, const TContourReliefParams& params, TPopupList& list) {
  const bool sharp = params.sharpCorners == 1, outer = params.outerSide == 1;
  const struct {
    std::string caption;
    const char* picture;
  } rows[] = {
      {GetMessageText(kMsgChooseContourProfile, -39), "OEFFNEN"},
      {GetMessageText(sharp ? kMsgCornersSharp : kMsgCornersRound, -39), sharp ? "FrKorrScharf" : "FrKorrRund"},
      {GetMessageText(outer ? kMsgSideOuter : kMsgSideInner, -39), outer ? "FrKorr2D" : "FrKorrInnen"},
      {GetMessageText(kMsgContourLowerLimit, -39) + " " + FormatThreeDecimals(params.lowerLimit), "GrenzeUnten"},
  };
  static_assert(std::size(rows) == kContourReliefModeRows - 1);
  for (size_t i = 0; i < std::size(rows); ++i) SetGeneratorRow(list, int(i) + 1, rows[i].caption, rows[i].picture);
}

void ContourReliefRow(TGeneratorRun& run, TContourReliefParams& params, int row) {
  switch (row) {
    case kContourReliefProfileRow: ChooseGeneratorProfile(run, kProfileKindFalling); break;
    // The switches write only 0 or 1; a stored value other than 1 becomes 1 at the first click.
    case kContourReliefCornerRow: params.sharpCorners = params.sharpCorners == 1 ? 0 : 1; break;
    case kContourReliefSideRow: params.outerSide = params.outerSide == 1 ? 0 : 1; break;
    case kContourReliefLowerRow:
      InputValueOrPickHeight(GetMessageText(kMsgContourLowerLimit, -39), params.lowerLimit,
                             GeneratorRowTextRow(ContourReliefKind, row), 0);
      break;
    default: break;
  }
}

TGeneratorOk ContourReliefOk(TGeneratorRun& run, TContourReliefParams&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

// The frame has joined the contours into one chain: they are taken apart,
// prepared and computed, and joined again for the list.
void ContourReliefCompute(TGeneratorRun& run, TContourReliefParams& params) {
  RecodeContourStarts(kVectorStoreName, 0);
  // This rewrites the vector store itself, so a repeated run starts from contours already thinned
  // and oriented.
  PrepareContourReliefContours(params.outerSide);
  // Profile and mode come from run, where the frame keeps the current choice; the copies in params
  // may be out of date.
  ComputeContourRelief(run.profileName, params.sharpCorners, true, params.lowerLimit, run.mode);
  RecodeContourStarts(kVectorStoreName, 1);
}

bool ContourReliefRecord(TGeneratorRun& run, TContourReliefParams& params) {
  return WriteContourReliefParams(kVectorStoreName, ParamsOfRunWithProfile(run, params));
}

}  // namespace

const TGeneratorKind ContourReliefKind = {kMsgContourReliefTitle, "RelKont",    kContourReliefModeRows, 0,
                                          kClassClosed,           true,         kGeneratorPopupBelowPanel};
const TGeneratorSteps<TContourReliefParams> ContourReliefSteps = {
    ContourReliefInitialValues, ContourReliefRows,    ContourReliefRow,
    ContourReliefOk,            ContourReliefCompute, ContourReliefRecord};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateContourRelief(uint8_t mode) { RunReliefGenerator(ContourReliefKind, ContourReliefSteps, mode); }

void ReplayContourReliefOperation(int32_t n) {
  TContourReliefParams params;
  ReadContourReliefParams(n, params);
  ReplayGeneratorOperation(
      n, params.mode,
      [&] {
        // A file of at most one byte holds no usable curve and is treated like an absent one: its
        // name is shown and nothing is computed.
        if (params.profileName.empty() || GetFileByteSize(params.profileName) <= 1) {
          ShowFileNameMessage(params.profileName);
          return;
        }
        // The contours are separated but neither thinned nor oriented again, and outerSide is not
        // consulted: the side follows from the direction the stored contours have.
        RecodeContourStarts(kVectorStoreName, 0);
        ComputeContourRelief(params.profileName, params.sharpCorners, false, params.lowerLimit, params.mode);
      },
      [&] {
        if (!params.profileName.empty()) ResolveProjectCurveFile(params.profileName, kPropertyLineMax);
      });
}
