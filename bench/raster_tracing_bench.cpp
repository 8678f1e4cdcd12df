// Tracing an A4 line drawing at 600 dpi (4960 x 7016 pixels) beside potrace
// tracing the same bitmap, in the same run. Targets: the tracing pass alone
// (edge search, mode 10; smoothed trace, mode 13) at most potrace's time,
// each whole chain (the pass and the vector-file passes after it) at most
// 4 times potrace's.
#include <benchmark/benchmark.h>

#include <potracelib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "cad/arc_fitting.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/curve_conversions.h"
#include "model/step_smoothing.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "raster/raster_tracing.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016;
// Millimetres per pixel, about 0.0423. The outline offset and the tolerances t of both chains are
// fractions of it.
constexpr double kPixel = 25.4 / 600;

std::vector<uint8_t> gBits;  // the raster, rows of kWidth / 8 bytes
// Set by any run whose trace, file pass or potrace call goes wrong and never cleared, so one bad
// run among the many decides what main returns.
bool gWrongResult = false;

// Lines 3 pixels wide: a frame, a grid of circles and diagonal strokes.
void MakeDrawing() {
  gBits.assign(size_t(kWidth / 8) * kHeight, 0);
  auto ink = [](int x, int y) {
    // The leftmost pixel sits in the highest bit: x = 10 sets 0x20 in byte 1 of its row. 4960
    // divides by 8, so rows are 620 bytes without padding bits.
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) gBits[size_t(y) * (kWidth / 8) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  };
  auto dot = [&](double x, double y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) ink(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
  };
  auto line = [&](double x1, double y1, double x2, double y2) {
    // More steps than the length in pixels keep neighbouring dots less than a pixel apart, and the
    // + 1 keeps the divisor above zero for a line of no length.
    const int n = int(std::hypot(x2 - x1, y2 - y1)) + 1;
    for (int i = 0; i <= n; ++i) dot(x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n);
  };
  line(100, 100, kWidth - 100, 100);
  line(kWidth - 100, 100, kWidth - 100, kHeight - 100);
  line(kWidth - 100, kHeight - 100, 100, kHeight - 100);
  line(100, kHeight - 100, 100, 100);
  for (int gy = 0; gy < 14; ++gy)
    for (int gx = 0; gx < 10; ++gx) {
      // Radii run from 60 to 200 in steps of 35: gx = 3, gy = 4 gives 7 % 5 = 2 and so 130. With
      // centres 470 apart, neighbouring circles stay separate.
      const double cx = 350 + gx * 470, cy = 350 + gy * 470, r = 60 + (gx + gy) % 5 * 35;
      // Even at radius 200 the 2000 steps are about 0.63 pixels long, so the outline closes
      // without gaps.
      for (int a = 0; a < 2000; ++a) dot(cx + r * std::cos(a * M_PI / 1000), cy + r * std::sin(a * M_PI / 1000));
      // This stroke passes about 157 pixels from the centre, so it crosses the circles of radius
      // 165 and 200 and misses the smaller ones.
      line(cx - 200, cy - 200, cx + 200, cy - 120);
    }
}

// Each trace builds its planes anew, so this cost is part of every timed run.
TTracePlanes Planes() {
  TTracePlanes p;
  if (!SetTracePlanes(p, gBits.data(), gBits.size(), kWidth, kHeight)) gWrongResult = true;
  return p;
}

const TTracePlacement kPlace{kPixel, kPixel, kPixel / 2, -kPixel / 2};

// With file false the records are only counted, which times the pass without file output; with
// true they also go to "VekAR1.TMP" for the chain.
int TraceEdges(bool file) {
  TTracePlanes p = Planes();
  TTraceOptions o;
  o.pass = TTracePass::Edges;
  o.method = 1;
  o.smoothingKind = 2;
  o.place = kPlace;
  size_t n = 0;
  // The chains run repeatedly on the same file names, so the last run's records must go first.
  if (file) EmptyVectorFile("VekAR1.TMP");
  const TTraceResult r = TracePlanes(
      p, o,
      [&](const std::vector<TVectorRecord>& g) {
        n += g.size();
        return !file || WriteVectorRecords("VekAR1.TMP", g.data(), g.size(), true);
      },
      nullptr);
  // A trace that yields no records counts as a failure, since its short time would mean nothing.
  if (r != TTraceResult::Done || n == 0) gWrongResult = true;
  return int(n);
}

// Writes to "VekAR2.TMP", not "VekAR1.TMP", because the arc fitting in ChainSmoothed reads the
// former and writes the latter.
int TraceSmoothed(bool file) {
  TTracePlanes p = Planes();
  TSmoothTraceOptions o;
  o.smoothCount = 20;
  o.outlineOffset = kPixel / 2;
  o.place = kPlace;
  size_t n = 0;
  if (file) EmptyVectorFile("VekAR2.TMP");
  const TTraceResult r = TraceSmoothedPlanes(
      p, o,
      [&](const std::vector<TVectorRecord>& g) {
        n += g.size();
        return !file || WriteVectorRecords("VekAR2.TMP", g.data(), g.size(), true);
      },
      nullptr);
  if (r != TTraceResult::Done || n == 0) gWrongResult = true;
  return int(n);
}

// Mode 10 whole: the edge search, corner rounding, curve fitting and
// optimisation, as the vectorise command runs them (nothing drawn).
int ChainEdges() {
  // The passes swap two files: trace into VekAR1, corners into VekAR2, curves back into VekAR1,
  // which is then optimised. Changing a name means changing its neighbours too.
  const int n = TraceEdges(true);
  if (!RoundContourCorners("VekAR1.TMP", "VekAR2.TMP", -1, kPixel)) gWrongResult = true;
  if (SmoothStaircaseContours("VekAR2.TMP", "VekAR1.TMP", 0, 4, 25.4 / 600) != kStepSmoothingDone) gWrongResult = true;
  const double t = kPixel / 12;
  OptimizeVectorFile("VekAR1.TMP", 4, 1, kSilentDisplay, t, t, 2 * t * t, 0.001, 0.001);
  return n;
}

// Mode 13 whole: the smoothed trace, arc fitting and optimisation.
int ChainSmoothed() {
  const int n = TraceSmoothed(true);
  // A quarter pixel is about 0.0106, so the 0.01 limit applies at this resolution.
  FitArcsInVectorFile("VekAR2.TMP", "VekAR1.TMP", 7, 6.2831855, std::min(kPixel / 4, 0.01), 10000.0);
  const double t = kPixel / 50;
  OptimizeVectorFile("VekAR1.TMP", 4, 1, kSilentDisplay, t, t, 2 * t * t, 0.001, 0.001);
  return n;
}

int Potrace() {
  const int bits = int(sizeof(potrace_word) * 8);
  potrace_bitmap_t pb;
  pb.w = kWidth;
  pb.h = kHeight;
  // Words per row, rounded up: with 64-bit words, 4960 pixels take 78.
  pb.dy = (kWidth + bits - 1) / bits;
  std::vector<potrace_word> map(size_t(pb.dy) * size_t(pb.h), 0);
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      if ((gBits[size_t(r) * (kWidth / 8) + size_t(c / 8)] >> (7 - c % 8)) & 1)
        map[size_t(kHeight - 1 - r) * size_t(pb.dy) + size_t(c / bits)] |= potrace_word(1) << (bits - 1 - c % bits);
  pb.map = map.data();
  potrace_param_t* param = potrace_param_default();
  potrace_state_t* st = potrace_trace(param, &pb);
  potrace_param_free(param);
  int paths = 0;
  if (st != nullptr && st->status == POTRACE_STATUS_OK)
    for (potrace_path_t* p = st->plist; p != nullptr; p = p->next) ++paths;
  else gWrongResult = true;
  if (st) potrace_state_free(st);
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::StartPlainBench();
  MakeDrawing();
  benchsupport::RegisterTimedRun("BM_EdgeSearchPass", [] { return TraceEdges(false); });
  benchsupport::RegisterTimedRun("BM_SmoothedTracePass", [] { return TraceSmoothed(false); });
  benchsupport::RegisterTimedRun("BM_PotraceSameBitmap", Potrace);
  benchsupport::RunBenchmarks(argc, argv);
  std::printf("potrace: %d paths\n", Potrace());
  // Rounds of the four runs, each paired with a potrace run of its own.
  struct TTracing {
    // The lambdas in the table must stay without captures to convert to this plain function
    // pointer.
    const char* label;
    int (*run)();
    double goal;
  };
  const TTracing runs[] = {
      {"edge search beside potrace", [] { return TraceEdges(false); }, 1},
      {"smoothed trace beside potrace", [] { return TraceSmoothed(false); }, 1},
      {"mode 10 chain beside potrace", ChainEdges, 4},
      {"mode 13 chain beside potrace", ChainSmoothed, 4},
  };
  // Indexed like runs: entry i gathers three times of run i and three of the potrace run straight
  // after it.
  benchsupport::TPairedTimes paired[4];
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 4; ++i) {
      paired[i].ours.push_back(benchsupport::TimeOnce(runs[i].run));
      paired[i].theirs.push_back(benchsupport::TimeOnce(Potrace));
    }
  for (int i = 0; i < 4; ++i) benchsupport::PrintPairedRounds(runs[i].label, paired[i], runs[i].goal);
  if (gWrongResult) std::printf("a run did not finish\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gWrongResult ? -1 : ErrorCode);
}
