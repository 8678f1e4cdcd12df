// libFuzzer target: RepairVectorFile then DistributeToLayerFiles on hostile
// vector files under varied layer settings (RepairAndDistribute of
// layer_file_inputs.h); a broken promise aborts the run.
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"
#include "layer_file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TServiceRun run = fuzzinput::RepairAndDistribute(data, size);
  if (!run.fault.empty()) {
    std::fprintf(stderr, "layer files: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
