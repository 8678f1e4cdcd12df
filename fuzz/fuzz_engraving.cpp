// libFuzzer target: hostile profile curves and path lists through the
// engraving modes and the segment search (EngravingInput of
// engraving_inputs.h).

#include "fuzz_target.h"
#include "engraving_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::EngravingInput(data, size));
}
