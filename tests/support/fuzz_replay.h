// The replay of the fuzz targets' seed corpus in ordinary tests: the seeds
// of a target, and a work folder prepared as the targets prepare theirs
// (headless window, settings loaded), put back when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/program_state.h"
#include "fuzz/fuzz_inputs.h"
#include "support/host_files.h"
#include "support/reader_state.h"
#include "support/work_folder.h"

namespace torvtest {

struct TCorpusSeed {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The seeds of fuzz/corpus/<target>, in the order the folder lists them.
inline std::vector<TCorpusSeed> ReadCorpusSeeds(const std::string& target) {
  std::vector<TCorpusSeed> seeds;
  const std::filesystem::path dir = std::filesystem::path(TORV_SOURCE_DIR) / "fuzz" / "corpus" / target;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string bytes = ReadHostFile(entry.path());
    seeds.push_back({entry.path().filename().string(), std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  return seeds;
}

// Which bytes of a seed a replay flips: every step-th from first, by mask.
struct TSeedFlip {
  size_t first;
  size_t step;
  uint8_t mask;
};

inline std::vector<uint8_t> FlippedSeed(const std::vector<uint8_t>& seed, TSeedFlip flip) {
  std::vector<uint8_t> flipped = seed;
  for (size_t i = flip.first; i < flipped.size(); i += flip.step) flipped[i] ^= flip.mask;
  return flipped;
}

// The first broken promise of a run (its record's fault); empty for a
// record that names none.
template <typename TText>
std::string PromiseText(const TText& text) {
  if constexpr (std::is_pointer_v<TText>) return text == nullptr ? "" : text;
  else return std::string(text);
}
template <typename TRun>
std::string FaultOf(const TRun& run) {
  if constexpr (requires { run.fault; }) return PromiseText(run.fault);
  else return "";
}

// The seed cut short at each of cuts below its size, and the seed flipped,
// keep the target's promises: run(data, size) gives the target's run, with
// its sound and its fault.
template <typename TRun>
void ExpectCutAndFlippedSound(const std::vector<uint8_t>& seed, const std::vector<size_t>& cuts, TSeedFlip flip,
                              TRun run) {
  for (size_t cut : cuts) {
    if (cut >= seed.size()) continue;
    const auto cutRun = run(seed.data(), cut);
    EXPECT_TRUE(cutRun.sound) << "cut " << cut << ": " << FaultOf(cutRun);
  }
  const std::vector<uint8_t> flipped = FlippedSeed(seed, flip);
  const auto flippedRun = run(flipped.data(), flipped.size());
  EXPECT_TRUE(flippedRun.sound) << "flipped: " << FaultOf(flippedRun);
}

// The seed with its first byte (the target's choice of kind or dialect)
// set to each of choices keeps the target's promises; an empty seed has no
// first byte to set.
template <typename TRun>
void ExpectChoicesSound(const std::vector<uint8_t>& seed, const std::vector<uint8_t>& choices, TRun run,
                        const char* what = "choice") {
  if (seed.empty()) return;
  for (uint8_t choice : choices) {
    std::vector<uint8_t> other = seed;
    other[0] = choice;
    const auto otherRun = run(other.data(), other.size());
    EXPECT_TRUE(otherRun.sound) << what << " " << int(choice) << ": " << FaultOf(otherRun);
  }
}

// The choices 0, step, 2 step, ... below end.
inline std::vector<uint8_t> ChoicesBelow(int end, int step = 1) {
  std::vector<uint8_t> choices;
  for (int choice = 0; choice < end; choice += step) choices.push_back(uint8_t(choice));
  return choices;
}

// The cuts of a seed that follow its size: half of it, all but its last byte.
inline constexpr size_t kHalfSeed = size_t(-1), kAllButLast = size_t(-2);

// The lengths a seed of n bytes is cut to: those given, with kHalfSeed and
// kAllButLast standing for n / 2 and n - 1.
struct TSeedCuts {
  std::vector<size_t> at;
  std::vector<size_t> operator()(size_t n) const {
    std::vector<size_t> cuts;
    for (size_t cut : at) cuts.push_back(cut == kHalfSeed ? n / 2 : cut == kAllButLast ? n - 1 : cut);
    return cuts;
  }
};
inline TSeedCuts SeedCuts(std::initializer_list<size_t> at) { return {at}; }

// Every seed of the target (at least least of them), each cut short at
// cutsOf(its size) below its size, and each flipped keep the target's
// promises: run(data, size).sound. each(name, seed, whole) then adds the
// seed's own checks of its whole run and its further variants.
inline std::vector<size_t> NoCuts(size_t) { return {}; }

template <typename TRun, typename TCuts, typename TEach>
void ExpectSeedsSound(const std::string& target, size_t least, TSeedFlip flip, TRun run, TCuts cutsOf, TEach each) {
  const auto seeds = ReadCorpusSeeds(target);
  ASSERT_GE(seeds.size(), least);
  for (const auto& [name, seed] : seeds) {
    const auto whole = run(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name << ": " << FaultOf(whole);
    for (size_t cut : cutsOf(seed.size())) {
      if (cut < seed.size()) {
        const auto part = run(seed.data(), cut);
        EXPECT_TRUE(part.sound) << name << " cut " << cut << ": " << FaultOf(part);
      }
    }
    const std::vector<uint8_t> flipped = FlippedSeed(seed, flip);
    const auto bent = run(flipped.data(), flipped.size());
    EXPECT_TRUE(bent.sound) << name << " flipped: " << FaultOf(bent);
    each(name, seed, whole);
  }
}

// The same for seeds that need no checks of their own: the sum of
// tally(whole run) over the seeds, for the test to judge how far they reach.
template <typename TRun, typename TCuts, typename TTally>
int64_t SoundSeedsTotal(const std::string& target, size_t least, TSeedFlip flip, TRun run, TCuts cutsOf,
                        TTally tally) {
  int64_t total = 0;
  ExpectSeedsSound(target, least, flip, run, cutsOf,
                   [&](const std::string&, const std::vector<uint8_t>&, const auto& whole) {
                     total += int64_t(std::invoke(tally, whole));
                   });
  return total;
}

// Every seed of the target (at least least of them), traced by its name,
// keeps the target's promises (run(data, size) gives its sound and its
// fault) whole, cut short at cutsOf(its size), flipped, and with its first
// byte set to each of choices; each(name, seed, whole) adds the seed's own
// checks right after its whole run.
template <typename TRun, typename TCuts, typename TEach>
void ExpectTracedSeedsSound(const std::string& target, size_t least, TCuts cutsOf, TSeedFlip flip, TRun run,
                            TEach each, const std::vector<uint8_t>& choices = {}, const char* what = "choice") {
  const auto seeds = ReadCorpusSeeds(target);
  ASSERT_GE(seeds.size(), least);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto whole = run(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << FaultOf(whole);
    each(name, seed, whole);
    ExpectCutAndFlippedSound(seed, cutsOf(seed.size()), flip, run);
    ExpectChoicesSound(seed, choices, run, what);
  }
}

// Every seed of the target (at least least of them), traced by its name,
// read whole, cut short at cutsOf(its size) and bent by bent(seed), for a
// reader whose promises lie in what it writes: check() judges that after
// each run of read(data, size), whole(name, read's answer) the whole seed's
// run.
template <typename TRead, typename TCuts, typename TBend, typename TWhole, typename TCheck>
void ExpectSeedVariantsWritten(const std::string& target, size_t least, TCuts cutsOf, TBend bent, TRead read,
                               TWhole whole, TCheck check) {
  const auto seeds = ReadCorpusSeeds(target);
  ASSERT_GE(seeds.size(), least);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    whole(name, read(seed.data(), seed.size()));
    check();
    for (size_t cut : cutsOf(seed.size())) {
      if (cut >= seed.size()) continue;
      read(seed.data(), cut);
      check();
    }
    const std::vector<uint8_t> bentSeed = bent(seed);
    read(bentSeed.data(), bentSeed.size());
    check();
  }
}

// With programFolder the folder is the program folder too (TORV_HOME), for
// the readers of the files that stand beside the program.
class TFuzzReaderFolder {
 public:
  explicit TFuzzReaderFolder(bool programFolder = false) : programFolder_(programFolder) {
    if (!work_.Entered()) return;
    savedProgramFolder_ = ProgramFolderName;
    savedDataFolder_ = DataFolderName;
    if (programFolder_ && !fuzzinput::EnterScratchProgramFolder(work_.Path())) return;
    fuzzinput::PrepareReaders();
    entered_ = true;
  }
  ~TFuzzReaderFolder() {
    ResetReaderState();
    if (!programFolder_) return;
    unsetenv("TORV_HOME");
    ProgramFolderName = savedProgramFolder_;
    DataFolderName = savedDataFolder_;
  }
  TFuzzReaderFolder(const TFuzzReaderFolder&) = delete;
  TFuzzReaderFolder& operator=(const TFuzzReaderFolder&) = delete;

  bool Entered() const { return entered_; }
  const std::string& Path() const { return work_.Path(); }

 private:
  TWorkFolder work_;
  bool programFolder_;
  bool entered_ = false;
  std::string savedProgramFolder_;
  std::string savedDataFolder_;
};

// The fixture of a replay test: every case runs in a fresh reader folder,
// with kProgramFolder the program folder too.
template <bool kProgramFolder>
class TFuzzReplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    readers_ = std::make_unique<TFuzzReaderFolder>(kProgramFolder);
    ASSERT_TRUE(readers_->Entered());
  }
  void TearDown() override { readers_.reset(); }
  std::unique_ptr<TFuzzReaderFolder> readers_;
};
using TFuzzReplayTest = TFuzzReplayFixture<false>;
using TFuzzProgramReplayTest = TFuzzReplayFixture<true>;

}  // namespace torvtest
