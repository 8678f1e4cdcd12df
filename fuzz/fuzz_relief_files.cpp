// libFuzzer target: ReadReliefFiles of relief_file_inputs.h.
#include <cstdlib>

#include "relief_file_inputs.h"
#include "fuzz_target.h"

// Passes the raw bytes on unchanged and aborts if the files' reader reports an unsound run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadReliefFiles(data, size).sound) abort();
  return 0;
}
