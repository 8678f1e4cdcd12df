// The VDA-FS patch export: the number text, the short and the long header,
// one patch per start block of a flat relief with the empty blocks on the
// last grid line left out, a relief of one row, and the layout and the
// patches' heights read by an outside checker.
#include <gtest/gtest.h>

#include <cmath>

#include "relief/machining/relief_vda_export.h"
#include "tests/relief_machining/relief_machining_support.h"
#include "tests/support/contour_checker.h"

namespace relief_vda_export_test {

using reliefmachiningtest::ReliefScreenTest;

TReliefExportGrid Grid(int rows, int cols, const std::vector<int16_t>& cells) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Kuppel");
  TReliefExportGrid g;
  BuildReliefExportGrid(h, cells, g);
  return g;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(VdaNumbers, SixteenCharactersWithFourExponentDigits) {
  const std::pair<double, const char*> cases[] = {
      {0.0, " 0.0000000E+0000"},          {1.0, " 1.0000000E+0000"},       {-123.456, "-1.2345600E+0002"},
      {0.001, " 1.0000000E-0003"},        {99999999.9, " 1.0000000E+0008"}, {-2.5e-12, "-2.5000000E-0012"},
      {12.3456784, " 1.2345678E+0001"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(FormatVdaNumber(x), text) << x;
}

TEST_F(ReliefScreenTest, FlatReliefWritesOnePatchPerStartBlockAndTheShortHeader) {
  struct TCase {
    int rows, cols;
    uint32_t patches;
  } cases[] = {
      {31, 31, 25},  // blocks of 6: those starting on row or column 30 are empty and skipped
      {12, 25, 30},  // 5 x 2 cells: 5 block columns x 6 block rows
      {1, 20, 0},    // one row
  };
  for (const TCase& c : cases) {
    const TReliefExportGrid g = Grid(c.rows, c.cols, std::vector<int16_t>(size_t(c.rows) * c.cols, 250));
    std::string out;
    EXPECT_EQ(BuildVdaPatchBytes(g, TVdaSender{}, "T", "D", 0.01f, out, nullptr), c.patches) << c.cols;
    EXPECT_EQ(Count(out, "= SURF /"), c.patches);
    EXPECT_EQ(out.size(), size_t(kVdaLineBytes) * (4 + 13 * c.patches + 1));
    EXPECT_EQ(out.substr(0, 82), "VDADAT    = HEADER / 3" + std::string(49, ' ') + " 00000010\r\n");
    EXPECT_EQ(out.substr(out.size() - 82), "VDADAT    = END" + std::string(56, ' ') + " " +
                                                 [&] {
                                                   char n[16];
                                                   std::snprintf(n, sizeof n, "%07u0", unsigned(4 + 13 * c.patches + 1));
                                                   return std::string(n);
                                                 }() + "\r\n");
  }
  // the first patch of the flat relief: its z coefficients are the height
  // (2.5 mm) and zeros; x runs over the block's 6 x 0.5 mm
  const TReliefExportGrid g = Grid(31, 31, std::vector<int16_t>(31 * 31, 250));
  std::string out;
  BuildVdaPatchBytes(g, TVdaSender{}, "T", "D", 0.01f, out, nullptr);
  EXPECT_EQ(out.substr(4 * 82, 71), "S0000001  = SURF / 1,1,0.,1.,0.,1.,4,4," + std::string(32, ' '));
  const std::string zLine = out.substr(13 * 82, 71);  // the first line of z coefficients
  EXPECT_EQ(zLine.substr(0, 68), " 2.5000000E+0000, 0.0000000E+0000, 0.0000000E+0000, 0.0000000E+0000,");
  EXPECT_EQ(out.substr(5 * 82 + 17 * 4, 3), "   ");  // four numbers a line
}

TEST_F(ReliefScreenTest, SenderFileGivesTheLongHeader) {
  Put(kVdaSenderFileName, "Firma\r\nStra\xE1" "e 1\r\n12345 Ort\r\nLand\r\nTel\r\n");
  const TVdaSender sender = ReadVdaSender();
  EXPECT_EQ(sender.company, "Firma");
  EXPECT_EQ(sender.address[3], "Tel");
  const TReliefExportGrid g = Grid(3, 3, std::vector<int16_t>(9, 0));
  std::string out;
  BuildVdaPatchBytes(g, sender, "TORV 7.02", "15.12.26", 0.01f, out, nullptr);
  EXPECT_EQ(out.substr(0, 23), "VDADAT    = HEADER / 12");
  EXPECT_EQ(out.substr(3 * 82, 71), "-------- ANGABEN UEBER DEN ABSENDER " + std::string(34, '-') + " ");
  EXPECT_EQ(out.substr(4 * 82, 26), "Sendefirma         : Firma");
  EXPECT_EQ(out.substr(8 * 82, 24), "  Adresse          : Tel");
  EXPECT_EQ(out.substr(11 * 82, 27), "Sende-Filename     : Kuppel");
  EXPECT_EQ(out.substr(12 * 82, 70), std::string(70, '*'));
}

TEST_F(ReliefScreenTest, DomePatchesReadBackOnTheGrid) {
  // A dome of 40 x 34 cells with the corner cell without height.
  const int rows = 34, cols = 40;
  std::vector<int16_t> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double dx = (c - cols / 2.0) / cols, dy = (r - rows / 2.0) / rows;
      cells.push_back(int16_t(std::lround(1000 * (1 - dx * dx - dy * dy))));
    }
  cells[0] = kNoHeightCell;
  TReliefHeader h;
  BuildReliefHeader(h, rows, cols, 0, 1000, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Kuppel");
  const TReliefExportGrid g = [&] {
    TReliefExportGrid grid;
    BuildReliefExportGrid(h, cells, grid);
    return grid;
  }();
  std::string out;
  const uint32_t n = BuildVdaPatchBytes(g, TVdaSender{}, "T", "D", 0.01f, out, nullptr);
  EXPECT_GE(n, 36u);
  std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
  relief.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
  Put("R.TMR", relief);
  Put("R.VDA", out);
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "check_relief_surfaces.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      script, {"vda", (screen_->Dir() / "R.VDA").string(), (screen_->Dir() / "R.TMR").string(), "0.04", "0.05"});
  // The fit holds the tolerance (0.01) at the points it compares of the
  // blocks it fits; blocks of at most 3 x 3 cells are taken as sampled and
  // those of 4 written as the last try left them, and a patch's first and
  // last columns are never compared: on this dome they stay within 0.04 and
  // 0.05 mm, which a wrong coefficient order or a lost correction exceeds
  // by far.
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace relief_vda_export_test
