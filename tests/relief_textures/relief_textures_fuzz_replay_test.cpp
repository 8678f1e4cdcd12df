// Replays the seed corpus of the relief textures' fuzz target (fuzz/corpus/
// relief_textures: hostile property lines, far and long contours, tiny
// periods, hostile cap axes, hostile ellipse, hammer and ornament lines,
// spacings and radii) and a bit-flipped variant of every seed: each
// run keeps the promises of RunTextureInput (relief_texture_inputs.h), and
// every kind is reached with a line of its own.
#include <gtest/gtest.h>

#include "fuzz/relief_texture_inputs.h"
#include "relief_textures/texture_fuzz_replay.h"
#include "support/fuzz_replay.h"

namespace relief_textures_fuzz_replay_test {

namespace {

using ReliefTexturesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefTexturesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  texturereplay::ExpectTextureSeedsSound(
      {"relief_textures", 8, 7, "sand, chain, cord, caps, ellipse, hammer and ornaments"},
      fuzzinput::RunTextureInput);
}

}  // namespace

}  // namespace relief_textures_fuzz_replay_test
