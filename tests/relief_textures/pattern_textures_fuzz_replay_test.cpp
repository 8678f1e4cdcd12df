// Replays the seed corpus of the masonry and woven grid target
// (fuzz/corpus/pattern_textures: hostile RMAUER and GITTER lines, open and
// far contours, a missing or flat profile, a damaged line over a grid
// reaching far beyond the relief, a masonry of millions of records around
// it) and a bit-flipped variant of every seed:
// each run keeps the promises of RunPatternTextureInput
// (pattern_texture_inputs.h) and every kind is reached.
#include <gtest/gtest.h>

#include "fuzz/pattern_texture_inputs.h"
#include "relief_textures/texture_fuzz_replay.h"
#include "support/fuzz_replay.h"

namespace pattern_textures_fuzz_replay_test {

namespace {

using PatternTexturesFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(PatternTexturesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  texturereplay::ExpectTextureSeedsSound(
      {"pattern_textures", 11, 2, "masonry and grid", false, true},
      fuzzinput::RunPatternTextureInput);
}

}  // namespace

}  // namespace pattern_textures_fuzz_replay_test
