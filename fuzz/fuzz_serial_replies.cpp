// libFuzzer target: the serial replies of every machine driver and of the
// plotter port run on the fake line (RunSerialReplyInput of
// serial_reply_inputs.h; seeds: corpus/serial_replies).
#include <cstdio>
#include <cstdlib>

#include "serial_reply_inputs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzinput::StartFuzzTarget(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzinput::StartFuzzInput();
  const fuzzinput::TSerialReplyResult run = fuzzinput::RunSerialReplyInput(data, size);
  if (!run.sound) {
    fprintf(stderr, "broken promise: %s\n", run.fault.c_str());
    std::abort();
  }
  return 0;
}
