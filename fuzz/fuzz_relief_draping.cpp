// libFuzzer target: RunReliefDraping of relief_draping_inputs.h.
#include <cstdlib>

#include "relief_draping_inputs.h"
#include "fuzz_target.h"

// Drapes one input after the per-input start; abort makes a broken result visible to libFuzzer as
// a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunReliefDraping(data, size).sound) abort();
  return 0;
}
