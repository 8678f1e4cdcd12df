// libFuzzer target: FetchOperationList of operation_fetch_inputs.h.
#include <cstdlib>

#include "operation_fetch_inputs.h"
#include "fuzz_target.h"

// Resets the script before fetching, so a long run never reaches the harness's ten-minute limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::FetchOperationList(data, size).sound) abort();
  return 0;
}
