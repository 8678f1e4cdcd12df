// The contour offset engine with its result writer against Clipper on four
// generated inputs:
//   (a) a 1000-point square with a hole, offset 2 mm;
//   (b) about 2,000 letter-like contours with 200,000 points, offset 0.3 mm;
//   (c) a traced picture: 19,998 contours (the engine takes at most 19,999
//       per call) with about 1,000,000 points, offset 0.2 mm;
//   (d) offset 0.05 mm on a 600 mm layout.
// Ours is OffsetContourFile at the computing distance plus the joined path at
// the wanted distance (files included); Clipper's is ClipperOffset on the same
// reduced contours with round joins at the same arc step.
//
// Judged in three heap states, each as the min / median of 3 rounds (7 for
// the short inputs (a) and (d) in fresh processes and interleaved) of the
// ratio ours / Clipper's of the same round, in CPU time (wall time printed
// beside it), with the machine's load:
//   - a fresh process: each run the first offset of a process of its own,
//     started by this bench (the input made and reduced, then one run);
//   - interleaved ((a) and (d)): in this process, before each call of ours
//     and of Clipper's, other work (Clipper's offsets of every short input
//     and allocation-heavy work); judged as our median CPU time against our
//     median in a fresh process;
//   - after other work: in this process after the benchmark runs of every
//     input, each round the best of a few runs of ours beside the best of as
//     many of Clipper's.
// Goals: (a) and (d) at most 0.8, (b) at most 1.0, (c) at most 0.2
// (medians); interleaved at most 1.3 times the fresh process. After the
// rounds a table gives per input the best times, the process's peak memory
// after the input (inputs run smallest first) and the comparison measures.
// Exits 1 when a result differs from Clipper's; a missed goal is printed.
//
// --inputs=LETTERS (e.g. --inputs=adb) runs only those inputs; the other
// arguments go to Google Benchmark.
//
// Where (a) and (d) stand (2026-12-17, load 23-28 on the shared machine,
// CPU medians of seven fresh-process rounds, three runs of each build in
// turn): (a) 0.85-0.96 before, 0.97-1.31 after; (d) 0.59-0.65 before,
// 0.61-0.78 after; the (a) goal missed in every run of both. Within the
// noise: 40 fresh-process pairs of both builds' (a), 25 of (d), give ours
// after / before 0.99 and 1.00 (medians of the pairs). Changed: the
// preparation shifts in place and writes the corner arcs straight to the
// prepared table (no scratch copies of a contour), the band records lost
// the box magnitude (recomputed from the box where a pair is judged) and the
// band spans are faulted in ahead for one row a band; for (a) a third fewer
// cache lines written for the first time (2,672 to 1,817 in callgrind's
// count) and 52 instead of 63 faulted pages, for (d) 694 instead of 729; the
// results are the same bytes (pieces and joined path of (a), (b), (d)).
// Where the fresh-process time goes: our (a) run takes 0.45 ms in a process
// that ran it before and 1.5-7 ms in a fresh one (Clipper's 0.45-0.65 ms
// interleaved, 1.5-5 ms fresh); a page touched for the first time costs 15-20 us on this virtual
// machine, faulted in ahead or not (madvise: 120 us for 7 pages), and (a)
// touches about 50 (some 16 of them the program's code: engine, file layer
// and progress display, first run here), (d) about 700 (the prepared and
// offset segments a third of them, then the chain, the band records, the
// copy of "VekAR7.TMP", the band spans and the grid). A process whose heap
// was warmed before (8 MB touched and freed) ran (a) in a median 1.8 ms
// instead of 2.4 and (d) in 11 instead of 22. The missing part of (a) is
// thus fresh memory and code, not computation: the run computes with fewer
// instructions than Clipper's (2.55 million against 2.84) but touches more
// code pages (about 100 against 40, Clipper's in one compact library). The
// run's five lazy bindings (sysconf, madvise, atan, nearbyint of the
// progress bar, operator delete[]) cost about half a millisecond: with
// LD_BIND_NOW=1 (30 fresh processes each) our (a) took a median 3.15 ms
// instead of 3.67, Clipper's 2.75 instead of 2.96 (binding at load time,
// -z now, would be a decision for the whole program, not taken here).
// Where (a) and (d) stand (2026-12-17, later, load 7; three runs of each
// build in turn, the same code linked both ways): the program and the
// benches now bind their library calls at load (-z now, docs/BUILD.md):
// (a) fresh process CPU median 0.76, 0.74, 0.74 (min 0.60, 0.64, 0.57):
// met in every run; linked lazily 0.89, 0.96, 0.91: missed in every run.
// (d) 0.63, 0.57, 0.60 (lazily 0.67, 0.67, 0.68); interleaved 0.46-0.49
// times the fresh median for (a), 0.48-0.49 for (d) (met). After other
// work (a) 0.77-0.87 and (d) 0.87-0.94 either way: the binding changes
// nothing there. (b) and (c), one run each (load 10-14): fresh 0.42 and
// 0.05, after other work 0.43 and 0.05 (lazily 0.43 / 0.06 and 0.44 /
// 0.04). The fresh rounds now print the pages each run touched
// for the first time: our (a) run 45-49 (50-53 linked lazily: the five
// bindings' table pages), Clipper's 50-52 either way (its library binds
// lazily still; the bench's own binding does not reach it).
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <limits.h>
#include <unistd.h>

#include "bench/paired_timing.h"
#include "bench_support.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "offset_reference.h"
#include "paths/contour_offset.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "platform/files.h"
#include "rounds_report.h"

namespace {

using namespace offsetref;

constexpr double kTwentyDegrees = 0.3490658;
constexpr int kRounds = 3;

struct TInput {
  char letter;
  const char* label;
  double b;
  int iterations;  // of the benchmark runs and of each round after other work
  double goal;     // the median ratio must not pass it
  // Rounds in fresh processes: a short input's single run is a few tenths
  // of a ms, where one slowed round of three would decide the median.
  int freshRounds;
  int interleavedRounds;  // 0: none
  std::function<TShape()> make;
  // Filled while running (the reduced contours also in the file named).
  std::string reducedFile = {};
  bool selected = true;
  TShape reduced = {};
  TShape ours = {};
  TShape theirs = {};
  double oursMs = 1e300, theirsMs = 1e300;
  long peakKiB = 0;
  int errorCode = 0;
  size_t points = 0;
  std::vector<double> freshCpu = {}, freshWall = {}, laterCpu = {}, laterWall = {};
  std::vector<double> freshOursCpu = {};  // our CPU ms of each fresh round
  benchsupport::TPairedTimes interleaved = {};
};

std::vector<TInput>& Inputs() {
  static std::vector<TInput> inputs = {
      {'a', "(a) square with hole", 2.0, 20, 0.8, 7, 7, [] { return MakeSquareWithHole(1000); }},
      {'d', "(d) 0.05 mm on 600 mm", 0.05, 5, 0.8, 7, 7, [] { return MakeLayoutShapes(4); }},
      {'b', "(b) letters", 0.3, 3, 1.0, kRounds, 0, [] { return MakeLetterContours(2000, 200000, 1); }},
      {'c', "(c) traced picture", 0.2, 1, 0.2, kRounds, 0, [] { return MakeTracedPicture(19998, 1000000, 2); }},
  };
  return inputs;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The pages this process touched for the first time so far.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

std::string Folder;  // the bench folder (host path)

// The input made and reduced; the reduced file is kept as "RED" + letter +
// ".TMP" (the reduction leaves it in "VekAR9.TMP", which the next input's
// reduction overwrites).
void PrepareInput(TInput& input) {
  if (!input.reduced.empty()) return;
  const TShape shape = input.make();
  input.points = PointCount(shape);
  input.reduced = ReduceShape(shape, input.b);
  input.reducedFile = std::string("RED") + input.letter + ".TMP";
  if (!benchsupport::CopyThroughPlainBuffer(Folder + "/" + kReducedPointsFile, Folder + "/" + input.reducedFile)) {
    std::printf("%s: the reduced file could not be copied\n", input.label);
    std::exit(2);
  }
}

// One run of ours on the reduced file; the first error code it meets.
int RunOursOnce(const TInput& input) {
  const float c = ComputeBasicTolerance(float(input.b));
  int error = 0;
  ErrorCode = -2;  // silent: the engine and the writer draw nothing
  OffsetContourFile(input.reducedFile, 1, c, float(kTwentyDegrees), float(M_PI));
  if (ErrorCode > 0) error = ErrorCode;
  WriteJoinedOffsetPath("OFFSEC.TMP", "OFFOUT.TMP", 1, c, float(input.b), 0, -1);
  if (ErrorCode > 0 && error == 0) error = ErrorCode;
  ErrorCode = 0;
  return error;
}

size_t RunTheirsOnce(TInput& input) {
  input.theirs = ClipperOffsetShape(input.reduced, input.b, kTwentyDegrees);
  return input.theirs.size();
}

// Wall and CPU milliseconds of one call.
template <typename TRun>
void TimeRun(TRun run, double& wallMs, double& cpuMs) {
  const std::clock_t cpu0 = std::clock();
  const auto wall0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(run());
  wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  cpuMs = 1000.0 * double(std::clock() - cpu0) / CLOCKS_PER_SEC;
}

void BenchOurs(benchmark::State& state, TInput& input) {
  PrepareInput(input);
  for (auto _ : state) {
    double wall, cpu;
    TimeRun(
        [&] {
          const int error = RunOursOnce(input);
          if (error != 0 && input.errorCode == 0) input.errorCode = error;
          return error;
        },
        wall, cpu);
    input.oursMs = std::min(input.oursMs, wall);
  }
  input.ours = ReadShapeFile("OFFOUT.TMP");
  input.peakKiB = PeakKiB();
}

void BenchTheirs(benchmark::State& state, TInput& input) {
  for (auto _ : state) {
    double wall, cpu;
    TimeRun([&] { return RunTheirsOnce(input); }, wall, cpu);
    input.theirsMs = std::min(input.theirsMs, wall);
  }
}

// --- a fresh process ---------------------------------------------------------------------------

TInput* InputOf(char letter) {
  for (TInput& input : Inputs())
    if (input.letter == letter) return &input;
  return nullptr;
}

// The child: the input made and reduced, then one run of ours or of
// Clipper's; prints its wall and CPU milliseconds and the pages it touched
// for the first time (minor page faults).
int RunFreshChild(const std::string& folder, const std::string& who, char letter) {
  TInput* input = InputOf(letter);
  if (input == nullptr) return 2;
  plat::SetCurrentFolder(plat::DosPathOf(folder));
  Folder = folder;
  PrepareInput(*input);
  double wall = 0, cpu = 0;
  int error = 0;
  const long faults0 = MinorFaults();
  if (who == "ours")
    TimeRun([&] { return error = RunOursOnce(*input); }, wall, cpu);
  else
    TimeRun([&] { return RunTheirsOnce(*input); }, wall, cpu);
  std::printf("%.4f %.4f %ld\n", wall, cpu, MinorFaults() - faults0);
  return error == 0 ? 0 : 3;
}

bool TimeInFreshProcess(const std::string& folder, const char* who, char letter, double& wall, double& cpu,
                        long& faults) {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  const std::string command = std::string("'") + self + "' --fresh " + who + " " + letter + " '" + folder + "'";
  bool ok = false;
  if (FILE* child = popen(command.c_str(), "r")) {
    ok = std::fscanf(child, "%lf %lf %ld", &wall, &cpu, &faults) == 3;
    ok = pclose(child) == 0 && ok;
  }
  return ok && wall > 0;
}

// Rounds of ours beside Clipper, each run alone in a process of its own.
void RoundsInFreshProcesses(const std::string& folder, TInput& input, bool& failed) {
  for (int round = 1; round <= input.freshRounds; ++round) {
    double oursWall = 0, oursCpu = 0, theirsWall = 0, theirsCpu = 0;
    long oursFaults = 0, theirsFaults = 0;
    if (!TimeInFreshProcess(folder, "ours", input.letter, oursWall, oursCpu, oursFaults) ||
        !TimeInFreshProcess(folder, "clipper", input.letter, theirsWall, theirsCpu, theirsFaults)) {
      std::printf("%s, fresh process round %d: a run failed\n", input.label, round);
      failed = true;
      continue;
    }
    input.freshOursCpu.push_back(oursCpu);
    input.freshWall.push_back(oursWall / theirsWall);
    input.freshCpu.push_back(theirsCpu > 0 ? oursCpu / theirsCpu : oursWall / theirsWall);
    std::printf("%s, fresh process round %d: ours %.2f ms (CPU %.2f, %ld pages touched first), Clipper %.2f ms "
                "(CPU %.2f, %ld pages)\n",
                input.label, round, oursWall, oursCpu, oursFaults, theirsWall, theirsCpu, theirsFaults);
  }
}

// --- after other work --------------------------------------------------------------------------

// Rounds in this process: the best of input.iterations runs of ours, then of
// Clipper's.
void RoundsAfterOtherWork(TInput& input) {
  for (int round = 1; round <= kRounds; ++round) {
    double oursWall = 1e300, oursCpu = 1e300, theirsWall = 1e300, theirsCpu = 1e300;
    for (int k = 0; k < input.iterations; ++k) {
      double wall, cpu;
      TimeRun([&] { return RunOursOnce(input); }, wall, cpu);
      oursWall = std::min(oursWall, wall);
      oursCpu = std::min(oursCpu, cpu);
    }
    for (int k = 0; k < input.iterations; ++k) {
      double wall, cpu;
      TimeRun([&] { return RunTheirsOnce(input); }, wall, cpu);
      theirsWall = std::min(theirsWall, wall);
      theirsCpu = std::min(theirsCpu, cpu);
    }
    input.laterWall.push_back(oursWall / theirsWall);
    input.laterCpu.push_back(theirsCpu > 0 ? oursCpu / theirsCpu : oursWall / theirsWall);
    std::printf("%s, after other work round %d: best of %d ours %.2f ms (CPU %.2f), Clipper %.2f ms (CPU %.2f)\n",
                input.label, round, input.iterations, oursWall, oursCpu, theirsWall, theirsCpu);
  }
}

// --- interleaved -------------------------------------------------------------------------------

// Between the calls: Clipper's offsets of every short input, then
// allocation-heavy work.
uint64_t OtherWork(int k) {
  uint64_t sum = 0;
  for (TInput& other : Inputs())
    if (other.interleavedRounds > 0 && !other.reduced.empty())
      sum += ClipperOffsetShape(other.reduced, other.b, kTwentyDegrees).size();
  return sum + benchsupport::AllocationHeavyWork(uint32_t(k + 1));
}

void RoundsInterleaved(TInput& input) {
  if (input.interleavedRounds == 0) return;
  input.interleaved = benchsupport::TimeInterleaved([&] { return RunOursOnce(input); },
                                                    [&] { return RunTheirsOnce(input); }, OtherWork,
                                                    input.interleavedRounds);
}

// Our median CPU time interleaved against our median in a fresh process.
bool JudgeInterleaved(const TInput& input) {
  const benchsupport::TPairedTimes& p = input.interleaved;
  benchsupport::PrintPairedRounds((std::string(input.label) + ", interleaved").c_str(), p, 0);
  const double own = benchsupport::TPairedTimes::Median(input.freshOursCpu), mixed = p.MedianOurs(true);
  const double factor = own > 0 ? mixed / own : 0;
  const bool met = own > 0 && !p.ours.empty() && factor <= 1.3;
  std::printf("%-24s interleaved: ours CPU min / median %.3f / %.3f ms, %.2f times its fresh-process median %.3f ms; "
              "goal at most 1.3: %s\n",
              input.label, p.ours.empty() ? 0.0 : p.MinOurs(true), mixed, factor, own, met ? "met" : "MISSED");
  return met;
}

bool Judge(const TInput& input, const char* state, const std::vector<double>& cpu, const std::vector<double>& wall,
           int rounds) {
  const benchsupport::TMinMedian c = benchsupport::MinMedian(cpu), w = benchsupport::MinMedian(wall);
  const bool met = int(cpu.size()) == rounds && c.median > 0 && c.median <= input.goal;
  std::printf("%-24s %-18s ratio min / median of %zu: CPU %.2f / %.2f, wall %.2f / %.2f; goal at most %.2g: %s; "
              "load %.1f\n",
              input.label, state, cpu.size(), c.min, c.median, w.min, w.median, input.goal, met ? "met" : "MISSED",
              benchsupport::LoadAverage());
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--fresh") return RunFreshChild(argv[4], argv[2], argv[3][0]);
  std::vector<char*> rest;
  for (int k = 0; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--inputs=", 0) == 0) {
      for (TInput& input : Inputs()) input.selected = arg.find(input.letter, 9) != std::string::npos;
      continue;
    }
    rest.push_back(argv[k]);
  }
  int restCount = int(rest.size());
  const std::string folder = benchsupport::EnterBenchFolder();
  Folder = folder;
  bool failed = false;
  for (TInput& input : Inputs())
    if (input.selected) RoundsInFreshProcesses(folder, input, failed);
  for (TInput& input : Inputs())
    if (input.selected && input.interleavedRounds > 0) PrepareInput(input);  // each short input, for the other work
  for (TInput& input : Inputs())
    if (input.selected) RoundsInterleaved(input);
  for (TInput& input : Inputs()) {
    if (!input.selected) continue;
    benchsupport::RegisterBesideClipper(
        "ours", input.label, input.iterations, [&input](benchmark::State& s) { BenchOurs(s, input); },
        [&input](benchmark::State& s) { BenchTheirs(s, input); });
  }
  benchsupport::RunBenchmarks(restCount, rest.data());
  for (TInput& input : Inputs()) {
    if (!input.selected) continue;
    PrepareInput(input);
    RoundsAfterOtherWork(input);
  }

  std::printf("\n%-24s %9s %9s %11s %11s %10s\n", "input", "points", "reduced", "ours ms", "clipper ms", "peak MiB");
  for (const TInput& input : Inputs()) {
    if (!input.selected) continue;
    std::printf("%-24s %9zu %9zu %11.1f %11.1f %10.1f\n", input.label, input.points, PointCount(input.reduced),
                input.oursMs, input.theirsMs, input.peakKiB / 1024.0);
  }
  std::printf("\n");
  int disagreements = 0;
  for (const TInput& input : Inputs()) {
    if (!input.selected || input.reduced.empty()) continue;
    const TOffsetComparison c = CompareOffsets(input.ours, input.theirs, input.reduced, std::max(input.b / 4, 0.01));
    const double tolerance = 2 * ArcChordError(input.b, kTwentyDegrees) + 0.004;
    const bool agree = input.errorCode == 0 && c.contoursOurs == c.contoursReference &&
                       c.holesOurs == c.holesReference && c.hausdorff <= tolerance && c.relativeXor <= 5e-3 &&
                       c.leastInputDistance >= input.b - 0.004;
    disagreements += !agree;
    std::printf("%-24s %s (error %d; tolerance %.4g): %s\n", input.label, agree ? "agrees" : "DIFFERS",
                input.errorCode, tolerance, DescribeComparison(c).c_str());
  }
  std::printf("\n");
  bool met = true;
  for (const TInput& input : Inputs()) {
    if (!input.selected) continue;
    met = Judge(input, "fresh process", input.freshCpu, input.freshWall, input.freshRounds) && met;
    if (input.interleavedRounds > 0) met = JudgeInterleaved(input) && met;
    met = Judge(input, "after other work", input.laterCpu, input.laterWall, kRounds) && met;
  }
  const int exitCode = benchsupport::LeaveBenchFolder(folder, "disagreeing inputs:", disagreements);
  if (QuietIoError != 0) std::printf("quiet error word %d after the runs\n", int(QuietIoError));
  return failed ? 1 : exitCode;  // a missed goal is printed, not an error
}
