// The settings folder with the relief widening reached through the border's
// hook, as at start; the hook and the Z-zero flag are put back at the end.
#pragma once

#include <cstdint>

#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_border.h"
#include "relief/machining/tool_compensation.h"
#include "relief_core/relief_test_support.h"

namespace relieftest {

class ReliefWidenTest : public ReliefSettingsTest {
 protected:
  void SetUp() override {
    ReliefSettingsTest::SetUp();
    saved_ = ReliefWidenServices;
    ReliefWidenServices.widen16 = WidenRelief16File;
    ReliefWidenServices.widenFloat = WidenFloatReliefFile;
    savedFlag_ = ReliefZeroFlag;
  }
  void TearDown() override {
    ReliefWidenServices = saved_;
    ReliefZeroFlag = savedFlag_;
    ReliefSettingsTest::TearDown();
  }
  TReliefWidenServices saved_;
  uint8_t savedFlag_ = 0;
};

}  // namespace relieftest
