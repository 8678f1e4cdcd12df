// The headless screen of the machine-run tests: the path dialog set-up
// (parameter defaults, data-file slots, files in the screen's folder) with
// the code page conversion of the started program, so that message boxes
// reach the transcript as the operator reads them.
#pragma once

#include <string>

#include "../paths/dialog_test_support.h"
#include "frame/codepage.h"
#include "frame/messages.h"
#include "platform/files.h"

namespace machinetest {

class MachineScreenTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    CodePageConversion = 1;
  }
  void TearDown() override {
    CodePageConversion = 0;
    pathstest::DialogScreenTest::TearDown();
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  void Script(const std::string& text) { uitest::Script(*screen_, text); }
  // A message as the transcript shows it.
  static std::string Message(int16_t n) { return plat::Utf8FromDos(GetMessageText(n, -39)); }
};

}  // namespace machinetest
