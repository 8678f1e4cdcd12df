// libFuzzer target: the relief import cores (RunReliefImportCores of
// relief_import_core_inputs.h): point lists, triangle files, vector files
// into reliefs and grey BMPs into float reliefs.
#include "relief_import_core_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunReliefImportCores(data, size).sound) __builtin_trap();
  return 0;
}
