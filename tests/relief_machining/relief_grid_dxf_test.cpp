// The relief grid as DXF faces: the faces of small reliefs byte for byte,
// reliefs of one row or column, cells without height, a float relief
// refused, and ezdxf's reading of a grid file against the relief's cells.
#include <gtest/gtest.h>

#include "relief/core/relief_files.h"
#include "relief/machining/relief_grid_dxf.h"
#include "relief/machining/relief_surface_export.h"
#include "tests/relief_machining/relief_machining_support.h"
#include "tests/support/contour_checker.h"

namespace relief_grid_dxf_test {

using reliefmachiningtest::ReliefScreenTest;

std::string ReliefFile(int rows, int cols, const std::vector<int16_t>& cells, bool floatCells = false) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, 100, 0.5f, 0.25f, 0.01f, 10, 20, 1, "Dach");
  if (floatCells) h.cellFormat = kFloatCellFormat;
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
  return bytes;
}

std::string Entities(const std::string& dxf) {
  const size_t at = dxf.find("0\r\nSECTION\r\n");
  return at == std::string::npos ? std::string() : dxf.substr(at);
}

TEST_F(ReliefScreenTest, GridFacesOfTwoRowsOfThreeCellsByteForByte) {
  // row 0 (Y 20.25) 0 100 200; row 1 (Y 20) 300 400 500; Z = cell x 0.01 + 1
  Put("R.TMR", ReliefFile(2, 3, {0, 100, 200, 300, 400, 500}));
  ASSERT_TRUE(WriteReliefGridDxf("R.TMR", "G.DXF"));
  EXPECT_EQ(ErrorCode, 0);
  const std::string dxf = screen_->ReadFile("G.DXF");
  EXPECT_NE(dxf.find("999\r\n\"\" / Dach / "), std::string::npos);
  EXPECT_NE(dxf.find("999\r\n3Pkte. x 2Pkte. / 1.5000mm x 0.5000mm\r\n"), std::string::npos);
  EXPECT_EQ(Entities(dxf),
            "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
            "0\r\n3DFACE\r\n8\r\nRelief\r\n10\r\n10.0000\r\n20\r\n20.0000\r\n30\r\n4.0000\r\n"
            "11\r\n10.0000\r\n21\r\n20.2500\r\n31\r\n1.0000\r\n12\r\n10.5000\r\n22\r\n20.2500\r\n32\r\n2.0000\r\n"
            "13\r\n10.5000\r\n23\r\n20.0000\r\n33\r\n5.0000\r\n"
            "0\r\n3DFACE\r\n8\r\nRelief\r\n10\r\n10.5000\r\n20\r\n20.0000\r\n30\r\n5.0000\r\n"
            "11\r\n10.5000\r\n21\r\n20.2500\r\n31\r\n2.0000\r\n12\r\n11.0000\r\n22\r\n20.2500\r\n32\r\n3.0000\r\n"
            "13\r\n11.0000\r\n23\r\n20.0000\r\n33\r\n6.0000\r\n"
            "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

TEST_F(ReliefScreenTest, GridOfOneRowOrColumnHoldsOnlyHeadAndTail) {
  struct TCase {
    int rows, cols;
  } cases[] = {{1, 5}, {5, 1}};
  for (const TCase& c : cases) {
    Put("R.TMR", ReliefFile(c.rows, c.cols, std::vector<int16_t>(5, 7)));
    ASSERT_TRUE(WriteReliefGridDxf("R.TMR", "G.DXF"));
    EXPECT_EQ(Entities(screen_->ReadFile("G.DXF")), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  }
}

TEST_F(ReliefScreenTest, ExportGridRefusesAFileThatHoldsTooFewOfItsCells) {
  // A header that states 65535 x 32768 cells over a file of a few bytes:
  // refused, not gigabytes of cells without height.
  std::string bytes = ReliefFile(2, 2, {1, 2, 3, 4});
  TReliefHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  h.rows = 65535;
  h.cellsPerRow = 32768;
  std::memcpy(bytes.data(), &h, sizeof h);
  Put("BIG.TMR", bytes);
  TReliefExportGrid g;
  EXPECT_FALSE(LoadReliefForExport("BIG.TMR", g));
  EXPECT_EQ(Boxes(GetMessageLine(kMsgNoData)), 1u) << Transcript();
  // one row of two missing: exported with that row at the lowest height
  Put("SHORT.TMR", ReliefFile(2, 2, {1, 2}));
  ASSERT_TRUE(LoadReliefForExport("SHORT.TMR", g));
  EXPECT_EQ(g.cells, (std::vector<int16_t>{1, 2, 1, 1}));
}

TEST_F(ReliefScreenTest, GridRefusesFloatAndMissingReliefsWithMessage42) {
  Put("F.TMR", ReliefFile(2, 2, {0, 0, 0, 0, 0, 0, 0, 0}, true));
  EXPECT_FALSE(WriteReliefGridDxf("F.TMR", "G.DXF"));
  EXPECT_FALSE(WriteReliefGridDxf("NONE.TMR", "G.DXF"));
  EXPECT_EQ(Boxes(GetMessageLine(kMsgNoData)), 2u) << Transcript();
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "G.DXF"));
}

TEST_F(ReliefScreenTest, GridDxfReadByEzdxfAtTheCellsHeights) {
  // 6 x 5 cells, a dome with the corner cell without height.
  const int rows = 6, cols = 5;
  std::vector<int16_t> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(int16_t(900 - 30 * ((r - 3) * (r - 3) + (c - 2) * (c - 2))));
  cells[0] = kNoHeightCell;
  Put("R.TMR", ReliefFile(rows, cols, cells));
  ASSERT_TRUE(WriteReliefGridDxf("R.TMR", "G.DXF"));
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "check_relief_surfaces.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      script, {"griddxf", (screen_->Dir() / "G.DXF").string(), (screen_->Dir() / "R.TMR").string()});
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace relief_grid_dxf_test
