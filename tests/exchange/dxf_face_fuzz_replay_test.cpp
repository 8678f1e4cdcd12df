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
  const auto seeds = torvtest::ReadCorpusSeeds("dxf_faces");
  ASSERT_GE(seeds.size(), 5u);
  int64_t faces = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunDxfFaceReader(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    faces += whole.faces;
    for (size_t cut : {size_t(1), size_t(40), seed.size() / 2, seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunDxfFaceReader(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {5, 13, 0x11});
    EXPECT_TRUE(fuzzinput::RunDxfFaceReader(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  // faces 2, triangle 1, cut 1, bad corner 1, crlf 1.
  EXPECT_EQ(faces, 6) << "the seeds reach the reader";
}

}  // namespace

}  // namespace dxf_face_fuzz_replay_test
