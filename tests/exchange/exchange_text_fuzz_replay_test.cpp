// Replays the seed corpus of the ASCII vector, EPS/AI and WMF fuzz targets
// (fuzz/corpus/ascii_vectors, eps_ai, wmf), plus cut and bit-flipped
// variants of each seed: every reader ends and leaves only sound records,
// and each seed gives what it was made to show. The EPS/AI and WMF seeds go
// through the file imports too, as their file targets read them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/exchange_text_inputs.h"
#include "support/fuzz_replay.h"

namespace exchange_text_fuzz_replay_test {

namespace {

using TRunOf = fuzzinput::TExchangeTextRun (*)(const uint8_t*, size_t);

fuzzinput::TExchangeTextRun RunEps(const uint8_t* data, size_t size) { return fuzzinput::ReadEpsAiInput(data, size); }

// Records of both readings (3 curve steps and 0): the operators' seed 22
// each (the path after the trailer not read). The file import keeps what
// the reader keeps.
const std::map<std::string, size_t> kEpsAiSeedRecords = {{"operators.eps", 44},
                                                         {"operands_on_two_lines.eps", 0},
                                                         {"bad_number.eps", 4},
                                                         {"pdf_head.eps", 0},
                                                         {"ps2ai_of_hp2xx.ai", 172}};

const std::map<std::string, size_t> kWmfSeedRecords = {
    {"inkscape.wmf", 145}, {"inkscape_plain.wmf", 145}, {"libreoffice.wmf", 190}, {"libreoffice_disk.wmf", 190},
    {"size_zero_record.wmf", 2}, {"counts_past_record.wmf", 5}, {"ends_inside_record.wmf", 2},
    // A fuzzer's find: a point at -32768 units, whose float lies a hair
    // beyond the unit's reach in double.
    {"point_at_the_range_end.wmf", 79}};

class ExchangeTextFuzzReplay : public torvtest::TFuzzReplayTest {
 protected:
  // Every seed and its variants sound; the records of each seed by name.
  void Replay(const char* target, TRunOf run, const std::map<std::string, size_t>& records) {
    const auto seeds = torvtest::ReadCorpusSeeds(target);
    ASSERT_GE(seeds.size(), records.size());
    for (const auto& [name, seed] : seeds) {
      SCOPED_TRACE(std::string(target) + "/" + name);
      const fuzzinput::TExchangeTextRun whole = run(seed.data(), seed.size());
      EXPECT_TRUE(whole.sound);
      if (records.count(name) != 0) {
        EXPECT_EQ(whole.records, records.at(name));
      } else {
        ADD_FAILURE() << "a seed without its expected count (it gives " << whole.records << ")";
      }
      for (size_t cut : {size_t(1), size_t(7), size_t(30), seed.size() / 2, seed.size() - 1}) {
        if (cut >= seed.size()) continue;
        EXPECT_TRUE(run(seed.data(), cut).sound) << "cut at " << cut;
      }
      for (uint8_t mask : {uint8_t(0x15), uint8_t(0x80), uint8_t(0xFF)}) {
        std::vector<uint8_t> flipped = seed;
        for (size_t i = 3; i < flipped.size(); i += 7) flipped[i] ^= mask;
        EXPECT_TRUE(run(flipped.data(), flipped.size()).sound) << "flipped with " << int(mask);
      }
    }
  }
};

TEST_F(ExchangeTextFuzzReplay, AsciiVectorSeeds) {
  // The tool block gives 22 records (F0 none, W3 three); the stop keeps two;
  // the long line gives four; of the line forms three lines make records
  // before the bad one.
  Replay("ascii_vectors", fuzzinput::ReadAsciiVectorInput,
         {{"tool_block.txt", 22}, {"two_values.txt", 2}, {"long_line.txt", 4}, {"line_forms.txt", 3}});
}

TEST_F(ExchangeTextFuzzReplay, EpsAiSeeds) { Replay("eps_ai", RunEps, kEpsAiSeedRecords); }

TEST_F(ExchangeTextFuzzReplay, EpsAiFileSeeds) {
  // The PDF head is refused before the reading, so it keeps nothing either.
  Replay("eps_ai", fuzzinput::ReadEpsAiFileInput, kEpsAiSeedRecords);
}

TEST_F(ExchangeTextFuzzReplay, WmfSeeds) { Replay("wmf", fuzzinput::ReadWmfInput, kWmfSeedRecords); }

TEST_F(ExchangeTextFuzzReplay, WmfFileSeeds) { Replay("wmf", fuzzinput::ReadWmfFileInput, kWmfSeedRecords); }

}  // namespace

}  // namespace exchange_text_fuzz_replay_test
