// libFuzzer target: RunReliefReshape of relief_reshape_inputs.h (seeds:
// corpus/relief_files).
#include <cstdlib>

#include "relief_reshape_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunReliefReshape(data, size).sound) abort();
  return 0;
}
