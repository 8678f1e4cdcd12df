// Pictures into reliefs and reliefs out as PCX: the PCX kinds (1, 4 and 8
// bits, raw and run-length), hostile PCX and BMP heads refused before the
// relief moves, a broken PCX line and the rows it keeps, the 8-bit BMP's
// padded rows, the JFIF density walk, grey BMP/GIF/JPEG against netpbm and
// numpy, grey pictures into float reliefs against numpy and the ones the
// float reader refuses, the PCX writer read back by pcxtoppm, and the
// colour table text.
#include "relief/editing/relief_picture_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/picture_codecs.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "relief/editing/relief_frame_export.h"
#include "relief/editing/relief_picture_files.h"
#include "frame/messages.h"
#include "ui/popup_list.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"
#include "relief_core/relief_test_support.h"

namespace relief_picture_import_test {

namespace {

void Put16At(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v & 255);
  b[at + 1] = char(v >> 8);
}
void Put32At(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 255);
}

// A PCX head: sides, bits, planes, bytes per line, encoding, resolution.
std::string PcxHead(int width, int height, int bits, int planes, int bytesPerLine, int encoding = 1,
                    int dpi = 254) {
  std::string b(128, '\0');
  b[0] = 10;
  b[1] = 5;
  b[2] = char(encoding);
  b[3] = char(bits);
  Put16At(b, 4, 0);
  Put16At(b, 6, 0);
  Put16At(b, 8, uint16_t(width - 1));
  Put16At(b, 10, uint16_t(height - 1));
  Put16At(b, 12, uint16_t(dpi));
  Put16At(b, 14, uint16_t(dpi));
  b[65] = char(planes);
  Put16At(b, 66, uint16_t(bytesPerLine));
  return b;
}

// An 8-bit BMP with the given rows (top first), padded bottom-up.
std::string Bmp8(int width, const std::vector<std::vector<uint8_t>>& rowsTopFirst, int ppm = 2000) {
  const int height = int(rowsTopFirst.size());
  const int rowBytes = (width + 3) / 4 * 4;
  std::string b(1078, '\0');
  b[0] = 'B';
  b[1] = 'M';
  Put32At(b, 2, uint32_t(1078 + rowBytes * height));
  Put32At(b, 10, 1078);
  Put32At(b, 14, 40);
  Put32At(b, 18, uint32_t(width));
  Put32At(b, 22, uint32_t(height));
  Put16At(b, 26, 1);
  Put16At(b, 28, 8);
  Put32At(b, 38, uint32_t(ppm));
  Put32At(b, 42, uint32_t(ppm));
  for (int r = height - 1; r >= 0; --r) {
    std::string row(size_t(rowBytes), char(0x5A));  // padding that must not become cells
    for (int i = 0; i < width; ++i) row[size_t(i)] = char(rowsTopFirst[size_t(r)][size_t(i)]);
    b += row;
  }
  return b;
}

struct TReliefRead {
  TReliefHeader h{};
  std::vector<int16_t> cells;
};

class PictureImportTest : public relieftest::ReliefWindowTest {
 protected:
  TReliefRead Relief(const std::string& name) const {
    TReliefRead r;
    const std::string b = Get(name);
    if (b.size() < 128) return r;
    std::memcpy(&r.h, b.data(), 128);
    r.cells.resize((b.size() - 128) / 2);
    std::memcpy(r.cells.data(), b.data() + 128, r.cells.size() * 2);
    return r;
  }
  ::testing::AssertionResult Numpy(const std::vector<std::string>& args) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_pictures.py").string();
    std::vector<std::string> full = {args[0]};
    for (size_t i = 1; i < args.size(); ++i)
      full.push_back(std::filesystem::exists(dir_ / args[i]) ? (dir_ / args[i]).string() : args[i]);
    const auto run = torvtest::RunPythonScript(script, full);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_pictures.py exit " << run.exitCode << ": " << run.out;
  }
  // The current relief that a refused picture must leave alone.
  void PutCurrent() {
    current_ = relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, 0, 5), std::vector<int16_t>{0, 1, 2, 3, 4, 5});
    Put("RELAR0.TMR", current_);
  }
  std::string current_;
};

// --- PCX kinds -------------------------------------------------------------------------------
struct TPcxCase {
  const char* what;
  std::string bytes;
  int columns, rows;
  int16_t highest;
  std::vector<int16_t> cells;
};

TEST_F(PictureImportTest, PcxKindsBecomeTheirCells) {
  const std::vector<TPcxCase> cases = {
      // 13 pixels wide, 1 bit: 16 columns; set bits are 1.
      {"mono 13 wide", PcxHead(13, 1, 1, 1, 2) + "\xC1\xA0\xC1\x01", 16, 1, 1,
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      // Two planes: plane k adds 2^k; highest 3.
      {"mono two planes", PcxHead(8, 1, 1, 2, 1) + std::string("\xC1\xF0\xC1\x3C", 4), 8, 1, 3,
       {1, 1, 3, 3, 2, 2, 0, 0}},
      // 4 bits of odd width 3: 4 columns, high half first.
      {"4 bits odd width", PcxHead(3, 2, 4, 1, 2) + std::string("\x12\x34\xC1\xF0\xC1\x00", 6), 4, 2, 15,
       {1, 2, 3, 4, 15, 0, 0, 0}},
      // 8 bits, encoding 0: a byte of 200 is a cell, not a count.
      {"8 bits raw", PcxHead(3, 1, 8, 1, 3, 0) + std::string("\xC8\x07\x09", 3), 3, 1, 200, {200, 7, 9}},
      // 8 bits run-length, two rows; the line's pad byte is read and dropped.
      {"8 bits run-length", PcxHead(3, 2, 8, 1, 4) + std::string("\xC3\x05\x00\xC1\xC8\x01\x02\x00", 8), 3, 2, 200,
       {5, 5, 5, 200, 1, 2}},
  };
  for (const TPcxCase& c : cases) {
    Put("P.PCX", c.bytes);
    ASSERT_TRUE(ReadPcxAsRelief("P.PCX", "R.TMR")) << c.what;
    const TReliefRead r = Relief("R.TMR");
    EXPECT_EQ(r.h.cellsPerRow, c.columns) << c.what;
    EXPECT_EQ(r.h.rows, c.rows) << c.what;
    EXPECT_EQ(r.h.lowestCell, 0) << c.what;
    EXPECT_EQ(r.h.highestCell, c.highest) << c.what;
    EXPECT_FLOAT_EQ(r.h.zUnit, 0.01f) << c.what;
    EXPECT_FLOAT_EQ(r.h.stepX, 0.1f) << c.what << ": 25.4 / 254 dpi";
    EXPECT_EQ(ReliefComment(r.h), "PCX") << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.h.shortName + 1), r.h.shortName[0]), "P") << c.what;
    EXPECT_EQ(r.cells, c.cells) << c.what;
  }
}

// The rows are shown while they are read, in the relief colours from the
// graphic window's top left: a small picture one pixel per cell, a tall one
// scaled down so that its rows end inside the window.
TEST_F(PictureImportTest, PcxRowsAreShownWhileTheyAreRead) {
  const float step = ComputeColourStepPerHeight(255, 0);
  auto colour = [&](int v) { return uint8_t(std::clamp(std::nearbyint(v * double(step)) + ReliefColourBase, 0.0, 255.0)); };
  uint8_t rgb[768];  // a grey palette: every index reads back as itself
  for (int i = 0; i < 256; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = uint8_t(i);
  LoadPaletteEntries(rgb, 0, 256);
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  const uint8_t white = GetScreenPixelIndex(0, 60);
  // 3 x 2 cells of 8 bits: 0 10 200 / 120 40 90.
  Put("P.PCX", PcxHead(3, 2, 8, 1, 3, 0) + std::string("\x00\x0A\xC8\x78\x28\x5A", 6));
  ASSERT_TRUE(ReadPcxAsRelief("P.PCX", "R.TMR"));
  const int x0 = DrawingArea.x1, y0 = DrawingArea.y1;
  const int cells[2][3] = {{0, 10, 200}, {120, 40, 90}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(GetScreenPixelIndex(x0 + c, y0 + r), colour(cells[r][c])) << r << " " << c;
  EXPECT_EQ(GetScreenPixelIndex(x0 + 3, y0), white) << "right of the picture";
  EXPECT_EQ(GetScreenPixelIndex(x0, y0 + 2), white) << "below the picture";
  // 40 x 3000 cells, all 100: the rows shown fill the window's height.
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  std::string tall = PcxHead(40, 3000, 8, 1, 40, 0);
  tall += std::string(40 * 3000, '\x64');
  Put("T.PCX", tall);
  ASSERT_TRUE(ReadPcxAsRelief("T.PCX", "R.TMR"));
  const int height = DrawingArea.y2 - DrawingArea.y1;
  EXPECT_EQ(GetScreenPixelIndex(x0, y0 + height / 2), colour(100));
  EXPECT_EQ(GetScreenPixelIndex(x0, y0 + height - 2), colour(100));
  EXPECT_EQ(GetScreenPixelIndex(x0 + 12, y0 + height / 2), white) << "40 cells scaled as the rows, to 9 pixels";
}

// Heads that cannot make a relief: message 26 and the current relief stays
// where it is (no backup move).
TEST_F(PictureImportTest, HostilePcxHeadsAreRefusedBeforeTheReliefMoves) {
  std::string notPcx = PcxHead(4, 1, 8, 1, 4);
  notPcx[0] = 9;
  std::string wraps = PcxHead(4, 1, 8, 1, 4);
  Put16At(wraps, 4, 1);  // xmin 1, xmax 0: the width would wrap
  Put16At(wraps, 8, 0);
  std::string tooWide = PcxHead(4, 1, 8, 1, 65535);
  Put16At(tooWide, 8, 65534);  // 65535 columns, beyond the relief limit
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"short head", PcxHead(4, 1, 8, 1, 4).substr(0, 100)},
      {"not a PCX", notPcx + "\x01\x02\x03\x04"},
      {"24 bits", PcxHead(4, 1, 24, 1, 4) + "\x01\x02\x03\x04"},
      {"8 bits in three planes", PcxHead(4, 1, 8, 3, 4) + "\x01\x02\x03\x04"},
      {"five mono planes", PcxHead(8, 1, 1, 5, 1) + "\x01\x01\x01\x01\x01"},
      {"line shorter than the width", PcxHead(40, 1, 8, 1, 4) + "\x01\x02\x03\x04"},
      {"mono line shorter than the width", PcxHead(40, 1, 1, 1, 2) + "\x01\x02"},
      {"xmax below xmin", wraps + "\x01"},
      {"wider than a relief", tooWide + "\x01"},
  };
  for (const auto& [what, bytes] : cases) {
    PutCurrent();
    Answer("key Enter\n");
    Put("P.PCX", bytes);
    EXPECT_FALSE(ReadPcxAsRelief("P.PCX", "RELAR0.TMR")) << what;
    EXPECT_EQ(Get("RELAR0.TMR"), current_) << what;
    EXPECT_FALSE(Exists("RELAR0.BAK")) << what;
    EXPECT_NE(Transcript().find("Bild kann nicht gelesen werden"), std::string::npos) << what;
    std::filesystem::remove(dir_ / "transcript.txt");
  }
}

// A run past its line, or a file that ends early: one box naming the file,
// why (damaged, ends early) and the rows kept; the whole rows before it stay
// and the header states them.
TEST_F(PictureImportTest, ABrokenPcxLineKeepsTheRowsBeforeItAndSaysSo) {
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"run past the line", PcxHead(3, 3, 8, 1, 3) + std::string("\x01\x02\x03\xC4\x07", 5), "|Bild kann nicht gelesen werden:\\nP.PCX\\nDie Datei ist besch"},
      {"file ends", PcxHead(3, 3, 8, 1, 3) + std::string("\x01\x02\x03\x04", 4), "|Bild kann nicht gelesen werden:\\nP.PCX\\nDie Datei endet vorzeitig."},
  };
  for (const auto& [what, bytes, why] : cases) {
    PutCurrent();
    Answer("key Enter\n");
    Put("P.PCX", bytes);
    EXPECT_TRUE(ReadPcxAsRelief("P.PCX", "RELAR0.TMR")) << what;
    const TReliefRead r = Relief("RELAR0.TMR");
    EXPECT_EQ(r.h.rows, 1) << what;
    EXPECT_EQ(r.cells, (std::vector<int16_t>{1, 2, 3})) << what;
    EXPECT_EQ(r.h.highestCell, 3) << what;
    EXPECT_EQ(Get("RELAR0.BAK"), current_) << what << ": the old relief is the backup";
    EXPECT_NE(Transcript().find(why), std::string::npos) << what << ": " << Transcript();
    EXPECT_NE(Transcript().find("Zeilen: 1|"), std::string::npos) << what << ": " << Transcript();
    std::filesystem::remove(dir_ / "transcript.txt");
  }
}

// --- 8-bit BMP -------------------------------------------------------------------------------
TEST_F(PictureImportTest, ABmp10WideReadsTenOfItsTwelveBytesTopRowFirst) {
  std::vector<std::vector<uint8_t>> rows = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {90, 80, 70, 60, 50, 40, 30, 20, 10, 3}};
  Put("B.BMP", Bmp8(10, rows, 4000));
  ASSERT_TRUE(ReadBmp8AsRelief("B.BMP", "R.TMR"));
  const TReliefRead r = Relief("R.TMR");
  ASSERT_EQ(r.h.cellsPerRow, 10);
  ASSERT_EQ(r.h.rows, 2);
  std::vector<int16_t> expected;
  for (const auto& row : rows) expected.insert(expected.end(), row.begin(), row.end());
  EXPECT_EQ(r.cells, expected);
  EXPECT_EQ(r.h.lowestCell, 0);
  EXPECT_EQ(r.h.highestCell, 90);
  EXPECT_FLOAT_EQ(r.h.stepX, 0.25f) << "1000 / 4000 pixels per metre";
  EXPECT_FLOAT_EQ(r.h.zUnit, 0.01f);
}

TEST_F(PictureImportTest, UnfitBmpsAreRefusedAndTheReliefStays) {
  const std::string good = Bmp8(4, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  auto with = [&](size_t at, uint32_t v, int bytes) {
    std::string b = good;
    if (bytes == 2) Put16At(b, at, uint16_t(v));
    else Put32At(b, at, v);
    return b;
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"4 bits", with(28, 4, 2)},
      {"compressed", with(30, 1, 4)},
      {"8192 wide", with(18, 8192, 4)},
      {"negative height", with(22, uint32_t(-2), 4)},
      {"taller than the file", with(22, 3, 4)},
      {"data past the end", with(10, 1090, 4)},
      {"short head", good.substr(0, 1000)},
      {"not BM", with(0, 'X', 2)},
  };
  for (const auto& [what, bytes] : cases) {
    PutCurrent();
    Answer("key Enter\n");
    Put("B.BMP", bytes);
    EXPECT_FALSE(ReadBmp8AsRelief("B.BMP", "RELAR0.TMR")) << what;
    EXPECT_EQ(Get("RELAR0.TMR"), current_) << what;
    EXPECT_FALSE(Exists("RELAR0.BAK")) << what;
    EXPECT_NE(Transcript().find("Bild kann nicht gelesen werden"), std::string::npos) << what;
    std::filesystem::remove(dir_ / "transcript.txt");
  }
}

// --- JFIF density ----------------------------------------------------------------------------
TEST(JfifDensity, TheWalkFindsApp0AndStopsAtBrokenMarkers) {
  const std::string app0 = std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x01\x2C\x00\x96\x00\x00", 18);
  const std::string other = std::string("\xFF\xE1\x00\x04\xAA\xBB", 6);
  struct TCase {
    const char* what;
    std::string bytes;
    bool found;
    uint16_t x, y;
  } cases[] = {
      {"APP0 first", "\xFF\xD8" + app0 + "\xFF\xD9", true, 300, 150},
      {"after another segment and fill bytes", "\xFF\xD8" + other + "\xFF" + app0, true, 300, 150},
      {"no start marker", "\xFF\xD9" + app0, false, 0, 0},
      {"no APP0 before the scan", "\xFF\xD8" + other + std::string("\xFF\xDA\x00\x02", 4) + app0, false, 0, 0},
      {"APP0 cut short", "\xFF\xD8" + app0.substr(0, 12), false, 0, 0},
      {"a length below 2", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + app0, false, 0, 0},
      {"a length past the end", std::string("\xFF\xD8\xFF\xE1\xFF\xFF\x00", 7), false, 0, 0},
      {"garbage between markers", "\xFF\xD8" + other + std::string(1, '\0') + app0, false, 0, 0},
  };
  for (const TCase& c : cases) {
    uint16_t x = 1, y = 1;
    EXPECT_EQ(ReadJfifDensity(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), x, y), c.found)
        << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

// --- grey pictures ---------------------------------------------------------------------------
TEST_F(PictureImportTest, A24BitBmpIsThirtyRPlusFiftyNineGPlusElevenBAgainstNumpy) {
  constexpr int w = 7, h = 5;
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t((i * 37 + 11) % 256);
  ASSERT_TRUE(plat::WriteBmp24Picture((dir_ / "C.BMP").string(), w, h, rgb.data()));
  ASSERT_TRUE(ReadPictureAsRelief("C.BMP", 0, "R.TMR"));
  EXPECT_TRUE(Numpy({"import", "R.TMR", "C.BMP", "x100", "0.0002"}));
}

TEST_F(PictureImportTest, WhiteGifAndWhiteJpegAreBoth5Point1Mm) {
  // 8-bit GIF of white: cells 255, Z unit 0.02; one pixel: a side of 100 mm.
  const std::vector<uint8_t> white(3, 255);
  ASSERT_TRUE(plat::WriteGifPicture((dir_ / "W.GIF").string(), 1, 1, white.data()));
  ASSERT_TRUE(ReadPictureAsRelief("W.GIF", 1, "G.TMR"));
  const TReliefRead g = Relief("G.TMR");
  ASSERT_EQ(g.cells, std::vector<int16_t>{255});
  EXPECT_FLOAT_EQ(g.h.zUnit, 0.02f);
  EXPECT_FLOAT_EQ(g.h.highestHeight, 5.1f);
  EXPECT_FLOAT_EQ(g.h.stepX, 100.0f) << "a side of one pixel measures 100 mm";
  // A 24-bit JPEG of white: cells 25500, Z unit 0.0002; no density: 72 dpi.
  const std::vector<uint8_t> whiteRgb(4 * 3 * 3, 255);
  ASSERT_TRUE(plat::WriteJpegPicture((dir_ / "W.JPG").string(), 4, 3, whiteRgb.data(), 95));
  ASSERT_TRUE(ReadPictureAsRelief("W.JPG", 2, "J.TMR"));
  const TReliefRead j = Relief("J.TMR");
  ASSERT_EQ(j.cells, std::vector<int16_t>(12, 25500));
  EXPECT_FLOAT_EQ(j.h.zUnit, 0.0002f);
  EXPECT_NEAR(j.h.highestHeight, 5.1f, 1e-5);
}

// --- grey pictures into float reliefs --------------------------------------------------------
TEST_F(PictureImportTest, PicturesBecomeFloatReliefsOfHeightsInMmAgainstNumpy) {
  // A 24-bit BMP at 3937 pixels a metre: cells 30 R + 59 G + 11 B in units
  // of 0.0002 mm, steps 0.254 mm from its head.
  constexpr int w = 7, h = 5;
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t((i * 53 + 7) % 256);
  ASSERT_TRUE(plat::WriteBmp24Picture((dir_ / "C.BMP").string(), w, h, rgb.data()));
  std::string bmp = Get("C.BMP");
  ASSERT_GE(bmp.size(), 54u);
  Put32At(bmp, 38, 3937);
  Put32At(bmp, 42, 3937);
  Put("C.BMP", bmp);
  ASSERT_TRUE(ReadPictureAsFloatRelief("C.BMP", 0, "F.TMR"));
  EXPECT_TRUE(Numpy({"float", "F.TMR", "C.BMP", "x100", "0.0002", "0.254", "0.254"}));
  // An 8-bit GIF of greys (the colour cube's own levels): cells the grey in
  // units of 0.02 mm; the longer side of 6 pixels measures 100 mm.
  constexpr int gw = 6, gh = 4;
  std::vector<uint8_t> greys(gw * gh * 3);
  for (int p = 0; p < gw * gh; ++p) std::fill_n(greys.begin() + p * 3, 3, uint8_t(51 * ((p * 7) % 6)));
  ASSERT_TRUE(plat::WriteGifPicture((dir_ / "G.GIF").string(), gw, gh, greys.data()));
  ASSERT_TRUE(ReadPictureAsFloatRelief("G.GIF", 1, "FG.TMR"));
  EXPECT_TRUE(Numpy({"float", "FG.TMR", "G.GIF", "grey", "0.02", "20", "20"}));
}

TEST_F(PictureImportTest, APictureTheFloatReaderRefusesWritesNoRelief) {
  const std::vector<uint8_t> rgb(4 * 3 * 3, 200);
  ASSERT_TRUE(plat::WriteBmp24Picture((dir_ / "GOOD.BMP").string(), 4, 3, rgb.data()));
  const std::string good = Get("GOOD.BMP");
  std::string notBm = good;
  notBm[0] = 'X';
  const struct {
    const char* what;
    const char* name;
    bool exists;
    std::string bytes;
  } cases[] = {
      {"no such file", "NONE.BMP", false, ""},
      {"not a BMP", "X.BMP", true, notBm},
      {"cut in its head", "H.BMP", true, good.substr(0, 30)},
      {"an empty file", "E.BMP", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.exists) Put(c.name, c.bytes);
    PutCurrent();
    Answer("key Enter\n");
    EXPECT_FALSE(ReadPictureAsFloatRelief(c.name, 0, "RELAR0.TMR"));
    EXPECT_EQ(Get("RELAR0.TMR"), current_);
    std::filesystem::remove(dir_ / "transcript.txt");
  }
}

// --- PCX out ---------------------------------------------------------------------------------
TEST_F(PictureImportTest, PcxOutReadsBackByPcxtoppmAndLinesEndWithZero) {
  const std::vector<int16_t> cells = {0, 25, 50, 75, 100,  // 5 columns: lines of 6 bytes
                                      -32767, 101, 99, 33, 200};
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(2, 5, 0.01f, 0, 100), cells));
  ASSERT_TRUE(WriteReliefAsPcx("R.TMR", "O.PCX"));
  EXPECT_TRUE(Numpy({"pcx", "R.TMR", "O.PCX"}));
  const std::string b = Get("O.PCX");
  ASSERT_GT(b.size(), 128u + 769u);
  EXPECT_EQ(uint8_t(b[b.size() - 769]), 12);
  // Our own reader takes it back: 6 columns, the last one 0.
  ASSERT_TRUE(ReadPcxAsRelief("O.PCX", "B.TMR"));
  const TReliefRead r = Relief("B.TMR");
  ASSERT_EQ(r.h.cellsPerRow, 6);
  EXPECT_EQ(r.cells, (std::vector<int16_t>{0, 63, 127, 191, 255, 0, 0, 255, 252, 84, 255, 0}));
  // A flat relief is a picture of 0.
  Put("F.TMR", relieftest::Bytes(relieftest::Header16(1, 3, 0.01f, 7, 7), std::vector<int16_t>{7, 7, 7}));
  ASSERT_TRUE(WriteReliefAsPcx("F.TMR", "F.PCX"));
  EXPECT_TRUE(Numpy({"pcx", "F.TMR", "F.PCX"}));
}

// --- the colour table ------------------------------------------------------------------------
TEST_F(PictureImportTest, TheColourTableHas256LinesOfIndexBlueGreenRed) {
  std::string bmp = Bmp8(1, {{0}});
  for (int i = 0; i < 256; ++i) {
    bmp[54 + 4 * size_t(i)] = char(i);
    bmp[55 + 4 * size_t(i)] = char(255 - i);
    bmp[56 + 4 * size_t(i)] = char(i / 2);
  }
  Put("T.BMP", bmp);
  ASSERT_TRUE(WriteBmpColourTable("T.BMP", "T.TXT"));
  const std::string t = Get("T.TXT");
  EXPECT_EQ(t.substr(0, 17), "  0   0 255   0\r\n");
  EXPECT_NE(t.find("\r\n 77  77 178  38\r\n"), std::string::npos);
  EXPECT_EQ(t.substr(t.size() - 17), "255 255   0 127\r\n");
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 256);
  Put("S.BMP", bmp.substr(0, 1000));
  Answer("key Enter\n");
  EXPECT_FALSE(WriteBmpColourTable("S.BMP", "S.TXT"));
  EXPECT_FALSE(Exists("S.TXT"));
  // A picture without a 256-colour palette has no table: its pixels are not
  // written as colours, and the box says why.
  std::string bmp24 = bmp;
  Put16At(bmp24, 28, 24);
  std::string notBmp = bmp;
  notBmp[0] = 'G';
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } refused[] = {{"24 bits per pixel", bmp24, "24"}, {"no BMP", notBmp, "Bild kann nicht gelesen werden"}};
  for (const auto& c : refused) {
    std::filesystem::remove(dir_ / "transcript.txt");
    Put("R.BMP", c.bytes);
    Answer("key Enter\n");
    EXPECT_FALSE(WriteBmpColourTable("R.BMP", "R.TXT")) << c.what;
    EXPECT_FALSE(Exists("R.TXT")) << c.what;
    EXPECT_NE(Transcript().find(c.why), std::string::npos) << c.what << ": " << Transcript();
  }
  // A palette of 16 colours: the 240 entries it does not hold are 0, not
  // the pixels behind it.
  std::string bmp16 = bmp;
  Put32At(bmp16, 46, 16);
  Put("P.BMP", bmp16);
  ASSERT_TRUE(WriteBmpColourTable("P.BMP", "P.TXT"));
  const std::string p = Get("P.TXT");
  EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), 256);
  EXPECT_NE(p.find("\r\n 15  15 240   7\r\n 16   0   0   0\r\n"), std::string::npos) << p.substr(0, 400);
  EXPECT_EQ(p.substr(p.size() - 17), "255   0   0   0\r\n");
}

// The work area lying outside the view shows on no pixels: the frame
// export says so before it asks for a file name, and writes nothing.
TEST_F(PictureImportTest, AWorkAreaOutsideTheViewIsSaidBeforeTheFileDialog) {
  LayoutArea.minCorner = {kRecMinCorner, WorldXMax + 1000, WorldYMax + 1000};
  LayoutArea.maxCorner = {kRecMaxCorner, WorldXMax + 1100, WorldYMax + 1100};
  MouseX = 400;
  MouseY = 300;
  // A click on entry 1 (the work area) of the menu as it opens at the mouse.
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageLine(kMsgFrameExportTitle);
  list.captions[0] = GetMessageLine(kMsgFrameExportWorkArea);
  list.names[0] = "_ARBEITSRAHMEN";
  list.captions[1] = GetMessageLine(kMsgFrameExportDrawingArea);
  list.names[1] = "GRENZEN";
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const std::string at = std::to_string(l.left + 40) + " " + std::to_string(l.top + 28 + 10);
  const int boxes = MessageBoxes();
  Script("move " + at + "\nclick " + at + " left\nkey Enter\n");
  ShowFrameExportMenu();
  EXPECT_EQ(MessageBoxes(), boxes + 1) << Transcript();
  EXPECT_NE(Transcript().find("Arbeitsrahmen nicht sichtbar"), std::string::npos) << Transcript();
}

}  // namespace

}  // namespace relief_picture_import_test

namespace relief_picture_import_test {

namespace {

// --- the screen area ----------------------------------------------------------------------------
TEST_F(PictureImportTest, AScreenAreaIsWrittenBottomUpInTheProgramPalette) {
  constexpr int x1 = 100, y1 = 200, x2 = 109, y2 = 205;  // 10 x 6 pixels: rows of 12 bytes
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = uint8_t(i);
  rgb[30] = 255, rgb[31] = rgb[32] = 0;  // entry 10 red
  rgb[60] = rgb[61] = 0, rgb[62] = 255;  // entry 20 blue
  LoadPaletteEntries(rgb, 0, 256);
  DrawPixelColor(x1 + 2, y1, 0x00FF0000);                // red at the picture's top row
  DrawPixelColor(x1 + 9, y2, 0x000000FF);                // blue at its bottom right
  ASSERT_TRUE(WriteScreenAreaAsBmp("S.BMP", x1, y1, x2, y2));
  const std::string b = Get("S.BMP");
  ASSERT_EQ(b.size(), 1078u + 12u * 6u);
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  EXPECT_EQ(u32(18), 10u);
  EXPECT_EQ(u32(22), 6u);
  EXPECT_EQ(u32(38), 11811u) << "300 dots per inch";
  TPaletteEntry entries[256] = {};
  GetScreenPaletteEntries(0, 256, entries);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const size_t at = 1078 + size_t(y2 - y) * 12 + size_t(x - x1);
      ASSERT_EQ(uint8_t(b[at]), GetScreenPixelIndex(x, y)) << x << " " << y;
    }
  const uint8_t red = uint8_t(b[1078 + 5 * 12 + 2]), blue = uint8_t(b[1078 + 9]);
  EXPECT_EQ(red, 10);
  EXPECT_EQ(blue, 20);
  EXPECT_EQ(uint8_t(b[54 + 4 * size_t(red) + 2]), entries[red].red) << "the palette is the program's";
  // A rectangle of one pixel in either side writes nothing.
  EXPECT_FALSE(WriteScreenAreaAsBmp("N.BMP", x1, y1, x1, y2));
  EXPECT_FALSE(WriteScreenAreaAsBmp("N.BMP", x1, y1, x2, y1));
  EXPECT_FALSE(Exists("N.BMP"));
}

}  // namespace

}  // namespace relief_picture_import_test

namespace relief_picture_import_test {

namespace {

// An import that makes no relief leaves the relief as it was: a refused head
// before it moves (an older undo copy stays too), a picture of no rows after
// it moved (the backup comes back), an extension no reader takes.
TEST_F(PictureImportTest, AnImportThatMakesNoReliefLeavesTheReliefAsItWas) {
  const std::string older = relieftest::Bytes(relieftest::Header16(1, 2), std::vector<int16_t>{9, 9});
  const struct {
    const char* what;
    const char* name;
    std::string bytes;
    bool backupStays;
  } cases[] = {
      {"refused head", "P.PCX", PcxHead(4, 1, 24, 1, 4) + "\x01\x02\x03\x04", true},
      {"no whole row", "P.PCX", PcxHead(3, 2, 8, 1, 3) + std::string("\xC5\x01", 2), false},
      {"other extension", "P.TIF", "II*\0", true},
  };
  for (const auto& c : cases) {
    PutCurrent();
    Put("RELAR0.BAK", older);
    Put(c.name, c.bytes);
    std::filesystem::remove(dir_ / "transcript.txt");
    Answer("key Enter\nkey Enter\n");
    EXPECT_FALSE(ImportPictureFileAsRelief(c.name)) << c.what;
    EXPECT_EQ(Get("RELAR0.TMR"), current_) << c.what;
    // Never silent: the box names the picture and says why.
    EXPECT_NE(Transcript().find("Bild kann nicht gelesen werden"), std::string::npos) << c.what << Transcript();
    EXPECT_NE(Transcript().find(c.name), std::string::npos) << c.what << Transcript();
    if (c.backupStays) {
      EXPECT_EQ(Get("RELAR0.BAK"), older) << c.what;
    }
  }
  EXPECT_FALSE(ImportPictureFileAsRelief(""));
}

}  // namespace

}  // namespace relief_picture_import_test
