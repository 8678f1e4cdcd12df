// Shared set-up of the vector file export and import tests: the headless
// screen's folder, a zeroed parameter image, files put into the folder and
// read back, the arc tolerance of block 0, and the globals the writers and
// the failing-disk hooks change put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "support/param_image.h"
#include "tests/ui/ui_screen.h"

namespace exchangetest {

class VectorFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paramImage_.Install();
    CurrentLayer = 0;
  }
  void TearDown() override {
    CurrentLayer = 0;
    ErrorCode = 0;
    plat::gDiskBytesLeft = -1;
    plat::gReadBytesLeft = -1;
    plat::gReadLimitErrno = EIO;
    paramImage_.Restore();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(screen_.Dir() / name, std::ios::binary) << bytes;
  }
  std::string Text(const std::string& name) const { return screen_.ReadFile(name); }

  uitest::TScreen screen_;
  torvtest::TZeroedParamImage paramImage_;
};

}  // namespace exchangetest
