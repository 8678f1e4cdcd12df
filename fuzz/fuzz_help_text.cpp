// libFuzzer target: ReadHelpTextInput of help_text_inputs.h (seeds: corpus/help_text).
#include <cstdlib>

#include "help_text_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadHelpTextInput(data, size).sound) abort();
  return 0;
}
