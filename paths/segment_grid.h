// A uniform grid over the segments of a path array, for nearest-segment
// searches within a reach: a query collects every segment that passes
// through a cell of the square of half-size reach around the point, in
// the segments' own order, so a scan over those candidates gives exactly
// the result of a scan over all segments (every segment with a point
// nearer than reach crosses that square).
//
// A segment is a pair of points (a zero-length one stands for a point); a
// segment with one end that is no number is listed at its other end (the
// scan still meets that end point), one with none at all is not listed.
// The grid's cell is at least the reach and the grid has at most about
// kSegmentGridCellMax cells; a segment is listed in every cell its band
// (its line padded by a hair) meets.
#pragma once

#include <cstdint>
#include <vector>

constexpr int64_t kSegmentGridCellMax = 1 << 20;

struct TGridSegment {
  double ax, ay, bx, by;
};

class TSegmentGrid {
 public:
  // reach: the largest distance a query looks for (above 0).
  void Build(std::vector<TGridSegment> segments, double reach);
  // The indices of the segments that may lie within reach of (x, y),
  // ascending, each once. The result stays valid until the next query.
  const std::vector<int32_t>& Candidates(double x, double y) const;
  const std::vector<TGridSegment>& Segments() const { return segments_; }

 private:
  std::vector<TGridSegment> segments_;
  double x0_ = 0, y0_ = 0, cell_ = 1, reach_ = 0;
  int32_t columns_ = 0, rows_ = 0;
  std::vector<int32_t> start_;  // columns * rows + 1 offsets into order_
  std::vector<int32_t> order_;  // segment indices by cell, ascending in each
  mutable std::vector<uint32_t> seen_;
  mutable uint32_t stamp_ = 0;
  mutable std::vector<int32_t> found_;
  mutable int32_t lastRange_[4] = {-1, -1, -1, -1};  // the cells found_ lists (columns, rows)
};
