// The background picture: kinds by extension; a GIF written by giflib's
// gif2rgb, a JPEG by cjpeg and a hand-packed ".HRP" loaded into
// "Hintergr.TMH" with the current relief unchanged afterwards; a picture
// that cannot be read keeps the old background and the relief; the menu's
// switches and the ramp form, driven by scripted clicks.
#include "raster/background_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/window_state.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"
#include "view/relief_view.h"

namespace background_picture_test {

namespace {

std::string NetpbmScript() {
  return (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "raster" / "netpbm_convert.py").string();
}

// A packed relief of 2 rows of 3 raw cells.
std::string PackedRelief() {
  std::string b;
  auto tag16 = [&b](uint8_t tag, int16_t v) {
    b += char(tag);
    b += char(v & 255);
    b += char((v >> 8) & 255);
  };
  tag16(3, 2);
  tag16(4, 3);
  tag16(5, 0);
  tag16(6, 9);
  b += char(60);
  for (int row = 0; row < 2; ++row) {
    b += char(10);
    for (int cell = 0; cell < 3; ++cell) {
      b += char(row * 3 + cell);
      b += char(0);
    }
  }
  return b;
}

}  // namespace

class BackgroundTest : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    savedFlags_ = DisplayFlags;
    savedRamp_ = BackgroundDisplayWord;
    savedPalette_ = PaletteSize;
    PaletteSize = 245;
    DisplayFlags = 0;
    BackgroundDisplayWord = 5;
    relief_ = relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, 0, 5), std::vector<int16_t>{0, 1, 2, 3, 4, 5});
    Put("RELAR0.TMR", relief_);
  }
  void TearDown() override {
    DisplayFlags = savedFlags_;
    BackgroundDisplayWord = savedRamp_;
    PaletteSize = savedPalette_;
    ReliefWindowTest::TearDown();
  }
  // Entry k of a popup at the window's top left corner.
  static std::string Entry(int k) {
    const std::string at = "70 " + std::to_string(53 + 21 * (k - 1));
    return "move " + at + "\nclick " + at + " left\n";
  }
  uint8_t StoredSwitches() const {
    uint8_t block[13] = {};
    GetParamBlock(3, block, sizeof block);
    return block[10];
  }
  int16_t StoredRamp() const {
    uint8_t block[13] = {};
    GetParamBlock(3, block, sizeof block);
    int16_t v = 0;
    std::memcpy(&v, block + 11, 2);
    return v;
  }
  std::string relief_;
  uint8_t savedFlags_ = 0;
  int16_t savedRamp_ = 0;
  int16_t savedPalette_ = 0;
};

TEST_F(BackgroundTest, KindsFollowTheExtension) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {{"A.BMP", 1}, {"a.pcx", 2}, {"C:\\X\\R.HRL", 3}, {"R.hrp", 4}, {"P.GIF", 5},
               {"P.JPG", 6}, {"P.JPEG", 6}, {"p.jpeg", 6}, {"P.TIF", 0}, {"NOEXT", 0}, {"P.JP", 0}};
  for (const auto& c : cases) EXPECT_EQ(GetBackgroundPictureKind(c.name), c.kind) << c.name;
}

// Each kind becomes "Hintergr.TMH" with its pixels as cells; the current
// relief and its undo copy are byte for byte what they were, no parked
// copy is left.
TEST_F(BackgroundTest, PicturesBecomeTheBackgroundAndTheReliefStays) {
  // 6 x 4 pixels, grey 40 x column (R = G = B).
  std::string rgb, pgm = "P5\n6 4\n255\n";
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      rgb += std::string(3, char(40 * x));
      pgm += char(40 * x);
    }
  Put("P.RGB", rgb);
  Put("P.PGM", pgm);
  ASSERT_EQ(torvtest::RunPythonScript(NetpbmScript(),
                                      {"gif2rgb", "-1", "-s", "6", "4", (dir_ / "P.RGB").string(),
                                       (dir_ / "P.GIF").string()})
                .exitCode,
            0);
  ASSERT_EQ(torvtest::RunPythonScript(NetpbmScript(), {"cjpeg", "-quality", "100", (dir_ / "P.PGM").string(),
                                                       (dir_ / "P.JPEG").string()})
                .exitCode,
            0);
  Put("P.HRP", PackedRelief());
  const std::string undo = relieftest::Bytes(relieftest::Header16(1, 2, 0.01f, 0, 7), std::vector<int16_t>{6, 7});
  Put("RELAR0.BAK", undo);
  const struct {
    const char* file;
    int rows, columns;
  } cases[] = {{"P.GIF", 4, 6}, {"P.JPEG", 4, 6}, {"P.HRP", 2, 3}};
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ / kBackgroundPictureName);
    // The GIF's size form is cancelled.
    Script("key Esc\n");
    ASSERT_TRUE(LoadBackgroundPictureFile(c.file)) << c.file;
    const std::string back = Get(kBackgroundPictureName);
    ASSERT_GE(back.size(), 128u) << c.file;
    TReliefHeader h{};
    std::memcpy(&h, back.data(), sizeof h);
    EXPECT_EQ(h.rows, c.rows) << c.file;
    EXPECT_EQ(h.cellsPerRow, c.columns) << c.file;
    EXPECT_EQ(back.size(), 128u + 2u * c.rows * c.columns) << c.file;
    if (c.columns == 6) {
      // The grey ramp survives the reader: columns rise left to right.
      int16_t first = 0, last = 0;
      std::memcpy(&first, back.data() + 128, 2);
      std::memcpy(&last, back.data() + 128 + 10, 2);
      EXPECT_LT(first + 100, last) << c.file;
    }
    EXPECT_EQ(Get("RELAR0.TMR"), relief_) << c.file;
    EXPECT_EQ(Get("RELAR0.BAK"), undo) << "the undo copy outlives a background load: " << c.file;
    EXPECT_FALSE(Exists(kParkedReliefName)) << c.file;
  }
}

// A picture the reader refuses: false, the old background and the relief
// as they were.
TEST_F(BackgroundTest, AnUnreadablePictureKeepsTheOldBackground) {
  const std::string old = relieftest::Bytes(relieftest::Header16(1, 2, 0.01f, 0, 1), std::vector<int16_t>{0, 1});
  Put(kBackgroundPictureName, old);
  Put("BAD.BMP", "BM not a picture");
  Answer("key Enter\nkey Enter\n");
  EXPECT_FALSE(LoadBackgroundPictureFile("BAD.BMP"));
  EXPECT_EQ(Get(kBackgroundPictureName), old);
  EXPECT_EQ(Get("RELAR0.TMR"), relief_);
  EXPECT_FALSE(Exists(kParkedReliefName));
  // An unknown kind touches nothing and says which kinds load.
  Put("P.TIF", "II*\0 a picture of another kind");
  Answer("key Enter\n");
  EXPECT_FALSE(LoadBackgroundPictureFile("P.TIF"));
  EXPECT_EQ(Get("RELAR0.TMR"), relief_);
  EXPECT_EQ(Get(kBackgroundPictureName), old);
  EXPECT_NE(Transcript().find("msgbox|TORV|Bildart nicht als Hintergrund ladbar:\\nP.TIF\\n"
                              "Ladbar: BMP, PCX, GIF, JPG, HRL, HRP|OK"),
            std::string::npos)
      << Transcript();
}

// Choosing the relief shows it and switches the background off, and block
// 3 keeps it; the background entry with only a relief does nothing.
TEST_F(BackgroundTest, TheMenuSwitchesOneBackgroundAndStoresIt) {
  Put(kBackgroundPictureName, relief_);
  DisplayFlags = kShowBackground;
  Script(Entry(2));
  ShowBackgroundMenu();
  EXPECT_EQ(DisplayFlags & (kShowRelief | kShowRaster | kShowBackground), kShowRelief);
  EXPECT_EQ(StoredSwitches() & 0x0E, kShowRelief);
  // Again: the relief off, nothing on.
  Script(Entry(2));
  ShowBackgroundMenu();
  EXPECT_EQ(DisplayFlags & 0x0E, 0);
  EXPECT_EQ(StoredSwitches() & 0x0E, 0);
  // Only a relief: the background entry leaves everything alone.
  std::filesystem::remove(dir_ / kBackgroundPictureName);
  Script(Entry(1));
  ShowBackgroundMenu();
  EXPECT_EQ(DisplayFlags & 0x0E, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// The switch rows' states: on (1) when switched on, else available (2)
// when there is something to show, else greyed (3); the relief needs more
// than its header and a palette above 16 colours.
TEST_F(BackgroundTest, TheMenuStatesFollowTheSwitchesAndWhatThereIsToShow) {
  const struct {
    bool picture, relief, raster;
    int16_t palette;
    uint8_t flags;
    std::array<uint8_t, 3> states;
  } cases[] = {
      {false, false, false, 245, 0, {3, 3, 3}},
      {true, true, true, 245, 0, {2, 2, 2}},
      {true, true, true, 245, kShowRelief, {2, 1, 2}},
      {true, false, false, 245, kShowBackground, {1, 3, 3}},
      {false, false, true, 245, kShowRaster, {3, 3, 1}},
      {true, true, false, 30, 0, {3, 3, 3}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ / kBackgroundPictureName);
    std::filesystem::remove(dir_ / "RELAR0.TMR");
    std::filesystem::remove(dir_ / "Scan0.TMP");
    if (c.picture) Put(kBackgroundPictureName, relief_);
    Put("RELAR0.TMR", c.relief ? relief_ : relief_.substr(0, 128));
    if (c.raster) Put("Scan0.TMP", std::string(64, '\1'));
    PaletteSize = c.palette;
    DisplayFlags = c.flags;
    EXPECT_EQ(BackgroundMenuStates(), c.states)
        << c.picture << c.relief << c.raster << " palette " << c.palette << " flags " << int(c.flags);
  }
}

// The ramp form: 3 with the switch on is stored as -3.
TEST_F(BackgroundTest, TheRampFormStoresANegativeValueForTheOtherRamp) {
  Script(Entry(5) + "wait 50\ntext 3\nkey Enter\ntext J\nkey F1\n");
  ShowBackgroundMenu();
  EXPECT_EQ(BackgroundDisplayWord, -3);
  EXPECT_EQ(StoredRamp(), -3);
}

}  // namespace background_picture_test
