// libFuzzer target: the font file loader, the glyph decoder and the glyph
// renderer on hostile ".HZE" files (ReadFontFile of font_file_inputs.h).
#include "font_file_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadFontFile(data, size);
  return 0;
}
