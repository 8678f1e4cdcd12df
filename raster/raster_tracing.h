// Tracing the raster into contours. One frame serves every pass: the picture
// and a plane of visited pixels in memory, a scan of the rows for the starts
// of unvisited boundaries, and an 8-neighbour follower that keeps the ink on
// its right (outer contours clockwise in the world, holes counter-clockwise).
// The passes differ in what they make of the chain of boundary pixels:
//   edge search      outline half a pixel outside the ink, points reduced
//   line trace       pixel centres, points reduced; in line mode visited
//                    pixels break the path, so a thin line is traced once
//   outline corners  outline, collinear points dropped, corners marked 18
//   smoothed trace   outline, corners found, the stretches between them
//                    smoothed (the pass of the vectorise command's method 0)
//
// Pixel (x, y), rows counted from the top, lands at X = x * xScale +
// xOffset, Y = (height - y) * yScale + yOffset. The top and bottom rows and
// the first and last columns count as background; "Scan0.TMP" itself is
// never written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"

// The picture and the visited plane, both in the raster's bit layout.
struct TTracePlanes {
  int32_t width = 0, height = 0, rowBytes = 0;
  std::vector<uint8_t> ink, visited;
};
// Takes a raster of width x height (width a multiple of 8) from memory;
// missing bytes are background. Borders cleared, nothing visited.
bool SetTracePlanes(TTracePlanes& planes, const uint8_t* bits, size_t bytes, int32_t width, int32_t height);
// The same from a raster file; false when the size is refused (not a
// multiple of 8, or larger than the tracing takes) or the file cannot be
// read.
bool LoadTracePlanes(TTracePlanes& planes, const std::string& name, int32_t width, int32_t height);
// The largest raster the tracing takes, in bytes of one plane.
constexpr int64_t kMaxTracePlaneBytes = int64_t(1) << 29;

struct TTracePlacement {
  double xScale = 1, yScale = 1, xOffset = 0, yOffset = 0;
};
// Where the emitted points are drawn (see DrawTracedPoint); draw false
// draws nothing.
struct TTraceDisplay {
  bool draw = false;
  int32_t reduction = 1, rowOffset = 0;
  uint8_t reductionOn = 0;
};

enum class TTracePass : uint8_t { Edges, Lines, OutlineCorners };
struct TTraceOptions {
  TTracePass pass = TTracePass::Edges;
  uint8_t method = 0;         // ScanVectoriseMethod: 0 method A, 1-3 B, 4 C
  uint8_t smoothingKind = 0;  // tolerance kind / 4 pixels
  bool lineMode = false;      // the line trace's break at visited pixels
  TTracePlacement place;
  TTraceDisplay display;
};
// Records are handed to the sink in groups; a false result stops the pass
// as a short write.
using TTraceSink = std::function<bool(const std::vector<TVectorRecord>&)>;
// Asked before every row; true ends the scan as aborted.
using TTraceAbort = std::function<bool()>;

enum class TTraceResult : uint8_t { Done, Aborted, ShortWrite };
TTraceResult TracePlanes(TTracePlanes& planes, const TTraceOptions& options, const TTraceSink& sink,
                         const TTraceAbort& abort);

// --- the smoothed trace ------------------------------------------------------------------
struct TSmoothTraceOptions {
  int32_t minimumPoints = 6;   // 6 to 20: a contour needs more chain points
  int32_t smoothCount = 0;     // at most 200; 1 or less: no smoothing
  double smoothFactor = 0.75;  // cyclic strength min(count, round(points x factor))
  double cornerFactor = 0.5;   // corner threshold in pixels; 2.0 or more: no search
  double outlineOffset = 0.5;  // mm, at most 2 pixels; 0.01 or less: not moved
  TTracePlacement place;
  TTraceDisplay display;
};
TTraceResult TraceSmoothedPlanes(TTracePlanes& planes, const TSmoothTraceOptions& options, const TTraceSink& sink,
                                 const TTraceAbort& abort);

// Smoothing of a point list (pixel units), for the tests: one stretch
// cyclic, or open with both ends fixed, at a strength of the level table.
struct TTracePoint {
  double x = 0, y = 0;
};
void SmoothClosedPoints(std::vector<TTracePoint>& points, int strength);
void SmoothOpenPoints(std::vector<TTracePoint>& points, int strength);
// Kernel passes of a strength: each entry the single-pass strength (2 .. 10).
std::vector<int> SmoothingPasses(int strength);

// --- the passes on the work files -----------------------------------------------------------
// The passes on "Scan0.TMP" (ScanRasterWidth x ScanRasterHeight) into the
// output file (rewritten). ErrorCode: 0, 1 aborted (the output keeps what
// was written), 60 no room or no memory for the raster; a short write shows
// message 8 and sets its code. The wrappers restrict drawing to the drawing
// area in colour 1.
void RunRasterEdgeSearch(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                         float xScale, float yScale, float xOffset, float yOffset);
void RunRasterTraceMode12(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                          float xScale, float yScale, float xOffset, float yOffset);
void RunRasterLineTrace(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                        float xScale, float yScale, float xOffset, float yOffset, uint8_t lineMode);
// The smoothed trace (ErrorCode 50 on a short write). Clamps: minimum points
// 6 to 20, smoothing count at most 200, outline offset at most 2 pixels.
void RunRasterBlockTrace(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                         int32_t capacity, float cornerFactor, float smoothFactor, int32_t smoothCount,
                         float outlineOffset, int32_t minimumPoints, float yOffset, float xOffset, float yScale,
                         float xScale);
void TraceRasterBlocksToVectors(TErrorCode& error, const std::string& picture, int32_t height, int32_t width,
                                const std::string& output, const TSmoothTraceOptions& options);
