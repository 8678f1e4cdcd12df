// libFuzzer target: hostile job files through the Trotec laser output and
// the DATRON macro writer (WriteLaserInput of laser_output_inputs.h).

#include "fuzz_target.h"
#include "laser_output_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::WriteLaserInput(data, size));
}
