// libFuzzer target: ReadPlaneFiles of plane_files_inputs.h.
#include <cstdlib>

#include "plane_files_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzinput::ReadPlaneFiles(data, size).sound) abort();
  return 0;
}
