// Rounds of a run beside its anchor: the min and median of their ratios,
// and the machine's load while they ran (the first figure of
// /proc/loadavg, 0 where it cannot be read).
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchsupport {

inline double LoadAverage() {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

struct TMinMedian {
  double min = 0, median = 0;
};

inline TMinMedian MinMedian(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

}  // namespace benchsupport
