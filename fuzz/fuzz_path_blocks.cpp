// libFuzzer target: hostile layer files through the path list, the block
// taken out and put back, the reorder, the tool block sort and the tabs on
// every contour (PathBlockInput of path_block_inputs.h).

#include "fuzz_target.h"
#include "path_block_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::PathBlockInput(data, size));
}
