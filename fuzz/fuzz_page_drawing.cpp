// libFuzzer target: ReadPageDrawingInput of page_drawing_inputs.h (seeds: corpus/page_drawing).
#include <cstdlib>

#include "page_drawing_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadPageDrawingInput(data, size).sound) abort();
  return 0;
}
