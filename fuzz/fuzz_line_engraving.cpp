// libFuzzer target: RunLineEngravingInput of line_engraving_inputs.h.
#include <cstdlib>

#include "line_engraving_inputs.h"
#include "fuzz_target.h"

// Checks the sound flag as well, so a wrong result without a crash also stops fuzzing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunLineEngravingInput(data, size).sound) abort();
  return 0;
}
