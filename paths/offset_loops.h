// Contour offset engine: band grid and loop removal.
//
// Runs inside OffsetContourFile (paths/contour_offset.h) after the contours
// are prepared. Every segment sweeps a band, the quadrilateral between the
// prepared segment and its offset. The bands are entered in a uniform grid;
// then, segment by segment, the bands that meet the current band become
// edges (the bisector piece where two bands overlap, or the midline of two
// antiparallel segments), and the part of the current offset segment that
// belongs to the final offset curve is traced through these edges. The
// traced points go to "VekAR6.TMP" with their distance from the contour
// divided by d; "VekAR5.TMP" gets the start of every segment's chain.
//
// The grid covers the bounding box of the prepared and offset contours. Its
// cells are at least 1.1 d wide and grow until the grid holds about two
// cells per segment (at most 4096 per axis and 4,194,304 in all); every
// band is entered into each cell its area touches, so the bands that meet a
// band are found by reading only the cells of that band. The cell lists live
// in memory (no overflow file).
//
// Error codes (ErrorCode):
//   1 Esc confirmed            4 a work file could not be written whole
//                                (when a reader asks for the chain file)
//   6 more than 8191 candidate segments for one band
//   7 more than 32764 candidate edges for one segment
//   8 a forward or backward walk that stands alone reaches 1999 steps
//   9 the grid lists would pass their limit
//  10 joining the forward and backward walks would pass 1998 points
//  13 the edge of the neighbouring segment at an inner corner is missing
#pragma once

#include <cstdint>
#include <vector>

#include "paths/contour_offset.h"

// --- limits and tolerances ------------------------------------------------------------------
constexpr int32_t kMaxBandCandidates = 8191;
constexpr int32_t kMaxCandidateEdges = 32764;
constexpr int32_t kMaxChainSteps = 1999;
constexpr int32_t kMaxChainPoints = 1998;
constexpr int32_t kMaxTiedEdges = 299;
constexpr int32_t kMaxGridAxisCells = 4096;
constexpr int64_t kMaxGridCells = int64_t(1) << 22;
constexpr int64_t kMaxGridEntries = int64_t(1) << 28;
// Antiparallel within 0.1 degree: the edge is the midline.
constexpr double kAntiparallelAngle = 3.1398473;
// Widening of extent tests of band edges and candidate edges.
constexpr double kExtentWiden = 0.0004;
// Points this close in x and y are one point.
constexpr double kSamePointGap = 0.0001;
// Ends of edges on a band edge, and ties of distances.
constexpr double kOnEdgeGap = 0.00033;
// A forward crossing may lie this far beyond the edge's end (and a backward
// one this far before its start).
constexpr double kBeyondEndGap = 0.00022;
// The backward walk meets the first forward point within this.
constexpr double kMeetGap = 0.0003;
// Segments between two progress and Esc checks of the tracing.
constexpr int32_t kTraceCheckInterval = 256;

// --- the grid ------------------------------------------------------------------------------
struct TBandGrid {
  double cellSize = 0;
  int32_t nx = 0, ny = 0;
  double originX = 0, originY = 0;
  // Cell n = column + row * nx holds entries[cellStart[n] .. cellStart[n+1]):
  // ascending global segment numbers without repeats.
  std::vector<int32_t> cellStart;  // at most kMaxGridEntries
  std::vector<int32_t> entries;
  // The cells of every segment's band as BuildBandGrid found them, so that
  // filling the lists and collecting candidates need not raster the band
  // again: bandSpans[bandSpanStart[g] ..] holds the first and last row, then
  // per row its first and last column. Empty when that record would grow too
  // large; the bands are then rastered each time.
  std::vector<int32_t> bandSpanStart;
  std::vector<int32_t> bandSpans;
};

// The cell of grid coordinate u along an axis of n cells (cells centred on
// whole numbers: floor(u + 0.5)), limited to 0 .. n - 1. The floor is taken by
// truncation, exact as grid coordinates lie within about +-1e9: floor without
// SSE4.1 costs more than the rest of a band's raster. NaN gives cell 0.
inline int32_t BandGridCell(double u, int32_t n) {
  const double v = u + 0.5;
  if (!(v == v)) return 0;
  int64_t r = int64_t(v);
  if (double(r) > v) --r;
  if (r < 0) return 0;
  if (r > n - 1) return n - 1;
  return int32_t(r);
}

// --- loop removal state of one call --------------------------------------------------------
// A step candidate of a chain walk: distance along the edge, edge, point.
struct TChainHit {
  double distance = 0;
  int32_t edge = 0;
  double x = 0, y = 0;
};
struct TOffsetLoopState {
  TOffsetCopyWriter chainWriter;  // "VekAR6.TMP"
  TOffsetCopyWriter indexWriter;  // "VekAR5.TMP"
  int64_t chainRecords = 0;
  bool contourStart = false;
  bool haveFirstPoint = false;
  TOffsetRecord firstPoint{};  // the contour's first written point
  int32_t current = 0;         // global number of the segment being traced
  // Length of the prepared segment lengthOf (-1: none yet this call).
  int32_t lengthOf = -1;
  double currentLength = 0;
  // Tests clear it: the tracing computes every length itself instead of taking
  // the preparation's (OffsetWorkCopy.lengths).
  bool takeLengths = true;
  // Scratch of the tracing, kept between segments.
  std::vector<int32_t> candidates;
  // The candidates near the points of segment nearOf about to be written
  // (-1: none; WriteChainPoint then reads all candidates).
  std::vector<int32_t> near;  // its first nearCount entries
  size_t nearCount = 0;
  int32_t nearOf = -1;
  std::vector<int32_t> stamp;  // per segment: the last segment that collected it
  // The cells of the band whose candidates st.candidates holds (rows, then
  // per row the first and last column), valid while the grid stays.
  std::vector<int32_t> cellKey, lastCells;
  bool lastCellsValid = false;
  // The candidates of band closeOf that can meet it (CollectCloseCandidates
  // in offset_loops.cpp; -1: none, every candidate counts), that band's box
  // (x0, y0, x1, y1), and how far another band's box may lie from a band's
  // box and still count (negative: this call counts every candidate), with
  // the allowance for rounding of the tests against it.
  std::vector<int32_t> close;   // its first closeCount entries
  std::vector<int32_t> beyond;  // scratch of that filter
  // The filter's loop: with branches on its box test, or without where the
  // band before left more than one in eight candidates (closeMixed). Tests set
  // closeLoopForm to 1 (always with) or 2 (always without); 0 chooses.
  bool closeMixed = false;
  int closeLoopForm = 0;
  int64_t closeRedone = 0;  // lists made again for an antiparallel one (a measure for tests)
  size_t closeCount = 0;
  int32_t closeOf = -1;
  double closeBox[4] = {0, 0, 0, 0};
  double closeReach = -1, closeSlack = 0;
  // Tests set it: every candidate counts as close (the search before the filter).
  bool keepAllCandidates = false;
  // Candidates the close filter left out in this call (a measure for tests).
  int64_t closeDropped = 0;
  // Tests clear it: every pair of bands whose boxes meet is clipped (the road
  // before the test of the bands' projections on the segment's direction).
  bool separationTest = true;
  // Pairs that test found apart in this call (a measure for tests).
  int64_t separatedPairs = 0;
  // The sides of the band of the segment being traced (offset_loops.cpp).
  TOffsetSegment sideStart, sideEnd;
  std::vector<TOffsetSegment> table;
  std::vector<double> deviation;
  std::vector<int32_t> rowMin, rowMax;
  std::vector<TChainHit> hits;
  // Per segment the box of its band (x0, y0, x1, y1), filled before tracing
  // when it is small (empty otherwise).
  std::vector<double> bandBoxes;
  std::vector<double> forwardX, forwardY, backwardX, backwardY, chainX, chainY;
  // The points of one segment in writing order, with their own-line values.
  std::vector<double> pointX, pointY, pointValue;
};
extern TOffsetLoopState OffsetLoops;

// Rows r0 .. r1 of the cells the band of segment g touches and per row its
// first and last column (in OffsetLoops.rowMin and rowMax, sized to the
// grid's rows). quick takes the short way for bands within one row where it
// gives the same cells; false walks the band's four edges always.
void RasterBand(const TBandGrid& grid, int32_t g, int32_t& r0, int32_t& r1);
void RasterBandCells(const TBandGrid& grid, int32_t g, bool quick, int32_t& r0, int32_t& r1);
// Sizes the grid over the engine's bounding box and enters every band.
void BuildBandGrid(TBandGrid& grid);
void ReleaseBandGrid(TBandGrid& grid);
// Traces every segment of every contour and writes the chain and index files.
void RemoveOffsetLoops(const TBandGrid& grid);
// Frees the scratch memory of the tracing (and closes its files).
void ReleaseOffsetLoops();
// One segment: candidates, edges, chain, output.
void TraceSegmentChain(const TBandGrid& grid, int32_t contour, int32_t index);
// The sorted candidate list of the band of segment g (error 6 when too long);
// a band in the same cells as the band before keeps that list.
void CollectBandCandidates(const TBandGrid& grid, int32_t g);
// Sorts chain hits by distance, ties in their order: std::stable_sort's
// order, by insertion for the few hits of a walk (the stable sort's buffer
// cost more than the sort); many hits, or a distance that is no number, go to
// std::stable_sort itself.
void SortChainHits(std::vector<TChainHit>& hits);
// The square of the distance of (x, y) from the segment, by the foot point
// that SegmentDistance in offset_loops.cpp takes, without the rounding care of
// hypot (a filter before that exact distance; NaN where it is no number).
double OffsetSegmentDistanceSquared(double x, double y, const TOffsetSegment& s);
// The same for two segments at once (into squareA and squareB), bit for bit.
void OffsetSegmentDistanceSquaredPair(double x, double y, const TOffsetSegment& a, const TOffsetSegment& b,
                                      double& squareA, double& squareB);
// Appends p with its distance from the contour divided by d: from the current
// segment's line, or from a nearer segment among the band's candidates.
void WriteChainPoint(double x, double y);
// The same with the point's distance from the current segment's line divided
// by d already known (value).
void WriteValuedChainPoint(double x, double y, double value);
