// The character set as SOR programs: the glyph file names, the block names,
// a glyph's block with its lines and arcs, read back by the SOR interpreter.
#include "exchange/charset_sor_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/sor_program.h"
#include "support/arc_sampler.h"

namespace charset_sor_export_test {

namespace {

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

TEST(CharSetSorNames, GlyphFilesAndBlocks) {
  const struct {
    int code;
    const char* path;
  } files[] = {{'A', "C:\\SOR\\AB_____A.SOR"}, {'7', "C:\\SOR\\AB____Z7.SOR"}, {' ', "C:\\SOR\\AB____32.SOR"},
               {124, "C:\\SOR\\AB___124.SOR"}, {'a', "C:\\SOR\\AB____Ka.SOR"}, {'~', "C:\\SOR\\AB_____~.SOR"},
               {'!', "C:\\SOR\\AB_____!.SOR"}, {34, "C:\\SOR\\AB____34.SOR"}, {255, "C:\\SOR\\AB___255.SOR"}};
  for (const auto& f : files) EXPECT_EQ(SorGlyphFilePath("C:\\SOR\\AB.SOR", f.code), f.path) << f.code;
  EXPECT_EQ(SorGlyphFilePath("LONGNAME.SOR", 'B'), "LONGN__B.SOR") << "five characters of the name";
  EXPECT_EQ(SorGlyphProgramName('A'), "A");
  EXPECT_EQ(SorGlyphProgramName(129), "$21");
  EXPECT_EQ(SorGlyphProgramName(225), "$3");
}

TEST(CharSetSorBlock, LinesAndArcsReadBack) {
  TFreshArcSampler sampler;
  const double pi = std::acos(-1.0);
  // A stroke, then from (0, 0) an arc of 300 degrees (two "O" lines), then
  // one of 180 (one line).
  const std::vector<TVectorRecord> glyph = {Rec(11, 0, 0, 0),  Rec(10, 4, 0, 0), Rec(10, 4, 0, 0), Rec(10, 4, 6, 0),
                                            Rec(11, 10, 0, 0), Rec(13, 2, 0, float(300.0 / 180.0 * pi)),
                                            Rec(13, 2, float(pi), float(-pi))};
  const std::string block = BuildGlyphSorBlock(glyph, 'A', 5.0);
  EXPECT_EQ(block.rfind("PR A 10.00\r\nM 1.25 0\r\nD 5.25 0\r\nD 5.25 6\r\nM 11.25 0\r\nO ", 0), 0u) << block;
  EXPECT_NE(block.find("END 7.5\r\n"), std::string::npos);
  size_t arcs = 0;
  for (size_t at = block.find("\r\nO "); at != std::string::npos; at = block.find("\r\nO ", at + 1)) ++arcs;
  EXPECT_EQ(arcs, 3u) << "300 degrees in two lines, 180 in one";
  // Read back as a program: the arcs' points lie on their circles.
  TSorRun run;
  run.pollEscape = false;
  InterpretSorProgram("PR MAIN\r\nCALL A\r\nEND\r\n" + block, run);
  ASSERT_EQ(run.result, kSorOk) << block;
  double lowest = 0;
  size_t onBigArc = 0;
  for (const TVectorRecord& r : run.records) {
    if (r.x < 9.0f) continue;
    // The big arc about (9.25, 0) with radius 2.
    if (std::fabs(std::hypot(r.x - 9.25, r.y) - 2.0) < 1e-3) ++onBigArc;
    lowest = std::min<double>(lowest, r.y);
  }
  EXPECT_GE(onBigArc, 8u);
  EXPECT_LT(lowest, -1.9) << "the 300 degrees pass below the centre";
}

}  // namespace

}  // namespace charset_sor_export_test
