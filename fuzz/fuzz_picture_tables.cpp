// libFuzzer target: the picture tables and the resource picture file (ReadPictureTables of fuzz_inputs.h).
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadPictureTables(data, size);
  return 0;
}
