// libFuzzer target: RunWeaveInput of weave_path_inputs.h.
#include <cstdlib>

#include "weave_path_inputs.h"
#include "fuzz_target.h"

// One weave run per call; a false `sound` aborts, leaving libFuzzer the input that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunWeaveInput(data, size).sound) abort();
  return 0;
}
