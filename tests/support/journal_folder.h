// A work folder (support/work_folder.h) for one test holding an empty
// command journal; the journal is read back by Journal(). MessageFolderTest
// makes the folder the program folder (TORV_HOME) with the built message
// file open (TBuiltMessages, for any folder).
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

// For its length, the folder is the program folder (TORV_HOME) with the
// built message file in it and open; the previous program folder comes back
// at its end.
class TBuiltMessages {
 public:
  explicit TBuiltMessages(const std::filesystem::path& folder) {
    const char* home = getenv("TORV_HOME");
    hadHome_ = home != nullptr;
    if (hadHome_) keptHome_ = home;
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORV.TX0", folder / "TORV.TX0", ec);
    setenv("TORV_HOME", folder.c_str(), 1);
    OpenMessageFile();
  }
  ~TBuiltMessages() {
    CloseMessageFile();
    if (hadHome_) setenv("TORV_HOME", keptHome_.c_str(), 1);
    else unsetenv("TORV_HOME");
  }
  TBuiltMessages(const TBuiltMessages&) = delete;
  TBuiltMessages& operator=(const TBuiltMessages&) = delete;

 private:
  bool hadHome_ = false;
  std::string keptHome_;
};

class MessageFolderTest : public JournalFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JournalFolderTest::SetUp());
    messages_ = std::make_unique<TBuiltMessages>(dir_);
  }
  void TearDown() override {
    messages_.reset();
    JournalFolderTest::TearDown();
  }
  std::unique_ptr<TBuiltMessages> messages_;
};

}  // namespace torvtest
