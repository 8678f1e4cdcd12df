// libFuzzer target: hostile machine records with hostile job files through
// job preparation, the run's preview and a run on the empty driver
// (RunMachineInput of machine_run_inputs.h).

#include "fuzz_target.h"
#include "machine_run_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunMachineInput(data, size));
}
