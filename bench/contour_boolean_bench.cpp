// Contour booleans against Clipper on the same input in the same run: the
// sum and the common part of two overlapping letter-like sets (100 points a
// contour; the second set moved by (3.3, 2.7) so that most letters cross
// letters of the other) of 3,000, 30,000 and 300,000 points each.
// Ours is CombineContourFiles on the two vector files (reading, cutting,
// judging, joining, orienting and writing included); Clipper's is Execute
// with even-odd fill on the same contours scaled to integers.
//
// Judged by CPU time (wall time printed beside it) as the min / median of
// paired rounds, with the machine's load, in three states:
//   - a fresh process: each run the first boolean of a process of its own,
//     started by this bench (the operands made, then one run); goal: ours
//     at most 0.9 of Clipper's for 3,000 points, 1.0 for 30,000, no worse
//     than before for 300,000;
//   - interleaved (3,000 points): before each call of ours and of Clipper's,
//     other work in this process (Clipper's booleans of the same sets and
//     allocation-heavy work); goal: ours at most 1.3 times its own median
//     in a fresh process;
//   - after other work: in this process after the benchmark runs, each round
//     the best of a few of ours beside the best of as many of Clipper's;
//     goal as in a fresh process.
// After the rounds a line per size and operation gives the contour, hole and
// area measures of both results and a digest of our result file (the same
// digest: the same bytes). A missed goal is printed; the exit code is 1 only
// when a result differs from Clipper's (contours, holes, or area beyond a
// relative 1e-4) or a run failed.
//
// --sizes=LIST (e.g. --sizes=3000,30000) runs only those sizes; the other
// arguments go to Google Benchmark.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <limits.h>
#include <unistd.h>

#include <clipper.hpp>

#include "bench/paired_timing.h"
#include "bench_support.h"
#include "frame/quiet_files.h"
#include "offset_reference.h"
#include "paths/contour_booleans.h"
#include "platform/files.h"
#include "rounds_report.h"

namespace {

using namespace offsetref;

struct TOperation {
  const char* name;
  uint8_t firstMode, secondMode;
  int clipType;
};
const TOperation kOperations[] = {
    {"sum", kKeepOutside, kKeepOutside, ClipperLib::ctUnion},
    {"common", kKeepInside, kKeepInside, ClipperLib::ctIntersection},
};

struct TSize {
  int points;
  int iterations;   // of the benchmark runs and of each round after other work
  int freshRounds;  // short runs: more rounds, so that one slowed round does not decide
  int interleavedRounds;  // 0: none
  double goal;            // of the median CPU ratio in a fresh process and after other work
  bool selected = true;
  TShape first = {}, second = {};
  std::string Name(char which) const { return std::string(1, which) + std::to_string(points / 1000) + ".TMP"; }
  std::string Label() const { return std::to_string(points) + " points"; }
};

// Goal for 300,000 points: no worse than before the small inputs' work,
// whose medians in three runs on a loaded two-core share were 0.70 - 0.75
// (sum) and 0.65 - 0.70 (common part) in a fresh process, 0.69 - 0.71 and
// 0.67 - 0.69 after other work; 0.8 leaves room for the machine's noise.
std::vector<TSize>& Sizes() {
  static std::vector<TSize> sizes = {
      {3000, 20, 7, 7, 0.9},
      {30000, 5, 3, 0, 1.0},
      {300000, 1, 3, 0, 0.8},
  };
  return sizes;
}

void MakeOperands(TSize& size) {
  if (!size.first.empty()) return;
  const int contours = size.points / 100;
  size.first = MakeLetterContours(contours, size.points, 1);
  size.second = MakeLetterContours(contours, size.points, 2);
  for (TContour& c : size.second)
    for (TPt& p : c) {
      p.x += 3.3;
      p.y += 2.7;
    }
}

std::string ResultName(const TSize& size) { return size.Name('R'); }

bool RunOurs(const TSize& size, const TOperation& op) {
  return CombineContourFiles(size.Name('A'), size.Name('B'), ResultName(size), op.firstMode, op.secondMode, false);
}
size_t RunClipper(const TSize& size, const TOperation& op) {
  return ClipperBoolean(size.first, size.second, op.clipType).size();
}

// FNV-1a of a file's bytes (0 when it cannot be read).
uint64_t FileDigest(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return 0;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// --- a fresh process ---------------------------------------------------------------------------

TSize* SizeOf(int points) {
  for (TSize& s : Sizes())
    if (s.points == points) return &s;
  return nullptr;
}
const TOperation* OperationNamed(const std::string& name) {
  for (const TOperation& op : kOperations)
    if (name == op.name) return &op;
  return nullptr;
}

// The child: the operands made, then one run of ours or of Clipper's;
// prints its wall and CPU milliseconds.
int RunFreshChild(const std::string& folder, const std::string& who, const std::string& operation, int points) {
  TSize* size = SizeOf(points);
  const TOperation* op = OperationNamed(operation);
  if (size == nullptr || op == nullptr) return 2;
  plat::SetCurrentFolder(plat::DosPathOf(folder));
  MakeOperands(*size);
  bool ok = true;
  const benchsupport::TRunTimes t = who == "ours" ? benchsupport::TimeOnce([&] { return ok = RunOurs(*size, *op); })
                                                  : benchsupport::TimeOnce([&] { return RunClipper(*size, *op); });
  std::printf("%.4f %.4f\n", t.wallMs, t.cpuMs);
  return ok ? 0 : 3;
}

bool TimeInFreshProcess(const std::string& folder, const char* who, const TSize& size, const TOperation& op,
                        benchsupport::TRunTimes& t) {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  const std::string command = std::string("'") + self + "' --fresh " + who + " " + op.name + " " +
                              std::to_string(size.points) + " '" + folder + "'";
  bool ok = false;
  std::fflush(stdout);
  if (FILE* child = popen(command.c_str(), "r")) {
    ok = std::fscanf(child, "%lf %lf", &t.wallMs, &t.cpuMs) == 2;
    ok = pclose(child) == 0 && ok;
  }
  return ok && t.wallMs > 0;
}

// Rounds of ours beside Clipper, each run alone in a process of its own.
benchsupport::TPairedTimes RoundsInFreshProcesses(const std::string& folder, const TSize& size, const TOperation& op,
                                                  bool& failed) {
  benchsupport::TPairedTimes p;
  for (int round = 1; round <= size.freshRounds; ++round) {
    benchsupport::TRunTimes ours, theirs;
    if (!TimeInFreshProcess(folder, "ours", size, op, ours) ||
        !TimeInFreshProcess(folder, "clipper", size, op, theirs)) {
      std::printf("%s %s, fresh process round %d: a run failed\n", size.Label().c_str(), op.name, round);
      failed = true;
      continue;
    }
    p.ours.push_back(ours);
    p.theirs.push_back(theirs);
  }
  return p;
}

// --- in this process ---------------------------------------------------------------------------

// Rounds of the best of size.iterations runs of ours, then of Clipper's.
benchsupport::TPairedTimes RoundsAfterOtherWork(const TSize& size, const TOperation& op) {
  benchsupport::TPairedTimes p;
  for (int round = 1; round <= 3; ++round) {
    benchsupport::TRunTimes ours{1e300, 1e300}, theirs{1e300, 1e300};
    for (int k = 0; k < size.iterations; ++k) {
      const benchsupport::TRunTimes t = benchsupport::TimeOnce([&] { return RunOurs(size, op); });
      ours.wallMs = std::min(ours.wallMs, t.wallMs);
      ours.cpuMs = std::min(ours.cpuMs, t.cpuMs);
    }
    for (int k = 0; k < size.iterations; ++k) {
      const benchsupport::TRunTimes t = benchsupport::TimeOnce([&] { return RunClipper(size, op); });
      theirs.wallMs = std::min(theirs.wallMs, t.wallMs);
      theirs.cpuMs = std::min(theirs.cpuMs, t.cpuMs);
    }
    p.ours.push_back(ours);
    p.theirs.push_back(theirs);
  }
  return p;
}

// Between the calls: Clipper's sum and common part of the same sets, then
// allocation-heavy work.
uint64_t OtherWork(const TSize& size, int k) {
  uint64_t sum = 0;
  for (const TOperation& op : kOperations) sum += RunClipper(size, op);
  return sum + benchsupport::AllocationHeavyWork(uint32_t(k + 1));
}

// Our median CPU time in the interleaved rounds against our median in a
// fresh process.
bool JudgeInterleaved(const TSize& size, const TOperation& op, const benchsupport::TPairedTimes& interleaved,
                      const benchsupport::TPairedTimes& fresh) {
  const double own = fresh.MedianOurs(true), mixed = interleaved.MedianOurs(true);
  const double factor = own > 0 ? mixed / own : 0;
  const bool met = own > 0 && factor <= 1.3;
  std::printf("%s %s, interleaved: ours CPU min / median %.3f / %.3f ms, %.2f times its fresh-process median "
              "%.3f ms; goal at most 1.3: %s\n",
              size.Label().c_str(), op.name, interleaved.MinOurs(true), mixed, factor, own, met ? "met" : "MISSED");
  return met;
}

bool Judge(const TSize& size, const TOperation& op, const char* state, const benchsupport::TPairedTimes& p,
           double goal) {
  if (p.ours.empty()) {
    std::printf("%s %s, %s: no rounds\n", size.Label().c_str(), op.name, state);
    return false;
  }
  const std::string label = size.Label() + " " + op.name + ", " + state;
  const benchsupport::TMinMedian cpu = benchsupport::PrintPairedRounds(label.c_str(), p, goal);
  return cpu.median > 0 && cpu.median <= goal;
}

// Our result against Clipper's: the same outer contours and holes, the area
// within a relative 1e-4. Prints both measures and our file's digest.
bool ResultAgrees(const std::string& folder, const TSize& size, const TOperation& op) {
  RunOurs(size, op);
  const TShapeMeasure m = MeasureShape(ReadShapeFile(ResultName(size)));
  const TShapeMeasure r = MeasureShape(ClipperBoolean(size.first, size.second, op.clipType));
  const bool agree = m.outers == r.outers && m.holes == r.holes &&
                     std::fabs(m.area - r.area) <= 1e-4 * std::max(std::fabs(r.area), 1.0);
  std::printf("%s %s: %s; ours %s, Clipper %s; our file's digest %016llx\n", size.Label().c_str(), op.name,
              agree ? "agrees" : "DIFFERS", DescribeMeasure(m).c_str(), DescribeMeasure(r).c_str(),
              static_cast<unsigned long long>(FileDigest(folder + "/" + ResultName(size))));
  return agree;
}

struct TRounds {
  benchsupport::TPairedTimes fresh, interleaved, later;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--fresh")
    return RunFreshChild(argv[5], argv[2], argv[3], std::atoi(argv[4]));
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--sizes=", 0) == 0) {
      for (TSize& size : Sizes())
        size.selected = ("," + arg.substr(8) + ",").find("," + std::to_string(size.points) + ",") != std::string::npos;
      continue;
    }
    rest.push_back(argv[k]);
  }
  int restCount = int(rest.size());
  const std::string folder = benchsupport::EnterBenchFolder();
  for (TSize& size : Sizes()) {
    if (!size.selected) continue;
    MakeOperands(size);
    WriteShapeFile(size.Name('A'), size.first);
    WriteShapeFile(size.Name('B'), size.second);
    std::printf("%s: %zu + %zu contours, %zu + %zu points\n", size.Label().c_str(), size.first.size(),
                size.second.size(), PointCount(size.first), PointCount(size.second));
  }
  bool failed = false;
  std::vector<TRounds> rounds(Sizes().size() * 2);
  auto roundsOf = [&](size_t s, size_t o) -> TRounds& { return rounds[2 * s + o]; };
  for (size_t s = 0; s < Sizes().size(); ++s)
    for (size_t o = 0; o < 2 && Sizes()[s].selected; ++o)
      roundsOf(s, o).fresh = RoundsInFreshProcesses(folder, Sizes()[s], kOperations[o], failed);
  for (size_t s = 0; s < Sizes().size(); ++s) {
    const TSize& size = Sizes()[s];
    if (!size.selected || size.interleavedRounds == 0) continue;
    for (size_t o = 0; o < 2; ++o) {
      const TOperation& op = kOperations[o];
      roundsOf(s, o).interleaved = benchsupport::TimeInterleaved(
          [&] { return RunOurs(size, op); }, [&] { return RunClipper(size, op); },
          [&](int k) { return OtherWork(size, k); }, size.interleavedRounds);
    }
  }
  for (TSize& size : Sizes()) {
    if (!size.selected) continue;
    for (const TOperation& op : kOperations)
      benchsupport::RegisterBesideClipper(
          std::string("ours ") + op.name, size.Label(), size.iterations,
          [&size, &op](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(RunOurs(size, op));
          },
          [&size, &op](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(RunClipper(size, op));
          });
  }
  benchsupport::RunBenchmarks(restCount, rest.data());
  for (size_t s = 0; s < Sizes().size(); ++s)
    for (size_t o = 0; o < 2 && Sizes()[s].selected; ++o)
      roundsOf(s, o).later = RoundsAfterOtherWork(Sizes()[s], kOperations[o]);

  std::printf("\n");
  int disagreements = 0;
  for (const TSize& size : Sizes())
    for (const TOperation& op : kOperations)
      if (size.selected) disagreements += !ResultAgrees(folder, size, op);
  std::printf("\n");
  for (size_t s = 0; s < Sizes().size(); ++s) {
    const TSize& size = Sizes()[s];
    if (!size.selected) continue;
    for (size_t o = 0; o < 2; ++o) {
      const TRounds& r = roundsOf(s, o);
      Judge(size, kOperations[o], "fresh process", r.fresh, size.goal);
      if (size.interleavedRounds > 0) {
        benchsupport::PrintPairedRounds((size.Label() + " " + kOperations[o].name + ", interleaved").c_str(),
                                        r.interleaved, 0);
        JudgeInterleaved(size, kOperations[o], r.interleaved, r.fresh);
      }
      Judge(size, kOperations[o], "after other work", r.later, size.goal);
    }
  }
  const int exitCode = benchsupport::LeaveBenchFolder(folder, "disagreeing results:", disagreements);
  if (QuietFileError != 0) std::printf("quiet error word %d after the runs\n", int(QuietFileError));
  return failed || QuietFileError != 0 ? 1 : exitCode;  // a missed goal is printed, not an error
}
