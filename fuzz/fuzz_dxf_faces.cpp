// libFuzzer target: the DXF face reader and scanner (RunDxfFaceReader of
// dxf_face_inputs.h).
#include "dxf_face_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunDxfFaceReader(data, size).sound) __builtin_trap();
  return 0;
}
