// libFuzzer target: RunGuideDrawingMaps of guide_drawing_inputs.h.
#include <cstdlib>

#include "guide_drawing_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzinput::RunGuideDrawingMaps(data, size).sound) abort();
  return 0;
}
