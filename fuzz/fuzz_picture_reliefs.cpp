// libFuzzer target: pictures read into reliefs (PCX, 8-bit BMP) and the
// JFIF density walk (RunPictureReliefReaders of picture_relief_inputs.h).
#include "picture_relief_inputs.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  if (!fuzzinput::RunPictureReliefReaders(data, size).sound) __builtin_trap();
  return 0;
}
