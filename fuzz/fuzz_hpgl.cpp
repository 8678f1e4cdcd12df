// libFuzzer target: the HP-GL import (ReadHpglInput of hpgl_inputs.h).
#include "fuzz_inputs.h"
#include "hpgl_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadHpglInput(data, size);
  return 0;
}
