// Replays the seed corpus of the machine run fuzz target (fuzz/corpus/
// machine_run), plus cut and bit-flipped variants and other machine types
// and tool length methods of each seed: preparation, preview and a run on
// the empty driver keep their promises.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fuzz/machine_run_inputs.h"
#include "support/fuzz_replay.h"

namespace machine_run_fuzz_replay_test {

namespace {

class MachineRunFuzzReplay : public torvtest::TFuzzProgramReplayTest {};

TEST_F(MachineRunFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("machine_run");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::RunMachineInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    EXPECT_EQ(run.jobState, 0) << "every seed reaches the run";
    EXPECT_EQ(run.elementCount, 2);
    torvtest::ExpectCutAndFlippedSound(
        seed, {size_t(0), size_t(100), sizeof(TMachineRecord), sizeof(TMachineRecord) + 13 * 14 + 5, seed.size() - 1},
        {3, 11, 0x5A}, fuzzinput::RunMachineInput);
    for (uint8_t type : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 200}) {
      std::vector<uint8_t> other = seed;
      other[0] = type;
      other[395] = uint8_t(type % 5);  // tool length methods 0 to 4
      const auto otherRun = fuzzinput::RunMachineInput(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "type " << int(type) << ": " << otherRun.fault;
    }
  }
}

// The type-3 seed writes its program in dialect 9 under the name it gives
// (kept to letters and digits), with the rotary axis in degrees.
TEST_F(MachineRunFuzzReplay, TheNcFileSeedWritesItsProgram) {
  const auto seeds = torvtest::ReadCorpusSeeds("machine_run");
  bool found = false;
  for (const auto& [name, seed] : seeds) {
    if (name.find("nc_dialect9_rotary") == std::string::npos) continue;
    found = true;
    const auto run = fuzzinput::RunMachineInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const std::string text = fuzzinput::ReadScratchFile("PROG1NC");
    EXPECT_NE(text.find("PROGEND\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MOVEABS"), std::string::npos) << text;
  }
  EXPECT_TRUE(found);
}

}  // namespace

}  // namespace machine_run_fuzz_replay_test
