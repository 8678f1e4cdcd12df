// Shared set-up of the relief machining tests: the relief core's work
// folder, reliefs with equal steps written byte by byte, and the numpy /
// scipy reader of the machining files (check_machining.py).
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "relief/core/relief_grid.h"
#include "relief_core/relief_test_support.h"

namespace machiningtest {

// A 16-bit header with square cells of step mm and the given cell range.
inline TReliefHeader Square16(int rows, int cols, float step, float zUnit, int16_t low, int16_t high) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), low, high, step, step, zUnit, 0, 0, 0, "T");
  return h;
}

inline TReliefHeader SquareFloat(int rows, int cols, float step, float low, float high) {
  TReliefHeader h;
  BuildFloatReliefHeader(h, uint16_t(rows), cols, step, step, 0, 0, "T");
  h.lowestHeight = low;
  h.highestHeight = high;
  return h;
}

// Random cells in low..high, with about one in holeEvery without height.
inline std::vector<int16_t> RandomCells16(int n, int low, int high, int holeEvery, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(low, high), hole(0, holeEvery > 0 ? holeEvery - 1 : 0);
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (auto& c : v) c = int16_t(holeEvery > 0 && hole(rng) == 0 ? kNoHeightCell : value(rng));
  return v;
}

class MachiningFolderTest : public relieftest::ReliefFolderTest {
 protected:
  ::testing::AssertionResult Script(std::vector<std::string> args, std::string* out = nullptr) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "check_machining.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (out) *out = run.out;
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_machining.py exit " << run.exitCode << ": " << run.out;
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  // The records of a vector file as "type x y z" lines, read by numpy.
  std::string Dump(const std::string& name) const {
    std::string out;
    EXPECT_TRUE(Script({"dump", PathOf(name)}, &out));
    return out;
  }
};

}  // namespace machiningtest
