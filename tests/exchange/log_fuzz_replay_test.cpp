// Replays the seed corpus of the laser project text fuzz target
// (fuzz/corpus/log), plus cut and bit-flipped variants of each seed: the
// reader keeps the layer file's records and appends whole blocks and
// records with finite points.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/log_inputs.h"
#include "support/arc_sampler.h"
#include "support/fuzz_replay.h"

namespace log_fuzz_replay_test {

namespace {

using LogFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(LogFuzzReplay, SeedsAndTheirVariantsAppendSoundRecords) {
  TFreshArcSampler sampler;
  const std::map<std::string, size_t> blocks = {{"tools_arcs.log", 2}, {"curves.log", 1}, {"bad.log", 1}};
  torvtest::ExpectSeedsSound(
      "log", 3, {4, 9, 0x15}, fuzzinput::ReadLogInput,
      [](size_t size) { return std::vector<size_t>{5, size / 2, size - 1}; },
      [&](const std::string& name, const std::vector<uint8_t>&, const fuzzinput::TLogInputRun& run) {
        SCOPED_TRACE(name);
        EXPECT_GT(run.records, 0u);
        if (blocks.count(name) != 0) {
          EXPECT_EQ(run.blocks, blocks.at(name));
        }
      });
}

}  // namespace

}  // namespace log_fuzz_replay_test
