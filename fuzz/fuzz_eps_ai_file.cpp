// libFuzzer target: hostile EPS and Illustrator files through the file import
// into the layer files, ReadEpsAiFileInput of exchange_text_inputs.h
// (seeds: corpus/eps_ai).
#include <cstdlib>

#include "exchange_text_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadEpsAiFileInput(data, size).sound) std::abort();
  return 0;
}
