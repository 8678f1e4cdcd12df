// Packed reliefs (".HRP"), the float conversions and the range
// normalisation; RLF, BFF and point program exchange. Files are written
// here and read back with numpy (check_relief.py) or gcode-toolpath.
#include "relief_test_support.h"

#include <cmath>

#include "frame/param_file.h"
#include "frame/program_state.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_open_save.h"
#include "tests/machine/nc_gcode_reader.h"
#include "ui/packed_relief_decoder.h"

namespace relief_files_io_test {

namespace {

using relieftest::Bytes;
using relieftest::Csv;
using relieftest::Header16;

std::vector<uint8_t> Packed(std::vector<int16_t> cells) {
  std::vector<uint8_t> out;
  PackReliefRow(cells.data(), int32_t(cells.size()), out);
  return out;
}

using ReliefFilesIo = relieftest::ReliefSettingsTest;

// A run code holds its count less one: 0x80 + n - 1 for n repeats and 0x40 + n - 1 for n deltas,
// so 0x82 is three repeats and 0x41 two deltas. Deltas are signed bytes, 0xFF being -1, and values
// are stored low byte first. The 70 equal cells split into 1 + 64 + 5.
TEST_F(ReliefFilesIo, RowsPackAsTheFormatSays) {
  // 5, 5, 5, 5, 6, 7, 7, 7: first cell, three repeats, deltas +1 +1, two repeats.
  EXPECT_EQ(Packed({5, 5, 5, 5, 6, 7, 7, 7}), (std::vector<uint8_t>{0, 5, 0, 0x82, 0x41, 1, 1, 0x81}));
  // A step of 128 or more is one cell given as a value.
  EXPECT_EQ(Packed({0, 200, 199}), (std::vector<uint8_t>{0, 0, 0, 63, 200, 0, 0x40, 0xFF}));
  // Runs stop at 64 cells.
  EXPECT_EQ(Packed(std::vector<int16_t>(70, 3)), (std::vector<uint8_t>{0, 3, 0, 0x80 + 63, 0x80 + 4}));
}

TEST_F(ReliefFilesIo, PackedFileRoundTripsAndStoresRowsByTheirShortestForm) {
  // Row 0 smooth, rows 1-2 equal to it, row 3 of large steps (stored raw), row
  // 4 with no-height cells.
  const int cols = 9;
  // Rows 1 to 3 are filled in below; the last row mixes no-height cells with a smooth stretch.
  std::vector<std::vector<int16_t>> rows = {{0, 1, 2, 3, 3, 3, 4, 5, 6}, {}, {}, {}, {-32767, -32767, 10, 11, 12, 12, 12, 13, 14}};
  rows[1] = rows[2] = rows[0];
  // Neighbours differ by 40000, far beyond a one-byte delta, so every cell would need its own
  // value and the raw form is the shorter one.
  for (int c = 0; c < cols; ++c) rows[3].push_back(int16_t(c % 2 ? 20000 : -20000));
  TReliefHeader h = Header16(5, cols, 0.01f, -20000, 20000, 3.5f, 0, -1.25f);
  Put("SRC.TMR", Bytes(h, relieftest::Flat(rows)));
  WritePackedReliefFile("SRC.TMR", "OUT.HRP");
  const std::string packed = Get("OUT.HRP");
  // 0x0b marks a row equal to the one before, 0x0a a row stored raw.
  EXPECT_NE(packed.find(std::string("\x0b\x0b\x0a", 3)), std::string::npos) << "two repeats, then a raw row";
  DecodePackedReliefFile("OUT.HRP", "BACK.TMR");
  // The check wants the bottom row first while the file starts with the top row, so the rows are
  // handed over in reverse.
  EXPECT_TRUE(Check({"relief", "BACK.TMR", "i2", "5", "9", Csv(relieftest::Flat(std::vector<std::vector<int16_t>>(rows.rbegin(), rows.rend())))}));
  const TReliefHeader back = Header("BACK.TMR");
  // 3.5, 0 and -1.25 have exact float forms, so they can be compared for equality.
  EXPECT_EQ(float(back.originX), 3.5f);
  EXPECT_EQ(float(back.originY), 0.0f);
  EXPECT_EQ(float(back.originZ), -1.25f);
  // The -32767 cells of the last row are not heights and do not widen the range.
  EXPECT_EQ(back.lowestCell, -20000);
  EXPECT_EQ(back.highestCell, 20000);
}

TEST_F(ReliefFilesIo, ARowOfMoreThan32767CellsIsStoredRawWhole) {
  // 32768 cells are one more than a signed 16-bit count can hold.
  std::vector<int16_t> row(32768);
  // Steps of 60000 leave no runs or deltas to use, which forces the raw form.
  for (size_t i = 0; i < row.size(); ++i) row[i] = int16_t(i % 2 ? 30000 : -30000);
  Put("WIDE.TMR", Bytes(Header16(1, 32768, 0.01f, -30000, 30000), row));
  WritePackedReliefFile("WIDE.TMR", "WIDE.HRP");
  DecodePackedReliefFile("WIDE.HRP", "BACK.TMR");
  // Only the cells are compared; the 128-byte header is skipped on both sides.
  EXPECT_EQ(Get("BACK.TMR").substr(128), Get("WIDE.TMR").substr(128));
}

TEST_F(ReliefFilesIo, FloatReliefsAreNotPacked) {
  Put("F.HRS", Bytes(relieftest::HeaderFloat(2, 2), std::vector<float>{1, 2, 3, 4}));
  WritePackedReliefFile("F.HRS", "F.HRP");
  EXPECT_FALSE(Exists("F.HRP"));
  EXPECT_EQ(MessageBoxes(), 1);
}

TEST_F(ReliefFilesIo, PackedToFloatKeepsHeightsAndNoHeight) {
  // A height is origin Z plus cell times Z unit: cells 0, 2 and 4 give 10, 11 and 12, and cell 1
  // gives 10.5. A no-height cell becomes -9999.999 instead of being scaled.
  Put("SRC.TMR", Bytes(Header16(2, 3, 0.5f, -32767, 4, 0, 0, 10), std::vector<int16_t>{0, 2, 4, -32767, 1, 1}));
  WritePackedReliefFile("SRC.TMR", "SRC.HRP");
  LoadReliefToFloatByExtension("SRC.HRP", "F.HRS");
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_TRUE(Check({"relief", "F.HRS", "f4", "2", "3", "-9999.999,10.5,10.5,10,11,12"}));
  const TReliefHeader h = Header("F.HRS");
  EXPECT_EQ(h.cellFormat, 10);
  // The lowest height is 10 although the source header gives -32767 as its lowest cell, so the
  // range has to come from cells that have a height.
  EXPECT_FLOAT_EQ(float(h.lowestHeight), 10);
  EXPECT_FLOAT_EQ(float(h.highestHeight), 12);
  // An extension without a conversion writes nothing.
  LoadReliefToFloatByExtension("SRC.TMR", "G.HRS");
  // The result is read from QuietFileError, which was 0 after the conversion above.
  EXPECT_EQ(QuietFileError, kUnknownReliefExtension);
  EXPECT_FALSE(Exists("G.HRS"));
}

TEST_F(ReliefFilesIo, NormaliseMapsTheRangeAndKeepsNoHeight) {
  // The cells span 40000 units and are stretched onto 0 to 32767. Cell 0 lies halfway, at 16383.5,
  // and is rounded up to 16384; the no-height cell must stay as it is.
  Put("N.TMR", Bytes(Header16(1, 4, 0.001f, -20000, 20000, 0, 0, 2), std::vector<int16_t>{-20000, 0, 20000, -32767}));
  NormaliseReliefRange("N.TMR");
  EXPECT_TRUE(Check({"relief", "N.TMR", "i2", "1", "4", "0,16384,32767,-32767"}));
  const TReliefHeader h = Header("N.TMR");
  EXPECT_EQ(h.lowestCell, 0);
  EXPECT_EQ(h.highestCell, 32767);
  // The Z unit grows by 40000 / 32767, so the 40 mm between lowest and highest cell are kept.
  EXPECT_NEAR(float(h.zUnit), 0.001 * 40000 / 32767, 1e-9);
  // Cell 0 now stands for the old lowest height, 2 - 20000 x 0.001 = -18, and the origin moves
  // there.
  EXPECT_NEAR(float(h.originZ), 2 - 20, 1e-4);  // the old height of -20000
}

TEST_F(ReliefFilesIo, SaveFormat2ShowsNoDialog) {
  uint8_t block58[8] = {};
  // The block is read first, so that writing it back changes byte 5 only.
  GetParamBlock(58, block58, sizeof block58);
  block58[5] = 2;
  PutParamBlock(58, block58, sizeof block58);
  Answer("");
  EXPECT_FALSE(SaveReliefWithFileDialog());
  EXPECT_EQ(Transcript().find("caption|"), std::string::npos);
}

// --- RLF and BFF ---------------------------------------------------------------------------

std::string Rlf(int rows, int cells, float step, int16_t low, int16_t high, float zSteps, const std::vector<int16_t>& data) {
  // Fields not set here stay zero.
  TRlfHeader r{};
  r.rows = uint16_t(rows);
  r.cellsPerRow = uint16_t(cells);
  r.step = step;
  r.lowestCell = low;
  r.highestCell = high;
  r.zStepsPerMm = zSteps;
  std::string b(reinterpret_cast<const char*>(&r), sizeof r);
  // The cells are appended as given. Rows in this format are padded to a multiple of 8 cells, so
  // the caller supplies the padding: 16 values for 13 cells, 8 for 2.
  b.append(reinterpret_cast<const char*>(data.data()), data.size() * 2);
  return b;
}

TEST_F(ReliefFilesIo, RlfImportShiftsSmallRangesAndIgnoresPadding) {
  std::vector<int16_t> data;  // 2 rows of 13 cells padded to 16; padding 77
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 16; ++c) data.push_back(int16_t(c < 13 ? -100 + r * 500 + c * 50 : 77));
  // The header states 900 as the highest cell, but the data reach -100 + 500 + 600 = 1000. The
  // 1100 expected below is 1000 + 100, so the range must come from the cells and not from the
  // header.
  Put("A.RLF", Rlf(2, 13, 0.5f, -100, 900, 200.0f, data));
  ConvertRlfToRelief("A.RLF", CurrentReliefName);
  // The lowest cell, -100, moves to 0, so every wanted cell is 100 above its source. Padding taken
  // for data would show up as 177.
  std::vector<int16_t> want;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 13; ++c) want.push_back(int16_t(r * 500 + c * 50));
  // File order kept: the check takes the grid bottom row first.
  std::vector<int16_t> grid(want.begin() + 13, want.end());
  grid.insert(grid.end(), want.begin(), want.begin() + 13);
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "2", "13", Csv(grid)}));
  const TReliefHeader h = Header(CurrentReliefName);
  EXPECT_EQ(h.lowestCell, 0);
  EXPECT_EQ(h.highestCell, 1100);
  // The Z unit is the inverse of the steps per mm: 1 / 200.
  EXPECT_FLOAT_EQ(float(h.zUnit), 0.005f);
  EXPECT_EQ(ReliefComment(h), "LANG Relief A");
  // The export pads again with zeros; offset 13 holds 13 div 8 + 1, offset 15 the 64-cell blocks.
  ConvertReliefToRlf(CurrentReliefName, "B.RLF");
  const std::string b = Get("B.RLF");
  // A 128-byte header, then 2 rows of 16 cells at 2 bytes each.
  ASSERT_EQ(b.size(), 128u + 2 * 16 * 2);
  uint16_t eighths, blocks;
  // The field starts at an odd offset, so it is copied out instead of being read through a
  // pointer.
  std::memcpy(&eighths, b.data() + 13, 2);
  std::memcpy(&blocks, b.data() + 15, 2);
  EXPECT_EQ(eighths, 2);
  EXPECT_EQ(blocks, 1);  // 32 cells: no whole block, one remainder
  int16_t pad;
  // Cell 13 is the first padding cell of the first row.
  std::memcpy(&pad, b.data() + 128 + 13 * 2, 2);
  EXPECT_EQ(pad, 0);
}

TEST_F(ReliefFilesIo, RlfWideRangeKeepsCellsAndBadHeadersAreRefused) {
  // Shifting -20000 to 0 would put the highest cell at 40000, beyond 16 bits, so the cells keep
  // their values.
  Put("W.RLF", Rlf(1, 2, 1, -20000, 20000, 1000, {-20000, 20000, 0, 0, 0, 0, 0, 0}));
  ConvertRlfToRelief("W.RLF", CurrentReliefName);
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "1", "2", "-20000,20000"}));
  // 40000 cells a row, or a step of 0: refused with message 42, the relief untouched.
  for (const std::string& bad : {Rlf(1, 40000, 1, 0, 1, 1, {}), Rlf(1, 2, 0, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0})}) {
    Put("X.RLF", bad);
    // Taken anew for each bad file, so that each refusal is tested against the relief just before
    // it.
    const std::string before = Get(CurrentReliefName);
    ConvertRlfToRelief("X.RLF", CurrentReliefName);
    EXPECT_EQ(Get(CurrentReliefName), before);
  }
  EXPECT_EQ(MessageBoxes(), 2) << "message 42 for each";
}

TEST_F(ReliefFilesIo, RlfRowsThatEndEarlyAreLeftWithoutHeight) {
  // The header promises three rows, but the data hold just one padded row. The count of 3 is kept,
  // and the row that was read comes last in the grid because the check starts at the bottom.
  Put("S.RLF", Rlf(3, 2, 1, 0, 10, 10, {1, 2, 0, 0, 0, 0, 0, 0}));
  ConvertRlfToRelief("S.RLF", CurrentReliefName);
  EXPECT_EQ(Header(CurrentReliefName).rows, 3);
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "3", "2", "-32767,-32767,-32767,-32767,1,2"}));
}

// BFF files written by numpy's tofile: a 128-byte header, then float32 values.
void WriteBff(const std::filesystem::path& file, int rows, int cells, const std::string& values) {
  // The script puts the X step at byte 13, the Y step at 17, the cells per row at 29 and the rows
  // at 33. The fields are set bytewise because they are not aligned, and both counts are unsigned
  // 16-bit, so 40000 fits.
  const std::string script =
      "import numpy as np, sys\n"
      "h = np.zeros(128, np.uint8)\n"
      "h[13:17] = np.frombuffer(np.float32(0.5).tobytes(), np.uint8)\n"
      "h[17:21] = np.frombuffer(np.float32(0.25).tobytes(), np.uint8)\n"
      "h[29:31] = np.frombuffer(np.uint16(int(sys.argv[3])).tobytes(), np.uint8)\n"
      "h[33:35] = np.frombuffer(np.uint16(int(sys.argv[2])).tobytes(), np.uint8)\n"
      "with open(sys.argv[1], 'wb') as f:\n"
      "    h.tofile(f)\n"
      "    np.array([float(v) for v in sys.argv[4].split(',')], np.float32).tofile(f)\n";
  torvtest::WriteHostFile(file.parent_path() / "bff.py", script);
  const auto run = torvtest::RunPythonScript((file.parent_path() / "bff.py").string(),
                                             {file.string(), std::to_string(rows), std::to_string(cells), values});
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(ReliefFilesIo, BffDepthsBecomeHeightsFromTheLargestValue) {
  // Values are depths, so a height is the largest value less the cell's own: 5 - 2 = 3 mm, or
  // 30000 units of 0.0001, and the deepest cells become 0.
  WriteBff(dir_ / "D.BFF", 2, 2, "2.0,5.0,5.0,2.0");
  ConvertBffToRelief("D.BFF", "From D.BFF");
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "2", "2", "0,30000,30000,0"}));
  const TReliefHeader h = Header(CurrentReliefName);
  EXPECT_FLOAT_EQ(float(h.zUnit), 0.0001f);
  EXPECT_EQ(h.highestCell, 30000);
  EXPECT_FLOAT_EQ(float(h.stepX), 0.5f);
  EXPECT_FLOAT_EQ(float(h.stepY), 0.25f);
  // All values equal: nothing imported, and a box says why.
  const std::string before = Get(CurrentReliefName);
  WriteBff(dir_ / "F.BFF", 1, 2, "3.0,3.0");
  Answer("key Enter\n");
  ConvertBffToRelief("F.BFF", "flat");
  EXPECT_EQ(Get(CurrentReliefName), before);
  EXPECT_EQ(MessageBoxes(), 1) << "message 5080";
}

TEST_F(ReliefFilesIo, BffDataEndingEarlyKeepsTheRowCountWithoutHeights) {
  // Three of six values, so the data end inside the second row. The cell read there is kept, and
  // the rest of the grid gets no height.
  WriteBff(dir_ / "E.BFF", 3, 2, "1.0,2.0,3.0");
  Answer("key Enter\n");
  ConvertBffToRelief("E.BFF", "short");
  EXPECT_EQ(Header(CurrentReliefName).rows, 3);
  // Values 1, 2, 3 of range 2 (Z unit 0.0001): 20000, 10000, 0; the rest without height.
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "3", "2", "-32767,-32767,0,-32767,20000,10000"}));
  EXPECT_EQ(MessageBoxes(), 1) << "message 28";
}

TEST_F(ReliefFilesIo, BffHeadersBeyondTheReliefLimitsAreRefused) {
  // A known relief is in place first, so that a refused import can be seen to leave it alone.
  Put(CurrentReliefName, Bytes(Header16(1, 2), std::vector<int16_t>{1, 2}));
  const std::string before = Get(CurrentReliefName);
  // 40000 cells a row; no rows.
  for (const auto& [rows, cells] : {std::pair{1, 40000}, std::pair{0, 2}}) {
    WriteBff(dir_ / "B.BFF", rows, cells, "1.0,2.0");
    ConvertBffToRelief("B.BFF", "bad");
    EXPECT_TRUE(Get(CurrentReliefName) == before) << rows << " x " << cells;
  }
  EXPECT_EQ(MessageBoxes(), 2) << "message 42 for each";
}

// --- point program ---------------------------------------------------------------------------

std::vector<std::string> ProgramLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    // Text after the last CR LF is dropped, so only finished lines count.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(ReliefFilesIo, PointProgramDropsRunPointsAndGcodeToolpathReadsTheHeights) {
  // Two rows of heights 1, 1, 1, 2 (Z unit 1, origin 0), step 1, origin (0, 0).
  TReliefHeader h;
  // The highest cell, 2, is also the height at which the program travels between rows.
  BuildReliefHeader(h, 2, 4, 0, 2, 1, 1, 1, 0, 0, 0, "");
  Put(CurrentReliefName, Bytes(h, std::vector<int16_t>{1, 1, 1, 2, 1, 1, 1, 2}));
  WriteReliefAsPointProgram(CurrentReliefName, "P.ISO");
  std::vector<std::string> points;
  for (const std::string& l : ProgramLines(Get("P.ISO")))
    if (!l.empty() && l[0] != '(') points.push_back(l);
  // Each row starts with a rapid above its first cell, feeds down, follows the heights and lifts
  // again. X1 is dropped as the middle of a level run, while X2 stays because the climb to X3
  // begins there. A line without a G word continues the motion of the line before, and the first
  // row of the file lies at the higher Y.
  const std::vector<std::string> want = {
      "G0 X0.000 Y1.000 Z2.000", "G1 X0.000 Y1.000 Z1.000", "X2.000 Y1.000 Z1.000", "X3.000 Y1.000 Z2.000",
      "G0 X3.000 Y1.000 Z2.000", "X0.000 Y0.000 Z2.000", "G1 X0.000 Y0.000 Z1.000",
      "X2.000 Y0.000 Z1.000",    "X3.000 Y0.000 Z2.000",   "G0 X3.000 Y0.000 Z2.000"};
  EXPECT_EQ(points, want);
  const nctest::TGcodeScriptRun node = nctest::RunGcodeScript("moves.js", {(dir_ / "P.ISO").string()});
  ASSERT_EQ(node.exitCode, 0) << node.out;
  // Every feed move lies on a cell at its height; rapids never go below the relief.
  int feeds = 0;
  for (size_t at = node.out.find("\"motion\":\"G1\""); at != std::string::npos;
       at = node.out.find("\"motion\":\"G1\"", at + 1)) {
    double x = 0, z = 0;
    // Both numbers are searched for from the motion entry onwards, so they belong to the move just
    // found.
    ASSERT_EQ(std::sscanf(node.out.c_str() + node.out.find("\"x\":", at), "\"x\":%lf", &x), 1);
    ASSERT_EQ(std::sscanf(node.out.c_str() + node.out.find("\"z\":", at), "\"z\":%lf", &z), 1);
    EXPECT_DOUBLE_EQ(z, x == 3 ? 2 : 1) << x;
    ++feeds;
  }
  // Three feeds in each of two rows: down at X0, along to X2, up to X3. The count also fails the
  // test if the loop found no moves at all.
  EXPECT_EQ(feeds, 6);
  for (size_t at = node.out.find("\"motion\":\"G0\""); at != std::string::npos;
       at = node.out.find("\"motion\":\"G0\"", at + 1)) {
    double z = 0;
    ASSERT_EQ(std::sscanf(node.out.c_str() + node.out.find("\"z\":", at), "\"z\":%lf", &z), 1);
    // 2.0 is the highest cell of this relief.
    EXPECT_GE(z, 2.0);
  }
}

TEST_F(ReliefFilesIo, PointProgramLiftsOverCellsWithoutHeight) {
  TReliefHeader h;
  // The header gives 5 as the highest cell although the cells reach only 4, so the Z5 lift
  // expected below comes from the header.
  BuildReliefHeader(h, 1, 4, 0, 5, 1, 1, 1, 0, 0, 0, "");
  Put(CurrentReliefName, Bytes(h, std::vector<int16_t>{3, -32767, -32767, 4}));
  WriteReliefAsPointProgram(CurrentReliefName, "P.ISO");
  const std::string text = Get("P.ISO");
  EXPECT_EQ(text.find("-32767"), std::string::npos);
  // From X0 the tool lifts to Z5, crosses both empty cells in one rapid and feeds down to 4 at X3.
  EXPECT_NE(text.find("G0 X0.000 Y0.000 Z5.000\r\nX3.000 Y0.000 Z5.000\r\nG1 X3.000 Y0.000 Z4.000"), std::string::npos)
      << text;
}

}  // namespace

}  // namespace relief_files_io_test
