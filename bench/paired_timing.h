// Paired timing of our run and an anchor's run in one process: rounds of
// one run each, wall and CPU time; the ratios of the rounds as min / median.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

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
  void Print(const char* label) const {
    const std::vector<double> wall = Ratios(false), cpu = Ratios(true);
    std::printf("%s: ratio min / median of %zu, wall %.3f / %.3f, CPU %.3f / %.3f\n", label, wall.size(),
                *std::min_element(wall.begin(), wall.end()), Median(wall), *std::min_element(cpu.begin(), cpu.end()),
                Median(cpu));
  }
};

template <typename TOurs, typename TTheirs>
TPairedTimes TimePaired(TOurs ours, TTheirs theirs, int rounds) {
  TPairedTimes p;
  for (int k = 0; k < rounds; ++k) {
    p.ours.push_back(TimeOnce(ours));
    p.theirs.push_back(TimeOnce(theirs));
  }
  return p;
}

}  // namespace benchsupport
