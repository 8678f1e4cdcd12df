// Distance-sampled engraving.
//
// Sections: the segment store and its search; the sampling walk; the run.
#include "relief/operations/distance_engraving.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <cstring>
#include <fstream>
#include <iterator>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/hatching.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/extents.h"
#include "view/view_transform.h"

namespace {

// Turns the distance of points from closed contours into engraving depth along hatch lines or
// given lines. EngraveByDistanceSampling gets the lines, loads the contours into a segment store
// and the profile into a depth table, then samples each line segment and writes the shortened runs
// of equal depth. The store must be filled before it is indexed, because the grid's indices are
// record indices, and the table must be loaded before that, because its length is the search
// reach. ErrorCode carries failures from step to step.
constexpr int32_t kDeErrorNothingToEngrave = 100;
constexpr int32_t kDeHatchErrorBase = 20;
constexpr int16_t kDeHatchColour = 13;
// Stands for "nothing written yet", so the next sample differs from it and is written at once. It
// works as long as the profile table holds no such depth.
constexpr float kDeNoDepth = -9999.0f;

bool DeIsStart(uint8_t t) { return t == kRecContourStart; }
bool DeIsPoint(uint8_t t) { return t == kRecLinePoint || t == kRec3DPoint; }

// The squared distance from (x, y) to the segment's perpendicular foot when
// the foot lies on it; -1 when it does not (or the segment has no length).
double DeFootDistance2(double ax, double ay, double bx, double by, double x, double y) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  // Written as a negated test so that NaN coordinates leave here too, along with the zero length
  // that would divide by zero below.
  if (!(l2 > 0)) return -1;
  // t is the position of the foot along the segment, 0 at a and 1 at b. For (0, 0) to (10, 0) and
  // the point (3, 4), l2 is 100, t is 0.3, the foot is (3, 0) and the result 16.
  const double t = ((x - ax) * dx + (y - ay) * dy) / l2;
  if (t < 0 || t > 1) return -1;
  const double fx = ax + t * dx - x, fy = ay + t * dy - y;
  return fx * fx + fy * fy;
}

// Reads a file as vector records: a point file's 9-byte records get z 0.
bool DeReadLineRecords(const std::string& name, std::vector<TVectorRecord>& out) {
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".H2R" && ext != ".PLI") return ReadVectorRecords(name, -1, out);
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Whole records only: the integer division drops an incomplete record at the end of the file.
  const size_t n = bytes.size() / sizeof(TPointRecord);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    TPointRecord p;
    // Copied rather than cast, since the bytes of the string need not be aligned for the record
    // type.
    std::memcpy(&p, bytes.data() + i * sizeof(TPointRecord), sizeof p);
    TVectorRecord v{};
    v.type = p.type;
    v.x = p.x;
    v.y = p.y;
    out.push_back(v);
  }
  return true;
}

}  // namespace

// --- the segment store and its search -----------------------------------------------------

bool FillSegmentStore(const std::vector<TVectorRecord>& source, TSegmentStore& store) {
  store.records.clear();
  // A start is held back until a point follows it. Of several starts in a row only the last is
  // stored, and a start at the end of the file is dropped.
  bool startPending = false;
  TVectorRecord previous{};
  for (const TVectorRecord& r : source) {
    if (DeIsStart(r.type)) {
      startPending = true;
      previous = r;
      continue;
    }
    if (!DeIsPoint(r.type)) continue;
    // The first point after a start is stored even when it equals the start. The resulting segment
    // has no length, so the search then measures only its points.
    if (startPending) {
      store.records.push_back(previous);
      store.records.push_back(r);
      startPending = false;
    } else if (r.x != previous.x || r.y != previous.y) {
      store.records.push_back(r);
    }
    previous = r;
    // Checked after storing, so the store can pass the limit by a record or two before it is
    // emptied. The caller never gets a partly filled store.
    if (int64_t(store.records.size()) > kDistanceStoreMax) {
      store.records.clear();
      ErrorCode = kDeErrorNothingToEngrave;
      return false;
    }
  }
  return true;
}

// Makes exactly one grid segment per record, so a candidate number from the grid can be used
// directly as a record index. Changing the records afterwards makes the grid stale until this is
// called again.
void IndexSegmentStore(TSegmentStore& store, float reach) {
  store.reach = reach;
  // Segment k of the grid: records k - 1 and k (k >= 1; a point alone when
  // record k starts a contour); the grid's index is the record's.
  std::vector<TGridSegment> segments;
  segments.reserve(store.records.size());
  for (size_t k = 0; k < store.records.size(); ++k) {
    const TVectorRecord& b = store.records[k];
    if (k == 0 || DeIsStart(b.type)) segments.push_back({b.x, b.y, b.x, b.y});
    else segments.push_back({store.records[k - 1].x, store.records[k - 1].y, b.x, b.y});
  }
  store.grid.Build(std::move(segments), reach);
}

namespace {

// Record k's part of the search: the segment ending at it (unless it
// starts a contour) and its point.
double DeRecordDistance2(const TSegmentStore& s, size_t k, double x, double y, double best) {
  const TVectorRecord& b = s.records[k];
  if (k > 0 && !DeIsStart(b.type)) {
    const TVectorRecord& a = s.records[k - 1];
    const double d2 = DeFootDistance2(a.x, a.y, b.x, b.y, x, y);
    // The -1 for "no foot on the segment" is sorted out here, before it could pass as the smallest
    // distance.
    if (d2 >= 0 && d2 < best) best = d2;
  }
  // The point counts as well as the segment: outside a convex corner the foot misses both
  // neighbouring segments and the corner itself is nearest.
  const double px = b.x - x, py = b.y - y, p2 = px * px + py * py;
  return p2 < best ? p2 : best;
}

}  // namespace

double MeasureDistanceToStore(const TSegmentStore& s, double x, double y) {
  // The search works on squares and starts from reach squared, so with nothing nearer the result
  // is reach. Since reach is the profile length, such a sample gets the end depth.
  double best = double(s.reach) * s.reach;
  for (int32_t k : s.grid.Candidates(x, y)) best = DeRecordDistance2(s, size_t(k), x, y, best);
  return std::sqrt(best);
}

double ScanDistanceToStore(const TSegmentStore& s, double x, double y) {
  double best = double(s.reach) * s.reach;
  for (size_t k = 0; k < s.records.size(); ++k) best = DeRecordDistance2(s, k, x, y, best);
  return std::sqrt(best);
}

float DistanceDepth(const TProfileTable& t, double d) {
  // The negated test sends a NaN distance to the end depth as well.
  if (!(d < t.length)) return t.endHeight;
  // Clamped before the conversion: a tiny step must not overflow it.
  const double q = std::clamp(d / double(t.step), 0.0, double(kProfileTableHeights - 1));
  // The test looks redundant after the clamp, but NaN passes through the clamp and would be an
  // invalid conversion to an index.
  return t.heights[q >= 0 ? int32_t(q) : 0];
}

// --- the sampling walk --------------------------------------------------------------------

namespace {

// Shortens runs of equal depth: held is the depth last written, and the pending point is the
// latest sample at that depth not yet written. Depths 1, 1, 1, 2 write the first 1, the third 1
// and the 2.
struct DeTSampler {
  const TSegmentStore* store = nullptr;
  const TProfileTable* table = nullptr;
  std::vector<TVectorRecord>* out = nullptr;
  double S = 0, m = 1;
  double x = 0, y = 0;  // the sample point
  float held = kDeNoDepth;
  bool pending = false;
  double px = 0, py = 0;  // the pending point

  void Emit(uint8_t type, double ex, double ey, float z) {
    TVectorRecord r{};
    r.type = type;
    r.x = float(ex);
    r.y = float(ey);
    r.z = z;
    out->push_back(r);
    if (type == kRec3DPoint) LineToWorldPoint(r.x, r.y);
    else MoveToWorldPoint(r.x, r.y);
  }
  void FlushPending() {
    if (pending) Emit(kRec3DPoint, px, py, held);
    pending = false;
  }
  void EmitDepthAtSample() {
    const float depth = DistanceDepth(*table, MeasureDistanceToStore(*store, x, y));
    if (depth != held) {
      // The flush comes before held changes, because the pending point ends the old run and must
      // be written with the old depth.
      FlushPending();
      held = depth;
      Emit(kRec3DPoint, x, y, depth);
    } else {
      pending = true;
      px = x;
      py = y;
    }
  }
  void SampleSegment(const TVectorRecord& P, const TVectorRecord& R) {
    const double h = R.z != P.z ? S / 2 : S * m;
    const double dx = std::fabs(double(R.x) - P.x), dy = std::fabs(double(R.y) - P.y);
    if (dx + dy == 0 || !(h > 0)) return;
    // Each segment starts a run of its own, so its first sample and its end point are always
    // written and corners survive even at constant depth.
    held = kDeNoDepth;
    pending = false;
    // Steps are counted along the longer axis. A length of 10 with h = 2.02 gives trunc(4.95) + 1
    // = 5 samples, 2 apart, so the spacing on that axis does not exceed h unless the cap below
    // applies.
    const double steps = std::trunc(std::max(dx, dy) / h) + 1;
    const int64_t n = steps < 1e7 ? int64_t(steps) : int64_t(1e7);
    for (int64_t i = 1; i <= n; ++i) {
      x = P.x + double(i) * (double(R.x) - P.x) / double(n);
      y = P.y + double(i) * (double(R.y) - P.y) / double(n);
      // The end is set from the record itself, so rounding in the interpolation cannot move the
      // corner.
      if (i == n) {
        x = R.x;
        y = R.y;
      }
      EmitDepthAtSample();
    }
    FlushPending();
  }
};

}  // namespace

void SampleLinesIntoRecords(const std::vector<TVectorRecord>& lines, const TSegmentStore& store,
                            const TProfileTable& table, float w, float m, std::vector<TVectorRecord>& out) {
  DeTSampler s;
  s.store = &store;
  s.table = &table;
  s.out = &out;
  s.S = double(kDistanceSampleFactor) * w;
  s.m = m;
  TVectorRecord previous{};
  for (const TVectorRecord& r : lines) {
    if (DeIsPoint(r.type)) {
      s.SampleSegment(previous, r);
    } else if (DeIsStart(r.type)) {
      s.x = r.x;
      s.y = r.y;
      s.Emit(kRecContourStart, r.x, r.y, 0);
      // With nothing held, the sample at the start is written at once instead of becoming pending.
      s.held = kDeNoDepth;
      s.pending = false;
      s.EmitDepthAtSample();
      s.FlushPending();
    }
    previous = r;
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      break;
    }
  }
}

// --- the run ------------------------------------------------------------------------------

namespace {

void DeHatchForDistanceEngraving(const std::string& source, float w) {
  ConvertVectorFileToPointFile(source, kHatchSourceFile, false);
  TExtentsPair e{};
  GetVectorFileExtentOwnBuffer(source, true, e);
  THatchParams p;
  p.leftX = e.minCorner.x;
  p.rightX = e.maxCorner.x;
  p.upperY = e.maxCorner.y;
  p.lowerY = e.minCorner.y;
  p.spacing = w;
  p.safety = w * 0.1f;
  p.angle = 0;
  p.inside = 1;
  p.join = 1;
  p.oneWay = 0;
  uint8_t result = 0;
  HatchContourFile(kHatchSourceFile, kHatchLinesFile, kDeHatchColour, p, 1, result);
  // The offset keeps hatch results apart from the other error numbers: a result of 3 would be
  // reported as 23.
  if (result > kHatchOk) ErrorCode = kDeHatchErrorBase + result;
}

}  // namespace

void EngraveByDistanceSampling(const std::string& source, const std::string& lines, const std::string& output,
                               float w, float m) {
  DrawPanelBackground();
  ErrorCode = 0;
  if (!(w > 0) || !(m > 0) || !std::isfinite(w) || !std::isfinite(m)) {
    ErrorCode = kDeErrorNothingToEngrave;
    return;
  }
  std::string lineFile = lines;
  if (lineFile.empty()) {
    // A source too small to hatch has no lines of its own: an earlier
    // run's hatch file must not be sampled instead.
    EmptyVectorFile(kHatchLinesFile);
    if (CountVectorRecordsQuiet(source) <= 3) {
      ErrorCode = kDeErrorNothingToEngrave;
      return;
    }
    DeHatchForDistanceEngraving(source, w);
    lineFile = kHatchLinesFile;
  }
  if (ErrorCode != 0) return;
  std::vector<TVectorRecord> contours;
  ReadVectorRecords(source, -1, contours);
  TSegmentStore store;
  if (!FillSegmentStore(contours, store)) return;
  auto table = std::make_unique<TProfileTable>();
  // Must precede the indexing, which takes the table's length as its reach.
  LoadProfileTable(kDistanceProfileFile, table->heights, table->length, table->step, table->endHeight);
  IndexSegmentStore(store, table->length);
  std::vector<TVectorRecord> sampled, out;
  DeReadLineRecords(lineFile, sampled);
  out.reserve(kDistanceOutputBuffer);
  SampleLinesIntoRecords(sampled, store, *table, w, m, out);
  // After Esc the records sampled so far are still written. A failed write sets 50 only when no
  // earlier error is there to keep.
  if (!out.empty() && !WriteVectorRecords(output, out.data(), out.size(), true) && ErrorCode == 0) ErrorCode = 50;
}
