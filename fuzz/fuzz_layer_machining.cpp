// libFuzzer target: hostile layer files and property stores through the
// automatic layer machining, and hostile property sections merged into the
// store (MachineLayerInput of layer_machining_inputs.h).

#include "fuzz_target.h"
#include "layer_machining_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::MachineLayerInput(data, size));
}
