// A work folder (support/work_folder.h) for one test holding an empty
// command journal; the journal is read back by Journal(). MessageFolderTest
// makes the folder the program folder (TORV_HOME) with the built message
// file open.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frame/messages.h"
#include "support/host_files.h"
#include "support/test_dirs.h"
#include "support/work_folder.h"

namespace torvtest {

class JournalFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<TWorkFolder>();
    ASSERT_TRUE(work_->Entered());
    dir_ = work_->Path();
    WriteHostFile(dir_ / "MENUREC.TXT", "");
  }
  void TearDown() override { work_.reset(); }
  std::string Journal() const { return ReadHostFile(dir_ / "MENUREC.TXT"); }

  std::unique_ptr<TWorkFolder> work_;
  std::filesystem::path dir_;
};

class MessageFolderTest : public JournalFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JournalFolderTest::SetUp());
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORV.TX0", dir_ / "TORV.TX0", ec);
    setenv("TORV_HOME", dir_.c_str(), 1);
    OpenMessageFile();
  }
  void TearDown() override {
    CloseMessageFile();
    unsetenv("TORV_HOME");
    JournalFolderTest::TearDown();
  }
};

}  // namespace torvtest
