// libFuzzer target: CopyNcInsert of nc_insert_inputs.h (seeds: corpus/nc_insert).
#include <cstdlib>

#include "nc_insert_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::CopyNcInsert(data, size).sound) abort();
  return 0;
}
