// libFuzzer target: ReadProfileCurveFile of profile_curve_inputs.h.
#include <cstdlib>

#include "profile_curve_inputs.h"
#include "fuzz_target.h"

// Checks the run's `sound` flag as well as memory errors, since a wrong result alone would not
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadProfileCurveFile(data, size).sound) abort();
  return 0;
}
