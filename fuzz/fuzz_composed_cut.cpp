// libFuzzer target: random closed contours cut as a milling path with depth
// passes, a holding tab and a lead move applied in random order, written as
// an NC program and judged by the composed check (ComposeCutInput of
// composed_cut_inputs.h).
#include <cstdio>
#include <cstdlib>

#include "composed_cut_inputs.h"
#include "fuzz_inputs.h"

// The check's node reader is never started here: the folders it would look
// in are empty.
const char* TorvTestBinaryDir() { return ""; }
const char* TorvTestSourceDir() { return ""; }
const char* TorvTestFixturesDir() { return ""; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TComposedCutRun run = fuzzinput::ComposeCutInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
