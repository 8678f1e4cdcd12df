// libFuzzer target: the serial replies of every machine driver and of the
// plotter port run on the fake line (RunSerialReplyInput of
// serial_reply_inputs.h; seeds: corpus/serial_replies).

#include "serial_reply_inputs.h"
#include "fuzz_verdict.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  return fuzzinput::JudgeRun(fuzzinput::RunSerialReplyInput(data, size));
}
