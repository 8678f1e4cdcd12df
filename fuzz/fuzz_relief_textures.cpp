// libFuzzer target: RunTextureInput of relief_texture_inputs.h.
#include <cstdlib>

#include "relief_texture_inputs.h"
#include "fuzz_target.h"

// The texture run judges itself through `sound`; this entry only converts a false verdict into a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunTextureInput(data, size).sound) abort();
  return 0;
}
