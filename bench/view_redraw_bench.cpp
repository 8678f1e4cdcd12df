// Redrawing vector files in the headless graphic window: a drawing of
// 1,000,000 records and a typical sign job of 50,000 records, by the fast
// road (whole polylines clipped by the graphics layer) and by the clipping
// road, against the same lines stroked by a plain loop into a frame buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/vector_records.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/window.h"
#include "view/view_transform.h"

namespace {

// Contours of 20 points, scattered over a 1000 x 700 mm sheet.
std::vector<TVectorRecord> MakeDrawing(int32_t count) {
  std::vector<TVectorRecord> records(static_cast<size_t>(count));
  float cx = 0, cy = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Each multiple of 20 opens a contour at a spot computed from the index, so every call builds
    // the same drawing: i = 20 gives (740 % 1000, 1060 % 700) = (740, 360). At 1,000,000 records
    // the products stay within 32 bits.
    if (i % 20 == 0) {
      cx = float((i * 37) % 1000);
      cy = float((i * 53) % 700);
      records[size_t(i)] = TVectorRecord{kRecContourStart, cx, cy, 0.0f};
    } else {
      // The remainders 1 to 19 give angles from 0.33 to 6.27, almost a full turn, so the contour
      // is a spoke from the centre followed by a nearly closed ellipse. Centres close to the
      // sheet's edge push points past it, down to about x = -15.
      const double a = (i % 20) * 0.33;
      records[size_t(i)] = TVectorRecord{kRecLinePoint, float(cx + 15 * std::cos(a)), float(cy + 10 * std::sin(a)), 0.0f};
    }
  }
  return records;
}

void WriteDrawing(const std::string& name, int32_t count) {
  const std::vector<TVectorRecord> records = MakeDrawing(count);
  // The records go out exactly as they lie in memory. The stream is a temporary, so the file is
  // closed when this statement ends.
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
}


void FitSheet() {
  TExtentsPair e = {{1, 0, 0}, {5, 1000, 700}};
  FitViewToExtent(e);
}

void BM_RedrawFast(benchmark::State& state, const char* name) {
  // FastDrawLimit is global and picks the road, so each benchmark sets it itself before drawing.
  FastDrawLimit = 30000;
  FitSheet();
  for (auto _ : state) DrawVectorFile(name, plat::kRopCopy, 12, 0);
}

void BM_RedrawClipping(benchmark::State& state, const char* name) {
  FastDrawLimit = 0;
  FitSheet();
  for (auto _ : state) DrawVectorFile(name, plat::kRopCopy, 12, 0);
  FastDrawLimit = 30000;
}

// The same segments, transformed and stroked with a plain integer line loop
// into a frame buffer of the window's size, records already in memory.
int PlainLoopOnce(const std::vector<TVectorRecord>& records, std::vector<uint32_t>& fb) {
  const plat::TFrameBuffer& window = plat::WindowFrameBuffer();
  const int w = window.width, h = window.height;
  int px = 0, py = 0;
  for (const TVectorRecord& r : records) {
    int32_t sx, sy;
    WorldToScreenLong(r.x, r.y, sx, sy);
    // A contour start draws nothing and only moves the pen, yet it still has to be transformed for
    // the line that follows.
    if (r.type == kRecLinePoint) {
      int x = px, y = py;
      const int dx = std::abs(sx - x), dy = -std::abs(sy - y);
      const int stepX = x < sx ? 1 : -1, stepY = y < sy ? 1 : -1;
      // Bresenham's error term, with dy held negative. From (0,0) to (3,1) it starts at 3 - 1 = 2
      // and sets (0,0), (1,0) and (2,1). The end pixel is left to the next segment, which starts
      // there.
      int err = dx + dy;
      while (x != sx || y != sy) {
        // The test is made per pixel, so parts of a line outside the window are still walked but
        // not stored.
        if (x >= 0 && y >= 0 && x < w && y < h) fb[size_t(y) * size_t(w) + size_t(x)] = 0xFF0000;
        // Taken once before either step, so that both tests see the same error even when x and y
        // move together.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += stepX;
        if (e2 <= dx) err += dx, y += stepY;
      }
    }
    px = sx, py = sy;
  }
  benchmark::DoNotOptimize(fb.data());
  return px;
}

// PlainLoopOnce indexes by the window's current width and height, so its buffer has to be made
// after the window is open and at the same size.
std::vector<uint32_t> WindowSizedBuffer() {
  const plat::TFrameBuffer& window = plat::WindowFrameBuffer();
  return std::vector<uint32_t>(size_t(window.width) * size_t(window.height));
}

void BM_PlainLoop(benchmark::State& state, int32_t count) {
  const std::vector<TVectorRecord> records = MakeDrawing(count);
  FitSheet();
  std::vector<uint32_t> fb = WindowSizedBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(PlainLoopOnce(records, fb));
}

// The clipping road beside the plain loop in paired rounds of `repeat` runs
// each (goal: at most 1.6).
void PrintClippingRatio(const char* label, const char* name, int32_t count, int repeat) {
  // The count must be the one the named file was written with, or the two sides would stroke
  // different drawings.
  const std::vector<TVectorRecord> records = MakeDrawing(count);
  std::vector<uint32_t> fb = WindowSizedBuffer();
  FastDrawLimit = 0;
  FitSheet();
  const benchsupport::TPairedTimes t = benchsupport::TimePaired(
      [&] {
        for (int k = 0; k < repeat; ++k) DrawVectorFile(name, plat::kRopCopy, 12, 0);
        return 0;
      },
      [&] {
        int x = 0;
        for (int k = 0; k < repeat; ++k) x += PlainLoopOnce(records, fb);
        return x;
      },
      3);
  FastDrawLimit = 30000;
  t.Print(label);
}

// The file names are relative to the bench folder, and the counts given to BM_PlainLoop repeat
// those main writes.
BENCHMARK_CAPTURE(BM_RedrawFast, million, "BIG.TMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawClipping, million, "BIG.TMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainLoop, million, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawFast, sign_job, "SIGN.TMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RedrawClipping, sign_job, "SIGN.TMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainLoop, sign_job, 50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  benchsupport::OpenBenchDrawingWindow();
  LayoutArea = TExtentsPair{{1, 0, 0}, {5, 1000, 700}};
  WriteDrawing(folder + "/BIG.TMP", 1000000);
  WriteDrawing(folder + "/SIGN.TMP", 50000);

  benchsupport::RunBenchmarks(argc, argv);
  PrintClippingRatio("clipping road / plain loop, 1,000,000 records", "BIG.TMP", 1000000, 1);
  // 20 runs of 50,000 records make a round of 1,000,000, as many as in the big drawing's round.
  PrintClippingRatio("clipping road / plain loop, sign job of 50,000 (20 runs a round)", "SIGN.TMP", 50000, 20);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load %.1f %.1f %.1f\n", load[0], load[1], load[2]);
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}
