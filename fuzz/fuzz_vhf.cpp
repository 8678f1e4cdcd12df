// libFuzzer target: the vhf HPGL import (ReadVhfInput of vhf_inputs.h).
#include "fuzz_target.h"
#include "vhf_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadVhfInput(data, size);
  return 0;
}
