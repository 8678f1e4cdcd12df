// libFuzzer target: hostile laser project text files through ReadLogFile
// (ReadLogInput of log_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "log_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadLogInput(data, size).sound) std::abort();
  return 0;
}
