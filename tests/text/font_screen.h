// The headless screen of the text command tests: the shipped font
// G1500010.HZE in the screen's folder, the data-file slots, the parameter
// image loaded and the undo slots; with twoPixelView the world view of
// two pixels a millimetre. The slots and the image are put back at its end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "model/undo.h"
#include "ui/ui_screen.h"

namespace texttest {

class TFontScreen : public uitest::TScreen {
 public:
  explicit TFontScreen(const std::string& script = "", bool twoPixelView = true) : TScreen(script) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE", Dir() / "G1500010.HZE", ec);
    EXPECT_FALSE(ec) << ec.message();
    InitDataFileSlots();
    LoadParamFile();
    if (twoPixelView) uitest::UseTwoPixelWorldView();
    if (UndoSlots == nullptr) InitUndoSlots();
  }
  ~TFontScreen() {
    ReleaseUndoSlots();
    CloseOpenDataFileSlots();
    OpenParamImage(0);
  }
  TFontScreen(const TFontScreen&) = delete;
  TFontScreen& operator=(const TFontScreen&) = delete;
};

}  // namespace texttest
