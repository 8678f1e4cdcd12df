// libFuzzer target: ReadScannerText of relief_surface_inputs.h (seeds: corpus/scanner_data).
#include <cstdlib>

#include "relief_surface_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadScannerText(data, size).sound) abort();
  return 0;
}
