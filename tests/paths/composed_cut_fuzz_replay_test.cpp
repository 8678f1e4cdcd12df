// Replays the seed corpus of the composed cut fuzz target (fuzz/corpus/
// composed_cut): each seed's contour, cut with its steps in its order and
// written as an NC program, keeps every rule of the composed check; the
// seeds of the square in every order of passes, tab and lead each apply
// or refuse every step they name. Cut and bit-flipped variants keep the
// promises too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/composed_cut_inputs.h"
#include "support/composed_cut_check.h"
#include "support/fuzz_replay.h"

namespace composed_cut_fuzz_replay_test {

namespace {

using ComposedCutFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ComposedCutFuzzReplay, EverySeedKeepsTheRulesOfTheComposedCheck) {
  const auto seeds = torvtest::ReadCorpusSeeds("composed_cut");
  ASSERT_GE(seeds.size(), 15u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TComposedCutRun run = fuzzinput::ComposeCutInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault << "\n" << fuzzinput::ReadScratchFile(fuzzinput::kComposedCutProgram);
    EXPECT_GT(run.moves, 8u) << "the program was read back";
    // The square's seeds name their steps: each is applied or refused.
    if (name.rfind("square_", 0) == 0) {
      const std::string order = name.substr(7, name.size() - 7 - 4);
      EXPECT_EQ(run.steps.size() + run.refused.size(), order.size()) << run.steps << " / " << run.refused;
      EXPECT_EQ(run.steps.substr(0, 1), order.substr(0, 1)) << "the first step always applies";
    }
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(3), size_t(8), seed.size() - 2}, {1, 5, 0x5A},
                                       fuzzinput::ComposeCutInput);
  }
}

// The C++ reader gives the moves node's reader gives for the blocks the
// dialects write: modal motion and feed, arcs with their centre, the
// spindle's state, block numbers and comments passed over.
TEST(ComposedCutReader, ReadsPlainBlocksAsAControlRunsThem) {
  const std::string program =
      "%\r\nN10 (COMPOSE) G90\r\nN20 G0 X10 Y5 Z5\r\nN30 S12000 M3\r\nN40 G1 Z-1 F500\r\nN50 X20 F4000\r\n"
      "N60 G3 X30 Y15 I0 J10 ; arc\r\nN70 Y20\r\nN80 G0 Z5 M5\r\nN90 M30\r\n";
  const std::vector<torvtest::TCutMove> moves = torvtest::ParseCutMoves(program);
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_EQ(moves[0].motion, "G0");
  EXPECT_FALSE(moves[0].spindleOn);
  EXPECT_EQ(moves[1].motion, "G1");
  EXPECT_DOUBLE_EQ(moves[1].z, -1);
  EXPECT_DOUBLE_EQ(moves[1].feed, 500);
  EXPECT_TRUE(moves[1].spindleOn);
  EXPECT_DOUBLE_EQ(moves[2].x, 20);
  EXPECT_DOUBLE_EQ(moves[2].feed, 4000);
  EXPECT_TRUE(moves[3].arc);
  EXPECT_DOUBLE_EQ(moves[3].cx, 20);
  EXPECT_DOUBLE_EQ(moves[3].cy, 15);
  EXPECT_EQ(moves[4].motion, "G3") << "axis words alone repeat the modal motion";
  EXPECT_DOUBLE_EQ(moves[4].y, 20);
  EXPECT_DOUBLE_EQ(moves[4].x, 30);
  EXPECT_FALSE(moves[5].spindleOn);
  EXPECT_DOUBLE_EQ(moves[5].z, 5);
}

// A tab round a corner is given as one stretch a side; the raised run along
// each side lies on its own stretch and is no level above the cut.
TEST(ComposedCutTabs, ATabRoundACornerStandsOnBothSides) {
  torvtest::TComposedCutJob job;
  job.outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
  job.finalZ = -2;
  job.passDepth = 2;
  job.feedZ = 100;
  job.tabs = {{{36, 0}, {40, 0}, -1}, {{40, 0}, {40, 2}, -1}};
  auto move = [](const char* motion, double x, double y, double z, double feed) {
    torvtest::TCutMove m;
    m.motion = motion;
    m.x = x, m.y = y, m.z = z, m.feed = feed;
    m.spindleOn = true;
    return m;
  };
  const std::vector<torvtest::TCutMove> moves = {
      move("G0", 0, 0, 5, 0),       move("G1", 0, 0, -2, 100),   move("G1", 36, 0, -2, 1000),
      move("G1", 36, 0, -1, 1000),  move("G1", 40, 0, -1, 1000), move("G1", 40, 2, -1, 1000),
      move("G1", 40, 2, -2, 100),   move("G1", 40, 30, -2, 1000), move("G1", 0, 30, -2, 1000),
      move("G1", 0, 0, -2, 1000),   move("G0", 0, 0, 5, 0)};
  std::vector<std::string> faults = torvtest::CheckComposedCut(moves, job);
  EXPECT_TRUE(faults.empty()) << faults.front();
  // Cut through on the second side, the tab is found cut.
  std::vector<torvtest::TCutMove> through = moves;
  through[5].z = -2;
  through[4].z = -1;
  faults = torvtest::CheckComposedCut(through, job);
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults.front().find("cuts the tab below its top"), std::string::npos) << faults.front();
}

}  // namespace

}  // namespace composed_cut_fuzz_replay_test
