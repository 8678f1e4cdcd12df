// The fixture of the replays of the fuzz inputs that lay out text: the
// work folder is the program folder too, and the shipped font is copied in
// from beside the test programs.
#pragma once

#include "fuzz/scratch_file.h"
#include "support/fuzz_replay.h"

namespace torvtest {

class TFuzzFontReplayTest : public TFuzzProgramReplayTest {
 protected:
  void SetUp() override {
    TFuzzProgramReplayTest::SetUp();
    fuzzinput::ShippedFontFolder() = TORV_BINARY_DIR;
  }
};

}  // namespace torvtest
