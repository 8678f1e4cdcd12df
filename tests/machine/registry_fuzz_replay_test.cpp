// Replays the seeds of the registry file target (fuzz/corpus/registry),
// cut and bit-flipped, through ReadRegistryInput, and checks what the
// WinPC-NC hand-over takes from them: a value ends at any line end (a
// carriage return once stayed in the install path) and the path keeps at
// most 255 characters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/registry_inputs.h"
#include "support/fuzz_replay.h"

namespace registry_fuzz_replay_test {

namespace {

using RegistryFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(RegistryFuzzReplay, SeedsAndTheirVariantsGiveWholeValues) {
  const auto seeds = torvtest::ReadCorpusSeeds("registry");
  ASSERT_GE(seeds.size(), 3u);
  const std::map<std::string, std::string> paths = {
      {"winpcnc.txt", "C:\\WinPCNC\\WINPCNC.EXE"},
      {"carriage_return_in_value.txt", "C:\\WinPCNC\\WINPCNC.EXE"},
      {"long_value.txt", "C:\\" + std::string(252, 'A')},
  };
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadRegistryInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.found) << name << " did not reach the reader";
    if (paths.count(name) != 0) {
      EXPECT_EQ(ReadWinPcNcInstallPath(), paths.at(name)) << name;
    }
    EXPECT_TRUE(fuzzinput::ReadRegistryInput(seed.data(), seed.size() / 2).sound) << name << " cut";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, 11, 0x20});
    EXPECT_TRUE(fuzzinput::ReadRegistryInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  const std::string none = "HKEY_CURRENT_USER\\Software\\Other\\EXEPath=C:\\X.EXE\r\n";
  const auto run = fuzzinput::ReadRegistryInput(reinterpret_cast<const uint8_t*>(none.data()), none.size());
  EXPECT_TRUE(run.sound);
  EXPECT_FALSE(run.found) << "a value the file does not name";
  EXPECT_EQ(ReadWinPcNcInstallPath(), "");
}

}  // namespace

}  // namespace registry_fuzz_replay_test
