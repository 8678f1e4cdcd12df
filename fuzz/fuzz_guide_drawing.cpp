// libFuzzer target: RunGuideDrawingMaps of guide_drawing_inputs.h.
#include <cstdlib>

#include "guide_drawing_inputs.h"
#include "fuzz_target.h"

// Aborts when the maps come back unsound; otherwise returns 0, which lets libFuzzer keep the
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunGuideDrawingMaps(data, size).sound) abort();
  return 0;
}
