// The verdict of a fuzz target on one run: a run whose promises broke
// (`sound` false) stops the fuzzer with the first broken one (`fault`, a
// string or a C string) on stderr.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzinput {

inline const char* FaultText(const std::string& fault) { return fault.c_str(); }
inline const char* FaultText(const char* fault) { return fault; }

// Marks the run broken; its first broken promise stays its fault.
template <class TRun, class TFault>
inline void BreakRun(TRun& run, const TFault& fault) {
  if (run.sound) run.fault = fault;
  run.sound = false;
}

template <class TRun>
inline int JudgeRun(const TRun& run) {
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", FaultText(run.fault));
    std::abort();
  }
  return 0;
}

}  // namespace fuzzinput
