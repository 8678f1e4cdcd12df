// Replays the seed corpus of the profile curve fuzz target (fuzz/corpus/
// profile_curves, the profile converter with them), plus cut, bit-flipped and longer variants of every seed,
// under every extension and kind: each run keeps the promises of
// ReadProfileCurveFile (profile_curve_inputs.h).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fuzz/profile_curve_inputs.h"
#include "support/fuzz_replay.h"

namespace profile_curves_fuzz_replay_test {

namespace {

using ProfileCurvesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ProfileCurvesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("profile_curves");
  ASSERT_GE(seeds.size(), 10u);
  // Seeds whose curve must load; the lower-case name loads like the upper-case one.
  const std::set<std::string> loadable = {"pli_with_params.bin", "pli_wrong_kind.bin", "lg1_params_inside.bin",
                                          "h2r_plain.bin",       "tmp_pen_up.bin",     "lower_case_pli.bin",
                                          "lg1_long.bin",        "pli_old_format.bin", "pli_over_2000.bin",
                                          "pli_bezier_ends.bin"};
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadProfileCurveFile(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    if (loadable.count(name)) {
      EXPECT_TRUE(run.reached) << name << " reaches the loader";
    }
    EXPECT_FALSE(name == "dat_any.bin" && run.reached) << "no curve file: an empty curve";
    const bool beyond2000 = name == "pli_over_2000.bin" || name == "lg1_long.bin";  // 2100 records each
    EXPECT_EQ(run.cut, beyond2000) << name << ": only a file beyond 2000 records is cut";
    if (beyond2000) {
      EXPECT_EQ(run.converted, 2000) << name;
    }
    if (name == "pli_bezier_ends.bin") {
      EXPECT_EQ(run.converted, 4) << "parameter records dropped";
    }
    if (name == "dat_any.bin") {
      EXPECT_EQ(run.converted, -1);
    }
    for (uint8_t extension = 0; extension < 8; ++extension) {
      std::vector<uint8_t> other = seed;
      const uint8_t choice = uint8_t(extension | ((extension % 3) << 3));  // every extension, every kind
      other[0] = choice;
      EXPECT_TRUE(fuzzinput::ReadProfileCurveFile(other.data(), other.size()).sound) << name << " as " << int(choice);
    }
    for (size_t cut : {size_t(1), size_t(5), size_t(10), size_t(14), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::ReadProfileCurveFile(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadProfileCurveFile(flipped.data(), flipped.size()).sound) << name << " flipped";
    std::vector<uint8_t> longer = seed;
    longer.resize(seed.size() + 30000, 0x7F);
    EXPECT_TRUE(fuzzinput::ReadProfileCurveFile(longer.data(), longer.size()).sound) << name << " longer";
  }
}

}  // namespace

}  // namespace profile_curves_fuzz_replay_test
