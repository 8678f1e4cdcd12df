// libFuzzer target: arbitrary records through the contour smoothing editor,
// the linear Z course and the reference-point copy (RunShapingInput of
// shaping_inputs.h; seeds: corpus/shaping).
#include <cstdio>
#include <cstdlib>

#include "shaping_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzinput::TShapingResult run = fuzzinput::RunShapingInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
