// libFuzzer target: ReadPrintMediaInput of print_media_inputs.h (seeds: corpus/print_media).
#include <cstdlib>

#include "print_media_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadPrintMediaInput(data, size).sound) abort();
  return 0;
}
