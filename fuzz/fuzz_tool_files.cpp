// libFuzzer target: hostile tool files ".WZB" and method files ".AKV" read
// as a whole table, a library page and a method (ReadToolFiles of
// tool_file_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "tool_file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadToolFiles(data, size).sound) std::abort();
  return 0;
}
