// The relief Z-zero choice dialog in the headless window: the option chosen
// is stored in block 3 byte 81, Esc keeps the flag as it was.
#include "relief_test_support.h"

#include <string>

#include "frame/param_file.h"
#include "relief/core/relief_zero_flag.h"
#include "support/kept_globals.h"

namespace relief_zero_flag_test {

namespace {

class ZeroFlagDialogTest : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    keptFlag_ = ReliefZeroFlag;
  }
  void TearDown() override {
    ReliefZeroFlag = keptFlag_;
    ReliefWindowTest::TearDown();
  }
  static uint8_t StoredFlag() {
    uint8_t block3[kParamBlockSizes[3]] = {};
    GetParamBlock(3, block3, sizeof block3);
    return block3[kReliefZeroFlagByte];
  }
  uint8_t keptFlag_ = 0;
};

TEST_F(ZeroFlagDialogTest, TheChoiceIsStoredAndEscKeepsTheFlag) {
  SetReliefZeroFlag(0);
  const struct {
    const char* what;
    const char* keys;
    uint8_t flag;
  } steps[] = {
      // Up drops the list of the form's only field, Enter takes the
      // highlighted option and ends the form.
      {"the second option switches it on", "key Up\nkey Down\nkey Enter\n", 1},
      {"Esc after a change keeps it", "key Up\nkey Up\nkey Esc\n", 1},
      {"the first option switches it off", "key Up\nkey Up\nkey Enter\n", 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    Script(s.keys);
    RunReliefZeroFlagDialog();
    EXPECT_EQ(ReliefZeroFlag, s.flag) << Transcript();
    EXPECT_EQ(StoredFlag(), s.flag) << "block 3 byte 81";
  }
}

}  // namespace

}  // namespace relief_zero_flag_test
