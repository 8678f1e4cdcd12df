// libFuzzer target: the file previews (DrawPreviews of preview_inputs.h).
#include "fuzz_target.h"
#include "preview_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::DrawPreviews(data, size);
  return 0;
}
