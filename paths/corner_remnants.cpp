// Corner remnants: the small tool's path sampled, each sample tested against
// the large tool's path through a segment grid, the far stretches kept.
#include "paths/corner_remnants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paths/segment_grid.h"

namespace {

// Samples are interpolated in double and narrowed to float only when AppendRemnantPiece writes a
// record.
struct TRemnantPoint {
  double x, y;
};
using TRemnantContour = std::vector<TRemnantPoint>;

// At most this many samples over all contours: the step grows for huge paths.
constexpr double kRemnantSampleBudget = 2.0e6;
// Floor of the sample step: at d = 0.01 a quarter of d would be 0.0025, so 0.005 is used instead.
constexpr double kRemnantLeastStep = 0.005;
constexpr double kRemnantClosedGap = 1e-4;

// A point joins a contour only while open is set, so after a point that is no number the rest is
// skipped until the next start. Records of other types are passed over without ending the contour.
std::vector<TRemnantContour> SplitRemnantContours(const std::vector<TVectorRecord>& records) {
  std::vector<TRemnantContour> contours;
  bool open = false;
  for (const TVectorRecord& r : records) {
    const bool start = r.type == kRecContourStart;
    if (!start && !(open && IsLineOr3DPointType(r.type))) continue;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) {
      open = false;
      continue;
    }
    if (start) contours.emplace_back();
    contours.back().push_back({r.x, r.y});
    open = true;
  }
  return contours;
}

// Projects the point on the segment's line and clamps the foot to its ends. A segment of length 0
// takes t = 0, which measures to its single point.
double DistanceToGridSegment(const TGridSegment& s, double x, double y) {
  const double dx = s.bx - s.ax, dy = s.by - s.ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - s.ax) * dx + (y - s.ay) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(s.ax + t * dx - x, s.ay + t * dy - y);
}

bool IsClosedRemnantContour(const TRemnantContour& c) {
  return c.size() > 2 && std::fabs(c.front().x - c.back().x) <= kRemnantClosedGap &&
         std::fabs(c.front().y - c.back().y) <= kRemnantClosedGap;
}

// The contour's points with samples at most step apart between them; a
// closed contour without its closing point.
TRemnantContour SampleRemnantContour(const TRemnantContour& c, bool closed, double step) {
  TRemnantContour s;
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    const TRemnantPoint p = c[k], q = c[k + 1];
    // A length of 1.0 at step 0.3 gives 4 parts of 0.25. The least of 1 keeps the first point of a
    // segment of length 0; each end point is left to the next segment.
    const double n = std::max(1.0, std::ceil(std::hypot(q.x - p.x, q.y - p.y) / step));
    for (int64_t j = 0; j < int64_t(n); ++j) {
      const double t = double(j) / n;
      s.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    }
  }
  // On a closed contour the last point repeats the first, and a doubled sample would disturb the
  // walk round the ring.
  if (!closed) s.push_back(c.back());
  return s;
}

void AppendRemnantPiece(const TRemnantContour& s, size_t from, size_t count, std::vector<TVectorRecord>& out) {
  for (size_t k = 0; k < count; ++k) {
    // The index wraps, so a count of n + 1 ends on the first sample again and closes the piece.
    const TRemnantPoint& p = s[(from + k) % s.size()];
    out.push_back({uint8_t(k == 0 ? kRecContourStart : kRecLinePoint), float(p.x), float(p.y), 0.0f});
  }
}

// The flagged runs of the samples (one sample added at each end) as pieces.
void WriteRemnantRuns(const TRemnantContour& s, const std::vector<uint8_t>& far, bool closed,
                      std::vector<TVectorRecord>& out) {
  const size_t n = s.size();
  // The growth reads far and writes to a copy; in one array each new flag would spread on to the
  // next sample.
  std::vector<uint8_t> cut(far);
  for (size_t k = 0; k < n; ++k) {
    if (!far[k]) continue;
    if (k > 0 || closed) cut[(k + n - 1) % n] = 1;
    if (k + 1 < n || closed) cut[(k + 1) % n] = 1;
  }
  // Growing can fill short gaps: closed flags 1 1 0 0 1 become all cut, and the contour comes out
  // whole.
  const size_t first = size_t(std::find(cut.begin(), cut.end(), uint8_t(0)) - cut.begin());
  if (first == n) {  // remnant all along
    AppendRemnantPiece(s, 0, closed ? n + 1 : n, out);
    return;
  }
  // Closed contours are walked from an uncut sample so no run wraps.
  const size_t begin = closed ? first : 0;
  size_t k = 0;
  while (k < n) {
    if (!cut[(begin + k) % n]) {
      ++k;
      continue;
    }
    size_t length = 0;
    while (k + length < n && cut[(begin + k + length) % n]) ++length;
    // A line needs two points, so a lone sample gives no piece.
    if (length >= 2) AppendRemnantPiece(s, begin + k, length, out);
    k += length;
  }
}

}  // namespace

std::vector<TVectorRecord> ExtractCornerRemnantPaths(const std::vector<TVectorRecord>& smallPath,
                                                     const std::vector<TVectorRecord>& largePath, float d, float e) {
  std::vector<TVectorRecord> out;
  // The negated comparisons also turn away a d or e that is no number.
  if (!(d > 0.0f) || !(e > d) || !std::isfinite(e)) return out;
  const double gap = double(e) - double(d);
  // The allowance is a tenth of the gap within 0.002 to 0.01: d = 1 and e = 3 give 2.01, a gap of
  // 0.05 gives 0.055.
  const double threshold = gap + std::clamp(0.1 * gap, 0.002, 0.01);
  std::vector<TGridSegment> segments;
  for (const TRemnantContour& c : SplitRemnantContours(largePath)) {
    // A contour of one point becomes a segment of length 0, so the large tool's reach there still
    // counts.
    if (c.size() == 1) segments.push_back({c[0].x, c[0].y, c[0].x, c[0].y});
    for (size_t k = 0; k + 1 < c.size(); ++k) segments.push_back({c[k].x, c[k].y, c[k + 1].x, c[k + 1].y});
  }
  TSegmentGrid grid;
  if (!segments.empty()) grid.Build(std::move(segments), threshold);
  const std::vector<TRemnantContour> contours = SplitRemnantContours(smallPath);
  double length = 0;
  for (const TRemnantContour& c : contours)
    for (size_t k = 0; k + 1 < c.size(); ++k) length += std::hypot(c[k + 1].x - c[k].x, c[k + 1].y - c[k].y);
  // The largest of three wins: d = 2 asks for 0.5, but 3,000,000 of total length raises the step
  // to 1.5.
  const double step = std::max({double(d) / 4, kRemnantLeastStep, length / kRemnantSampleBudget});
  for (const TRemnantContour& c : contours) {
    if (c.size() < 2) continue;
    const bool closed = IsClosedRemnantContour(c);
    const TRemnantContour s = SampleRemnantContour(c, closed, step);
    // Each sample counts as remnant until one segment within the threshold clears it; with no
    // segments all flags stay set.
    std::vector<uint8_t> far(s.size(), 1);
    for (size_t k = 0; k < s.size(); ++k) {
      if (grid.Segments().empty()) break;
      for (int32_t i : grid.Candidates(s[k].x, s[k].y))
        if (DistanceToGridSegment(grid.Segments()[size_t(i)], s[k].x, s[k].y) <= threshold) {
          far[k] = 0;
          break;
        }
    }
    WriteRemnantRuns(s, far, closed, out);
  }
  return out;
}
