// libFuzzer target: hostile profile curves and path lists through the
// engraving modes and the segment search (EngravingInput of
// engraving_inputs.h).

#include "fuzz_inputs.h"
#include "engraving_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::EngravingInput(data, size));
}
