// libFuzzer target: RunReliefDraping of relief_draping_inputs.h.
#include <cstdlib>

#include "relief_draping_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzinput::RunReliefDraping(data, size).sound) abort();
  return 0;
}
