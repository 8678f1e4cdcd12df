// The start every fuzz target shares: included once, by the target's own
// file, it defines LLVMFuzzerInitialize (StartFuzzTarget of fuzz_inputs.h),
// and a target built with TORV_PROGRAM_DIR learns there where the shipped
// font stands (scratch_file.h). The target defines LLVMFuzzerTestOneInput.
#pragma once

#include "fuzz_inputs.h"
#ifdef TORV_PROGRAM_DIR
#include "scratch_file.h"
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
#ifdef TORV_PROGRAM_DIR
  fuzzinput::ShippedFontFolder() = TORV_PROGRAM_DIR;
#endif
  return 0;
}
