// Wide lines and end trimming; see wide_lines.h.
#include "paths/wide_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/contour_editing.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/curve_records.h"
#include "model/geometry_2d.h"
#include "model/record_walk.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/sideways_offset.h"
#include "paths/vector_cleanup.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

constexpr uint16_t kWideBlock0Bytes = 153;
constexpr int kWidePrepareFlags = 7;
constexpr int16_t kWideMsgPickPoint = 32;
constexpr int16_t kWideMsgFormTitle = 315;
constexpr int16_t kWideMsgWidth = 316;
constexpr int16_t kWideMsgPasses = 317;
constexpr int16_t kWideMsgGap = 318;
constexpr int16_t kWideMsgNoCrossing = 437;
constexpr int16_t kWideMsgWriteFailed = 8;
constexpr float kWidthMin = 0.2f, kWidthMax = 50.0f;
constexpr int kPassesMin = 2, kPassesMax = 50;
constexpr float kGapMin = 0.01f, kGapMax = 99.999f;
constexpr uint8_t kWideFormEsc = 3;
constexpr int kWideOffsetMode = kSidewaysDraw | kSidewaysClean;
constexpr const char* kWideOtherSideName = "VekAR2.TMP";
constexpr const char* kWideOffsetName = "VekAR3.TMP";
// The side the passes are worked out on: the picked contour stays in the
// store, whole, until the wide line is written.
constexpr const char* kWideOneSideName = "VekAR4.TMP";
constexpr double kWideParallelLimit = 1e-9;

float ClampWide(float v, float low, float high) { return std::isfinite(v) ? std::clamp(v, low, high) : low; }

bool IsWidePoint(uint8_t type) { return type >= kRecLinePoint && type <= kRec3DPoint; }

// A record that is a point of the contour where it stands.
bool IsTrimPoint(uint8_t type) { return IsWidePoint(type) || type == kRecAltContourStart; }

// A record whose piece ends at its own point or angle and is left by a
// straight line to the point after it (an arc by its centre ends at that
// point instead).
bool EndsCurvePiece(uint8_t type) {
  return type == kRecArc || type == kRecBezierEnd || type == kRecSplineStartEnd || type == kRecEllipticArc ||
         type == kRecCurvePieceEnd;
}

// The records of a file that belong to a path (starts, line and 3D points).
std::vector<TVectorRecord> WidePathRecords(const std::string& name) {
  std::vector<TVectorRecord> out;
  for (const TVectorRecord& r : ReadAllVectorRecords(name))
    if (IsWidePoint(r.type)) out.push_back(r);
  return out;
}

// False when the target could not be written.
bool CopyWidePath(const std::string& source, const std::string& target) {
  const std::vector<TVectorRecord> r = WidePathRecords(source);
  return WriteVectorRecords(target, r.data(), r.size(), false);
}

// The side's path offset by d; none when the offset could not be written
// (no earlier offset is taken for it).
std::vector<TVectorRecord> OffsetWidePass(const std::string& side, double d) {
  EmptyVectorFile(kWideOffsetName);
  OffsetPathsSideways(side, kWideOffsetName, kWideOffsetMode, d);
  return WidePathRecords(kWideOffsetName);
}

void EraseWideSide() { DrawVectorFile(kWideOneSideName, kCopyMode, PaperColor, kDrawIgnoreColours); }

// Offsets the current curve of each side outward count times by step; the
// passes land at pass numbers firstOne + i - 1 ("VekAR4.TMP", offset by
// -step) and firstOther - i + 1 ("VekAR2.TMP", offset by +step). False when
// a side could not be written.
bool OffsetPassesOutward(std::vector<std::vector<TVectorRecord>>& passes, int count, int firstOne, int firstOther,
                         double step) {
  const int16_t colour = GetCurrentLayerColour();
  bool written = true;
  for (int i = 1; i <= count && written; ++i) {
    passes[size_t(firstOne + i - 1)] = OffsetWidePass(kWideOneSideName, -step);
    if (i < count) {
      written = written && CopyWidePath(kWideOffsetName, kWideOneSideName);
      OptimizeVectorFileShown(kWideOneSideName, colour, step);
    }
    passes[size_t(firstOther - i + 1)] = OffsetWidePass(kWideOtherSideName, step);
    if (i < count) {
      written = written && CopyWidePath(kWideOffsetName, kWideOtherSideName);
      OptimizeVectorFileShown(kWideOtherSideName, colour, step);
    }
  }
  return written;
}

}  // namespace

TWideLineSettings ReadWideLineSettings() {
  uint8_t block[kWideBlock0Bytes] = {};
  GetParamBlock(0, block, sizeof block);
  TWideLineSettings s;
  std::memcpy(&s.width, block + kWideWidthOffset, sizeof s.width);
  std::memcpy(&s.passes, block + kWidePassesOffset, sizeof s.passes);
  std::memcpy(&s.gap, block + kWideGapOffset, sizeof s.gap);
  s.width = ClampWide(s.width, kWidthMin, kWidthMax);
  s.passes = uint16_t(std::clamp<int>(s.passes, kPassesMin, kPassesMax));
  s.gap = ClampWide(s.gap, kGapMin, kGapMax);
  return s;
}

void WriteWideLineSettings(const TWideLineSettings& s) {
  uint8_t block[kWideBlock0Bytes] = {};
  GetParamBlock(0, block, sizeof block);
  std::memcpy(block + kWideWidthOffset, &s.width, sizeof s.width);
  std::memcpy(block + kWidePassesOffset, &s.passes, sizeof s.passes);
  std::memcpy(block + kWideGapOffset, &s.gap, sizeof s.gap);
  PutParamBlock(0, block, sizeof block);
}

double WidePassOffset(int k, int n, double width) { return width / 2 - (k - 1) * width / (n - 1); }

std::vector<TVectorRecord> JoinPassesZigZag(const std::vector<std::vector<TVectorRecord>>& passes) {
  std::vector<TVectorRecord> out;
  for (size_t k = 0; k < passes.size(); ++k) {
    const std::vector<TVectorRecord>& pass = passes[k];
    if (pass.empty()) continue;
    const size_t first = out.size();
    if (k % 2 == 0) {
      out.insert(out.end(), pass.begin(), pass.end());
    } else {
      out.insert(out.end(), pass.rbegin(), pass.rend());
      for (size_t i = first; i < out.size(); ++i) out[i].type = kRecLinePoint;
    }
    if (first > 0) out[first].type = kRecLinePoint;
  }
  if (!out.empty()) out[0].type = kRecContourStart;
  return out;
}

void EditWideLineSettings() {
  TWideLineSettings s = ReadWideLineSettings();
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kWideMsgWidth, -29);
  fields[0].kind = 'S';
  fields[0].value = s.width;
  fields[0].width = 8;
  fields[0].decimals = 3;
  fields[0].lowerLimit = kWidthMin;
  fields[0].upperLimit = kWidthMax;
  fields[1].caption = GetMessageText(kWideMsgPasses, -29);
  fields[1].kind = 'I';
  fields[1].value = s.passes;
  fields[1].width = 2;
  fields[1].lowerLimit = kPassesMin;
  fields[1].upperLimit = kPassesMax;
  fields[2].caption = GetMessageText(kWideMsgGap, -29);
  fields[2].kind = 'S';
  fields[2].value = s.gap;
  fields[2].width = 8;
  fields[2].decimals = 3;
  fields[2].lowerLimit = kGapMin;
  fields[2].upperLimit = kGapMax;
  if (RunInputFormWithPicture(GetMessageText(kWideMsgFormTitle, -39), fields, 3, 47, 230, "BreiteLinie") == kWideFormEsc)
    return;
  s.width = ClampWide(fields[0].value, kWidthMin, kWidthMax);
  s.passes = uint16_t(std::clamp<long>(std::lround(fields[1].value), kPassesMin, kPassesMax));
  s.gap = ClampWide(fields[2].value, kGapMin, kGapMax);
  WriteWideLineSettings(s);
}

namespace {

// The n passes of the path in "VekAR4.TMP", each (passes 1 .. n) its
// offset at its place across the width. False when a side or a pass could
// not be written: the wide line would lack it.
bool BuildWidePasses(int n, double step, std::vector<std::vector<TVectorRecord>>& passes) {
  const int h = n / 2;
  bool written = true;
  OptimizeVectorFileShown(kWideOneSideName, GetCurrentLayerColour(), step);
  passes.assign(size_t(n) + 2, {});
  if (n % 2 == 1) {
    passes[size_t(h + 1)] = WidePathRecords(kWideOneSideName);
    written = CopyWidePath(kWideOneSideName, kWideOtherSideName) && OffsetPassesOutward(passes, h, h + 2, h, step);
  } else {
    // The path itself is no pass: the two passes nearest to it lie half a
    // step to either side.
    written = CopyWidePath(kWideOneSideName, kWideOtherSideName);
    EraseWideSide();
    passes[size_t(h + 1)] = OffsetWidePass(kWideOtherSideName, -step / 2);
    passes[size_t(h)] = OffsetWidePass(kWideOtherSideName, step / 2);
    if (written && h > 1) {
      const std::vector<TVectorRecord> one = passes[size_t(h + 1)];
      written = CopyWidePath(kWideOffsetName, kWideOtherSideName) &&
                WriteVectorRecords(kWideOneSideName, one.data(), one.size(), false) &&
                OffsetPassesOutward(passes, h - 1, h + 2, h - 1, step);
    }
  }
  if (!written) ShowMessageNumber(kWideMsgWriteFailed);
  for (int i = 1; i <= n; ++i) written = written && !passes[size_t(i)].empty();
  return written;
}

}  // namespace

void RunWideLineCommand() {
  if (!PrepareCurrentLayerForEdit(kWidePrepareFlags)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  const TWideLineSettings s = ReadWideLineSettings();
  ClearVectorStore();
  TPointRecord point{};
  if (!PromptEditPoint(kWideMsgPickPoint, point, false)) return;
  if (!PickContourForEdit(point, kPickBySegment | kPickDraw)) return EndEditCommand(false);
  const TSidewaysNoticeOnce noticeOnce;  // every pass offsets the path again
  const int n = s.passes;
  std::vector<std::vector<TVectorRecord>> passes;
  // The passes are worked out beside the store: the picked contour stays
  // there, whole, until the wide line is written, and goes back when it
  // cannot be made whole.
  const std::vector<TVectorRecord> picked = ReadAllVectorRecords(kVectorStoreName);
  bool made = WriteVectorRecords(kWideOneSideName, picked.data(), picked.size(), false);
  if (!made) ShowMessageNumber(kWideMsgWriteFailed);
  made = made && BuildWidePasses(n, double(s.width) / (n - 1), passes);
  EraseWideSide();
  EraseEditStore();
  if (!made || !AppendRecordsToLayer(JoinPassesZigZag({passes.begin() + 1, passes.begin() + 1 + n}), true))
    ReturnStoreToLayer();
  EmptyVectorFile(kWideOtherSideName);
  EmptyVectorFile(kWideOffsetName);
  EmptyVectorFile(kWideOneSideName);
  EndEditCommand(false);
}

int32_t FindNearestSegmentToPoint(const std::vector<TVectorRecord>& records, const TPointRecord& point) {
  int32_t best = -1;
  double bestDistance = 1e300;
  for (size_t i = 1; i < records.size(); ++i) {
    const TVectorRecord& a = records[i - 1];
    const TVectorRecord& b = records[i];
    if ((b.type != kRecLinePoint && b.type != kRec3DPoint) || !IsWidePoint(a.type)) continue;
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    const double da = std::hypot(double(point.x) - a.x, double(point.y) - a.y);
    const double db = std::hypot(double(point.x) - b.x, double(point.y) - b.y);
    double d = 0;
    if (da <= length && db <= length) {
      const double cross = (double(b.x) - a.x) * (double(point.y) - a.y) - (double(b.y) - a.y) * (double(point.x) - a.x);
      d = std::fabs(cross) / std::max(length, 0.0001);
    } else {
      d = std::min(da, db);
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = int32_t(i);
    }
  }
  return best;
}

TTrimResult TrimContourEnd(std::vector<TVectorRecord>& contour, bool atStart, const std::vector<TVectorRecord>& others,
                           double gap) {
  if (contour.size() < 2) return TTrimResult::kTooShort;
  // An end made by an arc or a curve is the last piece it is drawn with:
  // its record holds a radius and angles, no point to move. A straight last
  // piece that leaves a curve starts where the curve ends. Curves away from
  // the end stay as they are.
  const size_t n = contour.size();
  const bool plainEnd = atStart ? IsTrimPoint(contour[0].type) && IsTrimPoint(contour[1].type)
                                : IsTrimPoint(contour[n - 1].type) && IsTrimPoint(contour[n - 2].type);
  TVectorRecord s1{};
  if (!plainEnd && !atStart && IsTrimPoint(contour[n - 1].type) && EndsCurvePiece(contour[n - 2].type))
    s1 = WalkedEndPoint(contour.data(), n - 1);
  if (!plainEnd && s1.type == kRecEmpty) contour = DrawingRecordsAsLines(contour);
  if (contour.size() < 2) return TTrimResult::kTooShort;
  const size_t i0 = atStart ? 0 : contour.size() - 1;
  const size_t i1 = atStart ? 1 : contour.size() - 2;
  TVectorRecord& s0 = contour[i0];
  if (s1.type == kRecEmpty) s1 = contour[i1];
  // The other contours' arcs and curves count as the pieces they are drawn with.
  const std::vector<TVectorRecord> lines = HoldsCurveRecords(others) ? DrawingRecordsAsLines(others) : others;
  const int32_t segment = FindNearestSegmentToPoint(lines, TPointRecord{kRecLinePoint, s0.x, s0.y});
  if (segment < 1) return TTrimResult::kNoSegment;
  const TVectorRecord& a = lines[size_t(segment - 1)];
  const TVectorRecord& b = lines[size_t(segment)];
  // The crossing of the line S1-S0 with the segment's line.
  const double dx = double(s0.x) - s1.x, dy = double(s0.y) - s1.y;
  const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
  const double denominator = dx * ey - dy * ex;
  const double scale = std::hypot(dx, dy) * std::hypot(ex, ey);
  if (!(scale > 0) || std::fabs(denominator) <= kWideParallelLimit * scale) return TTrimResult::kParallel;
  const double t = ((double(a.x) - s1.x) * ey - (double(a.y) - s1.y) * ex) / denominator;
  const double xx = s1.x + t * dx, xy = s1.y + t * dy;
  const double d = std::hypot(xx - s1.x, xy - s1.y);
  if (d >= gap) {
    s0.x = float(xx + (s1.x - xx) * gap / d);
    s0.y = float(xy + (s1.y - xy) * gap / d);
  } else {
    s0.x = s1.x;
    s0.y = s1.y;
  }
  return TTrimResult::kTrimmed;
}

void RunTrimEndCommand() {
  if (!PrepareCurrentLayerForEdit(kWidePrepareFlags)) return;
  TPointRecord point{};
  if (!PromptEditPoint(kWideMsgPickPoint, point, false)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  const std::string layer = GetCurrentLayerFileName();
  uint8_t endType = 0;
  MoveContourByNearestEndManhattan(layer, kVectorStoreName, point, endType, 100000000.0);
  if (endType == 0) return EndEditCommand(false);
  // The trimmed contour goes to the layer's end; until it is written the
  // contour stays in the store as it was.
  BeginEditAt(layer, -1);
  const double gap = ReadWideLineSettings().gap;
  std::vector<TVectorRecord> contour = ReadAllVectorRecords(kVectorStoreName);
  const TTrimResult result = TrimContourEnd(contour, endType == kRecContourStart, ReadAllVectorRecords(layer), gap);
  if (result == TTrimResult::kNoSegment || result == TTrimResult::kParallel) ShowMessageNumber(kWideMsgNoCrossing);
  if (result == TTrimResult::kTrimmed) {
    EraseEditStore();
    if (!AppendRecordsToLayer(contour, true)) ReturnStoreToLayer();
  } else {
    ReturnStoreToLayer();
  }
  EndEditCommand(false);
}
