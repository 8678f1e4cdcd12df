// Replays the seed corpus of the layer machining fuzz target (fuzz/corpus/
// layer_machining), plus cut and bit-flipped variants and the other tool
// choices of each seed: whole records out, no cut below the tool's depth,
// the layer file unchanged, merged object numbers in range.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fuzz/layer_machining_inputs.h"
#include "support/fuzz_replay.h"

namespace layer_machining_fuzz_replay_test {

namespace {

using LayerMachiningFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(LayerMachiningFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  // What each seed machines and merges as it stands.
  struct TOutcome {
    bool cuts;  // 3D points in the output
    int32_t merged;
  };
  const std::map<std::string, TOutcome> outcome = {{"outside.bin", {true, 2}},
                                                   {"properties.bin", {true, 2}},
                                                   {"on_the_line.bin", {true, 0}},
                                                   {"long_contour.bin", {true, 1}},
                                                   {"v_cutter.bin", {false, 0}},
                                                   // an outside cut-out, then drawn 3D points
                                                   // at z 16.9 and -1e23 in an unmarked contour
                                                   {"climbing_depth.bin", {true, 1}},
                                                   // milled on the line through a point at y NaN:
                                                   // left out, nothing else in the layer; its
                                                   // section names one object twice: merged once
                                                   {"not_finite_point.bin", {false, 3}}};
  torvtest::ExpectTracedSeedsSound(
      "layer_machining", 7u,
      [](size_t n) {
        return std::vector<size_t>{3, 9, n / 3, n / 2, n - 1};
      },
      {5, 7, 0xA5}, fuzzinput::MachineLayerInput,
      [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
        const auto known = outcome.find(name);
        if (known != outcome.end()) {
          const std::string out = fuzzinput::ReadScratchFile("OUT.TMP");
          bool cuts = false;
          for (size_t i = 0; i + 13 <= out.size(); i += 13) cuts = cuts || uint8_t(out[i]) == kRec3DPoint;
          EXPECT_EQ(cuts, known->second.cuts);
          EXPECT_EQ(run.merged, known->second.merged);
        }
      },
      torvtest::ChoicesBelow(16));
}

}  // namespace

}  // namespace layer_machining_fuzz_replay_test
