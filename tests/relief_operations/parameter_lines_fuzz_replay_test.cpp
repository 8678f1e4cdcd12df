// Replays the seed corpus of the relief operations' parameter-line fuzz
// targets and a bit-flipped variant of every seed; each run keeps the
// promises of its input:
// - the free-form grid (fuzz/corpus/grid_surface: rows of unequal length,
//   no mark, an empty grid, broken numbers, counts beyond the table, a grid
//   past the reader's limit) through ReadGridSurfaceInput;
// - the guide-curve surface (fuzz/corpus/guide_surface: two guides with and
//   without a Z profile, markers without curves, a separator missing,
//   starts inside guides, lying and foreign profile parameters, an empty
//   profile, degenerate, single-point and crossed guides, values beyond
//   every limit, a line too long) through ReadGuideSurfaceInput;
// - the readers and writers of the twelve kinds (fuzz/corpus/
//   operation_params) through ReadOperationParamLines; a run passes through
//   all of them, so there are no further variants;
// - the surface kinds' readers, writers and computations (fuzz/corpus/
//   surface_params) through ReadSurfaceParamLines;
// - the guide curve's reader, computation, splits and writer (fuzz/corpus/
//   guide_curves) through ReadGuideCurveInput;
// - the contour fill kinds' readers, writers, computations and replays of
//   the profile relief, the mirror surface, the area smoothing, the
//   sculpting and the placed relief file (fuzz/corpus/contour_fill_params)
//   through ReadContourFillParamLines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/contour_fill_params_inputs.h"
#include "fuzz/grid_surface_inputs.h"
#include "fuzz/guide_curve_inputs.h"
#include "fuzz/guide_surface_inputs.h"
#include "fuzz/operation_params_inputs.h"
#include "fuzz/surface_params_inputs.h"
#include "support/fuzz_replay.h"

namespace parameter_lines_fuzz_replay_test {

// Every seed of the target (at least least of them), whole and flipped,
// keeps the target's promises, and each whole seed longer than bare bytes
// (below 0: every seed) reaches what reads it.
template <typename TRun>
void ExpectSeedsReachTheir(const char* readers, const char* target, size_t least, torvtest::TSeedFlip flip, TRun run,
                           long bare = -1) {
  torvtest::ExpectSeedsSound(target, least, flip, run, torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& whole) {
                               EXPECT_TRUE(whole.reached || long(seed.size()) <= bare)
                                   << name << " reaches the " << readers;
                             });
}

using GridSurfaceFuzzReplay = torvtest::TFuzzReplayTest;
using GuideSurfaceFuzzReplay = torvtest::TFuzzReplayTest;
using OperationParamsFuzzReplay = torvtest::TFuzzReplayTest;
using SurfaceParamsFuzzReplay = torvtest::TFuzzReplayTest;
using GuideCurveFuzzReplay = torvtest::TFuzzReplayTest;
using ContourFillParamsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(GridSurfaceFuzzReplay, SeedsAndTheirVariantsStaySound) {
  ExpectSeedsReachTheir("reader", "grid_surface", 10u, {1, 7, 0x5A}, fuzzinput::ReadGridSurfaceInput);
}

TEST_F(GuideSurfaceFuzzReplay, SeedsAndTheirVariantsStaySound) {
  ExpectSeedsReachTheir("reader", "guide_surface", 10u, {1, 7, 0x5A}, fuzzinput::ReadGuideSurfaceInput);
}

TEST_F(OperationParamsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  ExpectSeedsReachTheir("readers", "operation_params", 8u, {1, 5, 0xA5}, fuzzinput::ReadOperationParamLines);
}

// An empty seed has no line to read.
TEST_F(SurfaceParamsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  ExpectSeedsReachTheir("readers", "surface_params", 8u, {1, 5, 0xA5}, fuzzinput::ReadSurfaceParamLines, 0);
}

// A seed of its choice byte alone has no curve to read.
TEST_F(GuideCurveFuzzReplay, SeedsAndTheirVariantsStaySound) {
  ExpectSeedsReachTheir("reader", "guide_curves", 8u, {2, 5, 0xA5}, fuzzinput::ReadGuideCurveInput, 1);
}

TEST_F(ContourFillParamsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  ExpectSeedsReachTheir("readers", "contour_fill_params", 8u, {1, 5, 0xA5}, fuzzinput::ReadContourFillParamLines, 0);
}

}  // namespace parameter_lines_fuzz_replay_test
