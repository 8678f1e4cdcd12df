// libFuzzer target: the ".LZ1" character set reader and the normalisation of
// the font it makes, on hostile files (ReadLz1File of lz1_inputs.h).
#include "fuzz_target.h"
#include "lz1_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::ReadLz1File(data, size);
  return 0;
}
