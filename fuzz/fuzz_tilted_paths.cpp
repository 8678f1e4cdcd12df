// libFuzzer target: RunTiltedPaths of tilted_paths_inputs.h.
#include <cstdlib>

#include "tilted_paths_inputs.h"
#include "fuzz_target.h"

// StartFuzzInput comes before the path run, whose `sound` flag decides between abort and
// continuing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunTiltedPaths(data, size).sound) abort();
  return 0;
}
