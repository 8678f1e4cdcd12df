// libFuzzer target: hostile profile curves and path lists through the
// engraving modes and the segment search (EngravingInput of
// engraving_inputs.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"
#include "engraving_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TEngravingRun run = fuzzinput::EngravingInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault);
    std::abort();
  }
  return 0;
}
