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
  // Whole records read per seed as it is (a part record is left out).
  const std::map<std::string, size_t> counts = {{"rectangle.bin", 5},      {"path_file.bin", 18},
                                                {"partial_record.bin", 5}, {"empty.bin", 0},
                                                {"settings_only.bin", 0},  {"hostile_values.bin", 6}};
  torvtest::ExpectTracedSeedsSound(
      "guide_drawing", 8u, torvtest::SeedCuts({1, 14, 40, torvtest::kAllButLast}), {1, 5, 0xA5},
      fuzzinput::RunGuideDrawingMaps,
      [&](const std::string& name, const std::vector<uint8_t>&, const fuzzinput::TGuideFuzzRun& run) {
        const auto want = counts.find(name);
        if (want != counts.end()) {
          EXPECT_EQ(run.records, want->second);
        }
      },
      torvtest::ChoicesBelow(8), "settings");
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
