// libFuzzer target: the object table of the text object mode and the edits
// of its marked lines on hostile "HS01.TMP" files and parameter block 4
// (RunTextObjects of text_objects_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "text_objects_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunTextObjects(data, size).sound) std::abort();
  return 0;
}
