// Scanner height data: the reader's table of values and failures, the
// writer's full range, the export of a relief without a height range, a
// failed import that brings the relief back, and an export imported again
// that gives the relief back within one Z unit.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/program_state.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/relief_exchange_menus.h"
#include "relief/machining/scanner_height_data.h"
#include "tests/relief_machining/relief_machining_support.h"

namespace scanner_height_data_test {

using reliefmachiningtest::ReliefScreenTest;

// The keys must end with their own line break, because the "**" line that parts the header from
// the data is appended straight to them. Values are passed as text so that a case can hold more or
// fewer than the header promises, or numbers out of range.
std::string ScannerText(const std::string& keys, const std::vector<std::string>& values) {
  std::string s = "Date=01.02.2026\r\nTime=10:00:00\r\nScanX=1.0000\r\n" + keys + "**\r\n";
  for (const std::string& v : values) s += v + " / 50\r\n";
  return s;
}

// The two steps differ so that an exchange of X and Y would show; four values make the data
// complete.
const char* kKeys2x2 = "ScanXStep=0.5\r\nScanYStep=0.25\r\nFullRange=1000\r\nNumberDataLines=2\r\nNumberDataInLine=2\r\n";

// The file is the raw header followed by the cells row by row, two bytes each. Low and high go
// into the header as given and are not worked out from the cells, so the caller must keep them in
// step.
std::string ReliefFile(int rows, int cols, const std::vector<int16_t>& cells, float zUnit, int16_t low, int16_t high) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), low, high, 0.5f, 0.5f, zUnit, 0, 0, 0, "Scan");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
  return bytes;
}

TEST_F(ReliefScreenTest, ScannerValuesBecomeHeightsCountedDownwardsFromTheTop) {
  // Full range 1000 um: 0 is the top, 32767 1 mm lower; 40000 reads as
  // 32767, -5 as 0.
  Put("S.DAT", ScannerText(kKeys2x2, {"0", "32767", "40000", "-5"}));
  ImportScannerFileAsRelief("S.DAT");
  EXPECT_EQ(ErrorCode, 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadReliefFile16(CurrentReliefName, g));
  EXPECT_EQ(g.header.rows, 2);
  EXPECT_EQ(g.header.cellsPerRow, 2);
  EXPECT_FLOAT_EQ(g.header.stepX, 0.5f);
  EXPECT_FLOAT_EQ(g.header.stepY, 0.25f);
  const float z = g.header.zUnit;
  // Only differences from the top cell are compared, so the test does not depend on which cell
  // number the reader gives the top.
  const float top = float(g.rows16[0][0]) * z;
  // Heights are whole multiples of the Z unit, so the 1 mm drop can be met only to within one
  // unit.
  EXPECT_NEAR(top - float(g.rows16[0][1]) * z, 1.0f, z);
  EXPECT_EQ(g.rows16[1][0], g.rows16[0][1]);  // 40000 as 32767
  EXPECT_EQ(g.rows16[1][1], g.rows16[0][0]);  // -5 as 0
}

TEST_F(ReliefScreenTest, ScannerFilesThatFailNameTheirCode) {
  // The limits show in pairs: 40000 cells in a row fail as a bad header, while 30000 pass it and
  // fail only because 65534 x 30000, nearly two thousand million values, are not there.
  struct TCase {
    const char* name;
    std::string text;
    int16_t code;
  } cases[] = {
      {"one byte", "x", kScannerFileTooSmall},
      {"short data", ScannerText(kKeys2x2, {"1", "2", "3"}), kScannerDataShort},
      {"no rows", ScannerText("FullRange=1000\r\nNumberDataLines=0\r\nNumberDataInLine=2\r\n", {"1"}), kScannerBadHeader},
      {"rows missing", ScannerText("FullRange=1000\r\nNumberDataInLine=2\r\n", {"1", "2"}), kScannerBadHeader},
      {"step not a number", ScannerText("ScanXStep=abc\r\n", {}), kScannerBadHeader},
      {"step too large", ScannerText("ScanXStep=101\r\n", {}), kScannerBadHeader},
      {"range 1000 mm", ScannerText("FullRange=1000000\r\n", {}), kScannerBadHeader},
      {"row beyond the relief limit",
       ScannerText("FullRange=1000\r\nNumberDataLines=1\r\nNumberDataInLine=40000\r\n", {"1"}), kScannerBadHeader},
      {"counts far beyond the data",
       ScannerText("FullRange=1000\r\nNumberDataLines=65534\r\nNumberDataInLine=30000\r\n", {"1"}), kScannerDataShort},
      {"a value that is no number",
       ScannerText(kKeys2x2, {}) + "1\r\n\r\n2\r\nabc\r\n4\r\n", kScannerDataShort},
  };
  for (const TCase& c : cases) {
    Put("S.DAT", c.text);
    ReadScannerFile("S.DAT", "R1.TMR");
    EXPECT_EQ(ErrorCode, c.code) << c.name;
  }
  ReadScannerFile("NONE.DAT", "R1.TMR");
  EXPECT_EQ(ErrorCode, kScannerCannotOpen);
  // The last expected failure would otherwise stay in ErrorCode after the test.
  ErrorCode = 0;
}

TEST_F(ReliefScreenTest, FailedScannerImportBringsTheReliefBack) {
  const std::string relief = ReliefFile(2, 2, {1, 2, 3, 4}, 0.01f, 1, 4);
  Put(CurrentReliefName, relief);
  Put("S.DAT", ScannerText(kKeys2x2, {"1", "2", "3"}));  // ends early
  ImportScannerFileAsRelief("S.DAT");
  // Unlike the bare reader above, the import command deals with the failure itself: it shows one
  // box and leaves no error code behind.
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Boxes(kScannerImportFailed), 1u) << Transcript();
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), relief);
}

TEST_F(ReliefScreenTest, ScannerExportFullRangeAndRefusal) {
  // highest cell x Z unit = 2.0004 mm: full range 2001 um
  TReliefHeader h;
  // 20004 x 0.0001 mm is 2000.4 um, and the full range is rounded up to whole micrometres so that
  // it still covers the highest cell.
  BuildReliefHeader(h, 1, 2, 0, 20004, 0.5f, 0.5f, 0.0001f, 0, 0, 0, "");
  std::string text;
  // A result of 0 means the text was built; otherwise the result is the number of the message that
  // explains the refusal.
  ASSERT_EQ(BuildScannerText(h, {0, 20004}, "01.02.2026", "10:00:00", text), 0);
  EXPECT_NE(text.find("\r\nFullRange=2001\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nScanMaxDistVal=2001.0000\r\n"), std::string::npos);
  // 37 characters are the date line (17 with its line break), the time line (15) and the first
  // five of the next key.
  EXPECT_EQ(text.substr(0, 37), "Date=01.02.2026\r\nTime=10:00:00\r\nFileT");
  // The cells lie 2000.4 um apart in a range of 2001, and 2000.4 / 2001 x 32767 gives 32757, so
  // the rounded-up range keeps the value just short of 32767.
  EXPECT_NE(text.find("**\r\n0 / 50\r\n32757 / 50\r\n"), std::string::npos) << text;
  // a relief whose highest cell is 0: nothing to divide by
  BuildReliefHeader(h, 1, 2, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "");
  EXPECT_EQ(BuildScannerText(h, {0, 0}, "d", "t", text), kMsgScannerNoRange);
  Put("FLAT.TMR", ReliefFile(1, 2, {0, 0}, 0.01f, 0, 0));
  EXPECT_FALSE(WriteScannerFile("FLAT.TMR", "FLAT.DAT"));
  EXPECT_EQ(Boxes("|Relief ohne H"), 1u) << Transcript();  // message 9541
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "FLAT.DAT"));
  // The reader takes a range below 1000 mm: 999 mm is written, 1001 mm and
  // a range no number holds are refused.
  const std::pair<float, int16_t> ranges[] = {
      {1.0f, 0}, {1.002f, kMsgScannerRangeTooLarge}, {1e20f, kMsgScannerRangeTooLarge}};
  // The highest cell is 999, so the units give 999 mm, 1000.998 mm and about 1e23 mm; the last is
  // still finite as a float but far beyond a 64-bit integer.
  for (const auto& [zUnit, refusal] : ranges) {
    BuildReliefHeader(h, 1, 2, 0, 999, 0.5f, 0.5f, zUnit, 0, 0, 0, "");
    EXPECT_EQ(BuildScannerText(h, {0, 999}, "d", "t", text), refusal) << zUnit;
  }
  // 1000 cells of 1 mm hit the limit exactly, which is already refused, and no file may be left
  // behind.
  Put("DEEP.TMR", ReliefFile(1, 2, {0, 1000}, 1.0f, 0, 1000));
  EXPECT_FALSE(WriteScannerFile("DEEP.TMR", "DEEP.DAT"));
  EXPECT_EQ(Boxes("|Scannerdaten: H"), 1u) << Transcript();  // message 4962
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "DEEP.DAT"));
}

TEST_F(ReliefScreenTest, ScannerExportImportedAgainGivesTheReliefBack) {
  const int rows = 9, cols = 11;
  std::vector<int16_t> cells;
  // A dome with its top of 2700 at row 4, column 5, falling to 2700 - 25 x (16 + 25) = 1675 in the
  // corners.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(int16_t(2000 + 700 - 25 * ((r - 4) * (r - 4) + (c - 5) * (c - 5))));
  cells[0] = kNoHeightCell;
  // The start values are crossed so that the first real height sets both. The no-height marker
  // must be skipped, or it would count as a height.
  int16_t low = 32767, high = -32767;
  for (int16_t v : cells)
    if (v != kNoHeightCell) low = std::min(low, v), high = std::max(high, v);
  Put(CurrentReliefName, ReliefFile(rows, cols, cells, 0.001f, low, high));
  ExportReliefAsScannerFile("OUT.DAT");
  ASSERT_TRUE(std::filesystem::exists(screen_->Dir() / "OUT.DAT"));
  ImportScannerFileAsRelief("OUT.DAT");
  ASSERT_EQ(ErrorCode, 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadRelief16Checked(CurrentReliefName, g));
  ASSERT_EQ(g.header.rows, rows);
  ASSERT_EQ(g.header.cellsPerRow, cols);
  // Heights are counted from the relief's top: compare them below it.
  const float topWas = float(high) * 0.001f;
  // The new top is searched in the cells, since the import chooses its own Z unit and cell numbers
  // need not match the old ones.
  float topNow = -1e9f;
  for (const auto& row : g.rows16)
    for (int16_t v : row) topNow = std::max(topNow, float(v) * g.header.zUnit);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // A cell without height is expected back at the lowest height, here 1675, or 1.025 mm below
      // the top.
      const int16_t was = cells[size_t(r) * cols + size_t(c)] == kNoHeightCell ? low : cells[size_t(r) * cols + size_t(c)];
      const float depthWas = topWas - float(was) * 0.001f;
      const float depthNow = topNow - float(g.rows16[size_t(r)][size_t(c)]) * g.header.zUnit;
      // The tolerance is one new Z unit plus one old unit of 0.001 mm.
      EXPECT_NEAR(depthNow, depthWas, g.header.zUnit + 0.001f) << r << "," << c;
    }
}

}  // namespace scanner_height_data_test
