// libFuzzer target: RunReliefInsertion of relief_insert_inputs.h
// (seeds: corpus/relief_insert).
#include <cstdlib>

#include "relief_insert_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunReliefInsertion(data, size).sound) abort();
  return 0;
}
