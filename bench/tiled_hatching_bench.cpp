// Tiled hatching of the offset benchmark's set (b) (about 2,000 letter-like
// contours with 200,000 points) at spacing 1.4, group by group in the order
// of the tile grid, beside the hatching bench's anchor: Clipper's open-path
// clipping of the same scan lines by the even-odd region of the whole set.
// Goal: the tiled hatching takes at most as long as Clipper (ratio <= 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "bench_support.h"
#include "clipper_scan_lines.h"
#include "frame/defaults.h"
#include "model/vector_records.h"
#include "offset_reference.h"
#include "paths/hatching.h"
#include "paths/tiled_hatching.h"
#include "paired_timing.h"

namespace {

constexpr float kSpacing = 1.4f;
constexpr double kClipperScale = 1e4;

offsetref::TShape Letters;
std::vector<double> ScanLines;  // the y of the tiled hatching's lines, for Clipper

void WriteSource() {
  std::ofstream out("SRC.H2R", std::ios::binary | std::ios::trunc);
  for (const offsetref::TContour& c : Letters)
    for (size_t k = 0; k <= c.size(); ++k) {
      const offsetref::TPt& p = c[k % c.size()];
      const TPointRecord r{uint8_t(k == 0 ? 11 : 10), float(p.x), float(p.y)};
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
}

size_t HatchOnce() {
  THatchParams params;
  params.spacing = kSpacing;
  params.safety = 0.2f;
  params.oneWay = 1;
  uint8_t result = 0;
  HatchContoursTiled("SRC.H2R", "OUT.H2R", -1, params, 0, result);
  return benchsupport::HatchedRecords(result, "OUT.H2R");
}

size_t ClipOnce() {
  double x0 = 1e300, x1 = -1e300;
  for (const offsetref::TContour& c : Letters)
    for (const offsetref::TPt& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
  return benchsupport::ClipperScanLinePieces(Letters, ScanLines, x0 - 10, x1 + 10, 0, kClipperScale);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  Letters = offsetref::MakeLetterContours(2000, 200000, 1);
  WriteSource();
  const size_t records = HatchOnce();
  ScanLines = benchsupport::HatchScanLines("OUT.H2R");
  std::printf("%zu contours, %zu points; %zu hatch records on %zu scan lines\n", Letters.size(),
              offsetref::PointCount(Letters), records, ScanLines.size());
  benchsupport::RegisterCountedRun("BM_HatchContoursTiled", "records", HatchOnce);
  benchsupport::RegisterCountedRun("BM_ClipperScanLines", "pieces", ClipOnce);
  benchsupport::RunBenchmarks(argc, argv);
  const double ours = benchsupport::BestMilliseconds(HatchOnce, 5);
  const double clipper = benchsupport::BestMilliseconds(ClipOnce, 5);
  std::printf("best of 5: tiled hatching %.2f ms, Clipper %.2f ms, ratio tiled/Clipper %.2f (goal <= 1)\n", ours,
              clipper, ours / clipper);
  benchsupport::TimePaired(HatchOnce, ClipOnce, 3).Print("tiled hatching / Clipper (goal <= 1)");
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}
