// Shared set-up of the path dialog tests: the headless screen, a parameter
// image with the defaults, the data file slots and four layers; records
// files in the screen's folder, and the fitted view kept over a test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_screen.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace pathstest {

class DialogScreenTest : public ::testing::Test {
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
  }
  // Layers 0 to 20 with layer 2 current, on a layout of 100 by 100 mm at
  // the origin.
  static void UseLayerTwoOfTwenty() {
    HighestLayer = 20;
    CurrentLayer = 2;
    LayoutArea.minCorner.x = 0;
    LayoutArea.minCorner.y = 0;
    LayoutArea.maxCorner.x = 100;
    LayoutArea.maxCorner.y = 100;
  }
  static std::string Bare(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }
  // Records straight into and out of the screen's folder.
  void Put(const std::string& name, const std::vector<TVectorRecord>& r) const {
    std::ofstream(screen_->Dir() / Bare(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> Get(const std::string& name) const {
    const std::string bytes = screen_->ReadFile(Bare(name));
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
  std::unique_ptr<uitest::TScreen> screen_;
};

// A headless screen for the path commands: a parameter image with the
// defaults, fresh undo slots, layer 0 current and the only one, an empty
// store; its folder takes and gives record files.
class TRecordScreen : public uitest::TScreen {
 public:
  TRecordScreen() {
    ParamImage = new TParameterImage;
    FillParamDefaults();
    InitUndoSlots();
    HighestLayer = 0;
    CurrentLayer = 0;
    StoreHoldsData = 0;
  }
  ~TRecordScreen() {
    ReleaseUndoSlots();
    delete ParamImage;
    ParamImage = nullptr;
    StoreHoldsData = 0;
  }
  void Write(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream(Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> Read(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
};

// The view a command's redraw fits (the painter's kind, the fitted flag, the
// world window and scales, the view extent): kept at set-up and given back at tear-down, as
// later tests expect the view they had.
struct TKeptView {
  uint8_t kind = 0;
  decltype(ViewSetFlag) setFlag{};
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0, scaleX = 0, scaleY = 0;
  TExtentsPair extent{};
};

inline TKeptView KeepView() {
  return TKeptView{ViewKind, ViewSetFlag, WorldXMin, WorldYMin, WorldXMax, WorldYMax, ViewScaleX, ViewScaleY, CurrentViewExtent};
}

inline void RestoreView(const TKeptView& v) {
  ViewKind = v.kind;
  ViewSetFlag = v.setFlag;
  WorldXMin = v.xMin;
  WorldYMin = v.yMin;
  WorldXMax = v.xMax;
  WorldYMax = v.yMax;
  ViewScaleX = v.scaleX;
  ViewScaleY = v.scaleY;
  CurrentViewExtent = v.extent;
}

}  // namespace pathstest
