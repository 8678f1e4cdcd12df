// Shared set-up of the relief texture tests: the relief operation window of
// the generator tests (replay_test_support.h) with the texture kinds in the
// kind table, the numpy checker of the textures (check_textures.py), a
// larger flat relief for the counts and a small pyramid relief.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "relief/textures/texture_kinds.h"
#include "relief_operations/replay_test_support.h"
#include "support/app_hooks.h"
#include "support/contour_checker.h"

namespace texturetest {

using replaytest::Rec;
using replaytest::TRecs;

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

class TextureWindow : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    InstallReliefTextureKinds();
    before_ = Get("RELAR0.TMR");
    Put("BEFORE.TMR", before_);
  }
  // A flat relief (every cell 0) of rows x cols 1 mm cells from (0, 0).
  void PutFlatRelief(int rows = replaytest::kRows, int cols = replaytest::kCols, float zUnit = replaytest::kZUnit) {
    before_ = replaytest::ReliefBytes([](int, int) { return int16_t(0); }, zUnit, rows, cols);
    Put("RELAR0.TMR", before_);
    Put("BEFORE.TMR", before_);
  }
  // check_textures.py with its arguments; the output lines in lines.
  ::testing::AssertionResult Check(std::vector<std::string> args, std::vector<std::string>* lines = nullptr) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_textures.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (lines != nullptr) *lines = run.Lines();
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_textures.py exit " << run.exitCode << ": " << run.out;
  }
  // The number after word in the checker's output lines; -1 when none.
  static long NumberAfter(const std::vector<std::string>& lines, const std::string& word) {
    for (const std::string& line : lines) {
      const size_t at = line.find(word + " ");
      if (at != std::string::npos) return std::stol(line.substr(at + word.size() + 1));
    }
    return -1;
  }

  std::string before_;
};

}  // namespace texturetest
