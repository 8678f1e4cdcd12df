// A work folder that is also the program folder, with the program's message
// file open, an empty script and an empty font cache, for the font passes.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "frame/messages.h"
#include "platform/script.h"
#include "platform/window.h"
#include "support/record_folder.h"
#include "text/font_file.h"

namespace texttest {

class FontFolderTest : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORV.TX0",
                               std::filesystem::path(work_->Path()) / "TORV.TX0", ec);
    setenv("TORV_HOME", work_->Path().c_str(), 1);
    OpenMessageFile();
    plat::ResetScript();
    InitFontCache();
  }
  void TearDown() override {
    FreeLoadedFont();
    plat::ResetScript();
    CloseMessageFile();
    plat::CloseWindow();
    unsetenv("TORV_HOME");
    RecordFolderTest::TearDown();
  }
};

}  // namespace texttest
