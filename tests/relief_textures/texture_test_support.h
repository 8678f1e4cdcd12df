// Shared set-up of the relief texture tests: the relief operation window of
// the generator tests (replay_test_support.h) with the texture kinds in the
// kind table, the numpy checkers of the textures and of the woven paths, a
// larger flat relief for the counts and a small pyramid relief.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "relief/operations/operation_list.h"
#include "relief/textures/texture_kinds.h"
#include "relief_operations/replay_test_support.h"
#include "support/app_hooks.h"
#include "support/contour_checker.h"

namespace texturetest {

using replaytest::Rec;
using replaytest::TRecs;

// The operation list a new point operation leaves: object 1, the point at
// (x, y).
inline void ExpectOnePointObject(const TRecs& list, float x, float y) {
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].type, kRecContourStart);
  EXPECT_EQ(OperationNumberOfRecord(list[0]), 1);
  EXPECT_EQ(list[1].type, kRecLinePoint);
  EXPECT_EQ(float(list[1].x), x);
  EXPECT_EQ(float(list[1].y), y);
}

// A 5 x 5 pyramid of 1 mm cells, 0.8 mm at its foot and 1 mm at its top,
// its height range in the head as a saved relief has it.
inline std::string PyramidRelief() {
  std::string bytes = replaytest::ReliefBytes(
      [](int r, int c) { return int16_t(100 - 10 * std::max(std::abs(r - 2), std::abs(c - 2))); }, 0.01f, 5, 5);
  TReliefHeader h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  h.lowestHeight = 0.8f;
  h.highestHeight = 1.0f;
  std::memcpy(bytes.data(), &h, sizeof h);
  return bytes;
}

class TextureWindow : public replaytest::KeptReliefWindow<> {
 protected:
  void SetUp() override {
    KeptReliefWindow::SetUp();
    InstallReliefTextureKinds();
  }
  // A flat relief (every cell 0) of rows x cols 1 mm cells from (0, 0).
  void PutFlatRelief(int rows = replaytest::kRows, int cols = replaytest::kCols, float zUnit = replaytest::kZUnit) {
    before_ = replaytest::ReliefBytes([](int, int) { return int16_t(0); }, zUnit, rows, cols);
    Put("RELAR0.TMR", before_);
    Put("BEFORE.TMR", before_);
  }
  // The numpy checker name of this folder with its arguments; the output
  // lines in lines.
  static ::testing::AssertionResult RunChecker(const std::string& name, const std::vector<std::string>& args,
                                               std::vector<std::string>* lines) {
    const std::string script = (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / name).string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (lines != nullptr) *lines = run.Lines();
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " exit " << run.exitCode << ": " << run.out;
  }
  // check_textures.py with its arguments.
  ::testing::AssertionResult Check(std::vector<std::string> args, std::vector<std::string>* lines = nullptr) const {
    return RunChecker("check_textures.py", args, lines);
  }
  // check_woven_paths.py with the checks given ("--" between them).
  ::testing::AssertionResult CheckPaths(const std::vector<std::vector<std::string>>& checks,
                                        std::vector<std::string>* lines = nullptr) const {
    std::vector<std::string> args;
    for (const auto& c : checks) {
      if (!args.empty()) args.push_back("--");
      args.insert(args.end(), c.begin(), c.end());
    }
    return RunChecker("check_woven_paths.py", args, lines);
  }
  // The number after word in the checker's output lines; -1 when none.
  static long NumberAfter(const std::vector<std::string>& lines, const std::string& word) {
    for (const std::string& line : lines) {
      const size_t at = line.find(word + " ");
      if (at != std::string::npos) return std::stol(line.substr(at + word.size() + 1));
    }
    return -1;
  }
  // Object 1 of the list (the chain, with its property line) replayed from
  // its copy in the store: the replay changes the relief and keeps the
  // object's relief copy, and a second replay from the relief before makes
  // the same relief again.
  void ExpectReplayAgreesWithItself(TRecs chain, const std::string& property, void (*replay)(int32_t)) {
    chain[0].z = -1001;
    PutRecords(replaytest::kListName, chain);
    Put(kPropertyStoreName, "#000001\r\n" + property + "\r\n");
    ASSERT_TRUE(CopyListObjectToStore(0));
    replay(1);
    ASSERT_EQ(ErrorCode, 0);
    const std::string computed = Get("RELAR0.TMR");
    EXPECT_NE(computed, before_);
    ASSERT_TRUE(Exists("RO000001.TMR"));
    Put("RELAR0.TMR", before_);
    ASSERT_TRUE(CopyListObjectToStore(0));
    replay(1);
    EXPECT_EQ(Get("RELAR0.TMR"), computed);
  }
  // The relief a new operation 1 made (not the relief before; its copy
  // RO000001.TMR written), and its replay without the copy from the relief
  // before: the same relief. place puts the object where the replay takes
  // it (false: it could not).
  void ExpectReplayRemakes(void (*replay)(int32_t), const std::function<bool()>& place = [] { return true; }) {
    const std::string made = Get("RELAR0.TMR");
    EXPECT_FALSE(made == before_) << "the operation changed nothing";
    ASSERT_TRUE(Exists("RO000001.TMR"));
    Put("RELAR0.TMR", before_);
    std::remove((dir_ / "RO000001.TMR").c_str());
    ASSERT_TRUE(place());
    replay(1);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(Get("RELAR0.TMR") == made) << "the replay made another relief";
  }
};

}  // namespace texturetest
