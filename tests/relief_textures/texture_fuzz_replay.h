// The replay shared by the texture targets that run a kind into the fuzz
// test relief (fuzz/relief_replay_inputs.h): every seed of the target and a
// bit-flipped variant of it keep the relief's size and grid, every seed
// reaches its kind's line, and the seeds together reach every kind.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/relief_replay_inputs.h"
#include "support/fuzz_replay.h"

namespace texturereplay {

struct TTextureReplay {
  const char* target;   // the corpus folder
  size_t fewestSeeds;
  size_t kinds;         // the kinds the seeds must reach together
  const char* kindNames;
  bool freshScript = false;     // each seed starts with a fresh headless script
  bool damagedLines = false;    // seeds named "no_line_..." replay without a line
};

template <typename TRunInput>
void ExpectTextureSeedsSound(const TTextureReplay& t, TRunInput runInput) {
  const auto seeds = torvtest::ReadCorpusSeeds(t.target);
  ASSERT_GE(seeds.size(), t.fewestSeeds);
  std::set<int> kinds;
  for (const auto& [name, seed] : seeds) {
    if (t.freshScript) fuzzinput::StartFuzzInput();
    const fuzzinput::TReliefReplayRun run = runInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    // A seed kept from a fuzz run whose line is damaged ("no_line_...")
    // replays the kind from the values a missing line gives.
    if (!t.damagedLines || name.rfind("no_line_", 0) != 0) {
      EXPECT_TRUE(run.lineRead) << name << " reaches its kind's line";
    }
    kinds.insert(run.kind);
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {7, 11, 0x5A});
    EXPECT_TRUE(runInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_EQ(kinds.size(), t.kinds) << t.kindNames;
}

}  // namespace texturereplay
