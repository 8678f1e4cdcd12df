// libFuzzer target: ReadOperationListInput of operation_list_inputs.h.
#include <cstdlib>

#include "operation_list_inputs.h"
#include "fuzz_target.h"

// Passes the raw bytes on unchecked, so the reader must accept any size, zero included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadOperationListInput(data, size).sound) abort();
  return 0;
}
