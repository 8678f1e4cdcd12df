// libFuzzer target: ReadGridSurfaceInput of grid_surface_inputs.h.
#include <cstdlib>

#include "grid_surface_inputs.h"
#include "fuzz_target.h"

// Runs each input under a fresh script, since one process handles many inputs in turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadGridSurfaceInput(data, size).sound) abort();
  return 0;
}
