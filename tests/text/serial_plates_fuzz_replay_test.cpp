// Replays the seed corpus of the serial plates fuzz target
// (fuzz/corpus/serial_plates) and cut variants of each seed: every run keeps
// its promises (plates within the count, whole line records, no line above
// 100 characters, whole borders, a cell walk that ends).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/serial_plates_inputs.h"
#include "support/font_fuzz_replay.h"

namespace serial_plates_fuzz_replay_test {

namespace {

using SerialPlatesFuzzReplay = torvtest::TFuzzFontReplayTest;

TEST_F(SerialPlatesFuzzReplay, SeedsAndTheirCutsKeepThePromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("serial_plates");
  ASSERT_GE(seeds.size(), 9u);
  // Plates made by each seed (the layout decides how many fit).
  const std::map<std::string, int32_t> plates = {
      {"rooms_template.bin", 16}, {"plates_by_file.bin", 3},     {"nan_sizes.bin", 0},
      {"counts_out_of_range.bin", 0}, {"long_lines.bin", 4},    {"digit_marker.bin", 16},
      {"many_small.bin", 900},    {"empty_file.bin", 1},         {"tall_block.bin", 0}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TSerialPlatesRun run = fuzzinput::RunSerialPlatesInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const auto known = plates.find(name);
    ASSERT_NE(known, plates.end()) << "a seed without its outcome";
    EXPECT_EQ(known->second, run.plates);
    EXPECT_GE(run.cells, 1);
    for (size_t cut : {size_t(240), size_t(241), seed.size() / 2 + 120}) {
      if (cut >= seed.size()) continue;
      const fuzzinput::TSerialPlatesRun part = fuzzinput::RunSerialPlatesInput(seed.data(), cut);
      EXPECT_TRUE(part.sound) << cut << ": " << part.fault;
    }
  }
}

}  // namespace

}  // namespace serial_plates_fuzz_replay_test
