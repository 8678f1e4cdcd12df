// The milling path command, its settings dialog and parameter block 32.
#include "paths/milling_path_settings.h"

#include <cstring>

#include "frame/param_file.h"
#include "paths_test_support.h"

namespace {

using pathstest::PathsTest;

// A new parameter file holds the defaults at their byte places.
TEST_F(PathsTest, NewParameterFileHoldsTheMillingPathDefaults) {
  uint8_t block[kMillingPathSettingsSize];
  GetParamBlock(kMillingPathBlock, block, sizeof block);
  auto i16 = [&](int at) { int16_t v; std::memcpy(&v, block + at, 2); return int(v); };
  auto f32 = [&](int at) { float v; std::memcpy(&v, block + at, 4); return v; };
  EXPECT_EQ(i16(0), 0);
  EXPECT_EQ(i16(6), 1);
  EXPECT_EQ(i16(12), 1);
  EXPECT_FLOAT_EQ(f32(18), 20.0f);
  EXPECT_FLOAT_EQ(f32(22), 20.0f);
  EXPECT_EQ(i16(26), 16);
  EXPECT_EQ(block[28], 'N');
  EXPECT_FLOAT_EQ(f32(29), 50.0f);
  EXPECT_EQ(block[37], 1);
  EXPECT_EQ(block[39], 1);
  EXPECT_EQ(i16(40), 1);
  EXPECT_EQ(block[46], 'J');
  EXPECT_EQ(i16(64), 1);
  EXPECT_FLOAT_EQ(f32(66), 0.05f);
  EXPECT_EQ(block[70], 1);

  TMillingPathSettings made = MakeDefaultMillingPathSettings();
  EXPECT_EQ(std::memcmp(&made, block, sizeof block), 0);
}

TEST_F(PathsTest, MillingPathSettingsRoundTripThroughBlock32) {
  TMillingPathSettings s = MakeDefaultMillingPathSettings();
  s.kind = kPathRoundContours;
  s.width = -2.5f;
  s.contourOffsetForm = 2;
  WriteMillingPathSettings(s);
  TMillingPathSettings back;
  std::memset(&back, 0, sizeof back);
  ReadMillingPathSettings(back);
  EXPECT_EQ(std::memcmp(&s, &back, sizeof s), 0);
  // The neighbouring blocks stay as they were.
  TParameterImage copy = *ParamImage;
  s.tool = 199;
  WriteMillingPathSettings(s);
  EXPECT_EQ(std::memcmp(copy.bytes, ParamImage->bytes, GetParamBlockOffset(32)), 0);
  EXPECT_EQ(std::memcmp(copy.bytes + GetParamBlockOffset(33), ParamImage->bytes + GetParamBlockOffset(33),
                        kParamImageSize - GetParamBlockOffset(33)),
            0);
}

}  // namespace
