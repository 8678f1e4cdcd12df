// libFuzzer target: the HP-GL import (ReadHpglInput of hpgl_inputs.h).
#include "fuzz_target.h"
#include "hpgl_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadHpglInput(data, size);
  return 0;
}
