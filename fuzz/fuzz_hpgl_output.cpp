// libFuzzer target: hostile job files through every HPGL-family variant,
// the plot file and the ".OUT" file (WriteHpglInput of hpgl_output_inputs.h).

#include "fuzz_target.h"
#include "hpgl_output_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::WriteHpglInput(data, size));
}
