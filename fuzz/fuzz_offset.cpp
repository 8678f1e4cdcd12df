// libFuzzer target: the contour offset chain (OffsetContours of offset_inputs.h):
// point reduction, offset engine, result writer, piece joiner.
#include "fuzz_target.h"
#include "offset_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  fuzzinput::OffsetContours(data, size);
  return 0;
}
