// libFuzzer target: hostile ".DOC" and ".FIA" point lists through their readers (ReadPointListInput
// of nci_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "nci_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadPointListInput(data, size).sound) std::abort();
  return 0;
}
