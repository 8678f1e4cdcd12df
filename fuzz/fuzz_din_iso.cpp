// libFuzzer target: the DIN/ISO import (ReadDinIsoInput of din_iso_inputs.h).
#include "fuzz_target.h"
#include "din_iso_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadDinIsoInput(data, size);
  return 0;
}
