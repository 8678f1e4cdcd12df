// Paired timing of our run and an anchor's run in one process: rounds of
// one run each, wall and CPU time; the ratios of the rounds as min / median.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/rounds_report.h"

namespace benchsupport {

struct TRunTimes {
  double wallMs = 0, cpuMs = 0;
};

template <typename TRun>
TRunTimes TimeOnce(TRun run) {
  const std::clock_t cpu0 = std::clock();
  const auto wall0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(run());
  TRunTimes t;
  t.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  t.cpuMs = 1000.0 * double(std::clock() - cpu0) / CLOCKS_PER_SEC;
  return t;
}

struct TPairedTimes {
  std::vector<TRunTimes> ours, theirs;
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  }
  std::vector<double> Ratios(bool cpu) const {
    std::vector<double> r;
    for (size_t k = 0; k < ours.size(); ++k) {
      const double a = cpu ? ours[k].cpuMs : ours[k].wallMs, b = cpu ? theirs[k].cpuMs : theirs[k].wallMs;
      r.push_back(b > 0 ? a / b : 0.0);
    }
    return r;
  }
  double MinOurs(bool cpu) const {
    double best = 1e300;
    for (const TRunTimes& t : ours) best = std::min(best, cpu ? t.cpuMs : t.wallMs);
    return best;
  }
  double MedianOurs(bool cpu) const {
    std::vector<double> v;
    for (const TRunTimes& t : ours) v.push_back(cpu ? t.cpuMs : t.wallMs);
    return Median(v);
  }
  // Prints the ratios' min / median by wall and CPU time and the load; with
  // a goal (at most `goal`; 0: none) whether the median CPU ratio meets it.
  void Print(const char* label, double goal = 0) const {
    const std::vector<double> wall = Ratios(false), cpu = Ratios(true);
    const double cpuMedian = Median(cpu);
    char verdict[64] = "no goal";
    if (goal > 0)
      std::snprintf(verdict, sizeof verdict, "goal <= %g by CPU: %s", goal, cpuMedian <= goal ? "met" : "missed");
    std::printf("%s: ratio min / median of %zu, wall %.3f / %.3f, CPU %.3f / %.3f (%s); load %.1f\n", label,
                wall.size(), *std::min_element(wall.begin(), wall.end()), Median(wall),
                *std::min_element(cpu.begin(), cpu.end()), cpuMedian, verdict, LoadAverage());
  }
};

// Work of another kind between our calls: blocks of scattered sizes (16 B
// to 256 KiB, about 24 MiB in all) and a tree of short strings, written,
// freed in a mixed order, as an editor's other commands would leave the
// heap and the caches. Gives a sum of the bytes, so that nothing is left out.
inline uint64_t AllocationHeavyWork(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  std::vector<size_t> sizes;
  uint64_t sum = 0;
  for (size_t total = 0; total < (size_t(24) << 20);) {
    const size_t size = size_t(16) << (next() % 15);
    blocks.emplace_back(new uint8_t[size]);
    for (size_t k = 0; k < size; k += 64) blocks.back()[k] = uint8_t(next());
    sizes.push_back(size);
    total += size;
  }
  std::map<uint32_t, std::string> tree;
  for (int k = 0; k < 20000; ++k) tree.emplace(next(), std::string(8 + next() % 40, char('a' + k % 26)));
  for (size_t k = 0; k < blocks.size(); k += 2) {
    sum += blocks[k][0];
    blocks[k].reset();
  }
  for (const auto& [key, text] : tree) sum += key + text.size();
  for (size_t k = 1; k < blocks.size(); k += 2) sum += blocks[k][sizes[k] / 2 & ~size_t(63)];
  return sum;
}

// Interleaved rounds: before each timed call of ours and of the anchor's,
// other work (untimed) runs; ours and theirs as TimeOnce takes them.
template <typename TOurs, typename TTheirs, typename TOther>
TPairedTimes TimeInterleaved(TOurs ours, TTheirs theirs, TOther other, int rounds) {
  TPairedTimes p;
  for (int k = 0; k < rounds; ++k) {
    benchmark::DoNotOptimize(other(k));
    p.ours.push_back(TimeOnce(ours));
    benchmark::DoNotOptimize(other(k + rounds));
    p.theirs.push_back(TimeOnce(theirs));
  }
  return p;
}

template <typename TOurs, typename TTheirs>
TPairedTimes TimePaired(TOurs ours, TTheirs theirs, int rounds) {
  TPairedTimes p;
  for (int k = 0; k < rounds; ++k) {
    p.ours.push_back(TimeOnce(ours));
    p.theirs.push_back(TimeOnce(theirs));
  }
  return p;
}

// Prints our and the anchor's wall time (min / median), the ratios' min /
// median by wall and CPU time, whether the median CPU ratio meets the goal
// (at most `goal`; 0: none), and the load. Judged by CPU: the wall time of a
// run on a loaded machine measures the scheduler. Gives the CPU ratios' min
// and median.
inline TMinMedian PrintPairedRounds(const char* label, const TPairedTimes& p, double goal) {
  std::vector<double> oursMs, theirsMs;
  for (size_t k = 0; k < p.ours.size(); ++k) oursMs.push_back(p.ours[k].wallMs), theirsMs.push_back(p.theirs[k].wallMs);
  const TMinMedian o = MinMedian(oursMs), t = MinMedian(theirsMs), wall = MinMedian(p.Ratios(false)),
                   cpu = MinMedian(p.Ratios(true));
  char verdict[64] = "no goal";
  if (goal > 0)
    std::snprintf(verdict, sizeof verdict, "goal <= %g by CPU: %s", goal, cpu.median <= goal ? "met" : "missed");
  std::printf("%s: %.2f / %.2f ms beside %.2f / %.2f ms; ratio min / median of %zu paired rounds, wall %.2f / %.2f, "
              "CPU %.2f / %.2f (%s); load %.1f\n",
              label, o.min, o.median, t.min, t.median, p.ours.size(), wall.min, wall.median, cpu.min, cpu.median,
              verdict, LoadAverage());
  return cpu;
}

// Rounds of our run and the anchor's, one after the other in each round,
// each after its own untimed preparation; prints our and the anchor's
// wall time (min / median), the ratios' min / median by wall and CPU time,
// whether the median CPU ratio meets the goal (at most `goal`; 0: none),
// and the load. Gives the CPU ratios' min and median.
template <typename TOurs, typename TOursPrepare, typename TTheirs, typename TTheirsPrepare>
TMinMedian ReportPairedRounds(const char* label, TOurs ours, TOursPrepare prepareOurs, TTheirs theirs,
                              TTheirsPrepare prepareTheirs, int rounds, double goal) {
  TPairedTimes p;
  for (int k = 0; k < rounds; ++k) {
    prepareOurs();
    p.ours.push_back(TimeOnce(ours));
    prepareTheirs();
    p.theirs.push_back(TimeOnce(theirs));
  }
  return PrintPairedRounds(label, p, goal);
}
template <typename TOurs, typename TTheirs>
TMinMedian ReportPairedRounds(const char* label, TOurs ours, TTheirs theirs, int rounds, double goal) {
  return ReportPairedRounds(label, ours, [] {}, theirs, [] {}, rounds, goal);
}


// The paired rounds of our run beside an anchor that times itself (a child
// process that prints the CPU milliseconds of its timed work, process_time):
// theirsMs runs it and gives its figure, which stands for both its wall and
// its CPU time; a round whose anchor gave no time (a negative figure) is
// left out.
template <typename TOurs, typename TOursPrepare, typename TTheirsMs>
TPairedTimes CollectRoundsBesideTimedAnchor(TOurs ours, TOursPrepare prepareOurs, TTheirsMs theirsMs, int rounds) {
  TPairedTimes p;
  for (int k = 0; k < rounds; ++k) {
    prepareOurs();
    const TRunTimes o = TimeOnce(ours);
    std::fflush(stdout);  // a forked child that reopens its output would write our buffer again
    const double t = theirsMs();
    if (t <= 0) continue;
    p.ours.push_back(o);
    p.theirs.push_back(TRunTimes{t, t});
  }
  return p;
}

template <typename TOurs, typename TOursPrepare, typename TTheirsMs>
TMinMedian ReportRoundsBesideTimedAnchor(const char* label, TOurs ours, TOursPrepare prepareOurs, TTheirsMs theirsMs,
                                         int rounds, double goal) {
  const TPairedTimes p = CollectRoundsBesideTimedAnchor(ours, prepareOurs, theirsMs, rounds);
  if (p.ours.empty()) {
    std::printf("%s: the anchor gave no time in %d rounds\n", label, rounds);
    return {};
  }
  std::printf("(the anchor's figure is its own CPU time)\n");
  return PrintPairedRounds(label, p, goal);
}

// The rounds above beside a Python anchor that prints its own seconds
// (secondsOf(), -1 where python failed), where its first try (firstSeconds)
// ran; else a line that the library is not available.
template <typename TOurs, typename TSeconds>
void ReportRoundsBesideScriptAnchor(const char* label, TOurs ours, double firstSeconds, TSeconds secondsOf,
                                    const char* library, int rounds, double goal) {
  if (firstSeconds < 0) {
    std::printf("%s not available: no comparison\n", library);
    return;
  }
  ReportRoundsBesideTimedAnchor(label, ours, [] {},
                                [&secondsOf] {
                                  const double seconds = secondsOf();
                                  return seconds >= 0 ? seconds * 1000 : -1.0;
                                },
                                rounds, goal);
}

// Rounds of our run beside an anchor that gives its own CPU time in
// milliseconds (a child process timing its work with process_time), judged
// by CPU: the median of the rounds' CPU ratios against goal, and the median
// of our CPU time against waitMs (0: none). Printed as above, then the verdict.
template <typename TOurs, typename TOursPrepare, typename TTheirsCpuMs>
void ReportCpuRoundsBesideTimedAnchor(const char* label, TOurs ours, TOursPrepare prepareOurs,
                                      TTheirsCpuMs theirsCpuMs, int rounds, double goal, double waitMs) {
  const TPairedTimes p = CollectRoundsBesideTimedAnchor(ours, prepareOurs, theirsCpuMs, rounds);
  if (p.ours.empty()) {
    std::printf("%s: the anchor gave no time in %d rounds\n", label, rounds);
    return;
  }
  std::printf("(the anchor's figure is its own CPU time)\n");
  PrintPairedRounds(label, p, 0);
  const double cpu = TPairedTimes::Median(p.Ratios(true)), ms = p.MedianOurs(true);
  std::printf("%s by CPU: median ratio %.2f (goal <= %g: %s), our median %.0f ms CPU (goal < %.0f ms: %s)\n", label,
              cpu, goal, cpu <= goal ? "met" : "missed", ms, waitMs,
              waitMs <= 0 ? "none" : ms < waitMs ? "met" : "missed");
}

// The main of a bench of depths beside numpy.interp, in its folder with its
// inputs made: the benchmark bm as name, three iterations, then the rounds
// of depthsOnce beside numpy's best of three (numpyMs) and the folder left.
template <typename TDepths, typename TNumpyMs>
int RunDepthsBesideNumpy(int argc, char** argv, const char* name, void (*bm)(benchmark::State&), TDepths depthsOnce,
                         TNumpyMs numpyMs, int queries, int profilePoints, const std::string& folder) {
  benchmark::RegisterBenchmark(name, bm)->Iterations(3)->Unit(benchmark::kMillisecond);
  RunBenchmarks(argc, argv);
  std::printf("\n%d positions, %d profile points\n", queries, profilePoints);
  ReportRoundsBesideTimedAnchor("depths beside numpy.interp (its best of three a round)", depthsOnce, [] {}, numpyMs, 3,
                                2);
  return LeaveBenchFolder(folder, "error code", 0);
}

}  // namespace benchsupport
