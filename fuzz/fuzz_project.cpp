// libFuzzer target: ReadProjectInput of project_inputs.h (".PRO" files and
// LZH archives).
#include "fuzz_target.h"
#include "project_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadProjectInput(data, size);
  return 0;
}
