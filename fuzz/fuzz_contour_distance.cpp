// libFuzzer target: RunContourDistance of contour_distance_inputs.h
// (seeds: corpus/contour_distance).
#include <cstdlib>

#include "contour_distance_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunContourDistance(data, size).sound) abort();
  return 0;
}
