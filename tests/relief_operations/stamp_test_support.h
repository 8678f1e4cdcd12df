// Shared by the stamping tests: work buffers of 0.1 mm cells without
// heights, dome and groove cross-sections, a cell by its position, and the
// numpy checker of stamped reliefs (check_stamp.py).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/profile_tables.h"
#include "support/contour_checker.h"

namespace stamptest {

constexpr float kZUnit = 0.01f;
constexpr float kCell = 0.1f;
constexpr int kRows = 60, kCols = 100;

// A work buffer of 60 x 100 cells of 0.1 mm from (0, 0), no heights.
inline TReliefGrid Grid(bool floatCells, float cell = kCell, int rows = kRows, int cols = kCols) {
  TReliefGrid g;
  BuildReliefHeader(g.header, uint16_t(rows), uint16_t(cols), 0, 0, cell, cell, kZUnit, 0, 0, 0, "STAMP");
  if (floatCells) {
    AllocateFloatReliefRows(g);
    FillFloatReliefCells(g, kNoHeightFloat);
  } else {
    AllocateRelief16Rows(g);
    FillRelief16(g, kNoHeightCell);
  }
  return g;
}

inline std::vector<TPointRecord> Points(float length, float (*height)(float, float), int n = 201) {
  std::vector<TPointRecord> p;
  for (int i = 0; i < n; ++i) {
    const float x = length * float(i) / float(n - 1);
    p.push_back(TPointRecord{kRecLinePoint, x, height(x, length)});
  }
  return p;
}
inline float DomeHeight(float x, float r) { return std::sqrt(std::max(r * r - x * x, 0.0f)); }
inline float GrooveHeight(float x, float) { return x * x; }

inline std::unique_ptr<TProfileTable> Table(const std::vector<TPointRecord>& points) {
  auto t = std::make_unique<TProfileTable>();
  ResampleProfileTable(points.data(), int32_t(points.size()), *t, 1, 1);
  return t;
}

inline int16_t Cell(const TReliefGrid& g, float x, float y) {
  return g.rows16[size_t(std::lround(y / g.header.stepY))][size_t(std::lround(x / g.header.stepX))];
}

// Saves g as NAME in dir (top row first) and runs check_stamp.py with the
// mode args[0], the file and the rest of args.
inline ::testing::AssertionResult CheckStamp(const std::filesystem::path& dir, const TReliefGrid& g,
                                             const std::string& name, std::vector<std::string> args) {
  SaveReliefFile16(g, name, true);
  args.insert(args.begin() + 1, (dir / name).string());
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_stamp.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
  if (run.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "check_stamp.py exit " << run.exitCode << ": " << run.out;
}

}  // namespace stamptest
