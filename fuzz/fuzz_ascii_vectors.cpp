// libFuzzer target: hostile ASCII vector text through ReadAsciiVectorText
// (exchange_text_inputs.h).
#include <cstdlib>

#include "exchange_text_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadAsciiVectorInput(data, size).sound) std::abort();
  return 0;
}
