// libFuzzer target: the LANG ".ZEI" set reader, decoder, renderer and font
// conversion, and the project names (ReadZeiSet of zei_inputs.h).
#include "fuzz_inputs.h"
#include "zei_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadZeiSet(data, size);
  return 0;
}
