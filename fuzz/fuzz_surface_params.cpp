// libFuzzer target: ReadSurfaceParamLines of surface_params_inputs.h.
#include <cstdlib>

#include "surface_params_inputs.h"
#include "fuzz_target.h"

// Hands the bytes to the line reader and aborts on a false `sound`, even without a memory fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadSurfaceParamLines(data, size).sound) abort();
  return 0;
}
