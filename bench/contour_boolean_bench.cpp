// Contour booleans against Clipper on the same input in the same run: the
// sum and the common part of two overlapping letter-like sets of about
// 30,000 records each (300 contours, 100 points a contour; the second set
// moved by (3.3, 2.7) so that most letters cross letters of the other).
// Ours is CombineContourFiles on the two vector files (reading, cutting,
// judging, joining, orienting and writing included); Clipper's is Execute
// with even-odd fill on the same contours scaled to integers. After the runs
// a line per operation gives both best times, their ratio and the contour,
// hole and area measures of both results.
//
// Judged in two heap states, each as the min / median of 3 rounds with the
// machine's load: a fresh process (each run the first boolean of a process
// of its own, started by this bench: the operands made, then one run), and
// after other work (in this process after the benchmark runs, each round
// the best of 5 of ours beside the best of 5 of Clipper's). The goal is a
// median of at most 1.0 in both; a miss is printed (exit 1 only when a result differs).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <limits.h>
#include <unistd.h>

#include <clipper.hpp>

#include "bench_support.h"
#include "frame/quiet_files.h"
#include "offset_reference.h"
#include "platform/files.h"
#include "rounds_report.h"
#include "paths/contour_booleans.h"

namespace {

using namespace offsetref;

TShape First, Second;

void MakeOperands() {
  First = MakeLetterContours(300, 30000, 1);
  Second = MakeLetterContours(300, 30000, 2);
  for (TContour& c : Second)
    for (TPt& p : c) {
      p.x += 3.3;
      p.y += 2.7;
    }
}

void WriteOperands() {
  MakeOperands();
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

// After other work: rounds of ours beside Clipper, each the best of 5.
benchsupport::TMinMedian Report(const TOperation& op) {
  std::vector<double> ratios;
  for (int round = 1; round <= 3; ++round) {
    const double ours = benchsupport::BestMilliseconds([&] { return RunOurs(op); }, 5);
    const TShapeMeasure m = MeasureShape(ReadShapeFile("R.TMP"));
    const double clipper = benchsupport::BestMilliseconds([&] { return RunClipper(op); }, 5);
    const TShapeMeasure r = MeasureShape(ClipperBoolean(First, Second, op.clipType));
    ratios.push_back(ours / clipper);
    std::printf("%s, round %d: best of 5 ours %.2f ms, Clipper %.2f ms, ratio %.2f; ours %s, Clipper %s\n", op.name,
                round, ours, clipper, ours / clipper, DescribeMeasure(m).c_str(), DescribeMeasure(r).c_str());
  }
  return benchsupport::MinMedian(ratios);
}

const TOperation& OperationNamed(const std::string& name) { return name == "sum" ? kSum : kCommon; }

// A process of its own: the operands made, then one run of ours or of
// Clipper's; prints its time in milliseconds.
int RunFreshChild(const std::string& folder, const std::string& who, const std::string& operation) {
  plat::SetCurrentFolder(plat::DosPathOf(folder));
  MakeOperands();
  const TOperation& op = OperationNamed(operation);
  const double ms = who == "ours" ? benchsupport::BestMilliseconds([&] { return RunOurs(op); }, 1)
                                  : benchsupport::BestMilliseconds([&] { return RunClipper(op); }, 1);
  std::printf("%.4f\n", ms);
  return 0;
}

double TimeInFreshProcess(const std::string& folder, const char* who, const TOperation& op) {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  const std::string command = std::string("'") + self + "' --fresh " + who + " '" + op.name + "' '" + folder + "'";
  double ms = -1;
  if (FILE* child = popen(command.c_str(), "r")) {
    if (std::fscanf(child, "%lf", &ms) != 1) ms = -1;
    if (pclose(child) != 0) ms = -1;
  }
  return ms;
}

// A fresh process: rounds of ours beside Clipper, each run alone in its process.
benchsupport::TMinMedian ReportFresh(const std::string& folder, const TOperation& op, bool& failed) {
  std::vector<double> ratios;
  for (int round = 1; round <= 3; ++round) {
    const double ours = TimeInFreshProcess(folder, "ours", op);
    const double clipper = TimeInFreshProcess(folder, "clipper", op);
    if (ours <= 0 || clipper <= 0) {
      std::printf("%s, fresh process round %d: a run failed\n", op.name, round);
      failed = true;
      continue;
    }
    ratios.push_back(ours / clipper);
    std::printf("%s, fresh process round %d: ours %.2f ms, Clipper %.2f ms, ratio %.2f\n", op.name, round, ours,
                clipper, ours / clipper);
  }
  return benchsupport::MinMedian(ratios);
}

bool Judge(const char* what, const char* state, const benchsupport::TMinMedian& m) {
  const bool met = m.median > 0 && m.median <= 1.0;
  std::printf("%s, %s: ratio min / median of 3 %.2f / %.2f, goal at most 1.0: %s; load %.1f\n", what, state, m.min,
              m.median, met ? "met" : "MISSED", benchsupport::LoadAverage());
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--fresh") return RunFreshChild(argv[4], argv[2], argv[3]);
  const std::string folder = benchsupport::EnterBenchFolder();
  WriteOperands();
  std::printf("%zu + %zu contours, %zu + %zu points\n", First.size(), Second.size(), PointCount(First),
              PointCount(Second));
  bool failed = false;
  const benchsupport::TMinMedian freshSum = ReportFresh(folder, kSum, failed);
  const benchsupport::TMinMedian freshCommon = ReportFresh(folder, kCommon, failed);
  benchsupport::RunBenchmarks(argc, argv);
  const benchsupport::TMinMedian laterSum = Report(kSum);
  const benchsupport::TMinMedian laterCommon = Report(kCommon);
  bool met = Judge("sum", "fresh process", freshSum);
  met = Judge("common part", "fresh process", freshCommon) && met;
  met = Judge("sum", "after other work", laterSum) && met;
  met = Judge("common part", "after other work", laterCommon) && met;
  const int exitCode = benchsupport::LeaveBenchFolder(folder, "quiet error word", QuietFileError);
  return failed ? 1 : exitCode;  // a missed goal is printed, not an error
}
