// libFuzzer target: hostile "HS05.TMP" and "HS01.TMP" through the plain-text
// import and the export of the text job (ExchangeTextJob of
// text_exchange_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "text_exchange_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ExchangeTextJob(data, size).sound) std::abort();
  return 0;
}
