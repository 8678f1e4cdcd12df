// libFuzzer target: RunPatternInput of pattern_inputs.h.
#include <cstdlib>

#include "pattern_inputs.h"
#include "fuzz_target.h"

// Resets through StartFuzzInput before each input, then aborts when the pattern run comes back
// unsound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunPatternInput(data, size).sound) abort();
  return 0;
}
