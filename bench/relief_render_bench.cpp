// The rendered relief picture of a 2000 x 2000 16-bit relief at density 2,
// tilt 30 and rotation 20 degrees (load, projection, light smoothing,
// shading and the write of the picture), timed in one run beside numpy
// doing the shading alone (differences, normals, light) on the same
// projection grid, run as a python3 child (only its shading is timed;
// skipped when numpy is missing). Goal: the whole rendering at most 3 times
// numpy's shading. Reported as well: the surface view of the same relief
// into a window-sized raster, and one simulation pass of the offset
// benchmark's path set (a grid of 400 squares) at resolution kind 2, per
// swept cell.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/milling_simulation.h"
#include "relief/machining/relief_3d_views.h"
#include "relief/machining/relief_rendering.h"
#include "view/view_transform.h"

namespace {

constexpr int kSide = 2000;
constexpr float kStep = 0.1f;
constexpr int kRepeats = 3;
constexpr double kDegreeRad = 3.14159265358979323846 / 180.0;

void WriteRelief() {
  TReliefGrid g;
  BuildReliefHeader(g.header, kSide, kSide, 0, 20000, kStep, kStep, 0.001f, 0, 0, 0, "BENCH");
  AllocateReliefRows(g);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      g.rows16[size_t(r)][size_t(c)] = int16_t(10000 + 8000 * std::sin(r * 0.011) * std::cos(c * 0.013));
  SaveReliefFile16(g, "RELAR0.BAK", false);
  FreeReliefRows(g);
}

double RenderOnce() {
  RenderReliefPicture(2, 2, 2, kRenderNoZoom, LightPointOf(30, -30, 5000), 20 * kDegreeRad, 30 * kDegreeRad);
  return ErrorCode;
}

// numpy's shading of the projection grid the rendering made (read back
// before the shading from the saved grid's shape): seconds or negative.
double NumpySeconds(const std::string& folder) {
  TReliefGrid g;
  if (!LoadRelief16Checked("RELAR0.BAK", g)) return -1;
  ProjectReliefGrid(g, 2, 20 * kDegreeRad, 30 * kDegreeRad, 1.0);
  {
    std::ofstream cells(folder + "/grid.bin", std::ios::binary);
    for (const auto& row : g.rows16) cells.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size() * 2));
  }
  const std::string args = folder + " " + std::to_string(g.header.rows) + " " + std::to_string(g.header.cellsPerRow) +
                           " " + std::to_string(g.header.stepX) + " " + std::to_string(g.header.zUnit);
  FreeReliefRows(g);
  std::ofstream(folder + "/shade.py") << "import sys, time\n"
                                         "import numpy as np\n"
                                         "m, n, d, zu = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])\n"
                                         "z = np.fromfile(sys.argv[1] + '/grid.bin', '<i2').reshape(m, n).astype(np.float64) * zu\n"
                                         "L = np.array([-2500.0, 2500.0, 5000.0])\n"
                                         "best = 1e9\n"
                                         "for _ in range(3):\n"
                                         "    t = time.process_time()\n"
                                         "    gx = z[:-1, :-1] - z[:-1, 1:]\n"
                                         "    gy = z[:-1, :-1] - z[1:, :-1]\n"
                                         "    nz = np.full(gx.shape, 2 * d)\n"
                                         "    norm = np.sqrt(gx * gx + gy * gy + nz * nz)\n"
                                         "    yy, xx = np.mgrid[0:m - 1, 0:n - 1] * d\n"
                                         "    lx, ly, lz = L[0] - xx, L[1] - yy, L[2] - z[:-1, :-1]\n"
                                         "    ll = np.sqrt(lx * lx + ly * ly + lz * lz)\n"
                                         "    s = np.clip((gx * lx + gy * ly + nz * lz) / (norm * ll), 0, None)\n"
                                         "    shade = np.minimum(np.rint(s * 16000), 22627).astype(np.int16)\n"
                                         "    best = min(best, time.process_time() - t)\n"
                                         "print(best)\n";
  return benchsupport::ScriptSeconds(folder + "/shade.py", args);
}

double SurfaceOnce() {
  TReliefGrid g;
  LoadRelief16Checked("RELAR0.BAK", g);
  TTiltFrame f;
  ReliefViewCentre(g.header, f.cx, f.cy);
  f.rotation = 20 * kDegreeRad, f.cosT = std::cos(30 * kDegreeRad), f.sinT = std::sin(30 * kDegreeRad);
  const TExtentsPair e = ComputeTiltedViewExtent(g.header, f, 1000, 700);
  WorldXMin = e.minCorner.x, WorldYMin = e.minCorner.y;
  ViewScaleX = ViewScaleY = float(1000 / (double(e.maxCorner.x) - e.minCorner.x));
  TViewRaster r;
  r.width = 1000, r.height = 700;
  r.pixels.assign(1000 * 700, kViewRasterFill);
  RenderSurfaceRows(r, g.header, RowsInMemory(g.rows16), f, 0, g.header.rows);
  FreeReliefRows(g);
  return r.pixels[350 * 1000 + 500];
}

// The offset benchmark's shapes: 20 x 20 squares of 8 mm, 2 mm deep, for a
// 3 mm ball, as one path file with its tool block.
void WritePathSet() {
  std::vector<TVectorRecord> r = {{150, 1.5f, 0, 0}, {151, 1.5f, 0, 0}, {156, 1000, 2, 5}, {157, 10000, 0, 1}};
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const float x = 10.0f * i + 1, y = 10.0f * j + 1;
      r.push_back({11, x, y, 0});
      r.push_back({10, x + 8, y, 0});
      r.push_back({10, x + 8, y + 8, 0});
      r.push_back({10, x, y + 8, 0});
      r.push_back({10, x, y, 0});
    }
  r.push_back({9, 0, 0, 0});
  std::ofstream(std::string("PATHS.TMP"), std::ios::binary)
      .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TVectorRecord)));
}

double SimulateOnce() {
  bool stopped = false;
  RunMillingSimulation("PATHS.TMP", 1, 2, stopped);
  return stopped;
}

}  // namespace

int main(int, char**) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::OpenBenchDrawingWindow();
  WriteRelief();
  const double render = benchsupport::BestMilliseconds(RenderOnce, kRepeats);
  TReliefHeader out{};
  ReadReliefFileHeader(CurrentReliefName, out);
  const double numpy = NumpySeconds(folder);
  const double surface = benchsupport::BestMilliseconds(SurfaceOnce, kRepeats);
  WritePathSet();
  const double simulate = benchsupport::BestMilliseconds(SimulateOnce, kRepeats);
  TReliefHeader block{};
  ReadReliefFileHeader(CurrentReliefName, block);
  const double cells = double(block.rows) * block.cellsPerRow;
  std::printf("rendering 2000 x 2000, density 2, tilt 30, rotation 20: %.1f ms (grid %u x %u)\n", render,
              unsigned(out.cellsPerRow), unsigned(out.rows));
  if (numpy >= 0) std::printf("numpy shading of the same grid: %.1f ms\n", numpy * 1000);
  benchsupport::ReportRoundsBesideScriptAnchor("rendering beside numpy's shading", RenderOnce, numpy,
                                               [&folder] { return NumpySeconds(folder); }, "numpy", 3, 3);
  std::printf("surface view into 1000 x 700 pixels: %.1f ms\n", surface);
  std::printf("simulation pass, 400 squares, kind 2: %.1f ms over %.0f cells (%.1f ns per cell)\n", simulate, cells,
              cells > 0 ? simulate * 1e6 / cells : 0.0);
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}
