// libFuzzer target: hostile SOR engraving programs through ReadSorProgram
// (ReadSorInput of sor_inputs.h).
#include <cstdlib>

#include "fuzz_target.h"
#include "sor_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadSorInput(data, size).sound) std::abort();
  return 0;
}
