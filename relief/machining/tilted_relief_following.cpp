// Relief-following paths with a tilted tool.
//
// Sections: the relief and its slope samples; the contact; the queued run;
// the record loop; the even tilt of small contours.
//
// The queued run: points go into a queue of up to 1000 entries (type, x, y,
// z, aA, aB); an entry equal to the last queued one is dropped. The run is
// flushed when asked, when it is full (keeping the last) and when a new
// entry's angles differ from those of the run's first entry. A flush writes
// the first entry with its angles and the inner ones with angles
// interpolated linearly between the first and the last entry, so that the
// tool turns gradually across a run; the last entry is written too when all
// must be written, else it stays as the first of the next run. Without a
// dead band every flush writes all.
#include "relief/machining/tilted_relief_following.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/record_stream.h"
#include "relief/core/relief_depth_sampler.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "ui/common_dialogs.h"
#include "model/curve_records.h"
#include "view/view_transform.h"

namespace {

constexpr int kTiltTraceColour = 13;
constexpr double kTiltSampleReach = 3.0;  // slope samples at 3 half-steps each side
constexpr double kFiveTaps[] = {0.213, 0.7, 1.0, 0.7, 0.213};
constexpr double kFiveTapDivisor = 1.913;
constexpr double kSevenTaps[] = {0.123, 0.443, 0.815, 1.0, 0.815, 0.443, 0.123};
constexpr double kSevenTapDivisor = 2.381;

struct TTiltEntry {
  uint8_t type;
  float x, y, z, a, b;  // a = aA, b = aB
};

bool SameTiltEntry(const TTiltEntry& p, const TTiltEntry& q) {
  return p.type == q.type && p.x == q.x && p.y == q.y && p.z == q.z && p.a == q.a && p.b == q.b;
}

struct TTiltFollower {
  const TReliefGrid* grid = nullptr;
  bool zeroFlag = false;
  int rows = 0, cols = 0;
  // Filter kinds 1 and 2: the cells smoothed along X, row-major in file
  // order; NaN where a cell has no height. Empty for kind 0.
  std::vector<float> smoothed;
  double sx = 0, sy = 0;  // sampling half-distances
  double upperA = 0, lowerA = 0, upperB = 0, lowerB = 0, offsetA = 0, offsetB = 0, deadBand = 0;
  bool alongAxis = true;
  double toolRadius = 0;
  // The contact.
  float depth = 0, a = 0, b = 0;
  float contactX = 0, contactY = 0;
  // The run.
  std::vector<TTiltEntry> run;
  TTiltEntry last{0, 0, 0, 0, 0, 0};  // the last queued entry (angles 0 at the start)
  bool anyQueued = false;
  float lastDepth = 0;  // the last emitted depth
  std::optional<TTiltEntry> held;
  TRecordFileWriter* writer = nullptr;            // the file output, or
  std::vector<TVectorRecord>* memoryOut = nullptr;  // the records in memory
  bool draw = false;                                // the trace in the main view
};

void PutTiltRecord(TTiltFollower& f, const TVectorRecord& r) {
  if (f.writer != nullptr) PutRecord(*f.writer, &r);
  else f.memoryOut->push_back(r);
}

// --- the relief and its slope samples --------------------------------------------------------

void SmoothReliefRowsAlongX(TTiltFollower& f, int filterKind) {
  const double* taps = filterKind == kTiltFilterSevenTaps ? kSevenTaps : kFiveTaps;
  const int count = filterKind == kTiltFilterSevenTaps ? 7 : 5;
  const double divisor = filterKind == kTiltFilterSevenTaps ? kSevenTapDivisor : kFiveTapDivisor;
  const int half = count / 2;
  f.smoothed.assign(size_t(f.rows) * size_t(f.cols), std::numeric_limits<float>::quiet_NaN());
  for (int r = 0; r < f.rows; ++r) {
    const std::vector<int16_t>& row = f.grid->rows16[size_t(r)];
    float* out = f.smoothed.data() + size_t(r) * size_t(f.cols);
    for (int c = 0; c < f.cols; ++c) {
      if (row[size_t(c)] <= kNoHeightCell) continue;
      double values[7];
      double lowest = row[size_t(c)];
      bool gap = false;
      for (int k = 0; k < count; ++k) {
        const int at = std::clamp(c + k - half, 0, f.cols - 1);
        values[k] = row[size_t(at)];
        if (values[k] <= kNoHeightCell) gap = true;
        else lowest = std::min(lowest, values[k]);
      }
      double sum = 0;
      for (int k = 0; k < count; ++k) sum += taps[k] * (gap && values[k] <= kNoHeightCell ? lowest : values[k]);
      out[c] = float(sum / divisor);
    }
  }
}

// The bilinear sample of the smoothed cells at (x, y) relative to the
// relief's origin, by the one sampler's rule for corners without height.
bool SampleSmoothedCells(const TTiltFollower& f, double x, double y, double& value) {
  const TReliefHeader& h = f.grid->header;
  const double u = x / h.stepX, v = y / h.stepY;
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  const int c = int(std::clamp(std::floor(u), 0.0, double(f.cols - 2)));
  const int up = int(std::clamp(std::floor(v), 0.0, double(f.rows - 2)));
  const double fx = u - c, fy = v - up;
  const int lowerRow = f.rows - 1 - up;
  assert(lowerRow >= 1 && lowerRow < f.rows && c + 1 < f.cols);
  const float* lower = f.smoothed.data() + size_t(lowerRow) * size_t(f.cols);
  const float* upper = lower - f.cols;
  double a0 = lower[c], a1 = lower[c + 1], b0 = upper[c], b1 = upper[c + 1];
  double lowest = 0;
  bool any = false;
  for (const double corner : {a0, a1, b0, b1}) {
    if (std::isnan(corner)) continue;
    lowest = any ? std::min(lowest, corner) : corner;
    any = true;
  }
  if (!any) return false;
  for (double* corner : {&a0, &a1, &b0, &b1})
    if (std::isnan(*corner)) *corner = lowest;
  const double low = a0 + (a1 - a0) * fx, high = b0 + (b1 - b0) * fx;
  value = low + (high - low) * fy;
  return true;
}

// A slope sample (a cell value) at (x, y) relative to the relief's origin.
bool SampleSlopeValue(const TTiltFollower& f, double x, double y, double& value) {
  if (!f.smoothed.empty()) return SampleSmoothedCells(f, x, y, value);
  const TReliefHeader& h = f.grid->header;
  // The points are held inside the box already; extend keeps a rounding
  // step past its edge from losing the sample.
  return SampleReliefCellValue(*f.grid, x + h.originX, y + h.originY, true, value);
}

// --- the contact -------------------------------------------------------------------------------

double LimitTiltAngle(double angle, double upper, double lower) {
  if (angle > upper) angle = upper;
  if (angle < lower) angle = lower;
  return angle;
}

float ApplyTiltDeadBand(double angle, float last, double band) {
  if (angle - last > band) return float(angle - band);
  if (angle - last < -band) return float(angle + band);
  return last;
}

// The tilt from two samples at lo and hi along one axis; false when a
// sample has no value (the angle then stays as it was).
bool SlopeTilt(const TTiltFollower& f, double lo, double hi, bool alongX, double fixed, double& tilt) {
  double low = 0, high = 0;
  if (!(hi > lo)) return false;
  const bool ok = alongX ? SampleSlopeValue(f, lo, fixed, low) && SampleSlopeValue(f, hi, fixed, high)
                         : SampleSlopeValue(f, fixed, lo, low) && SampleSlopeValue(f, fixed, hi, high);
  if (!ok) return false;
  tilt = std::atan(double(f.grid->header.zUnit) * (low - high) / (hi - lo));
  return std::isfinite(tilt);
}

void ComputeReliefContactAndTilt(TTiltFollower& f, double x, double y) {
  const TReliefHeader& h = f.grid->header;
  f.contactX = float(x);
  f.contactY = float(y);
  const double relX = x - h.originX, relY = y - h.originY;
  const double width = double(f.cols - 1) * h.stepX, height = double(f.rows - 1) * h.stepY;
  if (!(relX >= 0 && relX <= width && relY >= 0 && relY <= height)) {
    f.depth = 0;
    return;
  }
  f.depth = SampleReliefDepth(*f.grid, x, y, f.zeroFlag);
  double tilt = 0;
  if (SlopeTilt(f, std::max(relX - kTiltSampleReach * f.sx, 0.0), std::min(relX + kTiltSampleReach * f.sx, width),
                true, relY, tilt))
    f.b = ApplyTiltDeadBand(LimitTiltAngle(tilt + f.offsetB, f.upperB, f.lowerB), f.last.b, f.deadBand);
  if (SlopeTilt(f, std::max(relY - kTiltSampleReach * f.sy, 0.0), std::min(relY + kTiltSampleReach * f.sy, height),
                false, relX, tilt))
    f.a = ApplyTiltDeadBand(LimitTiltAngle(tilt + f.offsetA, f.upperA, f.lowerA), f.last.a, f.deadBand);
}

TTiltEntry ComputeApproachPoint(const TTiltFollower& f, uint8_t type) {
  const double r = f.toolRadius;
  return TTiltEntry{type,
                    float(f.contactX + r * std::sin(double(f.b))),
                    float(f.contactY + r * std::sin(double(f.a))),
                    float(f.depth - r * std::cos(double(f.b)) * std::cos(double(f.a))),
                    f.a,
                    f.b};
}

TTiltEntry EmitPointAlongToolAxis(const TTiltFollower& f, double e, double x, double y) {
  if (!f.alongAxis) return TTiltEntry{kRec3DPoint, float(x), float(y), float(f.depth + e), f.a, f.b};
  return TTiltEntry{kRec3DPoint,
                    float(x - e * std::sin(double(f.b))),
                    float(y - e * std::sin(double(f.a))),
                    float(f.depth + e * std::cos(double(f.b)) * std::cos(double(f.a))),
                    f.a,
                    f.b};
}

// --- the queued run ----------------------------------------------------------------------------

void WriteAngleAndPoint(TTiltFollower& f, const TTiltEntry& e, float a, float b) {
  const TVectorRecord angles{kRecTiltAngles, a, b, 0};
  const TVectorRecord point{e.type, e.x, e.y, e.z};
  PutTiltRecord(f, angles);
  PutTiltRecord(f, point);
}

void FlushTiltRun(TTiltFollower& f, bool all) {
  all = all || !(f.deadBand > 0);
  const size_t n = f.run.size();
  if (n == 0 || (n == 1 && !all)) return;
  const TTiltEntry first = f.run.front(), last = f.run.back();
  WriteAngleAndPoint(f, first, first.a, first.b);
  for (size_t i = 1; i + 1 < n; ++i) {
    const double t = double(i) / double(n - 1);
    WriteAngleAndPoint(f, f.run[i], float(first.a + t * (last.a - first.a)), float(first.b + t * (last.b - first.b)));
  }
  f.run.clear();
  if (n == 1) return;
  if (all) WriteAngleAndPoint(f, last, last.a, last.b);
  else f.run.push_back(last);
}

void QueueTiltedPoint(TTiltFollower& f, const TTiltEntry& e, bool flush) {
  if (f.anyQueued && SameTiltEntry(e, f.last)) return;
  if (f.run.size() >= size_t(kTiltRunLength)) FlushTiltRun(f, false);
  f.run.push_back(e);
  f.last = e;
  f.anyQueued = true;
  const TTiltEntry& first = f.run.front();
  if (flush || e.a != first.a || e.b != first.b) FlushTiltRun(f, false);
}

// --- the record loop ----------------------------------------------------------------------------

// The approach point above the last contact, then a move there.
void CloseTiltedContour(TTiltFollower& f, const TVectorRecord& previous) {
  if (previous.type != kRecLinePoint && previous.type != kRec3DPoint) return;
  const TTiltEntry up = ComputeApproachPoint(f, kRec3DPoint);
  QueueTiltedPoint(f, up, true);
  QueueTiltedPoint(f, TTiltEntry{kRecContourStart, up.x, up.y, 0, 0, 0}, true);
}

struct TTiltWalk {
  TVectorRecord previous{kRecContourStart, -10, -10, -10};
  bool firstPoint = true;
  float engravingDepth = 0;
  // Arcs and curves (and arcs about a centre) are followed as their points:
  // a radius or a control point is no place on the relief.
  TCurveWalker curves;
  TTiltFollower* follower = nullptr;
  const TProjectionParams* params = nullptr;
};

// A point record (a line point already carries the engraving depth as z).
void FollowTiltedPoint(TTiltFollower& f, TTiltWalk& w, const TVectorRecord& r, bool linePoint,
                       const TProjectionParams& p) {
  const TVectorRecord& prev = w.previous;
  double fromZ = prev.z;
  if (w.firstPoint) {
    ComputeReliefContactAndTilt(f, prev.x, prev.y);
    if (f.draw) MoveToWorldPoint(prev.x, prev.y);
    const TTiltEntry approach = ComputeApproachPoint(f, kRec3DPoint);
    QueueTiltedPoint(f, TTiltEntry{kRecContourStart, approach.x, approach.y, 0, 0, 0}, true);
    QueueTiltedPoint(f, approach, true);
    QueueTiltedPoint(f, TTiltEntry{kRec3DPoint, prev.x, prev.y, f.depth, f.a, f.b}, true);
    f.lastDepth = f.depth;
    if (linePoint || (r.x == prev.x && r.y == prev.y)) {
      QueueTiltedPoint(f, EmitPointAlongToolAxis(f, r.z, prev.x, prev.y), false);
      fromZ = r.z;
    }
    w.firstPoint = false;
  }
  const double dx = std::fabs(double(r.x) - prev.x), dy = std::fabs(double(r.y) - prev.y);
  const double dz = std::fabs(double(r.z) - fromZ);
  if (dx == 0 && dy == 0 && dz == 0) return;
  double pieces = 1;
  if (dx > dy) {
    if (dx > p.StepX && p.StepX > 0) pieces = std::trunc(dx / p.StepX);
  } else if (dy > p.StepY && p.StepY > 0) {
    pieces = std::trunc(dy / p.StepY);
  }
  const int32_t n = int32_t(std::clamp(pieces, 1.0, double(kTiltMostPieces)));
  if (f.draw) LineToWorldPoint(r.x, r.y);
  if (n < 2) {
    ComputeReliefContactAndTilt(f, r.x, r.y);
    f.lastDepth = f.depth;
    QueueTiltedPoint(f, EmitPointAlongToolAxis(f, r.z, r.x, r.y), true);
    return;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const double t = double(i) / n;
    const double x = prev.x + t * (double(r.x) - prev.x), y = prev.y + t * (double(r.y) - prev.y);
    const double z = fromZ + t * (double(r.z) - fromZ);
    ComputeReliefContactAndTilt(f, x, y);
    const bool depthChanged = f.depth != f.lastDepth;
    const bool angleChanged = f.a != f.last.a || f.b != f.last.b;
    const TTiltEntry point = EmitPointAlongToolAxis(f, z, x, y);
    if (i == n || depthChanged || angleChanged) {
      if (f.held && (depthChanged || angleChanged)) QueueTiltedPoint(f, *f.held, false);
      QueueTiltedPoint(f, point, false);
      f.lastDepth = f.depth;
      f.held.reset();
    } else {
      f.held = point;
    }
  }
}

void WritePlainRecordAfterRun(TTiltFollower& f, const TVectorRecord& r) {
  FlushTiltRun(f, true);
  PutTiltRecord(f, r);
}

void PrepareTiltFollower(TTiltFollower& f, const TReliefGrid& grid, bool zeroFlag, const TProjectionParams& p,
                         float toolRadius, int filterKind) {
  assert(TiltReliefUsable(grid));
  f.grid = &grid;
  f.zeroFlag = zeroFlag;
  f.rows = int(grid.rows16.size());
  f.cols = grid.header.cellsPerRow;
  if (filterKind == kTiltFilterFiveTaps || filterKind == kTiltFilterSevenTaps) SmoothReliefRowsAlongX(f, filterKind);
  f.sx = std::max(double(p.StepX) / 2, double(grid.header.stepX));
  f.sy = std::max(double(p.StepY) / 2, double(grid.header.stepY));
  if (!std::isfinite(f.sx)) f.sx = grid.header.stepX;
  if (!std::isfinite(f.sy)) f.sy = grid.header.stepY;
  f.upperA = p.AngleAUpper;
  f.lowerA = p.AngleALower;
  f.upperB = p.AngleBUpper;
  f.lowerB = p.AngleBLower;
  f.offsetA = p.AngleAOffset;
  f.offsetB = p.AngleBOffset;
  f.deadBand = p.AngleDeadBand > 0 ? double(p.AngleDeadBand) : 0;
  f.alongAxis = p.AxisOffsetSwitch == 1;
  f.toolRadius = toolRadius;
}

int16_t FollowTiltedRecord(TTiltFollower& f, TTiltWalk& w, TVectorRecord r, const TProjectionParams& p);

// The points of an arc or curve, followed like the path's own points.
void FollowTiltedCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TTiltWalk& w = *static_cast<TTiltWalk*>(context);
  for (int32_t i = 0; i < count; ++i) FollowTiltedRecord(*w.follower, w, points[i], *w.params);
}

TCurveSink TiltCurveSink(TTiltWalk& w) {
  // Points after a 3D point keep its depth; after a line point they take the engraving depth.
  w.curves.pointsAs3D = w.curves.current.type == kRec3DPoint;
  return TCurveSink{&w, nullptr, FollowTiltedCurvePoints};
}

// One input record; kTiltAlreadyTilted at an angle record (nothing written).
int16_t FollowTiltedRecord(TTiltFollower& f, TTiltWalk& w, TVectorRecord r, const TProjectionParams& p) {
  w.follower = &f;
  w.params = &p;
  if (WalkRecordAsLines(w.curves, r, TiltCurveSink(w), false)) return kTiltDone;
  if (r.type == kRecLinePoint || r.type == kRec3DPoint || r.type == kRecContourStart) w.curves.current = r;
  switch (r.type) {
    case kRecLinePoint:
    case kRec3DPoint: {
      const bool linePoint = r.type == kRecLinePoint;
      if (linePoint) {
        r.z = w.engravingDepth;
        r.type = kRec3DPoint;
      }
      FollowTiltedPoint(f, w, r, linePoint, p);
      break;
    }
    case kRecContourStart:
      CloseTiltedContour(f, w.previous);
      w.firstPoint = true;
      FlushTiltRun(f, true);
      break;
    case kRecPathEnd:
      CloseTiltedContour(f, w.previous);
      WritePlainRecordAfterRun(f, r);
      break;
    case kRecTiltAngles:
      return kTiltAlreadyTilted;
    case kRecTool6:
      r.x = kTiltedPathKind;
      WritePlainRecordAfterRun(f, r);
      break;
    case kRecToolFeed:
      w.engravingDepth = r.y;
      WritePlainRecordAfterRun(f, r);
      break;
    default:
      WritePlainRecordAfterRun(f, r);
      break;
  }
  w.previous = r;
  return kTiltDone;
}

// The end of the input: a curve through points left open, the run, the last
// contour's retract (queued with a flush that keeps the run's last entry),
// and the run once more.
void FinishTiltedFollowing(TTiltFollower& f, TTiltWalk& w) {
  FinishCurveWalk(w.curves, TiltCurveSink(w));
  FlushTiltRun(f, true);
  CloseTiltedContour(f, w.previous);
  FlushTiltRun(f, true);
}

}  // namespace

bool TiltReliefUsable(const TReliefGrid& g) {
  const int cols = g.header.cellsPerRow;
  if (g.rows16.size() < 2 || cols < 2 || !(g.header.stepX > 0) || !(g.header.stepY > 0)) return false;
  if (!std::isfinite(g.header.stepX) || !std::isfinite(g.header.stepY)) return false;
  for (const std::vector<int16_t>& row : g.rows16)
    if (int(row.size()) < cols) return false;
  return true;
}

int16_t FollowRecordsWithTiltedTool(const TReliefGrid& grid, bool zeroFlag, const std::vector<TVectorRecord>& in,
                                    const TProjectionParams& p, float toolRadius, float engravingDepth,
                                    int filterKind, std::vector<TVectorRecord>& out) {
  out.clear();
  if (!TiltReliefUsable(grid)) return kTiltNotRead;
  TTiltFollower f;
  PrepareTiltFollower(f, grid, zeroFlag, p, toolRadius, filterKind);
  f.memoryOut = &out;
  TTiltWalk w;
  w.engravingDepth = engravingDepth;
  for (const TVectorRecord& r : in)
    if (FollowTiltedRecord(f, w, r, p) != kTiltDone) {
      out.clear();
      return kTiltAlreadyTilted;
    }
  FinishTiltedFollowing(f, w);
  return kTiltDone;
}

void FollowReliefWithTiltedTool(const std::string& inName, const std::string& outName,
                                const std::string& reliefName, const TProjectionParams& p, float toolRadius,
                                float engravingDepth, int filterKind, int16_t& status) {
  status = kTiltDone;
  TReliefGrid grid;
  if (GetFileByteSize(reliefName) <= kReliefHeaderBytes || IsFloatReliefFile(reliefName) ||
      !LoadReliefFile16(reliefName, grid) || !TiltReliefUsable(grid)) {
    ShowMessageNumber(kMsgNoData);
    status = kTiltNotRead;
    CreateEmptyFile(outName);
    return;
  }
  TTiltFollower f;
  PrepareTiltFollower(f, grid, ReliefZeroFlag != 0, p, toolRadius, filterKind);
  f.draw = true;

  // A path or an output that cannot be opened is no finished run: the
  // callers go on only with status 0.
  TFileRec in, out;
  AssignFileChecked(in, inName);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (ErrorCode != 0) {
    status = kTiltNotRead;
    return;
  }
  OpenOrCreateFileChecked(out, outName, kVectorRecordSize, 2);
  if (ErrorCode != 0) {
    CloseFileChecked(in);
    status = kTiltNotRead;
    return;
  }
  plat::Seek(out, plat::FileSize(out));
  TRecordFileWriter writer;
  StartRecordFileWriter(writer, out, kVectorRecordSize, kTiltWriteBlock, WriteBlockCheckedCall);
  f.writer = &writer;
  SetDrawColorAndMode(kCopyMode, kTiltTraceColour);

  TTiltWalk w;
  w.engravingDepth = engravingDepth;
  std::vector<TVectorRecord> block(kTiltReadBlock);
  for (;;) {
    const uint16_t got = ReadBlockChecked(in, block.data(), uint16_t(kTiltReadBlock));
    for (uint16_t i = 0; i < got && status == kTiltDone; ++i) {
      if (FollowTiltedRecord(f, w, block[i], p) == kTiltDone) continue;
      ShowTitledMessage(GetMessageLine(kMsgAlreadyTilted) + "\r\n" + GetMessageLine(kMsgUseUntiltedPath));
      status = CheckEscapeAbort() != 0 ? kTiltAborted : kTiltAlreadyTilted;
    }
    if (status != kTiltDone || got < kTiltReadBlock || ErrorCode != 0) break;
    if (CheckEscapeAbort() != 0) {
      status = kTiltAborted;
      break;
    }
  }
  if (status == kTiltDone) FinishTiltedFollowing(f, w);
  FlushRecordFileWriter(writer);
  CloseFileChecked(in);
  CloseFileChecked(out);
  if (status != kTiltDone) CreateEmptyFile(outName);
}

// --- the even tilt of small contours -------------------------------------------------------------

bool EvenOutContourTiltRecords(TVectorRecord* records, int32_t count, float maxSize, float maxTiltDegrees) {
  const double maxTilt = double(maxTiltDegrees) * kDegree;
  bool changed = false;
  int32_t start = -1;
  // Records after the last contour start stay as they are.
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].type != kRecContourStart) continue;
    if (start >= 0) {
      // The contour runs from start up to two records before i.
      const int32_t end = i - 2;
      float minX = 0, maxX = 0, minY = 0, maxY = 0;
      bool anyPoint = false, anyAngle = false;
      double lowA = kPi, highA = -kPi, lowB = kPi, highB = -kPi;
      for (int32_t k = start; k <= end; ++k) {
        const TVectorRecord& r = records[k];
        if (r.type == kRecContourStart || r.type == kRec3DPoint) {
          if (!anyPoint) {
            minX = maxX = r.x;
            minY = maxY = r.y;
          }
          minX = Lesser(minX, r.x);
          maxX = Greater(maxX, r.x);
          minY = Lesser(minY, r.y);
          maxY = Greater(maxY, r.y);
          anyPoint = true;
        } else if (r.type == kRecTiltAngles) {
          lowA = std::min(lowA, double(r.x));
          highA = std::max(highA, double(r.x));
          lowB = std::min(lowB, double(r.y));
          highB = std::max(highB, double(r.y));
          anyAngle = true;
        }
      }
      if (anyPoint && anyAngle && highA - lowA <= maxTilt && highB - lowB <= maxTilt &&
          double(maxX) - minX <= maxSize && double(maxY) - minY <= maxSize) {
        const float midA = float((lowA + highA) / 2), midB = float((lowB + highB) / 2);
        for (int32_t k = start; k <= end; ++k) {
          TVectorRecord& r = records[k];
          if (r.type != kRecTiltAngles || (r.x == midA && r.y == midB)) continue;
          r.x = midA;
          r.y = midB;
          changed = true;
        }
      }
    }
    start = i;
  }
  return changed;
}

void EvenOutContourTilts(const std::string& fileName, float maxSize, float maxTiltDegrees) {
  if (GetFileByteSize(fileName) < kEvenTiltLeastBytes) return;
  if (maxSize < kEvenTiltLeastLimit && maxTiltDegrees < kEvenTiltLeastLimit) return;
  TVectorArray array;
  LoadVectorFileToBuffer(fileName, array);
  if (array.count > 0 && EvenOutContourTiltRecords(array.records, array.count, maxSize, maxTiltDegrees))
    WriteVectorBufferToFile(fileName, array);
  FreeVectorBuffer(array);
}
