// libFuzzer target: ReadRegistryInput of registry_inputs.h (seeds: corpus/registry).
#include <cstdlib>

#include "registry_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadRegistryInput(data, size).sound) abort();
  return 0;
}
