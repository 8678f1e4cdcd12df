// libFuzzer target: font processing and the kerning raster on hostile
// ".HZE" files (RunFontPaths of font_paths_inputs.h).
#include "font_paths_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::RunFontPaths(data, size);
  return 0;
}
