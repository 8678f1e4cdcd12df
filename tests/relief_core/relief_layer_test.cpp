// The relief layer kept in the settings: fresh settings hold 15, choosing a
// layer keeps it, and a start takes layer and list file back from them (a
// kept number beyond the highest layer is not taken).
#include "relief/core/relief_layer.h"

#include <gtest/gtest.h>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/new_relief.h"
#include "support/kept_globals.h"
#include "support/param_image.h"

namespace relief_layer_test {

namespace {

class ReliefLayerSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.Install();
    kept_.Keep(ReliefLayer, HighestLayer, CurrentLayer, LayerVisible, LayerRecordCounts, ReliefOverlayFlag);
    keptList_ = OperationListFile;
    HighestLayer = 20;
    CurrentLayer = 0;
    ReliefLayer = kInitialReliefLayer;
    OperationListFile = kInitialOperationListFile;
  }
  void TearDown() override {
    OperationListFile = keptList_;
    image_.Restore();
  }
  static uint8_t KeptByte() {
    uint8_t block3[kParamBlockSizes[3]] = {};
    GetParamBlock(3, block3, sizeof block3);
    return block3[kReliefLayerSettingByte];
  }

  torvtest::TZeroedParamImage image_;
  torvtest::TKeptGlobals kept_;
  std::string keptList_;
};

TEST_F(ReliefLayerSetting, FreshSettingsHoldLayer15) {
  FillParamDefaults();
  EXPECT_EQ(KeptByte(), 15);
  HighestLayer = 31;
  RestoreReliefLayer();
  EXPECT_EQ(ReliefLayer, 15);
  EXPECT_EQ(OperationListFile, BuildLayerFileName(15));
}

// The layer the new-relief form chose is the one a later start takes back.
TEST_F(ReliefLayerSetting, AChosenLayerComesBackAtTheNextStart) {
  SwitchCurrentLayer(3, false);
  EXPECT_EQ(KeptByte(), 3);
  ReliefLayer = kInitialReliefLayer;  // as a new start finds them
  OperationListFile = kInitialOperationListFile;
  RestoreReliefLayer();
  EXPECT_EQ(ReliefLayer, 3);
  EXPECT_EQ(OperationListFile, BuildLayerFileName(3));
  // Also the layer that was current already.
  SwitchCurrentLayer(0, false);
  SwitchCurrentLayer(0, false);
  EXPECT_EQ(KeptByte(), 0);
  RestoreReliefLayer();
  EXPECT_EQ(OperationListFile, BuildLayerFileName(0));
}

TEST_F(ReliefLayerSetting, ANumberBeyondTheHighestLayerIsNotTaken) {
  uint8_t block3[kParamBlockSizes[3]] = {};
  GetParamBlock(3, block3, sizeof block3);
  block3[kReliefLayerSettingByte] = 21;
  PutParamBlock(3, block3, sizeof block3);
  RestoreReliefLayer();
  EXPECT_EQ(ReliefLayer, kInitialReliefLayer);
  EXPECT_EQ(OperationListFile, kInitialOperationListFile);
  block3[kReliefLayerSettingByte] = 20;
  PutParamBlock(3, block3, sizeof block3);
  RestoreReliefLayer();
  EXPECT_EQ(ReliefLayer, 20);
  EXPECT_EQ(OperationListFile, BuildLayerFileName(20));
}

}  // namespace

}  // namespace relief_layer_test
