// libFuzzer target: ReadContourFillParamLines of contour_fill_params_inputs.h.
#include <cstdlib>

#include "contour_fill_params_inputs.h"
#include "fuzz_target.h"

// Resets the headless script, then aborts on an unsound result so that libFuzzer saves the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadContourFillParamLines(data, size).sound) abort();
  return 0;
}
