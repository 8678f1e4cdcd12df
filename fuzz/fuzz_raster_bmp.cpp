// libFuzzer target: the raster's BMP reader (ReadRasterBmp of raster_inputs.h).
#include <cstdlib>

#include "raster_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadRasterBmp(data, size)) abort();
  return 0;
}
