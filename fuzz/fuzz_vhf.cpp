// libFuzzer target: the vhf HPGL import (ReadVhfInput of vhf_inputs.h).
#include "fuzz_inputs.h"
#include "vhf_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadVhfInput(data, size);
  return 0;
}
