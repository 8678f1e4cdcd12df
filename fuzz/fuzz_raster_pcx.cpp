// libFuzzer target: the raster's PCX reader (ReadRasterPcx of raster_inputs.h).
#include <cstdlib>

#include "raster_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadRasterPcx(data, size)) abort();
  return 0;
}
