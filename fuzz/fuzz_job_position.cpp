// libFuzzer target: hostile path files through the job index, the cut at a
// record and the keep of a tool block (job_position_inputs.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"
#include "job_position_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TJobPositionRun run = fuzzinput::RunJobPositionInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
