// libFuzzer target: hostile path files through the job index, the cut at a
// record and the keep of a tool block (job_position_inputs.h).

#include "fuzz_target.h"
#include "job_position_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunJobPositionInput(data, size));
}
