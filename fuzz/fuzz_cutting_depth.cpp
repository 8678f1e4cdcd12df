// libFuzzer target: hostile vector files and settings through the split of
// the cutting-depth command and its depth passes (CutDepthInput of
// cutting_depth_inputs.h).

#include "cutting_depth_inputs.h"
#include "fuzz_target.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::CutDepthInput(data, size));
}
