// libFuzzer target: the relief import of relief_exchange_inputs.h. of relief_exchange_inputs.h.
#include <cstdlib>

#include "relief_exchange_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadRlfRelief(data, size).sound) abort();
  return 0;
}
