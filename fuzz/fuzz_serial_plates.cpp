// libFuzzer target: hostile "SERTXT.TXT", plate blocks (33) and cell
// settings (block 21) through the serial plate generation and the plate
// array's cell walk (RunSerialPlatesInput of serial_plates_inputs.h).

#include "fuzz_target.h"
#include "serial_plates_inputs.h"
#include "fuzz_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunSerialPlatesInput(data, size));
}
