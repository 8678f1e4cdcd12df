// libFuzzer target: random closed contours cut as a milling path with depth
// passes, a holding tab and a lead move applied in random order, written as
// an NC program and judged by the composed check (ComposeCutInput of
// composed_cut_inputs.h).

#include "composed_cut_inputs.h"
#include "fuzz_target.h"
#include "fuzz_verdict.h"

// The check's node reader is never started here: the folders it would look
// in are empty.
const char* TorvTestBinaryDir() { return ""; }
const char* TorvTestSourceDir() { return ""; }
const char* TorvTestFixturesDir() { return ""; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::ComposeCutInput(data, size));
}
