// libFuzzer target: the raster passes over hostile sizes and raster files (RunRasterPasses of raster_inputs.h).
#include <cstdlib>

#include "raster_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunRasterPasses(data, size)) abort();
  return 0;
}
