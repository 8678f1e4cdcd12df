// libFuzzer target: hostile vector files through the self-intersection
// check, the island groups, the clip to a rectangle and the kink removal
// (ToolPathInput of tool_path_inputs.h).

#include "fuzz_target.h"
#include "tool_path_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::ToolPathInput(data, size));
}
