// libFuzzer target: the TrueType reader of the font import on hostile files
// (ReadTrueTypeFont of font_import_inputs.h).
#include "font_import_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadTrueTypeFont(data, size);
  return 0;
}
