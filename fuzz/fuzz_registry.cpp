// libFuzzer target: ReadRegistryInput of registry_inputs.h (seeds: corpus/registry).
#include <cstdlib>

#include "registry_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadRegistryInput(data, size).sound) abort();
  return 0;
}
