// libFuzzer target: the grey BMP pictures of the navigation panels
// (ReadGreyBmpInput of grey_bmp_inputs.h).
#include "grey_bmp_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadGreyBmpInput(data, size).sound) __builtin_trap();
  return 0;
}
