// libFuzzer target: the scale generator's "HS07.TMP" and ".SKA" files and
// parameter block 4 read, generated and labelled (RunScaleFiles of
// scale_files_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "scale_files_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunScaleFiles(data, size).sound) std::abort();
  return 0;
}
