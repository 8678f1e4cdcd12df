// libFuzzer target: hostile "HS01.TMP" files (and fonts) through the passes
// that render text lines: drawing, the extent of the text objects and the
// conversion into the layer files (RenderTextLines of text_lines_inputs.h).

#include "fuzz_target.h"
#include "text_lines_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RenderTextLines(data, size));
}
