// Corner rounding, full circles from arc chains, arcs to Bezier segments.
#include "model/curve_conversions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"

namespace {

// Rewrites vector files record by record in three ways: it rounds corners, merges closed arc
// chains into whole circles and turns arcs into cubic Bezier segments. The first two stream
// through a TVectorSource and a TVectorTarget in blocks, and the target's close result decides
// success. The Bezier conversion loads the whole file into memory instead, so a caller can use the
// records without touching the file. An arc record stores radius, start angle and sweep but no
// centre, so the walkers carry the current point along from record to record.
constexpr double kSamePoint = 0.001;  // mm: points this close count as one

// A vector file read record by record in blocks of blockRecords.
struct TVectorSource {
  plat::TPasFile file;
  TRecordFileReader reader;
  // Set once opening has succeeded, so closing after a failed open does nothing.
  bool open = false;
};

bool OpenVectorSource(TVectorSource& s, const std::string& name, uint32_t blockRecords) {
  // Cleared first, because the test after the reset would otherwise see an error left by an
  // earlier file operation.
  QuietFileError = 0;
  plat::Assign(s.file, name);
  ResetFileQuiet(s.file, kVectorRecordSize, 0);
  if (QuietFileError != 0 || s.file.state < plat::kFileInput) return false;
  StartRecordFileReader(s.reader, s.file, kVectorRecordSize, blockRecords, BlockReadQuiet);
  s.open = true;
  return true;
}

void CloseVectorSource(TVectorSource& s) {
  if (s.open) CloseFileQuiet(s.file);
  s.open = false;
}

// A vector file created new and written in blocks of blockRecords.
struct TVectorTarget {
  plat::TPasFile file;
  TRecordFileWriter writer;
  bool open = false;
};

bool CreateVectorTarget(TVectorTarget& t, const std::string& name, uint32_t blockRecords) {
  QuietFileError = 0;
  plat::Assign(t.file, name);
  RewriteFileQuiet(t.file, kVectorRecordSize);
  if (QuietFileError != 0 || t.file.state < plat::kFileInput) return false;
  StartRecordFileWriter(t.writer, t.file, kVectorRecordSize, blockRecords, BlockWriteQuiet);
  t.open = true;
  return true;
}

// Flushes and closes; false when some block did not arrive.
bool CloseVectorTarget(TVectorTarget& t) {
  // A target that was not opened, or is already closed, counts as a failure.
  if (!t.open) return false;
  // The last block may be only partly filled, so it has to be flushed while the file is still
  // open. The result is read after the close, so that an error from closing counts too.
  FlushRecordFileWriter(t.writer);
  CloseFileQuiet(t.file);
  t.open = false;
  return !t.writer.failed && QuietFileError == 0;
}

// The geometry is computed in double and narrowed to the record's floats here, at the end.
TVectorRecord Point(uint8_t type, double x, double y, double z) {
  TVectorRecord r{};
  r.type = type;
  r.x = static_cast<float>(x);
  r.y = static_cast<float>(y);
  r.z = static_cast<float>(z);
  return r;
}

// --- corner rounding -------------------------------------------------------------------------

struct TRoundingWalk {
  TVectorTarget* target = nullptr;
  bool haveWritten = false;
  double lastX = 0, lastY = 0;
};

// Writes a point; line and 3D points within 0.001 mm of the last written
// point in x and y are skipped (a contour start never is: it would join two
// contours).
void WriteRoundedPoint(TRoundingWalk& w, TVectorRecord r) {
  // Line points are given the plunge depth as z while corners are computed, so that a corner
  // shared with a 3D point can interpolate its height. That working value is removed again before
  // writing.
  if (r.type != kRec3DPoint) r.z = 0.0f;
  if (r.type != kRecContourStart && w.haveWritten && std::fabs(r.x - w.lastX) < kSamePoint &&
      std::fabs(r.y - w.lastY) < kSamePoint)
    return;
  // A skipped point leaves lastX and lastY alone. The distance is therefore measured from the last
  // point in the file, and a run of tiny steps yields a point once it has moved 0.001 mm in x or
  // y.
  PutRecord(w.target->writer, &r);
  w.haveWritten = true;
  w.lastX = r.x;
  w.lastY = r.y;
}

// The point at distance d from b toward a, or their midpoint when the
// segment is shorter than 2 d.
void CornerEnd(const TVectorRecord& a, const TVectorRecord& b, double length, double d, double out[3]) {
  const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  // With d = 2, a segment of length 10 gives f = 0.2, a point 2 from b. A segment of length 3
  // gives 0.5, so the corners at both its ends meet at the midpoint and neither curve overruns the
  // other. The length test also prevents 0 / 0.
  const double f = length >= 2.0 * d && length > 0.0 ? d / length : 0.5;
  for (int i = 0; i < 3; ++i) out[i] = pb[i] + (pa[i] - pb[i]) * f;
}

// The number of curve pieces one segment asks for. A segment with room for d at both ends asks for
// 4; a shorter one gets 0, 3 or 6 by its rounded ratio to d. With d = 2, length 3 gives 1.5,
// rounded to 2, hence 6; length 2.4 gives 1.2, hence 3; length 0.8 gives 0.4, hence 0.
int AutomaticShare(double length, double d) {
  return length >= 2.0 * d ? 4 : static_cast<int>(std::nearbyint(length / d)) * 3;
}

// Replaces the corner b by a quadratic Bezier from p1 on segment ab to p2 on segment bc, with b as
// the middle control point, so the curve leaves and joins the segments along their directions. For
// a (0, 0), b (10, 0), c (10, 10) and d = 2 it runs from (8, 0) through (9.5, 0.5) to (10, 2). The
// corner point b itself is not written.
void RoundCorner(TRoundingWalk& w, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, int count,
                 double d) {
  // One 3D point among the three makes the whole corner 3D, since its height then changes along
  // the curve.
  const bool in3D = a.type == kRec3DPoint || b.type == kRec3DPoint || c.type == kRec3DPoint;
  const uint8_t type = in3D ? kRec3DPoint : kRecLinePoint;
  const double g = std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y) +
                             double(b.z - a.z) * (b.z - a.z));
  const double m = std::sqrt(double(c.x - b.x) * (c.x - b.x) + double(c.y - b.y) * (c.y - b.y) +
                             double(c.z - b.z) * (c.z - b.z));
  double p1[3], p2[3];
  CornerEnd(a, b, g, d, p1);
  CornerEnd(c, b, m, d, p2);
  const double pb[3] = {b.x, b.y, b.z};
  auto curve = [&](double t) {
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = (1 - t) * (1 - t) * p1[i] + 2 * (1 - t) * t * pb[i] + t * t * p2[i];
    return Point(type, q[0], q[1], q[2]);
  };
  WriteRoundedPoint(w, Point(type, p1[0], p1[1], p1[2]));
  if (count < 0) {
    WriteRoundedPoint(w, curve(0.5));
    WriteRoundedPoint(w, Point(type, p2[0], p2[1], p2[2]));
    return;
  }
  // The automatic count takes the more demanding segment and at least 2 pieces, which covers two
  // very short segments that both ask for 0.
  int n = count <= 1 ? std::max({AutomaticShare(g, d), AutomaticShare(m, d), 2}) : std::min(count, 8);
  // The last point is taken from p2 itself rather than evaluated, so that it matches the start of
  // the next corner when both lie on a shared midpoint.
  for (int i = 1; i <= n; ++i) WriteRoundedPoint(w, i == n ? Point(type, p2[0], p2[1], p2[2]) : curve(double(i) / n));
}

// --- arcs ---------------------------------------------------------------------------------------

bool IsChainType(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint || type == kRecArc; }

// The centre lies at the start minus r times (cos a0, sin a0), which gives the end without storing
// a centre. From (10, 0) with r = 10, a0 = 0 and a sweep of pi / 2 the end is (0, 10).
void ArcEnd(double x, double y, const TVectorRecord& arc, double& ex, double& ey) {
  const double a0 = arc.y, s = arc.z, r = arc.x;
  ex = x + r * (std::cos(a0 + s) - std::cos(a0));
  ey = y + r * (std::sin(a0 + s) - std::sin(a0));
}

// A group that runs round one circle becomes start, circle, line point.
bool MergeGroup(const std::vector<TVectorRecord>& group, double tolerance, std::vector<TVectorRecord>& out) {
  if (group.size() < 2 || group.size() > 8 || group[0].type != kRecContourStart) return false;
  int arcs = 0, sign = 0;
  double cx = 0, cy = 0, radii = 0;
  double x = group[0].x, y = group[0].y;
  std::vector<double> px(group.size()), py(group.size());  // the point at each record
  px[0] = x;
  py[0] = y;
  int firstArc = -1;
  for (size_t i = 1; i < group.size(); ++i) {
    const TVectorRecord& r = group[i];
    if (r.type == kRecArc) {
      // A sweep of zero has no turning direction, so it rules out the merge just as a value that
      // is not finite does.
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) || r.z == 0.0f) return false;
      const int s = r.z > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
      cx += x - r.x * std::cos(double(r.y));
      cy += y - r.x * std::sin(double(r.y));
      radii += r.x;
      if (firstArc < 0) firstArc = static_cast<int>(i);
      ++arcs;
      ArcEnd(x, y, r, x, y);
    } else {
      x = r.x;
      y = r.y;
    }
    px[i] = x;
    py[i] = y;
  }
  if (arcs < 2) return false;
  // The chain must return to its start within 0.001 mm in both x and y.
  if (std::fabs(px.back() - px[0]) >= kSamePoint || std::fabs(py.back() - py[0]) >= kSamePoint) return false;
  cx /= arcs;
  cy /= arcs;
  const double radius = radii / arcs;
  auto distance = [&](double qx, double qy) { return std::hypot(qx - cx, qy - cy); };
  for (size_t i = 1; i < group.size(); ++i) {
    const TVectorRecord& r = group[i];
    const double before = distance(px[i - 1], py[i - 1]);
    if (r.type == kRecArc) {
      const double ax = px[i - 1] - r.x * std::cos(double(r.y)), ay = py[i - 1] - r.x * std::sin(double(r.y));
      if (std::hypot(ax - cx, ay - cy) > tolerance || radius - r.x > tolerance) return false;
    } else {
      if (std::fabs(distance(px[i], py[i]) - before) > tolerance) return false;
      // Equal distances at both ends would also hold for a long chord, so the midpoint is tested
      // too. On a radius of 10, a chord of length 2 has its midpoint about 0.05 inside the circle
      // and fails a tolerance of 0.01, while one of length 0.5 is about 0.003 inside and passes.
      if (std::fabs(distance((px[i] + px[i - 1]) / 2, (py[i] + py[i - 1]) / 2) - before) > tolerance) return false;
    }
  }
  // Line points may precede the first arc, so the circle starts where that arc starts. Its stored
  // start angle belongs to this point and not to the group's first one.
  const double sx = px[firstArc - 1], sy = py[firstArc - 1];
  const double turn = sign * 2.0 * std::numbers::pi;
  out.push_back(Point(kRecContourStart, sx, sy, group[0].z));
  out.push_back(Point(kRecArc, radius, group[firstArc].y, turn));
  out.push_back(Point(kRecLinePoint, sx, sy, 0.0));
  return true;
}

// The cubic Bezier from p0 to q3 through q1 at t1 and q2 at t2: its inner
// control points from the two linear equations of the Bernstein weights.
void SolveBezierControls(const double p0[2], const double q1[2], const double q2[2], const double q3[2], double t1,
                         double t2, double c1[2], double c2[2]) {
  const double a11 = 3 * (1 - t1) * (1 - t1) * t1, a12 = 3 * (1 - t1) * t1 * t1;
  const double a21 = 3 * (1 - t2) * (1 - t2) * t2, a22 = 3 * (1 - t2) * t2 * t2;
  // Equals 9 t1 t2 (1 - t1)(1 - t2)(t2 - t1), so t1 and t2 must differ and lie strictly between 0
  // and 1.
  const double det = a11 * a22 - a12 * a21;
  for (int i = 0; i < 2; ++i) {
    // What remains of the curve point once the shares of the two known end points are taken off.
    const double r1 = q1[i] - std::pow(1 - t1, 3) * p0[i] - std::pow(t1, 3) * q3[i];
    const double r2 = q2[i] - std::pow(1 - t2, 3) * p0[i] - std::pow(t2, 3) * q3[i];
    c1[i] = (r1 * a22 - a12 * r2) / det;
    c2[i] = (a11 * r2 - a21 * r1) / det;
  }
}

}  // namespace

// Holds back the latest point b until its successor is known, because only then can the corner at
// b be computed. Source and target must be different files, as the target is created while the
// source is still to be read.
bool RoundContourCorners(const std::string& source, const std::string& target, int count, double d) {
  constexpr uint32_t kBlock = 5000;
  TVectorSource in;
  if (!OpenVectorSource(in, source, kBlock)) return false;
  TVectorTarget out;
  if (!CreateVectorTarget(out, target, kBlock)) {
    CloseVectorSource(in);
    return false;
  }
  // Without rounding the points still pass through WriteRoundedPoint, so near duplicates are
  // dropped and line points get z 0 in a plain copy as well.
  const bool rounding = d > 0.0 && std::isfinite(d);
  TRoundingWalk w;
  w.target = &out;
  TVectorRecord a{}, b{}, r{};
  bool haveA = false, haveB = false;
  float depth = 0.0f;  // the plunge depth of the last type-156 record
  while (GetRecord(in.reader, &r)) {
    if (r.type == kRecLinePoint || r.type == kRec3DPoint || r.type == kRecSplinePoint) {
      if (r.type != kRec3DPoint) r.z = depth;
      // RoundCorner stands in for writing b. In the other cases b goes out as a sharp point.
      if (rounding && haveA && haveB && a.type != kRecContourStart) RoundCorner(w, a, b, r, count, d);
      else if (haveB) WriteRoundedPoint(w, b);
      a = b;
      haveA = haveB;
      b = r;
      haveB = true;
    } else if (r.type == kRecContourStart) {
      if (haveB) WriteRoundedPoint(w, b);
      // Forgetting a keeps a corner from being formed between two contours.
      haveA = false;
      r.z = depth;
      b = r;
      haveB = true;
    } else if (r.type == kRecToolFeed) {
      depth = r.y;
      PutRecord(out.writer, &r);
    } else {
      // The pending point is written first to keep the record order, and clearing both flags stops
      // a corner from spanning this record.
      if (haveB) WriteRoundedPoint(w, b);
      haveA = haveB = false;
      PutRecord(out.writer, &r);
    }
  }
  if (haveB) WriteRoundedPoint(w, b);
  CloseVectorSource(in);
  return CloseVectorTarget(out);
}

void MergeArcsToFullCircles(const std::string& file, double tolerance) {
  constexpr uint32_t kBlock = 1000;
  if (CountVectorRecordsQuiet(file) < 4) return;
  const std::string backup = MakeBackupName(file);
  // The old contents move to the backup name first; the walk reads them there and writes the new
  // file under the original name.
  RenameFileReplacing(file, backup);
  // A rewrite that cannot be made whole (a full disk) puts the old file
  // back: unmerged, but every record there.
  const auto putBack = [&] { RenameFileReplacing(backup, file); };
  TVectorSource in;
  if (!OpenVectorSource(in, backup, kBlock)) {
    putBack();
    return;
  }
  TVectorTarget out;
  if (!CreateVectorTarget(out, file, kBlock)) {
    CloseVectorSource(in);
    putBack();
    return;
  }
  std::vector<TVectorRecord> group, merged;
  bool streaming = false;  // the group grew past 8 records: written as it comes
  // Ends the current group, merged if possible and otherwise as it was. While streaming, the group
  // is empty because its records are already written, so only the flag is reset.
  auto finish = [&] {
    merged.clear();
    if (!streaming && MergeGroup(group, tolerance, merged)) PutRecords(out.writer, merged.data(), 3);
    else if (!group.empty()) PutRecords(out.writer, group.data(), static_cast<int64_t>(group.size()));
    group.clear();
    streaming = false;
  };
  TVectorRecord r{};
  while (GetRecord(in.reader, &r)) {
    // Such a record opens the next group whatever its type; MergeGroup later rejects groups that
    // do not begin with a contour start.
    if (!IsChainType(r.type)) {
      finish();
      group.push_back(r);
    } else if (streaming) {
      PutRecord(out.writer, &r);
    } else {
      group.push_back(r);
      // MergeGroup accepts at most 8 records, so a longer group is written out at once and memory
      // stays small on long contours.
      if (group.size() > 8) {
        PutRecords(out.writer, group.data(), static_cast<int64_t>(group.size()));
        group.clear();
        streaming = true;
      }
    }
  }
  finish();
  // Both files are closed before putBack may rename the backup over the new file.
  CloseVectorSource(in);
  if (!CloseVectorTarget(out)) putBack();
}

namespace {

// Empty records count as well as arcs, since the conversion drops them and the loaded array could
// then not be used as it is.
bool ArcOrEmptyIn(const TVectorArray& array) {
  for (int32_t i = 0; i < array.count; ++i)
    if (array.records[i].type == kRecEmpty || array.records[i].type == kRecArc) return true;
  return false;
}

// The records of array with its arcs as Bezier segments, into out.
void ConvertArcsOf(const TVectorArray& array, std::vector<TVectorRecord>& out) {
  constexpr double kLargestPiece = 0.6108652;  // 35 degrees
  out.reserve(static_cast<size_t>(array.count) + 16);
  bool haveCurrent = false, arcConverted = false;
  double cx = 0, cy = 0;
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord r = array.records[i];
    if (r.type == kRecEmpty) continue;
    // The line point after a converted arc: the arc's last segment ends there.
    const bool afterArc = arcConverted;
    arcConverted = false;
    if (r.type == kRecLinePoint && afterArc) continue;
    // An arc needs a current point to start from and finite values; otherwise it is copied as an
    // arc.
    if (r.type != kRecArc || !haveCurrent || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) {
      out.push_back(r);
      if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint || r.type == kRecBezierEnd) {
        haveCurrent = true;
        cx = r.x;
        cy = r.y;
      }
      continue;
    }
    arcConverted = true;
    const double radius = r.x, a0 = r.y, sweep = r.z;
    const double sx = cx, sy = cy;
    // The point at angle b on the arc, found from its start point in the same way as in ArcEnd.
    auto at = [&](double b, double p[2]) {
      p[0] = sx + radius * (std::cos(b) - std::cos(a0));
      p[1] = sy + radius * (std::sin(b) - std::sin(a0));
    };
    const bool lineFollows = i + 1 < array.count && array.records[i + 1].type == kRecLinePoint;
    // radius * sweep is the arc's length. Such a short arc becomes its middle and end points.
    if (std::fabs(radius * sweep) <= 0.1) {
      double p[2];
      at(a0 + sweep / 2, p);
      out.push_back(Point(kRecLinePoint, p[0], p[1], 0));
      at(a0 + sweep, p);
      out.push_back(Point(kRecLinePoint, p[0], p[1], 0));
      cx = p[0];
      cy = p[1];
      continue;
    }
    // A quarter turn gives 1.5708 / 0.6108652 = 2.57, hence 3 pieces of 30 degrees; a whole turn
    // gives 10.29, hence 11.
    const int pieces = std::fabs(sweep) <= kLargestPiece ? 1 : static_cast<int>(std::fabs(sweep) / kLargestPiece) + 1;
    // The two inner points lie at 1 / 2.93 and 1.93 / 2.93 of the piece, about 0.341 and 0.659,
    // symmetric about its middle. SolveBezierControls must be given these same fractions.
    const double w = sweep / pieces, x = w / 2.93;
    double p0[2] = {sx, sy};
    for (int k = 0; k < pieces; ++k) {
      const double b0 = a0 + k * w;
      double q1[2], q2[2], q3[2], c1[2], c2[2];
      at(b0 + x, q1);
      at(b0 + 1.93 * x, q2);
      // The following line point is dropped from the output, so the last piece ends exactly on its
      // coordinates instead of on the computed end, which may differ slightly.
      if (k == pieces - 1 && lineFollows) {
        q3[0] = array.records[i + 1].x;
        q3[1] = array.records[i + 1].y;
      } else {
        at(b0 + w, q3);
      }
      SolveBezierControls(p0, q1, q2, q3, 1.0 / 2.93, 1.93 / 2.93, c1, c2);
      out.push_back(Point(kRecBezierControl1, c1[0], c1[1], 0));
      out.push_back(Point(kRecBezierControl2, c2[0], c2[1], 0));
      out.push_back(Point(kRecBezierEnd, q3[0], q3[1], 0));
      // Each piece starts at the end point just written, which leaves no gap between segments.
      p0[0] = q3[0];
      p0[1] = q3[1];
    }
    cx = p0[0];
    cy = p0[1];
  }
}

}  // namespace

// Only loaded needs freeing by hand. records points into loaded or converted, so it must not be
// used after this object is gone.
TBezierRecords::~TBezierRecords() { FreeRecordArray(loaded); }

bool LoadArcsAsBeziers(const std::string& file, TBezierRecords& result) {
  result.records = nullptr;
  result.count = 0;
  result.changed = false;
  result.converted.clear();
  if (!LoadVectorFileToBuffer(file, result.loaded)) return false;
  if (result.loaded.records == nullptr) return true;
  if (!ArcOrEmptyIn(result.loaded)) {
    // Borrowed from loaded, which therefore stays allocated until the destructor.
    result.records = result.loaded.records;
    result.count = size_t(std::max(result.loaded.count, 0));
    return true;
  }
  ConvertArcsOf(result.loaded, result.converted);
  FreeRecordArray(result.loaded);
  result.changed = true;
  // Taken after the vector is complete, because growth could move its storage.
  result.records = result.converted.data();
  result.count = result.converted.size();
  return true;
}

bool ConvertArcsToBeziers(const std::string& file) {
  // A missing file has nothing to convert and counts as success here, unlike in LoadArcsAsBeziers.
  if (!FileExistsPlain(file)) return true;
  TBezierRecords converted;
  if (!LoadArcsAsBeziers(file, converted)) return false;
  // A file without arcs and empty records already is its conversion.
  if (!converted.changed) return true;
  TVectorArray result;
  // Borrows the vector's storage for the write, so this array must not be passed to
  // FreeRecordArray.
  result.records = converted.converted.data();
  result.count = static_cast<int32_t>(converted.count);
  result.capacity = result.count;
  return WriteVectorBufferToFile(file, result);
}
