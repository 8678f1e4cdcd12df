// libFuzzer target: hostile Windows metafiles through the file import into
// the current layer's file, ReadWmfFileInput of exchange_text_inputs.h
// (seeds: corpus/wmf).
#include <cstdlib>

#include "exchange_text_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadWmfFileInput(data, size).sound) std::abort();
  return 0;
}
