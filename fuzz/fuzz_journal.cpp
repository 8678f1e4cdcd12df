// libFuzzer target: ReadJournalInput of journal_inputs.h (seeds: corpus/journal).
#include <cstdlib>

#include "journal_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadJournalInput(data, size).sound) abort();
  return 0;
}
