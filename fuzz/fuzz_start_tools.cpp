// libFuzzer target: ReadStartToolInput of start_tool_inputs.h.
#include <cstdlib>

#include "start_tool_inputs.h"
#include "fuzz_target.h"

// Starts each input afresh before reading, then stops the fuzzer by abort if the result is
// unsound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadStartToolInput(data, size).sound) abort();
  return 0;
}
