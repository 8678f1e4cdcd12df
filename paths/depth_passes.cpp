// Depth passes and ramped plunging; see depth_passes.h.
//
// Sections: levels - the pass copy - the ramped append - the pass run -
// file entries.
#include "paths/depth_passes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "model/vector_store.h"
#include "paths/path_record_writer.h"
#include "ui/common_dialogs.h"

int64_t PassRecordsSinceEscCheck = 0;

namespace {

// Records between two Esc checks of the pass copies.
constexpr size_t kEscCheckRecords = 1000;
// A start level at or below this is no level (taken as 0).
constexpr double kNoStartLevel = -10000.0;
// The least threshold step above the start level at which a contour's first
// point counts as deep (its start is then ramped from).
constexpr double kLeastDeepStep = 0.05;
// A contour's own descent into its level (a ramp lead) never rises by more
// than this from one point to the next.
constexpr double kDescentClimbTolerance = 0.0005;
// The flank angle below which 'V' divides like 'L' (degrees).
constexpr double kLeastVolumeAngle = 1.0;

double Radians(double degrees) { return degrees * kPi / 180.0; }

double DistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

}  // namespace

// --- levels -------------------------------------------------------------------------------

double ComputePassLevel(int32_t k, int32_t n, TPassDivision division, double start, double total,
                        const TToolRecord& tool) {
  assert(n >= 1 && k >= 1 && k <= n);
  if (k == n) return total;
  if (division == kPassByVolume) {
    // Equal shares of A(z) = a z^2 + t z down to the total depth.
    const double a = std::tan(Radians(tool.angle)), t = std::max(0.0, double(tool.tipRadius));
    const double q = total * (a * total + t) / n;
    const double h = t / (2 * a);
    return std::sqrt(h * h + k * q / a) - h;
  }
  return k * ((total - start) / n) + start;
}

// --- the pass copy --------------------------------------------------------------------------

void MakePassLevelCopy(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& copy, uint8_t& aborted,
                       double total, double fraction, double zOffset) {
  copy.clear();
  copy.reserve(source.size() + source.size() / 2);
  const float level = float(total * fraction + zOffset);
  const bool raisedStretches =
      std::any_of(source.begin(), source.end(), [](const TVectorRecord& r) { return r.type == kRecLinePoint; });
  TVectorRecord remembered{kRecEmpty, -10.0f, -10.0f, 0.0f};
  for (size_t i = 0; i < source.size(); ++i) {
    TVectorRecord r = source[i];
    if (r.type == kRecContourStart) {
      remembered = r;
    } else if (r.type == kRecLinePoint) {
      if (remembered.type == kRecContourStart) {
        copy.push_back(remembered);
        copy.push_back(TVectorRecord{kRec3DPoint, remembered.x, remembered.y, level});
      }
      r.type = kRec3DPoint;
      r.z = level;
      copy.push_back(r);
      remembered = r;
    } else if (r.type == kRec3DPoint) {
      if (remembered.type == kRecContourStart) copy.push_back(remembered);
      r.z = raisedStretches ? float(std::min(double(r.z), total * fraction) + zOffset)
                            : float(double(r.z) * fraction + zOffset);
      copy.push_back(r);
      remembered = r;
    }
    if (++PassRecordsSinceEscCheck >= int64_t(kEscCheckRecords)) {
      PassRecordsSinceEscCheck = 0;
      if (CheckEscapeAbort() != 0) {
        aborted = 1;
        return;
      }
    }
  }
}

// --- the ramped append ------------------------------------------------------------------------

namespace {

struct TRampRun {
  TPathRecordWriter* out;
  double startLevel;
  std::vector<TVectorRecord> points;
  double length = 0;  // XY length collected
  uint8_t firstType = kRecEmpty;
};

TVectorRecord AsPoint(TVectorRecord r) {
  if (r.type == kRecContourStart) r.type = kRec3DPoint;
  return r;
}

// Down along the run and back at the slope, then the run at its own depth.
void EmitRamp(TRampRun& run) {
  const std::vector<TVectorRecord>& p = run.points;
  const size_t m = p.size();
  assert(m >= 2);
  TPathRecordWriter& out = *run.out;
  const double s = run.startLevel;
  if (run.firstType == kRecContourStart) PutPathRecord(out, kRecContourStart, p[0].x, p[0].y, 0.0);
  if (run.length < kShortestRamp) {
    for (size_t i = 1; i < m; ++i) PutPathRecord(out, AsPoint(p[i]));
    return;
  }
  PutPathRecord(out, kRec3DPoint, p[0].x, p[0].y, std::min(double(p[0].z), s));
  double travelled = 0;
  size_t previous = 0;
  auto descend = [&](size_t i) {
    travelled += DistanceXY(p[previous], p[i]);
    const double z = s + travelled / (2 * run.length) * (double(p[i].z) - s);
    PutPathRecord(out, kRec3DPoint, p[i].x, p[i].y, std::min(z, double(p[i].z)));
    previous = i;
  };
  for (size_t i = 1; i < m; ++i) descend(i);
  for (size_t i = m - 1; i-- > 0;) descend(i);
  for (size_t i = 1; i < m; ++i) PutPathRecord(out, AsPoint(p[i]));
}

// The contour begun by start enters its level by a descent of its own (a
// ramp lead): its points run down to the level along the contour without
// climbing, from a first point source[at] above the level, or in one piece
// from the start, where the tool enters above the level, to a first 3D point
// on the level away from it (a ramp lead of one stretch). A ramp over such
// a descent would run down and back over points above the level and climb
// back up to them, or down from the start at the level's full depth, where
// the lead's own ramp stays above a holding tab it passes.
bool DescendsByItselfToLevel(const TVectorRecord& start, const std::vector<TVectorRecord>& source, size_t at,
                             double targetLevel) {
  double z = source[at].type == kRecLinePoint ? targetLevel : double(source[at].z);
  double run = DistanceXY(start, source[at]);
  if (z >= targetLevel - kDescentClimbTolerance) return source[at].type == kRec3DPoint && run > kShortestRamp;
  for (size_t k = at + 1; k < source.size() && IsLineOr3DPointType(source[k].type); ++k) {
    const double next = source[k].type == kRecLinePoint ? targetLevel : double(source[k].z);
    if (next < z - kDescentClimbTolerance) return false;
    run += DistanceXY(source[k - 1], source[k]);
    z = next;
    if (z >= targetLevel - kDescentClimbTolerance) return run > kShortestRamp;
  }
  return false;
}

}  // namespace

void AppendRecordsWithRampedPlunge(const std::vector<TVectorRecord>& source, TPathRecordWriter& out,
                                   double rampLength, double targetLevel, double startLevel) {
  const double threshold = startLevel + std::max((targetLevel - startLevel) / 5, kLeastDeepStep);
  const double half = rampLength / 2;
  const bool keptDrops = out.dropRepeats;
  out.dropRepeats = true;
  out.haveLast = false;
  TRampRun run{&out, startLevel, {}};
  bool pending = false, firstSeen = false;
  TVectorRecord start{};
  auto emitIfRun = [&] {
    if (run.points.size() > 1) EmitRamp(run);
    run.points.clear();
  };
  for (size_t at = 0; at < source.size(); ++at) {
    const TVectorRecord& record = source[at];
    if (record.type == kRecContourStart) {
      start = record;
      pending = true;
      emitIfRun();
      if (!firstSeen) {
        firstSeen = true;
        run.firstType = kRecContourStart;
      }
      continue;
    }
    if (!IsLineOr3DPointType(record.type)) {
      if (run.points.size() > 1) {
        EmitRamp(run);
        run.points.clear();
        run.length = 0;
      }
      PutPathRecord(out, record);
      continue;
    }
    TVectorRecord p = record;
    if (p.type == kRecLinePoint) p.z = float(targetLevel);
    if (pending) {
      if (DescendsByItselfToLevel(start, source, at, targetLevel)) {
        PutPathRecord(out, start);
      } else if (double(p.z) > threshold) {
        TVectorRecord q = start;
        q.z = p.z;
        run.points.assign(1, q);
      } else if (DistanceXY(p, start) <= kStartTolerance) {
        run.points.assign(1, p);
      } else {
        PutPathRecord(out, start);
      }
      run.length = 0;
      pending = false;
    }
    if (!firstSeen) {
      firstSeen = true;
      run.firstType = p.type;
      run.points.assign(1, p);
      run.length = 0;
    }
    if (run.points.size() >= kRampRunPoints) {
      EmitRamp(run);
      run.points.clear();
      PutPathRecord(out, p);
    } else if (run.points.empty()) {
      PutPathRecord(out, p);
    } else if (p.type == kRec3DPoint && double(p.z) < targetLevel - kDescentClimbTolerance &&
               std::any_of(run.points.begin(), run.points.end(), [&](const TVectorRecord& q) {
                 return std::fabs(double(q.z) - targetLevel) <= kDescentClimbTolerance;
               })) {
      // A tab standing in the ramp's way on a path at one depth: the ramp
      // ends before it (steeper), so that it never runs down into the tab
      // nor climbs back onto it.
      if (run.points.size() > 1) {
        EmitRamp(run);
      } else {
        if (run.firstType == kRecContourStart) PutPathRecord(out, kRecContourStart, run.points[0].x, run.points[0].y, 0.0);
        PutPathRecord(out, AsPoint(run.points[0]));
      }
      run.points.clear();
      PutPathRecord(out, p);
    } else {
      const TVectorRecord& last = run.points.back();
      const double e = DistanceXY(last, p);
      if (run.length + e < half) {
        run.points.push_back(p);
        run.length += e;
      } else {
        const double f = e > 0 ? (half - run.length) / e : 0.0;
        TVectorRecord cut{p.type, float(last.x + f * (double(p.x) - last.x)), float(last.y + f * (double(p.y) - last.y)),
                          p.type == kRecLinePoint ? float(targetLevel) : float(last.z + f * (double(p.z) - last.z))};
        run.points.push_back(cut);
        run.length = half;
        EmitRamp(run);
        run.points.clear();
        PutPathRecord(out, p);
      }
    }
  }
  emitIfRun();
  out.dropRepeats = keptDrops;
}

// --- the pass run ---------------------------------------------------------------------------

bool RunDepthPassesOnRecords(const std::vector<TVectorRecord>& source, TPathRecordWriter& out, int32_t count,
                             TPassDivision division, double startLevel, double totalDepth, double zOffset,
                             double fixedStep, double plungeAngle, const TToolRecord& tool, uint8_t& aborted) {
  aborted = 0;
  if (!std::isfinite(totalDepth) || totalDepth > kDeepestPassDepth || !std::isfinite(zOffset) ||
      std::fabs(zOffset) > kDeepestPassDepth) {
    ShowMessageNumber(kMsgPassDepthInvalid);
    return false;
  }
  if (totalDepth < kLeastPassDepth || (count <= 0 && !(fixedStep >= kLeastPassDepth))) {
    ShowMessageNumber(kMsgPassTooSmall);
    return false;
  }
  if (division == kPassByVolume && !(tool.angle >= kLeastVolumeAngle && tool.angle < 90.0f)) division = kPassLinear;
  const bool ramps = plungeAngle < kStraightPlungeAngle;
  const double slope = std::tan(Radians(plungeAngle));
  count = std::min(count, kMostPasses);
  if (!(startLevel <= 0) || startLevel <= kNoStartLevel) startLevel = 0;
  // Fixed steps cut at most as many passes as counted ones.
  if (count <= 0 && (totalDepth - startLevel) / fixedStep > kMostPasses) fixedStep = (totalDepth - startLevel) / kMostPasses;

  std::vector<TVectorRecord> copy;
  auto onePass = [&](double previous, double level) {
    MakePassLevelCopy(source, copy, aborted, totalDepth, level / totalDepth, zOffset);
    if (aborted != 0) return false;
    const double ramp = (level - previous) / slope;
    if (ramps && ramp > kShortestRamp)
      AppendRecordsWithRampedPlunge(copy, out, ramp, level + zOffset, previous + zOffset);
    else
      for (const TVectorRecord& r : copy) PutPathRecord(out, r);
    return !out.failed;
  };

  double level = startLevel;
  if (count > 0) {
    for (int32_t k = 1; k <= count; ++k) {
      const double previous = level;
      level = ComputePassLevel(k, count, division, startLevel, totalDepth, tool);
      if (!onePass(previous, level)) break;
    }
  } else {
    do {
      const double previous = level;
      level += fixedStep;
      if (level > totalDepth || totalDepth - level <= kPassSnap) level = totalDepth;
      if (!onePass(previous, level)) break;
    } while (!(totalDepth - kLeastPassDepth < level));
  }
  return true;
}

// --- file entries ------------------------------------------------------------------------------

bool RunDepthPasses(const std::string& source, const std::string& target, int32_t count, TPassDivision division,
                    double startLevel, double totalDepth, double zOffset, double fixedStep, double plungeAngle,
                    const TToolRecord& tool, uint8_t& aborted) {
  aborted = 0;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(source, -1, records);
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, -1, false, kPassWriterBlock)) return false;
  const bool done = RunDepthPassesOnRecords(records, out, count, division, startLevel, totalDepth, zOffset, fixedStep,
                                            plungeAngle, tool, aborted);
  return ClosePathRecordWriter(out) && done;
}

void WritePassLevelCopy(const std::string& source, const std::string& copy, uint8_t& aborted, double total,
                        double fraction, double zOffset) {
  aborted = 0;
  std::vector<TVectorRecord> records, out;
  ReadVectorRecords(source, -1, records);
  MakePassLevelCopy(records, out, aborted, total, fraction, zOffset);
  if (aborted == 0 && CheckEscapeAbort() != 0) aborted = 1;
  WriteVectorRecords(copy, out.data(), out.size(), false);
}

void AppendWithRampedPlunge(const std::string& source, const std::string& target, double rampLength,
                            double targetLevel, double startLevel) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(source, -1, records);
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, -1, true)) return;
  AppendRecordsWithRampedPlunge(records, out, rampLength, targetLevel, startLevel);
  ClosePathRecordWriter(out);
}

void AppendRampBetweenLevels(const std::string& source, const std::string& target, double startLevel,
                             double targetLevel, double plungeAngle) {
  const double ramp = (targetLevel - startLevel) / std::tan(Radians(plungeAngle));
  if (plungeAngle >= kStraightPlungeAngle || !(ramp > kShortestRamp)) {
    std::vector<TVectorRecord> records;
    ReadVectorRecords(source, -1, records);
    WriteVectorRecords(target, records.data(), records.size(), true);
    return;
  }
  AppendWithRampedPlunge(source, target, ramp, targetLevel, startLevel);
}

void AppendWithZOffset(const std::string& source, const std::string& target, double offset) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(source, -1, records);
  for (TVectorRecord& r : records)
    if (r.type == kRec3DPoint || r.type == kRecAltContourStart) r.z = float(double(r.z) + offset);
  WriteVectorRecords(target, records.data(), records.size(), true);
}
