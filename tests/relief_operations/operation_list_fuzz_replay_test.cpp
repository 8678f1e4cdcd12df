// Replays the seed corpus of the operation list fuzz target (fuzz/corpus/
// operation_list) and a bit-flipped variant of every seed through the list
// window and the list services: each run keeps the promises of
// ReadOperationListInput (operation_list_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/operation_list_inputs.h"
#include "relief/core/relief_layer.h"
#include "support/fuzz_replay.h"

namespace operation_list_fuzz_replay_test {

namespace {

class OperationListFuzzReplay : public torvtest::TFuzzReplayTest {
 protected:
  void TearDown() override {
    OperationListFile = kept_;
    torvtest::TFuzzReplayTest::TearDown();
  }
  std::string kept_ = OperationListFile;
};

TEST_F(OperationListFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("operation_list");
  ASSERT_GE(seeds.size(), 6u);
  int described = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadOperationListInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    described += run.reached ? 1 : 0;
    for (const size_t step : {size_t(3), size_t(7)}) {
      const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, step, 0xA5});
      EXPECT_TRUE(fuzzinput::ReadOperationListInput(flipped.data(), flipped.size()).sound) << name << " flipped";
    }
  }
  EXPECT_GE(described, 4) << "most seeds reach the descriptions of their operations";
}

}  // namespace

}  // namespace operation_list_fuzz_replay_test
