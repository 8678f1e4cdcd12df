// The grey BMP pictures of the navigation panels: which heads are drawn,
// the rows from the picture's top, a file that ends early, the levels left
// out; fixtures written by Pillow and netpbm (make_grey_bmp_fixtures.py),
// and the fuzz seeds replayed cut and flipped.
#include "ui/grey_bmp_file.h"

#include <cstring>

#include "frame/window_draw.h"
#include "fuzz/grey_bmp_inputs.h"
#include "support/contour_checker.h"
#include "support/fuzz_replay.h"
#include "support/host_files.h"
#include "ui_screen.h"
#include "view/relief_palette.h"

namespace grey_bmp_file_test {

namespace {

namespace fs = std::filesystem;

const std::string& FixtureFolder() {
  static const std::string folder = [] {
    const std::string dir = torvtest::ProcessTempPath("torv_grey_bmp_fixtures");
    const auto run =
        torvtest::RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/ui/make_grey_bmp_fixtures.py", {dir});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return dir;
  }();
  return folder;
}

std::string Fixture(const std::string& name) { return torvtest::ReadHostFile(fs::path(FixtureFolder()) / name); }

class GreyBmp : public ::testing::Test {
 protected:
  // The bytes as a file of the screen's folder; its DOS name.
  std::string Put(const std::string& bytes, const std::string& name = "PICTURE.BMP") {
    torvtest::WriteHostFile(screen_.Dir() / name, bytes);
    return name;
  }
  static int Ramp(int value) {
    std::vector<uint8_t> ramp;
    BuildHeightToColourTable(255, 0, ramp);
    return ramp[size_t(value)] < kGreyBmpFirstClearLevel ? ramp[size_t(value)] : -1;
  }
  uitest::TScreen screen_;
};

void Patch(std::string& bytes, size_t at, uint32_t value, size_t size) { std::memcpy(&bytes[at], &value, size); }

TEST_F(GreyBmp, PillowPictureGivesItsPixelsFromTheTopRow) {
  const std::string name = Put(Fixture("pil_grey.bmp"));
  TGreyBmpPicture p;
  ASSERT_TRUE(LoadGreyBmpPicture(name, 100, 100, p));
  ASSERT_EQ(p.columns, 7);
  ASSERT_EQ(p.rows, 4);
  int drawn = 0, left = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      const int value = (x == 6 && y == 3) ? 255 : std::min(255, 40 * x + 60 * y);
      EXPECT_EQ(p.At(x, y), Ramp(value)) << x << "," << y;
      (p.At(x, y) < 0 ? left : drawn) += 1;
    }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(left, 0) << "the brightest levels are left out";
  // Within the limits asked for.
  ASSERT_TRUE(LoadGreyBmpPicture(name, 2, 3, p));
  EXPECT_EQ(p.rows, 2);
  EXPECT_EQ(p.columns, 3);
  EXPECT_EQ(p.At(2, 1), Ramp(140));
}

// ppmtobmp numbers the greys of the ramp by first use from the bottom row:
// black (0) at the top, then 5, 4, 3, 2 and 1 (white) at the bottom. The
// reader takes the index itself as the level.
int RampIndex(int row) { return row == 0 ? 0 : 6 - row; }

TEST_F(GreyBmp, NetpbmRampRunsTopToBottom) {
  const std::string name = Put(Fixture("netpbm_ramp.bmp"));
  TGreyBmpPicture p;
  ASSERT_TRUE(LoadGreyBmpPicture(name, 10, 10, p));
  ASSERT_EQ(p.columns, 5);
  ASSERT_EQ(p.rows, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(p.At(x, y), Ramp(RampIndex(y))) << x << "," << y;
}

TEST_F(GreyBmp, OnlyAnEightBitUncompressedSinglePlaneHeadNarrowerThan8192IsDrawn) {
  const std::string grey = Fixture("pil_grey.bmp");
  struct TCase {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  std::vector<TCase> cases = {
      {"as written", grey, true},
      {"24 bits (Pillow)", Fixture("pil_rgb.bmp"), false},
      {"8191 wide (Pillow)", Fixture("pil_wide.bmp"), true},
      {"8192 wide (Pillow)", Fixture("pil_wider.bmp"), false},
      {"head cut at 1077 bytes", grey.substr(0, 1077), false},
      {"empty", "", false},
  };
  auto patched = [&](const char* what, size_t at, uint32_t value, size_t size) {
    std::string b = grey;
    Patch(b, at, value, size);
    cases.push_back({what, b, false});
  };
  patched("type BA", 0, 0x4142, 2);
  patched("two planes", 26, 2, 2);
  patched("four bits", 28, 4, 2);
  patched("compressed", 30, 1, 4);
  patched("no width", 18, 0, 4);
  patched("negative height", 22, uint32_t(-4), 4);
  for (const TCase& c : cases) {
    TGreyBmpPicture p;
    EXPECT_EQ(LoadGreyBmpPicture(Put(c.bytes), 10, 10, p), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_TRUE(p.levels.empty()) << c.what;
    }
  }
  TGreyBmpPicture p;
  EXPECT_FALSE(LoadGreyBmpPicture("MISSING.BMP", 10, 10, p));
}

TEST_F(GreyBmp, AShortFileDrawsTheRowsItHolds) {
  // Two of the four rows: the file holds the bottom rows (written first).
  const std::string grey = Fixture("pil_grey.bmp");
  const std::string name = Put(grey.substr(0, 1078 + 2 * 8));
  TGreyBmpPicture p;
  ASSERT_TRUE(LoadGreyBmpPicture(name, 10, 10, p));
  ASSERT_EQ(p.rows, 4);
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(p.At(x, 0), -1) << x;
    EXPECT_EQ(p.At(x, 1), -1) << x;
    EXPECT_EQ(p.At(x, 2), Ramp(std::min(255, 40 * x + 120))) << x;
  }
  // A height of two thousand million over the same rows reads no further.
  std::string lying = grey;
  Patch(lying, 22, 2000000000, 4);
  ASSERT_TRUE(LoadGreyBmpPicture(Put(lying), 50, 10, p));
  for (int16_t level : p.levels) EXPECT_EQ(level, -1);
}

TEST_F(GreyBmp, DrawingPutsTheLevelsOnTheScreenAndLeavesTheRest) {
  const std::string name = Put(Fixture("netpbm_ramp.bmp"));
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  DrawGreyBmpFile(name, 100, 200, 10, 10);
  for (int y = 0; y < 6; ++y) {
    const uint32_t g = uint32_t(Ramp(RampIndex(y)));
    EXPECT_EQ(uitest::TScreen::PixelAt(100, 200 + y) & 0xFFFFFFu, g * 0x010101u) << y;
  }
  const std::vector<uint32_t> after = uitest::TScreen::Pixels();
  EXPECT_EQ(uitest::TScreen::CountChanged(before, after, 0, 0, MaxX, MaxY),
            uitest::TScreen::CountChanged(before, after, 100, 200, 104, 205));
  // A refused file draws nothing.
  std::string bad = Fixture("netpbm_ramp.bmp");
  Patch(bad, 28, 24, 2);
  DrawGreyBmpFile(Put(bad, "BAD.BMP"), 300, 300, 10, 10);
  EXPECT_TRUE(uitest::TScreen::Pixels() == after);
}

using GreyBmpFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(GreyBmpFuzzReplay, SeedsAndTheirVariantsKeepTheLimits) {
  const auto seeds = torvtest::ReadCorpusSeeds("grey_bmp");
  ASSERT_GE(seeds.size(), 4u);
  int accepted = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadGreyBmpInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    accepted += run.accepted;
    for (size_t cut : {seed.size() / 2, size_t(1078), size_t(1000), size_t(30)})
      if (cut <= seed.size()) {
        EXPECT_TRUE(fuzzinput::ReadGreyBmpInput(seed.data(), cut).sound) << name << " cut";
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 5, 0x10});
    EXPECT_TRUE(fuzzinput::ReadGreyBmpInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(accepted, 3) << "the seeds reach the rows";
}

}  // namespace

}  // namespace grey_bmp_file_test
