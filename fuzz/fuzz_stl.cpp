// libFuzzer target: the STL reader (RunStlReader of stl_inputs.h).
#include "stl_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunStlReader(data, size).sound) __builtin_trap();
  return 0;
}
