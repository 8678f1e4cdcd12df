// libFuzzer target: the APT import (ReadAptInput of apt_inputs.h).
#include "fuzz_target.h"
#include "apt_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadAptInput(data, size);
  return 0;
}
