// libFuzzer target: hostile Baublys .DIG files through their reader
// (ReadExchangeFileInput of exchange_file_inputs.h).
#include <cstdlib>

#include "exchange_file_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadExchangeFileInput(fuzzinput::kDigReader, data, size).sound) std::abort();
  return 0;
}
