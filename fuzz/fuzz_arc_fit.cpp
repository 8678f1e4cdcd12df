// libFuzzer target: arbitrary moves through the arc-fitting move buffer
// (RunArcFitInput of arc_fit_inputs.h; seeds: corpus/arc_fit).

#include "arc_fit_inputs.h"
#include "fuzz_verdict.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunArcFitInput(data, size));
}
