// libFuzzer target: arbitrary records through the contour smoothing editor,
// the linear Z course and the reference-point copy (RunShapingInput of
// shaping_inputs.h; seeds: corpus/shaping).

#include "shaping_inputs.h"
#include "fuzz_verdict.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunShapingInput(data, size));
}
