// libFuzzer target: the LANG ".ZEI" set reader, decoder, renderer and font
// conversion, and the project names (ReadZeiSet of zei_inputs.h).
#include "fuzz_target.h"
#include "zei_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadZeiSet(data, size);
  return 0;
}
