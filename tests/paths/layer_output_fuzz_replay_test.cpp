// Replays the seed corpus of the layer output fuzz target (fuzz/corpus/
// layer_output), plus cut and bit-flipped variants and the other choices of
// each seed: the output holds whole records, error 100 goes with an empty
// output, and the layer files and the text job stay but for the texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "fuzz/layer_output_inputs.h"
#include "support/font_fuzz_replay.h"

namespace layer_output_fuzz_replay_test {

namespace {

using LayerOutputFuzzReplay = torvtest::TFuzzFontReplayTest;

TEST_F(LayerOutputFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  // The error code each seed ends with as it stands (1010: layer 0 of the
  // lying seed holds a part record and is refused; 1011: the marked seed's
  // square is machined with a tool without depth per pass, whose note reads
  // the message file, which the harness does not open).
  const std::map<std::string, int32_t> outcome = {{"all_layers.bin", 0}, {"open_block.bin", 0},
                                                  {"lying_counts.bin", 1010}, {"conflict.bin", 1},
                                                  {"marked.bin", 1011},      {"text_only.bin", 0}};
  torvtest::ExpectTracedSeedsSound(
      "layer_output", 6u,
      [](size_t n) {
        return std::vector<size_t>{3, 9, n / 3, n / 2, n - 1};
      },
      {5, 7, 0xA5}, fuzzinput::AssembleLayerInput,
      [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
        const auto known = outcome.find(name);
        if (known != outcome.end()) {
          EXPECT_EQ(run.errorCode, known->second);
          if (known->second != 1) {
            EXPECT_GT(run.outputRecords, 0u);
          }
        }
      },
      torvtest::ChoicesBelow(8));
}

// The text-only seed with tools: the header goes before the glyphs, and the
// serial number of its first line advances in the job.
TEST_F(LayerOutputFuzzReplay, TextOnlySeedAdvancesItsSerialNumber) {
  for (const auto& [name, seed] : torvtest::ReadCorpusSeeds("layer_output")) {
    if (name != "text_only.bin") continue;
    ASSERT_TRUE(fuzzinput::AssembleLayerInput(seed.data(), seed.size()).sound);
    const std::string job = fuzzinput::ReadScratchFile("HS01.TMP");
    ASSERT_GE(job.size(), size_t(kTextJobHeadBytes + 57 + 6));
    EXPECT_EQ(job.substr(kTextJobHeadBytes + 57, 6), std::string("\x05" "A\x08" "100", 6));
    const std::string out = fuzzinput::ReadScratchFile("OUT.TMP");
    ASSERT_GT(out.size(), 13u * 14u);
    EXPECT_EQ(uint8_t(out[0]), kRecMinCorner);
    EXPECT_EQ(uint8_t(out[out.size() - 13]), kRecPathEnd);
  }
}

}  // namespace

}  // namespace layer_output_fuzz_replay_test
