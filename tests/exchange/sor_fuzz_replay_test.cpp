// Replays the seed corpus of the SOR fuzz target (fuzz/corpus/sor), plus cut
// and bit-flipped variants of each seed: the reader ends with one of its
// results and writes whole records of its four kinds with finite points.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/sor_inputs.h"
#include "support/arc_sampler.h"
#include "support/fuzz_replay.h"

namespace sor_fuzz_replay_test {

namespace {

using SorFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(SorFuzzReplay, SeedsAndTheirVariantsWriteSoundRecords) {
  TFreshArcSampler sampler;
  const std::map<std::string, uint8_t> results = {{"engraving.sor", kSorOk}, {"calls.sor", kSorOk},
                                                  {"arcs_corners.sor", kSorOk}, {"broken.sor", kSorNestedPr},
                                                  {"deep.sor", kSorTooLarge}};
  torvtest::ExpectSeedsSound(
      "sor", 5, {5, 11, 0x15}, fuzzinput::ReadSorInput,
      [](size_t size) { return std::vector<size_t>{9, size / 2, size - 1}; },
      [&](const std::string& name, const std::vector<uint8_t>&, const fuzzinput::TSorInputRun& run) {
        SCOPED_TRACE(name);
        if (results.count(name) != 0) {
          EXPECT_EQ(run.result, results.at(name));
        }
        if (run.result == kSorOk) {
          EXPECT_GT(run.records, 0u);
        }
      });
}

}  // namespace

}  // namespace sor_fuzz_replay_test
