// libFuzzer target: hostile layer files (tool, curve and property records),
// property stores and text jobs through the trace of what the tools cut
// (TraceMillingInput of milling_trace_inputs.h).

#include "fuzz_target.h"
#include "milling_trace_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::TraceMillingInput(data, size));
}
