// Contour booleans against Clipper on the same input in the same run: the
// sum and the common part of two overlapping letter-like sets of about
// 30,000 records each (300 contours, 100 points a contour; the second set
// moved by (3.3, 2.7) so that most letters cross letters of the other).
// Ours is CombineContourFiles on the two vector files (reading, cutting,
// judging, joining, orienting and writing included); Clipper's is Execute
// with even-odd fill on the same contours scaled to integers. After the runs
// a line per operation gives both best times, their ratio and the contour,
// hole and area measures of both results.
#include <cmath>
#include <cstdio>
#include <string>

#include <clipper.hpp>

#include "bench_support.h"
#include "frame/quiet_files.h"
#include "offset_reference.h"
#include "paths/contour_booleans.h"

namespace {

using namespace offsetref;

TShape First, Second;

void WriteOperands() {
  First = MakeLetterContours(300, 30000, 1);
  Second = MakeLetterContours(300, 30000, 2);
  for (TContour& c : Second)
    for (TPt& p : c) {
      p.x += 3.3;
      p.y += 2.7;
    }
  WriteShapeFile("A.TMP", First);
  WriteShapeFile("B.TMP", Second);
}

struct TOperation {
  const char* name;
  uint8_t firstMode, secondMode;
  int clipType;
};
const TOperation kSum{"sum", kKeepOutside, kKeepOutside, ClipperLib::ctUnion};
const TOperation kCommon{"common part", kKeepInside, kKeepInside, ClipperLib::ctIntersection};

bool RunOurs(const TOperation& op) { return CombineContourFiles("A.TMP", "B.TMP", "R.TMP", op.firstMode, op.secondMode, false); }
size_t RunClipper(const TOperation& op) { return ClipperBoolean(First, Second, op.clipType).size(); }

void BM_OursSum(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunOurs(kSum));
}
void BM_ClipperSum(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunClipper(kSum));
}
void BM_OursCommon(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunOurs(kCommon));
}
void BM_ClipperCommon(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunClipper(kCommon));
}

BENCHMARK(BM_OursSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperCommon)->Unit(benchmark::kMillisecond);

void Report(const TOperation& op) {
  const double ours = benchsupport::BestMilliseconds([&] { return RunOurs(op); }, 5);
  const TShapeMeasure m = MeasureShape(ReadShapeFile("R.TMP"));
  const double clipper = benchsupport::BestMilliseconds([&] { return RunClipper(op); }, 5);
  const TShapeMeasure r = MeasureShape(ClipperBoolean(First, Second, op.clipType));
  std::printf("%s: best of 5 ours %.2f ms, Clipper %.2f ms, ratio %.2f; ours %s, Clipper %s\n", op.name, ours,
              clipper, ours / clipper, DescribeMeasure(m).c_str(), DescribeMeasure(r).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  WriteOperands();
  std::printf("%zu + %zu contours, %zu + %zu points\n", First.size(), Second.size(), PointCount(First),
              PointCount(Second));
  benchsupport::RunBenchmarks(argc, argv);
  Report(kSum);
  Report(kCommon);
  return benchsupport::LeaveBenchFolder(folder, "quiet error word", QuietFileError);
}
