// Shared set-up of the projection pass tests: a headless screen in a fresh
// program folder with the default parameter image (block 5 and the tool
// table), record files written byte by byte, and the records read back
// through numpy (read_records.py).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "frame/projection_params.h"
#include "support/contour_checker.h"
#include "support/kept_globals.h"
#include "tests/projection/numpy_records.h"
#include "tests/ui/ui_screen.h"
#include "view/redraw.h"
#include "view/relief_palette.h"

namespace projectiontest {


class ProjectionFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(""); }
  // A fresh folder and screen with the default parameters, the layout
  // area of the pass tests.
  void Open(const std::string& script) {
    OpenScreen(script);
    LayoutArea.minCorner = {1, 0, 0};
    LayoutArea.maxCorner = {5, 100, 80};
  }
  // The same without a layout area: the views fit what they draw.
  void OpenScreen(const std::string& script) {
    kept_.Keep(HighestLayer, CurrentLayer, PaperColor, ViewSetFlag, LayoutArea);
    screen_ = std::make_unique<uitest::TScreen>(script);
    InitDataFileSlots();
    keptParams_ = ParamImage;
    params_ = std::make_unique<TParameterImage>();
    ParamImage = params_.get();
    FillParamDefaults();
    WriteProjectionParamsDefaults();
    InitScreenPalette();
    PaperColor = 261;
    HighestLayer = 3;
    CurrentLayer = 0;
    ViewSetFlag = 0;
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    ParamImage = keptParams_;
    screen_.reset();
  }
  void Write(const std::string& name, const std::vector<TRec>& records) const {
    std::ofstream f(screen_->Dir() / name, std::ios::binary);
    for (const TRec& r : records) {
      TVectorRecord v{uint8_t(r.type), r.x, r.y, r.z};
      f.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(screen_->Dir() / name); }
  std::string Bytes(const std::string& name) const { return screen_->ReadFile(name); }
  // The records as numpy reads them back.
  std::vector<TRec> Read(const std::string& name) const { return ReadRecordsWithNumpy(screen_->Dir() / name); }
  // The records of types 11 and 12 only.
  std::vector<TRec> Points(const std::string& name) const {
    std::vector<TRec> out;
    for (const TRec& r : Read(name))
      if (r.type == 11 || r.type == 12) out.push_back(r);
    return out;
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  TProjectionParams Params() const {
    TProjectionParams p;
    GetProjectionParams(p);
    return p;
  }

  torvtest::TKeptGlobals kept_;
  std::unique_ptr<uitest::TScreen> screen_;
  TParameterImage* keptParams_ = nullptr;
  std::unique_ptr<TParameterImage> params_;
};

}  // namespace projectiontest
