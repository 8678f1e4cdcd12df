// Replays the seeds of the shaping target (fuzz/corpus/shaping) through
// RunShapingInput: whatever the records, the editor stays within its slots,
// the curve has its size, the linear course changes only points and the
// referenced copy never grows; each seed ends as it stands for.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fuzz/shaping_inputs.h"
#include "support/fuzz_replay.h"

namespace shaping_fuzz_replay_test {

namespace {

struct TExpected {
  bool smoothed;
  int32_t points;
  bool coursed;
};

TEST(ShapingFuzzReplay, SeedsKeepThePromisesAndEndAsTheyStandFor) {
  const auto seeds = torvtest::ReadCorpusSeeds("shaping");
  ASSERT_GE(seeds.size(), 6u);
  const std::map<std::string, TExpected> expected = {
      {"zigzag_all_edits.bin", {true, 14, true}},    // 8 cut to 14, kept, one deleted, one inserted
      {"zigzag_reduce_four.bin", {true, 8, true}},   // a zig-zag 10 high keeps every point
      {"closed_square.bin", {true, 50, true}},       // four cuts: 5, 8, 14, 26, 50
      {"straight_course.bin", {true, 18, true}},     // 3, 4, 6, 10, 18
      {"two_contours.bin", {false, 0, false}},
      {"not_numbers_and_tools.bin", {false, 0, false}},
  };
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::RunShapingInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    if (const auto it = expected.find(name); it != expected.end()) {
      EXPECT_EQ(run.smoothed, it->second.smoothed);
      EXPECT_EQ(run.points, it->second.points);
      EXPECT_EQ(run.coursed, it->second.coursed);
    }
    // Cut short and with flipped bits the promises still hold.
    for (size_t cut = 0; cut < seed.size(); cut += 7) {
      std::vector<uint8_t> bytes = seed;
      bytes.resize(cut);
      EXPECT_TRUE(fuzzinput::RunShapingInput(bytes.data(), bytes.size()).sound) << cut;
    }
    for (size_t at = 0; at < seed.size(); ++at) {
      std::vector<uint8_t> bytes = seed;
      bytes[at] ^= uint8_t(1u << (at % 8));
      const auto flipped = fuzzinput::RunShapingInput(bytes.data(), bytes.size());
      EXPECT_TRUE(flipped.sound) << at << ": " << flipped.fault;
    }
  }
}

}  // namespace

}  // namespace shaping_fuzz_replay_test
