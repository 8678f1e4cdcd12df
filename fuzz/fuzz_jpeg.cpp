// libFuzzer target: JPEG pictures (ReadJpegFile of fuzz_inputs.h).
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadJpegFile(data, size);
  return 0;
}
