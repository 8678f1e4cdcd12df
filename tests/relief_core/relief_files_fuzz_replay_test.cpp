// Replays the seed corpus of the relief file fuzz target (fuzz/corpus/
// relief_files), plus cut, bit-flipped and longer variants of every seed,
// through the header readers, the loaders, a merge and the rescan: each run
// keeps the promises of ReadReliefFiles (relief_file_inputs.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/relief_file_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_files_fuzz_replay_test {

namespace {

// The seeds the loaders take.
const std::set<std::string> kLoadable = {"valid_16bit_3x4", "valid_float_2x3", "short_rows", "inverted_range",
                                         "merge_mode_7", "max_rows_tiny_file", "nan_steps_float",
                                         "tiny_step_rasterised"};

std::vector<std::string> SeedNames() {
  std::vector<std::string> names;
  for (const torvtest::TCorpusSeed& seed : torvtest::ReadCorpusSeeds("relief_files")) names.push_back(seed.name);
  return names;
}

TEST(ReliefFilesCorpus, HoldsEnoughSeedsAndTheLoadableOnes) {
  const std::vector<std::string> names = SeedNames();
  EXPECT_GE(names.size(), 8u);
  for (const std::string& name : kLoadable) EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

// One case per seed and part of its variants: a header that promises the
// most rows takes seconds in each variant under the sanitizers, and one case
// for all of a seed's variants would hold a single shard the longest of its
// run.
enum class TVariants { kWhole, kCuts, kFlipped, kLonger };

struct TSeedPart {
  std::string seed;
  TVariants part;
};

std::vector<TSeedPart> SeedParts() {
  std::vector<TSeedPart> parts;
  for (const std::string& name : SeedNames())
    for (TVariants part : {TVariants::kWhole, TVariants::kCuts, TVariants::kFlipped, TVariants::kLonger})
      parts.push_back({name, part});
  return parts;
}

class ReliefFilesSeedReplay : public torvtest::TFuzzReplayTest, public ::testing::WithParamInterface<TSeedPart> {};

TEST_P(ReliefFilesSeedReplay, TheSeedAndItsVariantsStaySound) {
  const std::string& name = GetParam().seed;
  std::vector<uint8_t> seed;
  bool found = false;
  for (torvtest::TCorpusSeed& s : torvtest::ReadCorpusSeeds("relief_files"))
    if (s.name == name) {
      seed = std::move(s.bytes);
      found = true;
    }
  ASSERT_TRUE(found);
  switch (GetParam().part) {
    case TVariants::kWhole: {
      const auto whole = fuzzinput::ReadReliefFiles(seed.data(), seed.size());
      EXPECT_TRUE(whole.sound) << torvtest::FaultOf(whole);
      if (kLoadable.count(name)) {
        EXPECT_TRUE(whole.reached) << "the seed reaches the loaders";
      }
      break;
    }
    case TVariants::kCuts: {
      const auto cuts = torvtest::SeedCuts({0, 64, 127, 128, 129, torvtest::kAllButLast});
      for (size_t cut : cuts(seed.size())) {
        if (cut >= seed.size()) continue;
        const auto cutRun = fuzzinput::ReadReliefFiles(seed.data(), cut);
        EXPECT_TRUE(cutRun.sound) << "cut " << cut << ": " << torvtest::FaultOf(cutRun);
      }
      break;
    }
    case TVariants::kFlipped:
      torvtest::ExpectCutAndFlippedSound(seed, {}, {1, 7, 0xA5}, fuzzinput::ReadReliefFiles);
      break;
    case TVariants::kLonger: {
      std::vector<uint8_t> longer = seed;
      longer.resize(seed.size() + 5000, 0x7F);
      EXPECT_TRUE(fuzzinput::ReadReliefFiles(longer.data(), longer.size()).sound) << "longer";
      break;
    }
  }
}

const char* const kPartNames[] = {"Whole", "Cuts", "Flipped", "Longer"};

INSTANTIATE_TEST_SUITE_P(Seeds, ReliefFilesSeedReplay, ::testing::ValuesIn(SeedParts()),
                         [](const ::testing::TestParamInfo<TSeedPart>& info) {
                           std::string name = info.param.seed;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + kPartNames[int(info.param.part)];
                         });

}  // namespace

}  // namespace relief_files_fuzz_replay_test
