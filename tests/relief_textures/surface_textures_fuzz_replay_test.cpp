// Replays the seed corpus of the surface effect's and the segment area's
// fuzz target (fuzz/corpus/surface_textures: walls, base faces and the
// relief form turned and levelled, hostile numbers and pen-up marks; lines
// with fill, tiny and far segments, a standard and a missing profile) and a
// bit-flipped variant of every seed: each run keeps the promises of
// RunSurfaceTextureInput (surface_texture_inputs.h), and both kinds are
// reached with a line of their own.
#include <gtest/gtest.h>

#include "fuzz/surface_texture_inputs.h"
#include "relief_textures/texture_fuzz_replay.h"
#include "support/fuzz_replay.h"

namespace surface_textures_fuzz_replay_test {

namespace {

using SurfaceTexturesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(SurfaceTexturesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  texturereplay::ExpectTextureSeedsSound(
      {"surface_textures", 10, 2, "the surface effect and the segment area", true},
      fuzzinput::RunSurfaceTextureInput);
}

}  // namespace

}  // namespace surface_textures_fuzz_replay_test
