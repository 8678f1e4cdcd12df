// Replays the seed corpus of the guide drawing fuzz target (fuzz/corpus/
// guide_drawing) under every setting of its first byte, plus cut and
// bit-flipped variants: each run keeps the promises of RunGuideDrawingMaps
// (guide_drawing_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/guide_drawing_inputs.h"
#include "support/fuzz_replay.h"

namespace guide_drawing_fuzz_replay_test {

namespace {

TEST(GuideDrawingFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("guide_drawing");
  ASSERT_GE(seeds.size(), 8u);
  // Whole records read per seed as it is (a part record is left out).
  const std::map<std::string, size_t> counts = {{"rectangle.bin", 5},      {"path_file.bin", 18},
                                                {"partial_record.bin", 5}, {"empty.bin", 0},
                                                {"settings_only.bin", 0},  {"hostile_values.bin", 6}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TGuideFuzzRun run = fuzzinput::RunGuideDrawingMaps(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    const auto want = counts.find(name);
    if (want != counts.end()) {
      EXPECT_EQ(run.records, want->second);
    }
    if (seed.empty()) continue;
    for (int settings = 0; settings < 8; ++settings) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(settings);
      EXPECT_TRUE(fuzzinput::RunGuideDrawingMaps(other.data(), other.size()).sound) << "settings " << settings;
    }
    for (size_t cut : {size_t(1), size_t(14), size_t(40), seed.size() - 1})
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunGuideDrawingMaps(seed.data(), cut).sound) << "cut " << cut;
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::RunGuideDrawingMaps(flipped.data(), flipped.size()).sound) << "flipped";
  }
}

// The check finds a map that touches a record it must leave alone.
TEST(GuideDrawingFuzzReplay, TheCheckSeesAToolRecordChanged) {
  const TVectorRecord tool{kRecToolFeed, 2, 0.5f, 0.5f};
  std::vector<TVectorRecord> before = {tool}, after = {tool};
  after[0].y = 1;
  EXPECT_TRUE(fuzzinput::GuideFuzzKept(before, before, false, true));
  EXPECT_FALSE(fuzzinput::GuideFuzzKept(before, after, false, true));
  TVectorRecord head{kRecMinCorner, 0, 0, 0};
  SetRecordZInt(head, 17);
  std::vector<TVectorRecord> heads = {head}, scaled = {head};
  ScaleGuideRecords(scaled.data(), 1, 2, false);
  EXPECT_FALSE(fuzzinput::GuideFuzzKept(heads, scaled, true, true)) << "a path file's head count changed";
}

}  // namespace

}  // namespace guide_drawing_fuzz_replay_test
