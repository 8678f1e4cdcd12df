// libFuzzer target: ReadPlaneFiles of plane_files_inputs.h.
#include <cstdlib>

#include "plane_files_inputs.h"
#include "fuzz_target.h"

// A false `sound` from the reader ends the process, so libFuzzer keeps the failing bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadPlaneFiles(data, size).sound) abort();
  return 0;
}
