// The shaping geometry on stretches as large as the smoothing editor takes:
// the curve through 4,997 points at 8 and at 80 points per span, corner
// cutting of 2,400 points, a reduction of a wavy line of 4,997 points, and
// the linear Z course of a path of 1,000,000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cad/contour_smoothing.h"
#include "model/vector_records.h"
#include "paths/linear_z_course.h"

namespace {

std::vector<TVectorRecord> Wave(int count, double amplitude) {
  std::vector<TVectorRecord> out;
  for (int i = 0; i < count; ++i)
    out.push_back({uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(i * 0.5),
                   float(amplitude * std::sin(i * 0.05)), 0.0f});
  return out;
}

TSmoothingEditor Editor(int count, double amplitude) {
  TSmoothingEditor e;
  LoadSmoothingRecords(Wave(count, amplitude), e);
  ComputeSmoothingHandles(e);
  return e;
}

void BM_SmoothingCurve(benchmark::State& state) {
  TSmoothingEditor e = Editor(4997, 20);
  e.curveResolution = int16_t(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(BuildSmoothingCurve(e).size());
}
BENCHMARK(BM_SmoothingCurve)->Arg(8)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_CutCornersAtThirds(benchmark::State& state) {
  const TSmoothingEditor start = Editor(2400, 20);
  for (auto _ : state) {
    TSmoothingEditor e = start;
    benchmark::DoNotOptimize(CutCornersAtThirds(e));
  }
}
BENCHMARK(BM_CutCornersAtThirds)->Unit(benchmark::kMillisecond);

void BM_ReduceSmoothingPoints(benchmark::State& state) {
  const TSmoothingEditor start = Editor(4997, 0.001);
  for (auto _ : state) {
    TSmoothingEditor e = start;
    benchmark::DoNotOptimize(ReduceSmoothingPoints(e));
  }
}
BENCHMARK(BM_ReduceSmoothingPoints)->Unit(benchmark::kMillisecond);

void BM_LinearZCourse(benchmark::State& state) {
  const std::vector<TVectorRecord> path = Wave(1000000, 20);
  for (auto _ : state) {
    std::vector<TVectorRecord> work = path;
    benchmark::DoNotOptimize(ComputeLinearZCourse(work, 0, 5));
  }
}
BENCHMARK(BM_LinearZCourse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
