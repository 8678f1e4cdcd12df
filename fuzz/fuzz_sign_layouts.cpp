// libFuzzer target: sign layout files (".SLA") and parameter block 68 read,
// edited by the sign editors' rules and laid out on a sheet
// (RunSignLayouts of sign_layouts_inputs.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"
#include "sign_layouts_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TSignLayoutsRun run = fuzzinput::RunSignLayouts(data, size);
  if (!run.sound) {
    std::fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
