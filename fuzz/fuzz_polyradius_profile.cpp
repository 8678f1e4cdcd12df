// libFuzzer target: ReadPolyradiusProfile of polyradius_profile_inputs.h.
#include <cstdlib>

#include "polyradius_profile_inputs.h"
#include "fuzz_target.h"

// Feeds one input to the profile reader; an unsound result aborts, while any other returns 0 to
// continue.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::ReadPolyradiusProfile(data, size).sound) abort();
  return 0;
}
