// libFuzzer target: arbitrary moves through the arc-fitting move buffer
// (RunArcFitInput of arc_fit_inputs.h; seeds: corpus/arc_fit).
#include <cstdio>
#include <cstdlib>

#include "arc_fit_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzinput::TArcFitResult run = fuzzinput::RunArcFitInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
