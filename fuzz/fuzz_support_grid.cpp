// libFuzzer target: ReadSupportGrid of support_grid_inputs.h.
#include <cstdlib>

#include "support_grid_inputs.h"
#include "fuzz_target.h"

// Returns 0 for sound runs, so libFuzzer may keep the input in its corpus; unsound ones abort.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadSupportGrid(data, size).sound) abort();
  return 0;
}
