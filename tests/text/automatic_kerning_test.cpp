// Automatic kerning on fonts of bar shapes with known gaps: the row runs of
// a pair against the bars' places, the stored class values against the
// formula computed here from those runs, the free space in the header, the
// left characters that give no pairs, empty scan windows, the bounded glyph
// buffer, a raster that cannot be made, and the table read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/main_window.h"
#include "frame/program_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"
#include "font_folder.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "support/param_image.h"
#include "text/automatic_kerning.h"
#include "text/font_file.h"
#include "text/kerning.h"
#include "view/raster_canvas.h"

namespace automatic_kerning_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

using texttest::RawBytes;

struct TBar {
  float x0, y0, x1, y1;
};
struct TGlyphDef {
  std::vector<TBar> bars;
  uint16_t width;  // hundredths
};

std::string BarCode(const TBar& b) {
  const float pts[5][2] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}};
  std::string s;
  for (int i = 0; i < 5; ++i) {
    s += char(i == 0 ? 126 : 127);
    s += RawBytes(&pts[i][0], 4) + RawBytes(&pts[i][1], 4);
  }
  return s;
}

std::string CodeOf(const TGlyphDef& glyph) {
  std::string code;
  for (const TBar& b : glyph.bars) code += BarCode(b);
  return code;
}

std::string MakeFont(const std::map<int, TGlyphDef>& glyphs) {
  TFontHeader h;
  BuildDefaultFontHeader(h);
  return texttest::FontBytes(h, glyphs, [&](int ch, uint16_t& width) {
    auto it = glyphs.find(ch);
    width = it == glyphs.end() ? 0 : it->second.width;
  });
}

// Pascal's Round.
int64_t Round(double v) { return int64_t(std::nearbyint(v)); }

// The kerning value of a pair from its row runs, as the computation defines it.
int FormulaValue(const TKerningRun& run) {
  int64_t sum = 0;
  int32_t g = INT32_MAX;
  for (int32_t y = 0; y <= run.rl; ++y) {
    sum += run.left[size_t(y)] + run.right[size_t(y)];
    g = std::min(g, run.left[size_t(y)] + run.right[size_t(y)]);
  }
  const float l = float(double(sum) / double(run.leftArea + run.rightArea));
  const int64_t m = Round(g / run.ppm * l * 10.0);
  const float k = float((1.0f - l) * run.freeSpace - double(m) / 10.0);
  return int(Round(double(k) * 10.0));
}

// A bar font: A and B bars 1 mm wide and 10 mm high, B further right inside
// its cell; C narrow enough to round to width 0; D lies above the raster.
std::map<int, TGlyphDef> Bars() {
  return {{'A', {{{0.5f, 0, 1.5f, 10}}, 200}},
          {'B', {{{1.0f, 0, 2.0f, 10}}, 300}},
          {'C', {{{0, 0, 0.03f, 10}}, 4}},
          {'D', {{{0, 30, 1, 31}}, 200}},
          {' ', {{{0, 0, 1, 1}}, 100}}};
}

class AutomaticKerningTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    image_.Install();
    FillParamDefaults();
    ApplyParamSettings();
  }
  void TearDown() override {
    CanvasMemoryBudget = keptBudget_;
    image_.Restore();
    FontFolderTest::TearDown();
  }
  void PutFont(const std::map<int, TGlyphDef>& glyphs) {
    WriteHostFile(Host("K.HZE"), MakeFont(glyphs));
    FreeLoadedFont();
    state_.name = "K.HZE";
    state_.valid = 1;
    LoadFontFile(state_.name);
  }
  int Stored(uint8_t l, uint8_t r) { return GetKerningValue(l, r); }
  torvtest::TZeroedParamImage image_;
  TFontEditorState state_;
  int64_t keptBudget_ = CanvasMemoryBudget;
};

// The runs of the pair A B lie where the bars are, empty rows count the
// whole windows, and the computation stores the formula's value.
TEST_F(AutomaticKerningTest, BarPairRunsAndValueFollowTheFormula) {
  PutFont(Bars());
  const float free = 0.5f;
  TKerningRun run;
  ASSERT_TRUE(PrepareKerningRun(run, free));
  EXPECT_EQ(run.c0, 129);
  EXPECT_EQ(run.rl, 157) << "15.75 x 10 = 157.5 rounds to the even 158";
  PlaceLeftGlyph(run, 'A');
  PlaceRightGlyph(run, 'B');
  const int k = MeasureRightGapsAndKerning(run, 'A', 'B');
  // Left: A's cell ends at 10 - w, its bar's right edge 0.5 mm before, the
  // pen adds w / 2. Right: B's bar starts 1 mm after x = 10.
  const double w = free * 2 * 1.055;
  const double leftGap = (w + 0.5 - w / 2) * 10, rightGap = 1.0 * 10;
  int barRows = 0, emptyRows = 0;
  for (int32_t y = 0; y <= run.rl; ++y) {
    const double worldY = 12.0 - (y + 1.5) * 0.1;  // row centre
    if (worldY > 0.3 && worldY < 9.7) {
      ++barRows;
      EXPECT_NEAR(run.left[size_t(y)], leftGap, 1.5) << y;
      EXPECT_NEAR(run.right[size_t(y)], rightGap, 1.5) << y;
    } else if (worldY > 10.8 || worldY < -0.8) {
      ++emptyRows;
      EXPECT_EQ(run.left[size_t(y)], run.c0 - run.cl) << y;
      EXPECT_EQ(run.right[size_t(y)], run.cr - run.c0) << y;
    }
  }
  EXPECT_GT(barRows, 90);
  EXPECT_GT(emptyRows, 30);
  EXPECT_EQ(k, FormulaValue(run));
  FinishKerningRun(run);

  ASSERT_TRUE(ComputeKerningTable(state_, free));
  EXPECT_EQ(Stored('A', 'B'), k);
  // Every computed pair carries the formula's value of its own runs.
  for (const auto& [l, r] : {std::pair<uint8_t, uint8_t>{'B', 'A'}, {'A', 'A'}, {'B', 'B'}}) {
    TKerningRun one;
    ASSERT_TRUE(PrepareKerningRun(one, free));
    PlaceLeftGlyph(one, l);
    PlaceRightGlyph(one, r);
    MeasureRightGapsAndKerning(one, l, r);
    EXPECT_EQ(Stored(l, r), FormulaValue(one)) << l << r;
    FinishKerningRun(one);
  }
}

// Empty windows count the whole window in every row: l = (rl + 1) / rl.
TEST_F(AutomaticKerningTest, EmptyWindowsGiveTheWholeWindow) {
  PutFont(Bars());
  TKerningRun run;
  ASSERT_TRUE(PrepareKerningRun(run, 1.0f));
  PlaceLeftGlyph(run, 'D');
  PlaceRightGlyph(run, 'D');
  const int k = MeasureRightGapsAndKerning(run, 'D', 'D');
  int64_t sum = 0;
  for (int32_t y = 0; y <= run.rl; ++y) sum += run.left[size_t(y)] + run.right[size_t(y)];
  const double l = double(sum) / double(run.leftArea + run.rightArea);
  EXPECT_NEAR(l, double(run.rl + 1) / run.rl, 1e-6);
  const double window = double(run.cr - run.cl) / run.ppm;
  EXPECT_NEAR(k / 10.0, -window, 0.15) << "about minus the window width";
  FinishKerningRun(run);
}

// Free space in the header: 1.27 is stored as 127 and offered as 1.27; the
// file ends with the class table, which the loader reads back; a left
// character whose width rounds to 0 gives no pairs; the blank has no class.
TEST_F(AutomaticKerningTest, HeaderTableAndPairsWritten) {
  PutFont(Bars());
  ASSERT_TRUE(ComputeKerningTable(state_, 1.27f));
  const std::string bytes = ReadHostFile(Host("K.HZE"));
  TFontHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(h.kerningFactor, 127);
  EXPECT_EQ(bytes.size(), size_t(kFontHeaderSize) + size_t(h.glyphs[256 - 32].start) + kKerningPairTableSize);
  const int ab = Stored('A', 'B');
  EXPECT_NE(ab, 0);
  EXPECT_EQ(Stored('C', 'A'), 0) << "width 0.04 rounds to 0";
  EXPECT_NE(Stored('A', 'C'), 0) << "C on the right is measured";
  EXPECT_EQ(GetKerningPairIndex(true, ' ', 'A'), -1);
  EXPECT_EQ(GetKerningPairIndex(true, 'A', ' '), -1);
  FreeLoadedFont();
  LoadFontFile("K.HZE");
  ASSERT_TRUE(KerningTables);
  EXPECT_EQ(KerningTables->inUse, 1);
  EXPECT_EQ(Stored('A', 'B'), ab);
  EXPECT_FLOAT_EQ(float(FontHeader.kerningFactor) / 100.0f, 1.27f);
}

// Esc, confirmed, stops the run after the pair in hand: header and table are
// written as far as they were computed, every pair not reached is 0 (the
// earlier table is gone), as the command's help says.
TEST_F(AutomaticKerningTest, EscKeepsThePairsComputedSoFar) {
  PutFont(Bars());
  ASSERT_NE(GetKerningPairIndex(true, 'A', 'A'), GetKerningPairIndex(true, 'A', 'B'));
  ASSERT_TRUE(ComputeKerningTable(state_, 1.0f));
  const int aa = Stored('A', 'A');
  ASSERT_NE(aa, 0);
  ASSERT_NE(Stored('A', 'B'), 0);
  WriteHostFile(Host("script.txt"), "answer y\n");
  plat::ResetScript();
  PushKeyCode(27);
  ASSERT_TRUE(ComputeKerningTable(state_, 0.5f));
  ErrorCode = 0;
  FreeLoadedFont();
  LoadFontFile("K.HZE");
  EXPECT_EQ(FontHeader.kerningFactor, 50) << "the new free space is kept";
  EXPECT_EQ(Stored('A', 'B'), 0) << "a pair after the stop is not computed";
  EXPECT_EQ(Stored('A', 'A'), aa) << "the first pair is computed before the stop";
}

// The header byte holds 0 .. 2.55 mm: a larger free space is limited, not
// wrapped (3.00 would come back as 0.44).
TEST_F(AutomaticKerningTest, FreeSpaceLimitedToTheHeaderByte) {
  PutFont(Bars());
  ASSERT_TRUE(ComputeKerningTable(state_, 3.0f));
  EXPECT_EQ(FontHeader.kerningFactor, 255);
}

// No raster: a message, nothing computed, the font file unchanged.
TEST_F(AutomaticKerningTest, NoRasterComputesNothing) {
  PutFont(Bars());
  const std::string before = ReadHostFile(Host("K.HZE"));
  CanvasMemoryBudget = 0;
  EXPECT_FALSE(ComputeKerningTable(state_, 0.5f));
  EXPECT_EQ(ReadHostFile(Host("K.HZE")), before);
}

// The row scans read whole bytes; each row's runs equal a walk pixel by
// pixel from the centre column, on canvases of random sparse pixels (rows
// empty, set only at the limits, set just past them, set at the centre).
TEST_F(AutomaticKerningTest, RowScansEqualAPixelWalk) {
  PutFont(Bars());
  TKerningRun run;
  ASSERT_TRUE(PrepareKerningRun(run, 0.5f));
  PlaceLeftGlyph(run, 'A');
  PlaceRightGlyph(run, 'B');
  ASSERT_EQ(run.canvas.blockCount, 1) << "the test sets pixels in the one block";
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  const int32_t limits[][2] = {{run.cl, run.cr}, {0, run.canvas.width - 1}, {run.c0, run.c0}, {run.c0 - 9, run.c0 + 17}};
  for (const auto& lim : limits) {
    for (int trial = 0; trial < 20; ++trial) {
      run.cl = lim[0];
      run.cr = lim[1];
      for (auto& block : run.canvas.blocks) std::fill(block.begin(), block.end(), uint8_t(0));
      for (int32_t y = 0; y <= run.rl; ++y) {
        const int kind = int(next() % 5);
        auto set = [&](int32_t x) {
          if (x >= 0 && x < run.canvas.width)
            run.canvas.blocks[0][size_t(y) * size_t(run.canvas.rowLength) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        };
        if (kind == 1) set(run.cl), set(run.cr);
        if (kind == 2) set(run.cl - 1), set(run.cr + 1);
        if (kind == 3) set(run.c0);
        if (kind == 4)
          for (int i = 0; i < 3; ++i) set(int32_t(next() % uint32_t(run.canvas.width)));
      }
      MeasureLeftGaps(run);
      MeasureRightGapsAndKerning(run, 'A', 'B');
      for (int32_t y = 0; y <= run.rl; ++y) {
        int32_t x = run.c0;
        while (x > run.cl && CanvasPixel(run.canvas, x, y) == 0) --x;
        EXPECT_EQ(run.left[size_t(y)], run.c0 - std::max(x, run.cl)) << "row " << y << " trial " << trial;
        x = run.c0;
        while (x < run.cr && CanvasPixel(run.canvas, x, y) == 0) ++x;
        EXPECT_EQ(run.right[size_t(y)], std::min(x, run.cr) - run.c0) << "row " << y << " trial " << trial;
      }
    }
  }
  FinishKerningRun(run);
}

// A glyph of more records than the buffer holds never writes past it; the
// computation draws it through a file instead.
TEST_F(AutomaticKerningTest, LongGlyphsStayInsideTheBuffer) {
  std::map<int, TGlyphDef> glyphs = Bars();
  TGlyphDef many{{}, 200};
  for (int i = 0; i < 1500; ++i) many.bars.push_back({0.5f, float(i) * 0.005f, 1.5f, float(i) * 0.005f + 0.004f});
  glyphs['E'] = many;
  PutFont(glyphs);
  TGlyphPlacement p;
  p.code = 'E';
  p.height = 1.0f;
  p.width = 1.0f;
  std::vector<TVectorRecord> buffer;
  const size_t n = RenderGlyphToBuffer(p, buffer);
  EXPECT_EQ(n, kKerningBufferRecords);
  EXPECT_LE(buffer.size(), kKerningBufferRecords);
  ASSERT_TRUE(ComputeKerningTable(state_, 0.5f));
  EXPECT_NE(Stored('E', 'B'), 0);
}

// In a program folder that takes no new file the long glyph's scratch file
// goes to the session's temporary folder: the values are those of a
// writable folder.
TEST_F(AutomaticKerningTest, LongGlyphsAreKernedInAReadOnlyProgramFolder) {
  std::map<int, TGlyphDef> glyphs = Bars();
  TGlyphDef many{{}, 200};
  for (int i = 0; i < 1500; ++i) many.bars.push_back({0.5f, float(i) * 0.005f, 1.5f, float(i) * 0.005f + 0.004f});
  glyphs['E'] = many;
  PutFont(glyphs);
  ASSERT_TRUE(ComputeKerningTable(state_, 0.5f));
  const int writable = Stored('E', 'B'), mirrored = Stored('B', 'E');
  ASSERT_NE(writable, 0);
  PutFont(glyphs);
  for (const char* name : {"VekAR2.TMP", "VekAR4.TMP"}) std::filesystem::remove(Host(name));
  const std::filesystem::path folder = work_->Path();
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  ProgramFolderReadOnly = true;
  const bool computed = ComputeKerningTable(state_, 0.5f);
  ProgramFolderReadOnly = false;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_TRUE(computed);
  EXPECT_EQ(Stored('E', 'B'), writable);
  EXPECT_EQ(Stored('B', 'E'), mirrored);
  EXPECT_EQ(ErrorCode, 0);
}

}  // namespace

}  // namespace automatic_kerning_test
