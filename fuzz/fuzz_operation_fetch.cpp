// libFuzzer target: FetchOperationList of operation_fetch_inputs.h.
#include <cstdlib>

#include "operation_fetch_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::FetchOperationList(data, size).sound) abort();
  return 0;
}
