// libFuzzer target: hostile EPS and Illustrator text through the path reader
// (exchange_text_inputs.h).
#include <cstdlib>

#include "exchange_text_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadEpsAiInput(data, size).sound) std::abort();
  return 0;
}
