// libFuzzer target: hostile path files through the job index, the cut at a
// record and the keep of a tool block (job_position_inputs.h).

#include "fuzz_inputs.h"
#include "job_position_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunJobPositionInput(data, size));
}
