// libFuzzer target: hostile probing settings, raw point files and stored
// projections through the relief conversion, a probing run and the
// probe-and-mill menu's load (RunProbingInput of probing_inputs.h).

#include "fuzz_target.h"
#include "probing_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunProbingInput(data, size));
}
