// The tool simulation's computations: the stepover, the window placed
// inside the relief, the draping over a relief with holes, the milled
// surface at a stepover of 0 against scipy, the remaining material and a
// failed compensation.
#include "relief/machining/tool_simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "model/vector_records.h"
#include "tests/relief_machining/compensation_reference.h"
#include "tests/relief_machining/machining_test_support.h"
#include "support/record_bytes.h"

namespace tool_simulation_test {

using machiningtest::Square16;

TEST(ToolSimulationStepover, TableOfPercents) {
  struct TCase {
    float tip, ball, stepY, percent, wantS, wantPercent;
  };
  const TCase cases[] = {
      {0, 3, 0.1f, 50, 1.5f, 50},           // within 20 Y steps
      {0, 3, 0.05f, 50, 1.0f, 33.333f},     // cut to 20 x 0.05
      {1, 2, 1, 0, 0, 0},                   // 0 stays 0: the inverse compensation
      {0, 3, 1, 0.02f, 0.0006f, 0},         // 0.001 mm or less is 0 %
      {0.5f, 0, 0.01f, 100, 0.2f, 40},      // a flat end mill cut to 20 x 0.01
  };
  for (const TCase& c : cases) {
    float percent = c.percent;
    EXPECT_NEAR(StepoverFromPercent(c.tip, c.ball, c.stepY, percent), c.wantS, 1e-5) << c.tip << " " << c.ball;
    EXPECT_NEAR(percent, c.wantPercent, 1e-3) << c.tip << " " << c.ball;
  }
}

TEST(ToolSimulationWindow, WindowStaysInsideTheRelief) {
  struct TCase {
    int row, col, reliefRows, reliefCols, rows, cols;
    int wantRows, wantCols, wantFirstRow, wantFirstCol;
  };
  const TCase cases[] = {
      {50, 50, 100, 100, 20, 30, 20, 30, 39, 34},  // centre moved back by one, then half sizes
      {0, 0, 100, 100, 20, 30, 20, 30, 0, 0},      // top left edge: moved inward
      {99, 99, 100, 100, 20, 30, 20, 30, 80, 70},  // bottom right edge: moved inward
      {99, 99, 100, 100, 21, 31, 21, 31, 79, 69},  // odd sizes end on the last cell
      {5, 3, 10, 8, 20, 30, 10, 8, 0, 0},          // a window larger than the relief is cut to it
  };
  for (const TCase& c : cases) {
    int rows = c.rows, cols = c.cols, firstRow = -1, firstCol = -1;
    PlaceSimulationWindow(c.row, c.col, c.reliefRows, c.reliefCols, rows, cols, firstRow, firstCol);
    EXPECT_EQ(rows, c.wantRows);
    EXPECT_EQ(cols, c.wantCols);
    EXPECT_EQ(firstRow, c.wantFirstRow) << c.row << " " << c.col;
    EXPECT_EQ(firstCol, c.wantFirstCol) << c.row << " " << c.col;
    EXPECT_GE(firstRow, 0);
    EXPECT_LE(firstRow + rows, c.reliefRows);
    EXPECT_LE(firstCol + cols, c.reliefCols);
  }
}

class ToolSimulationTest : public machiningtest::MachiningFolderTest {
 protected:
  std::vector<TVectorRecord> Records(const std::string& name) const {
    const std::string bytes = Get(name);
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
  // A line along y = 1 from x 0 to x 4 over a 3 x 5 relief of step 1.
  void PutLine() const {
    const std::vector<TVectorRecord> path = {{kRecContourStart, 0, 1, 0}, {kRecLinePoint, 4, 1, 0}};
    Put("P.TMP", PathBytes(path));
  }
  static std::string PathBytes(const std::vector<TVectorRecord>& r) {
    return torvtest::RecordFileBytes(r);
  }
};

// A groove of 0.5 mm in the middle column: samples every X step, points
// written where the depth changes, a held point before the change, the
// end always; z is the depth less the offset.
TEST_F(ToolSimulationTest, DrapingWritesTheDepthChanges) {
  std::vector<int16_t> cells;
  for (int r = 0; r < 3; ++r)
    for (int v : {100, 100, 50, 100, 100}) cells.push_back(int16_t(v));
  TReliefHeader h;
  BuildReliefHeader(h, 3, 5, 50, 100, 1, 1, 0.01f, 0, 0, 0, "T");
  Put("R.TMR", relieftest::Bytes(h, cells));
  PutLine();
  float maxDepth = -1;
  int16_t status = -1;
  ASSERT_TRUE(DrapePathFileOverRelief("P.TMP", "D.TMP", "R.TMR", maxDepth, status, 0, -1));
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(maxDepth, 0.3, 1e-5);
  const std::vector<TVectorRecord> want = {{11, 0, 1, 0},      {12, 0, 1, 0},      {12, 0.8f, 1, 0},
                                           {12, 1.6f, 1, 0.3f}, {12, 2.4f, 1, 0.3f}, {12, 3.2f, 1, 0},
                                           {12, 4, 1, 0}};
  const auto got = Records("D.TMP");
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-5) << i;
  }
  // An offset lowers every point's depth by itself.
  ASSERT_TRUE(DrapePathFileOverRelief("P.TMP", "E.TMP", "R.TMR", maxDepth, status, 0, 0.1f));
  const auto lowered = Records("E.TMP");
  ASSERT_EQ(lowered.size(), want.size());
  for (size_t i = 1; i < lowered.size(); ++i) EXPECT_NEAR(lowered[i].z, want[i].z - 0.1f, 1e-5) << i;
}

// Cells without height under the path are read as the lowest valid corner
// (here the plate itself), never as a fall of 327 mm; with no valid corner
// the depth is 0.
TEST_F(ToolSimulationTest, DrapingOverHolesKeepsThePlate) {
  std::vector<int16_t> cells(15, 100);
  cells[7] = kNoHeightCell;   // middle row, middle column
  cells[13] = kNoHeightCell;  // bottom row
  TReliefHeader h;
  BuildReliefHeader(h, 3, 5, 100, 100, 1, 1, 0.01f, 0, 0, 0, "T");
  Put("R.TMR", relieftest::Bytes(h, cells));
  PutLine();
  float maxDepth = -1;
  int16_t status = -1;
  ASSERT_TRUE(DrapePathFileOverRelief("P.TMP", "D.TMP", "R.TMR", maxDepth, status, 0, -1));
  EXPECT_EQ(maxDepth, 0);
  const auto got = Records("D.TMP");
  ASSERT_GE(got.size(), 3u);
  for (const TVectorRecord& r : got) EXPECT_EQ(r.z, 0) << r.x;
  // A relief of holes only: depth 0 everywhere.
  Put("H.TMR", relieftest::Bytes(h, std::vector<int16_t>(15, kNoHeightCell)));
  ASSERT_TRUE(DrapePathFileOverRelief("P.TMP", "E.TMP", "H.TMR", maxDepth, status, 0, -1));
  EXPECT_EQ(maxDepth, 0);
  for (const TVectorRecord& r : Records("E.TMP")) EXPECT_EQ(r.z, 0);
}

// A missing relief or path writes nothing; a hostile path file (a torn
// record, coordinates of no number, other record types) is read safely.
TEST_F(ToolSimulationTest, DrapingRefusesMissingFilesAndSurvivesHostilePaths) {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 5, 100, 100, 1, 1, 0.01f, 0, 0, 0, "T");
  Put("R.TMR", relieftest::Bytes(h, std::vector<int16_t>(15, 100)));
  float maxDepth = 0;
  int16_t status = 0;
  EXPECT_FALSE(DrapePathFileOverRelief("NONE.TMP", "D.TMP", "R.TMR", maxDepth, status, 0, -1));
  PutLine();
  EXPECT_FALSE(DrapePathFileOverRelief("P.TMP", "D.TMP", "NONE.TMR", maxDepth, status, 0, -1));
  EXPECT_FALSE(Exists("D.TMP"));
  const float nan = std::nanf("");
  const std::vector<TVectorRecord> hostile = {{kRecContourStart, 0, 1, 0}, {kRecLinePoint, nan, 1, 0},
                                              {kRecLinePoint, 1e30f, -1e30f, 0}, {kRecArc, 5, 5, 5},
                                              {kRecLinePoint, 2, 1, 0}};
  Put("X.TMP", PathBytes(hostile) + "abc");
  ASSERT_TRUE(DrapePathFileOverRelief("X.TMP", "D.TMP", "R.TMR", maxDepth, status, 1000, -1));
  for (const TVectorRecord& r : Records("D.TMP")) {
    EXPECT_TRUE(r.type == kRecContourStart || r.type == kRec3DPoint);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
  }
}

// At a stepover of 0 the milled surface is the tool run over its whole
// tip surface: scipy's grey_opening of the inverted relief by the tool,
// inverted, on the interior. The remaining material is the relief less
// that surface: 0 where the tool reaches, never a cut into the relief.
TEST_F(ToolSimulationTest, MilledSurfaceAtZeroStepoverIsTheOpening) {
  const int n = 48;
  TReliefGrid window;
  window.header = Square16(n, n, 0.1f, 0.001f, 0, 3000);
  const auto cells = machiningtest::RandomCells16(n * n, 0, 3000, 0, 7);
  for (int r = 0; r < n; ++r)
    window.rows16.emplace_back(cells.begin() + r * n, cells.begin() + (r + 1) * n);
  const TToolShape tool{0, 0, 0.3f, 0.3f};
  TReliefGrid tip, milled, rest;
  ASSERT_EQ(CompensateWindow(window, tool, tip), 0);
  ASSERT_EQ(MillSurfaceByInverseCompensation(tip, tool, milled), 0);
  ASSERT_EQ(milled.rows16.size(), size_t(n));
  SaveReliefFile16(window, "W.TMR", false);
  SaveReliefFile16(milled, "M.TMR", false);
  ASSERT_EQ(QuietFileError, 0);
  const TToolKernel k = compref::FullKernel(tool, window.header, false, 3.0);
  ASSERT_GE(k.quadX, 2);
  Put("K.BIN", std::string(reinterpret_cast<const char*>(k.cells.data()), k.cells.size() * 4));
  EXPECT_TRUE(Script({"open", PathOf("W.TMR"), PathOf("M.TMR"), PathOf("K.BIN"), std::to_string(k.quadX),
                      std::to_string(k.quadY)}));

  ComputeRemainingMaterial(window, milled, rest);
  ASSERT_EQ(rest.rows16.size(), size_t(n));
  int reached = 0, left = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int16_t s = window.rows16[size_t(r)][size_t(c)], m = milled.rows16[size_t(r)][size_t(c)];
      const int16_t v = rest.rows16[size_t(r)][size_t(c)];
      ASSERT_EQ(v, s - m) << r << " " << c;
      ASSERT_LE(v, 0) << "the tool cut into the relief at " << r << " " << c;
      (v == 0 ? reached : left)++;
    }
  EXPECT_GT(reached, 0);
  EXPECT_GT(left, 0);
  // The display range takes in the window's.
  EXPECT_LE(rest.header.lowestCell, window.header.lowestCell);
  EXPECT_GE(rest.header.highestCell, window.header.highestCell);
}

// A ball along lines s apart over a flat plate leaves scallops of
// R - sqrt(R^2 - (s/2)^2) between the lines and the plate under them; a
// cell no tool position reaches keeps the untouched top.
TEST_F(ToolSimulationTest, CutAlongLinesLeavesScallops) {
  const int n = 40;
  TReliefGrid window;
  window.header = Square16(n, n, 0.05f, 0.001f, 1000, 1000);
  window.rows16.assign(size_t(n), std::vector<int16_t>(size_t(n), 1000));
  const TToolShape tool{0, 0, 0.5f, 0.5f};
  float percent = 50;
  const float s = StepoverFromPercent(tool.tip, tool.ball, window.header.stepY, percent);
  ASSERT_NEAR(s, 0.25f, 1e-6);
  TReliefGrid tip, milled, rest;
  ASSERT_EQ(CompensateWindow(window, tool, tip), 0);
  ASSERT_TRUE(SimulateCutAlongLines(window, tip, tool, s, milled));
  ComputeRemainingMaterial(window, milled, rest);
  ASSERT_EQ(rest.rows16.size(), size_t(n));
  const double scallop = (0.5 - std::sqrt(0.25 - 0.125 * 0.125)) / 0.001;
  int lowest = 0, highest = -32768;
  for (int r = 12; r < n - 12; ++r)
    for (int c = 12; c < n - 12; ++c) {
      lowest = std::min<int>(lowest, rest.rows16[size_t(r)][size_t(c)]);
      highest = std::max<int>(highest, rest.rows16[size_t(r)][size_t(c)]);
    }
  EXPECT_EQ(highest, 0);
  EXPECT_LE(lowest, -scallop + 4);
  EXPECT_GE(lowest, -scallop - 1);
  // The lines: from x0 + s/4 to x1 - s/4, the first at y1 - s/4, s apart down to y0.
  EXPECT_TRUE(WriteParallelTestLines(window, s, "L.TMP"));
  const auto lines = Records("L.TMP");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NEAR(lines[0].x, s / 4, 1e-6);
  EXPECT_NEAR(lines[0].y, (n - 1) * 0.05f - s / 4, 1e-5);
  EXPECT_NEAR(lines[1].x, (n - 1) * 0.05f - s / 4, 1e-5);
  EXPECT_EQ(lines.size() % 2, 0u);
  EXPECT_GT(lines.back().y, 0);
  EXPECT_LE(lines.back().y, s);
}

// A compensation that cannot write its result is reported, and no surface
// is handed on (no stale work file is read instead).
TEST_F(ToolSimulationTest, FailedCompensationLeavesNoSurface) {
  TReliefGrid window;
  window.header = Square16(8, 8, 0.1f, 0.001f, 0, 100);
  window.rows16.assign(8, std::vector<int16_t>(8, 100));
  const TToolShape tool{0, 0, 0.3f, 0.3f};
  TReliefGrid tip;
  ASSERT_EQ(CompensateWindow(window, tool, tip), 0);
  // A stale tip surface stays behind as a directory the compensation cannot replace.
  std::filesystem::remove(dir_ / kSimulationTipFile);
  std::filesystem::create_directory(dir_ / kSimulationTipFile);
  TReliefGrid again = tip, milled;
  EXPECT_NE(CompensateWindow(window, tool, again), 0);
  EXPECT_FALSE(again.HasRows());
  EXPECT_NE(MillSurfaceByInverseCompensation(tip, tool, milled), 0);
  EXPECT_FALSE(milled.HasRows());
  QuietFileError = 0;
}

}  // namespace tool_simulation_test
