// Replays the seed corpus of the braided strands' fuzz target (fuzz/corpus/
// weave_paths: hostile RWEAVE, RWEAS1 and RSCHNE lines, flat profiles,
// degenerate, coinciding, far and not finite path records, a damaged store
// over contours of damaged points) and a bit-flipped variant of every seed:
// each run keeps the promises of RunWeaveInput (weave_path_inputs.h), and
// every kind is reached with a line of its own.
#include <gtest/gtest.h>

#include "fuzz/weave_path_inputs.h"
#include "relief_textures/texture_fuzz_replay.h"
#include "support/fuzz_replay.h"

namespace weave_paths_fuzz_replay_test {

namespace {

using WeavePathsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(WeavePathsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  // A seed kept from a fuzz run for its paths whose store is damaged
  // ("no_line_...": object 1's line holds no kind, its kind's line follows
  // as a second line, which the store's readers pass over) replays the kind
  // from the values a missing line gives.
  texturereplay::ExpectTextureSeedsSound(
      {"weave_paths", 12, 4, "the cross sections, the strand, the spiral and the builders", false, true},
      fuzzinput::RunWeaveInput);
}

}  // namespace

}  // namespace weave_paths_fuzz_replay_test
