// libFuzzer target: the Type 1 reader (".PFB", ".afm", "ZUORD.ASC") of the font import on hostile files
// (ReadType1Font of font_import_inputs.h).
#include "font_import_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadType1Font(data, size);
  return 0;
}
