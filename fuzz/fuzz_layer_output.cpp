// libFuzzer target: hostile layer files and text jobs through the layer
// output assembly (AssembleLayerInput of layer_output_inputs.h).

#include "fuzz_target.h"
#include "layer_output_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::AssembleLayerInput(data, size));
}
