// libFuzzer target: RunVolumePathReaders of relief_view_inputs.h (seeds:
// corpus/volume_paths).
#include <cstdlib>

#include "relief_view_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunVolumePathReaders(data, size).sound) abort();
  return 0;
}
