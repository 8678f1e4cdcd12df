// libFuzzer target: ReadDrawing of fuzz_inputs.h.
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadDrawing(data, size);
  return 0;
}
