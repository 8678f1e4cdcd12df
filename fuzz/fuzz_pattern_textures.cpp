// libFuzzer target: RunPatternTextureInput of pattern_texture_inputs.h.
#include <cstdlib>

#include "pattern_texture_inputs.h"
#include "fuzz_target.h"

// Turns a run reported as not sound into an abort, which libFuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunPatternTextureInput(data, size).sound) abort();
  return 0;
}
