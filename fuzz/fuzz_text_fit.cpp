// libFuzzer target: hostile fit settings (parameter block 4), layout areas
// and text jobs through the fit of the text block (FitTextInput of
// text_fit_inputs.h).

#include "fuzz_target.h"
#include "text_fit_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::FitTextInput(data, size));
}
