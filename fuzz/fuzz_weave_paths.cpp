// libFuzzer target: RunWeaveInput of weave_path_inputs.h.
#include <cstdlib>

#include "weave_path_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunWeaveInput(data, size).sound) abort();
  return 0;
}
