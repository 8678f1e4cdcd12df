// libFuzzer target: hostile DXF files through ParseDxfFile (ParseDxfInput of
// dxf_inputs.h).
#include <cstdlib>

#include "dxf_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ParseDxfInput(data, size).sound) std::abort();
  return 0;
}
