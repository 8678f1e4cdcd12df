// Shared set-up of the layer machining and layer output tests: a headless
// screen whose folder is the work folder, the default parameter image, the
// data file slots, layers 0 to 3 with layer 0 current; vector files written
// into the folder and read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_screen.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "support/record_bytes.h"

namespace pathstest {

class LayerScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<uitest::TScreen>();
    ParamImage = new TParameterImage;
    FillParamDefaults();
    InitDataFileSlots();
    HighestLayer = 3;
    CurrentLayer = 0;
    ErrorCode = 0;
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    delete ParamImage;
    ParamImage = nullptr;
    screen_.reset();
    ErrorCode = 0;
  }
  std::filesystem::path Host(const std::string& name) const { return screen_->Dir() / name; }
  void Write(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> Read(const std::string& name) const {
    const std::string bytes = screen_->ReadFile(name);
    return torvtest::RecordsOfFileBytes(bytes);
  }

  std::unique_ptr<uitest::TScreen> screen_;
};

}  // namespace pathstest
