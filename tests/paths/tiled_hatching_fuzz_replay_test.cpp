// Replays the seed corpus of the tiled hatching fuzz target
// (fuzz/corpus/tiled_hatching) with cut and bit-flipped variants and every
// setting byte, and a set of more contours than the table holds: each run
// ends with one of the hatching's results and writes whole records of lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fuzz/tiled_hatching_inputs.h"
#include "support/fuzz_replay.h"

namespace tiled_hatching_fuzz_replay_test {

namespace {

class TiledHatchingFuzzReplay : public torvtest::TFuzzReplayTest {
 protected:
  fuzzinput::TTiledHatchRun Run(const std::vector<uint8_t>& bytes, size_t size) {
    const fuzzinput::TTiledHatchRun run = fuzzinput::HatchTiledInput(bytes.data(), size);
    EXPECT_TRUE(run.sound) << int(run.result);
    EXPECT_EQ(ErrorCode, 0);
    return run;
  }
};

TEST_F(TiledHatchingFuzzReplay, SeedsAndTheirVariantsEndWithAHatchResult) {
  const auto seeds = torvtest::ReadCorpusSeeds("tiled_hatching");
  ASSERT_GE(seeds.size(), 6u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    Run(seed, seed.size());
    for (size_t cut : {size_t(1), seed.size() / 2, seed.size() - 1}) Run(seed, cut);
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    Run(flipped, flipped.size());
    for (uint8_t settings = 0; settings < 32; settings += 3) {
      std::vector<uint8_t> other = seed;
      other[0] = settings;
      Run(other, other.size());
    }
  }
}

// The plain squares give lines, each inside its square.
TEST_F(TiledHatchingFuzzReplay, SquaresSeedGivesLines) {
  for (const auto& [name, seed] : torvtest::ReadCorpusSeeds("tiled_hatching")) {
    if (name != "squares.bin") continue;
    const fuzzinput::TTiledHatchRun run = Run(seed, seed.size());
    EXPECT_EQ(run.result, kHatchOk);
    EXPECT_GT(run.lines, 30u);
    return;
  }
  FAIL() << "squares.bin is missing";
}

// A contour with a point at minus infinity lies outside every tile: the
// rectangle beside it is hatched as it is alone (the grid spans the finite
// points; an infinite corner made every cell index not a number).
TEST_F(TiledHatchingFuzzReplay, AnInfinitePointLeavesTheOtherContoursHatched) {
  std::vector<uint8_t> seed;
  for (const auto& [name, bytes] : torvtest::ReadCorpusSeeds("tiled_hatching"))
    if (name == "minus_inf_corner.bin") seed = bytes;
  ASSERT_EQ(seed.size(), 1 + 10 * sizeof(TPointRecord)) << "minus_inf_corner.bin is missing";
  seed[0] = 0x0C;  // spacing 0.5, joined, lines only
  const std::vector<uint8_t> alone(seed.begin(), seed.begin() + 1 + 5 * sizeof(TPointRecord));
  const fuzzinput::TTiledHatchRun lone = Run(alone, alone.size());
  ASSERT_EQ(lone.result, kHatchOk);
  ASSERT_GT(lone.lines, 10u);
  const fuzzinput::TTiledHatchRun both = Run(seed, seed.size());
  EXPECT_EQ(both.result, kHatchOk);
  EXPECT_EQ(both.lines, lone.lines);
}

// A comb 1.8 km tall at spacing 0.05 would take 36 million scan lines of
// 80 crossings each: refused before the first line. A part 9 m tall at the
// same spacing (180,000 lines) is still hatched.
TEST_F(TiledHatchingFuzzReplay, ScanLinesBeyondTheBoundAreRefused) {
  bool found = false;
  for (const auto& [name, seed] : torvtest::ReadCorpusSeeds("tiled_hatching")) {
    if (name != "tall_comb.bin") continue;
    found = true;
    EXPECT_EQ(Run(seed, seed.size()).result, kHatchTooManyLines);
  }
  EXPECT_TRUE(found) << "tall_comb.bin is missing";
  std::vector<uint8_t> bytes = {0x00};
  for (const TPointRecord r : {TPointRecord{11, 0, 0}, TPointRecord{10, 3, 0}, TPointRecord{10, 3, 9000},
                               TPointRecord{10, 0, 9000}, TPointRecord{10, 0, 0}}) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    bytes.insert(bytes.end(), p, p + sizeof r);
  }
  const fuzzinput::TTiledHatchRun run = Run(bytes, bytes.size());
  EXPECT_EQ(run.result, kHatchOk);
  EXPECT_GT(run.lines, 170000u);
}

// More contours than the table holds, many of them open or broken: the
// whole-file fallback runs and its lines are sound too.
TEST_F(TiledHatchingFuzzReplay, MoreContoursThanTheTableHoldsFallBack) {
  std::vector<uint8_t> bytes = {0x08};
  auto put = [&](uint8_t type, float x, float y) {
    const TPointRecord r{type, x, y};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    bytes.insert(bytes.end(), p, p + sizeof r);
  };
  for (int k = 0; k <= kMaxTiledContours; ++k) {
    const float x = float(k % 250) * 3, y = float(k / 250) * 3;
    put(11, x, y);
    put(10, x + 2, y);
    if (k % 5 != 0) {  // every fifth contour stays open
      put(10, x + 2, y + 2);
      put(10, x, y);
    }
  }
  const fuzzinput::TTiledHatchRun run = Run(bytes, bytes.size());
  EXPECT_TRUE(run.result == kHatchOk || run.result == kHatchTooDense) << int(run.result);
}

}  // namespace

}  // namespace tiled_hatching_fuzz_replay_test
