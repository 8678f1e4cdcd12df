// libFuzzer target: the tracing passes over hostile sizes and rasters (RunRasterTracing of raster_tracing_inputs.h).
#include <cstdlib>

#include "raster_tracing_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunRasterTracing(data, size)) abort();
  return 0;
}
