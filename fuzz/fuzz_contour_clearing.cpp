// libFuzzer target: RunContourClearing of contour_clearing_inputs.h
// (seeds: corpus/vector).
#include <cstdlib>

#include "contour_clearing_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunContourClearing(data, size).sound) abort();
  return 0;
}
