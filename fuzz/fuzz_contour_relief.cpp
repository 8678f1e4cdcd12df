// libFuzzer target: StampAndCopyContourRelief of contour_relief_inputs.h.
#include <cstdlib>

#include "contour_relief_inputs.h"
#include "fuzz_target.h"

// Turns a result that is not sound into an abort, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::StampAndCopyContourRelief(data, size).sound) abort();
  return 0;
}
