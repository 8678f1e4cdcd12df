// The several-radii body: the profile's radius along the axis and the depth
// of the trough or the raised body.
#include "projection/several_radii_body.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "model/vector_store.h"
#include "projection/projection_services.h"

void MeasureSeveralRadiiProfile(TSeveralRadiiBody& body) {
  body.rising = true;
  body.rMax = 0;
  body.rMin = 0;
  if (body.points == nullptr || body.count <= 0) return;
  float high = body.points[0].y, low = body.points[0].y;
  for (int32_t i = 1; i < body.count; ++i) {
    const TVectorRecord& q = body.points[i];
    // Not "q.x < p.x": a value that compares with nothing is no rise either.
    if (!(q.x >= body.points[i - 1].x)) body.rising = false;
    high = std::fmax(high, q.y);
    low = std::fmin(low, q.y);
  }
  body.rMax = high;
  body.rMin = low;
}

int32_t FindRadiusSegmentByScan(const TVectorRecord* points, int32_t count, double s) {
  assert(points != nullptr && count >= 2);
  int32_t j = 1;
  while (j < count - 1 && !(double(points[j].x) >= s)) ++j;
  return j;
}

int32_t FindRadiusSegmentBySearch(const TVectorRecord* points, int32_t count, double s) {
  assert(points != nullptr && count >= 2);
  // A position that compares with nothing is passed by every point, as in the scan.
  if (std::isnan(s)) return count - 1;
  const TVectorRecord* first = points + 1;
  const TVectorRecord* last = points + (count - 1);
  const TVectorRecord* found =
      std::lower_bound(first, last, s, [](const TVectorRecord& r, double v) { return double(r.x) < v; });
  return int32_t(found - points);
}

double RadiusAlongAxis(const TSeveralRadiiBody& body, double s) {
  // Fewer than two points give no segment: no body.
  if (body.points == nullptr || body.count < 2) return 0;
  const int32_t j = body.rising ? FindRadiusSegmentBySearch(body.points, body.count, s)
                                : FindRadiusSegmentByScan(body.points, body.count, s);
  assert(j >= 1 && j < body.count);
  const TVectorRecord& P = body.points[j - 1];
  const TVectorRecord& Q = body.points[j];
  if (s > double(Q.x)) return 0;
  const double d = std::max(s - double(P.x), kSeveralRadiiMinStep);
  const double e = std::max(double(Q.x) - double(P.x), d);
  const double r = double(P.y) + d * (double(Q.y) - double(P.y)) / e;
  // Between the two radii, also where d / e rounds a hair past 1: a radius
  // above Rmax would put a raised body's crest above the top.
  return std::clamp(r, std::min(double(P.y), double(Q.y)), std::max(double(P.y), double(Q.y)));
}

float SeveralRadiiDepthAt(const TSeveralRadiiBody& body, double x, double y) {
  const double rMax = body.rMax;
  const double s = body.alongX ? x : y;
  const double b = (body.alongX ? y : x) - double(body.axisPosition);
  const double r = RadiusAlongAxis(body, s);
  if (body.trough) {
    if (!(std::fabs(b) < r)) return 0;
    return float(std::sqrt(r * r - b * b));
  }
  if (!(std::fabs(b) < r)) return float(rMax);
  return float(std::clamp(rMax - std::sqrt(r * r - b * b), 0.0, rMax));
}

void LoadSeveralRadiiBody(const std::string& name, const TProjectionParams& p, bool ballOffset,
                          TSeveralRadiiBody& body) {
  body = TSeveralRadiiBody{};
  body.points = ProjectionVectorBuffer;
  body.alongX = p.RadiusAxis == 1;
  body.axisPosition = p.RadiusAxisPosition;
  body.trough = p.SeveralRadiiTrough == 1;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, kProjectionProfileMax, records);
  int32_t count = 0;
  for (const TVectorRecord& r : records) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    assert(count < kProjectionBufferRecords);
    ProjectionVectorBuffer[count++] = r;
  }
  if (ballOffset && count > 0) {
    TExtentsPair extents{};
    OffsetProfileForBall(count, extents, body.trough ? -p.BallRadius : p.BallRadius);
  }
  assert(count >= 0 && count <= kProjectionBufferRecords);
  // The offset of a hostile curve may run out of range: such points go too.
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord r = ProjectionVectorBuffer[i];
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    if (r.y < 0) r.y = 0;
    ProjectionVectorBuffer[kept++] = r;
  }
  body.count = kept;
  MeasureSeveralRadiiProfile(body);
}
