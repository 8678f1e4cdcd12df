// libFuzzer target: the photo milling paths over hostile settings and
// reliefs (RunPhotoPaths of photo_path_inputs.h).
#include "photo_path_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunPhotoPaths(data, size).sound) __builtin_trap();
  return 0;
}
