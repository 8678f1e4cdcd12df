// libFuzzer target: RunReliefSliceComputations of relief_slice_inputs.h
// (seeds: corpus/relief_slices).
#include <cstdlib>

#include "relief_slice_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunReliefSliceComputations(data, size).sound) abort();
  return 0;
}
