// Replays the seeds of the DXF face target (corpus/dxf_faces), each also cut
// and bit-flipped.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/dxf_face_inputs.h"
#include "support/fuzz_replay.h"

namespace dxf_face_fuzz_replay_test {

namespace {

using DxfFaceFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(DxfFaceFuzzReplay, HostileInputsGiveWholeFaceFiles) {
  // faces 2, triangle 1, cut 1, bad corner 1, crlf 1.
  EXPECT_EQ(torvtest::SoundSeedsTotal("dxf_faces", 5u, {5, 13, 0x11}, fuzzinput::RunDxfFaceReader,
                                      torvtest::SeedCuts({1, 40, torvtest::kHalfSeed, torvtest::kAllButLast}),
                                      [](const auto& whole) { return whole.faces; }),
            6)
      << "the seeds reach the reader";
}

}  // namespace

}  // namespace dxf_face_fuzz_replay_test
