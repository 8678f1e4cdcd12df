// libFuzzer target: HatchTiledInput of tiled_hatching_inputs.h (seeds:
// corpus/tiled_hatching).
#include <cstdlib>

#include "tiled_hatching_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::HatchTiledInput(data, size).sound) abort();
  return 0;
}
