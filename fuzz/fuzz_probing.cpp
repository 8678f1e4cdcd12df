// libFuzzer target: hostile probing settings, raw point files and stored
// projections through the relief conversion, a probing run and the
// probe-and-mill menu's load (RunProbingInput of probing_inputs.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"
#include "probing_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TProbingResult run = fuzzinput::RunProbingInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
