// libFuzzer target: the text job reader and transform, and the check,
// current line, count and compaction passes, on hostile "HS01.TMP" files
// (TransformTextJob and MaintainTextJob of text_job_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "text_job_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::TransformTextJob(data, size).sound) std::abort();
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::MaintainTextJob(data, size).sound) std::abort();
  return 0;
}
