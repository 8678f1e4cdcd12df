// The photo milling paths: small grey reliefs written with numpy
// (make_photo_reliefs.py), computed into "WLayer0.TMP" and compared record
// for record with the paths worked out by hand from the cell rules.
#include "raster/photo_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/layer_files.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"

namespace photo_paths_test {

namespace {

struct TRec {
  int type;
  double x, y, z;
};

// Tip width 0.5 and Q 4 give u = 1, S = 2; 45 degrees give k = 1. On the
// 9 x 9 reliefs (steps 1 mm) the closed cells are centred at x = 1, 3, 5 and
// the strips lie at y = 8, 6, 4, 2.
TPhotoMillingSettings LineSettings(int16_t method) {
  TPhotoMillingSettings s;
  FillPhotoMillingDefaults(s);
  s.tipWidth = 0.5f;
  s.flankAngle = 45.0f;
  s.cellFactor = 4.0f;
  s.method = method;
  s.depthPercent = 0.0f;
  s.toolOffset = 0.25f;
  return s;
}
// Tip width 0.5 and dot depth 0.5 at 45 degrees: u = 1.55 (coarse), 2.4
// (fine), 0.9 (stream).
TPhotoMillingSettings DotSettings(int16_t method, float tipWidth = 0.5f, float depth = 0.5f) {
  TPhotoMillingSettings s = LineSettings(method);
  s.tipWidth = tipWidth;
  s.dotDepth = depth;
  s.whiteLimit = 10;
  return s;
}

}  // namespace

class PhotoPathsTest : public relieftest::ReliefWindowTest {
 protected:
  // The named reliefs of make_photo_reliefs.py, one python child.
  void MakeReliefs(const std::vector<std::string>& names) {
    std::vector<std::string> args = {dir_.string()};
    args.insert(args.end(), names.begin(), names.end());
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "raster" / "make_photo_reliefs.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    ASSERT_EQ(run.exitCode, 0) << run.out;
  }
  // The relief becomes the current relief and the run goes into "WLayer0.TMP".
  bool Run(const std::string& relief, const TPhotoMillingSettings& s) {
    Put("RELAR0.TMR", Get(relief + ".TMR"));
    return ComputePhotoPaths(BuildWLayerFileName(0), s);
  }
  std::vector<TVectorRecord> Output() const {
    const std::string b = Get("WLayer0.TMP");
    std::vector<TVectorRecord> r(b.size() / 13);
    std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
  }
  // The records after the 12 header records, with a message naming the
  // first difference.
  ::testing::AssertionResult PathIs(const std::vector<TRec>& expected) const {
    const std::vector<TVectorRecord> all = Output();
    if (all.size() < 12) return ::testing::AssertionFailure() << "no header: " << all.size() << " records";
    if (all.size() - 12 != expected.size())
      return ::testing::AssertionFailure() << all.size() - 12 << " path records, expected " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
      const TVectorRecord& r = all[12 + i];
      const TRec& e = expected[i];
      if (r.type != e.type || std::fabs(r.x - e.x) > 1e-4 || std::fabs(r.y - e.y) > 1e-4 || std::fabs(r.z - e.z) > 1e-4)
        return ::testing::AssertionFailure() << "record " << i << ": " << int(r.type) << " (" << r.x << ", " << r.y
                                             << ", " << r.z << "), expected " << e.type << " (" << e.x << ", " << e.y
                                             << ", " << e.z << ")";
    }
    return ::testing::AssertionSuccess();
  }
};

namespace {

// Records of each cell on a strip by the expected cell list.
using TCellRecords = std::function<void(std::vector<TRec>&, double x, double y, bool forward)>;
// Strips at the given heights, cells at the given centres, alternating from
// forward; a strip starts with a move at its first cell's centre shifted by
// moveShift (forward; negated backward).
std::vector<TRec> Strips(const std::vector<double>& ys, const std::vector<double>& xs, const TCellRecords& cell,
                         double moveShift = 0, bool firstForward = true) {
  std::vector<TRec> out;
  bool forward = firstForward;
  for (double y : ys) {
    std::vector<double> order = xs;
    if (!forward) order.assign(xs.rbegin(), xs.rend());
    out.push_back({11, order.front() - (forward ? moveShift : -moveShift), y, 0});
    for (double x : order) cell(out, x, y, forward);
    forward = !forward;
  }
  return out;
}

void Dot(std::vector<TRec>& out, double x, double y) {
  out.push_back({11, x, y, 0});
  out.push_back({10, x, y, 0});
}

}  // namespace

// The header: the relief's size, u x k, the tool's tip and angle, the
// method name and the cell size as text.
TEST_F(PhotoPathsTest, TheHeaderDescribesTheReliefAndTheCells) {
  MakeReliefs({"WHITE"});
  TPhotoMillingSettings s = LineSettings(kPhotoLine);
  s.depthPercent = 50.0f;  // k = 1.5
  s.dotDepth = 0.75f;
  ASSERT_TRUE(Run("WHITE", s));
  const std::vector<TVectorRecord> r = Output();
  ASSERT_EQ(r.size(), 12u) << "white: no cut, only the header";
  const int types[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r[size_t(i)].type, types[i]) << i;
  EXPECT_FLOAT_EQ(r[1].x, 9.0f);
  EXPECT_FLOAT_EQ(r[1].y, 9.0f);
  EXPECT_NEAR(r[1].z, 1.5, 1e-6);
  EXPECT_FLOAT_EQ(r[4].y, 0.5f);
  EXPECT_FLOAT_EQ(r[4].z, 45.0f);
  int32_t colour = 0;
  std::memcpy(&colour, &r[5].z, 4);
  EXPECT_EQ(colour, 0x800000);
  auto text = [](const TVectorRecord& rec) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&rec) + 1;
    return std::string(reinterpret_cast<const char*>(b + 1), std::min<size_t>(b[0], 11));
  };
  EXPECT_EQ(text(r[6]), "RasterCut2");
  EXPECT_EQ(text(r[7]), "   2.000");
  EXPECT_FLOAT_EQ(r[10].y, 0.75f);
  EXPECT_FLOAT_EQ(r[10].z, 0.25f);
  EXPECT_FLOAT_EQ(r[11].x, 30000.0f);
}

// The four line methods on black (every cell cut u x k deep), a white gap
// and a white strip, against the paths worked out by hand.
TEST_F(PhotoPathsTest, LineMethodsCutEveryCellInAlternatingStrips) {
  MakeReliefs({"BLACK", "GAP", "STRIPE", "NARROW", "WIDE"});
  const std::vector<double> ys = {8, 6, 4, 2}, xs = {1, 3, 5};
  const TCellRecords line = [](std::vector<TRec>& o, double x, double y, bool) { o.push_back({12, x, y, 1}); };
  const TCellRecords drill = [](std::vector<TRec>& o, double x, double y, bool) {
    o.push_back({11, x, y, 0});
    o.push_back({12, x, y, 1});
  };
  const TCellRecords vcut = [](std::vector<TRec>& o, double x, double y, bool forward) {
    const double f = forward ? 1 : -1;  // F = v x k = 1
    o.push_back({12, x - f, y, -0.25});
    o.push_back({12, x, y, 1});
    o.push_back({12, x + f, y, -0.25});
  };
  const TCellRecords dashes = [](std::vector<TRec>& o, double x, double y, bool forward) {
    o.push_back({12, x, y, 1});
    o.push_back({12, x + (forward ? 1 : -1), y, 1});
  };
  // The gap: the middle cell uncut, the next cut starts with a move.
  std::vector<TRec> gap;
  bool forward = true;
  for (double y : ys) {
    const double first = forward ? 1 : 5, last = forward ? 5 : 1;
    gap.insert(gap.end(), {{11, first, y, 0}, {12, first, y, 1}, {11, last, y, 0}, {12, last, y, 1}});
    forward = !forward;
  }
  // The white strip writes nothing but turns the direction: the third strip
  // runs forward again.
  std::vector<TRec> stripe = Strips({8}, xs, line);
  const std::vector<TRec> lower = Strips({4, 2}, xs, line);
  stripe.insert(stripe.end(), lower.begin(), lower.end());

  std::vector<TRec> wide;
  forward = true;
  for (double y : ys) {
    const std::vector<double> cut = forward ? std::vector<double>{1, 3, 5, 9} : std::vector<double>{9, 5, 3, 1};
    wide.push_back({11, cut[0], y, 0});
    for (size_t i = 0; i < cut.size(); ++i) {
      if (i == (forward ? 3u : 1u)) wide.push_back({11, cut[i], y, 0});  // after the gap
      wide.push_back({12, cut[i], y, 1});
    }
    forward = !forward;
  }
  struct TCase {
    const char* what;
    const char* relief;
    int16_t method;
    std::vector<TRec> expected;
  } cases[] = {
      {"line", "BLACK", kPhotoLine, Strips(ys, xs, line)},
      {"drill matrix", "BLACK", kPhotoDrillMatrix, Strips(ys, xs, drill)},
      {"V cut", "BLACK", kPhotoVCut, Strips(ys, xs, vcut)},
      {"dashes", "BLACK", kPhotoDashes, Strips(ys, xs, dashes, 1.0)},
      {"white gap", "GAP", kPhotoLine, gap},
      {"white strip", "STRIPE", kPhotoLine, stripe},
      {"one closed cell a strip", "NARROW", kPhotoLine, {}},
      // Columns 3 mm apart (0, 3, 6, 9, 12) in cells of 2 mm: the cell from 6
      // to 8 holds no column and stays uncut, each cut lies over its column.
      {"columns wider than cells", "WIDE", kPhotoLine, wide},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(Run(c.relief, LineSettings(c.method))) << c.what;
    EXPECT_TRUE(PathIs(c.expected)) << c.what;
  }
}

// Each cell's depth follows its mean grey: (1 - grey / 255) x u x k, here
// with k = 1.5 (45 degrees, P 50).
TEST_F(PhotoPathsTest, LineDepthsFollowTheCellMeans) {
  MakeReliefs({"BLOCKS"});
  TPhotoMillingSettings s = LineSettings(kPhotoLine);
  s.depthPercent = 50.0f;
  ASSERT_TRUE(Run("BLOCKS", s));
  std::vector<TRec> expected;
  const double ys[] = {8, 6, 4, 2};
  for (int m = 0; m < 4; ++m) {
    const bool forward = m % 2 == 0;
    for (int n = 0; n < 3; ++n) {
      const int j = forward ? n : 2 - n;
      const double depth = (1.0 - (30.0 * m + 60.0 * j + 10.0) / 255.0) * 1.5;
      if (n == 0) expected.push_back({11, 2.0 * j + 1, ys[m], 0});
      expected.push_back({12, 2.0 * j + 1, ys[m], depth});
    }
  }
  EXPECT_TRUE(PathIs(expected));
}

// The greatest depth the line popup shows is the deepest cut of a black
// picture: the defaults (tip 0.2, 30 degrees, Q 4) cut 0.693, not the 1.039
// at which the flanks would span the cell; a depth percentage, another
// angle and a Q that the run rounds count as the run counts them.
TEST_F(PhotoPathsTest, TheShownGreatestDepthIsTheDeepestCutOfABlackPicture) {
  MakeReliefs({"BLACK"});
  TPhotoMillingSettings defaults;
  FillPhotoMillingDefaults(defaults);
  EXPECT_NEAR(PhotoLineGreatestDepth(defaults), 0.4 * std::sqrt(3.0), 1e-6);
  const struct {
    int16_t method;
    float tip, angle, q, percent;
  } cases[] = {{kPhotoLine, 0.2f, 30, 4, 0}, {kPhotoDrillMatrix, 0.3f, 40, 6.25f, 20}, {kPhotoDashes, 0.25f, 60, 9, -50}};
  for (const auto& c : cases) {
    TPhotoMillingSettings s = defaults;
    s.method = c.method;
    s.tipWidth = c.tip;
    s.flankAngle = c.angle;
    s.cellFactor = c.q;
    s.depthPercent = c.percent;
    ASSERT_TRUE(Run("BLACK", s));
    double deepest = 0;
    const std::vector<TVectorRecord> all = Output();
    for (size_t i = 12; i < all.size(); ++i)
      if (all[i].type == 12) deepest = std::max(deepest, double(all[i].z));
    EXPECT_GT(deepest, 0.1) << c.method;
    EXPECT_NEAR(PhotoLineGreatestDepth(s), deepest, 1e-4) << c.method;
  }
}

// Coarse dots with v = u make three dots a cell, fine dots with v = u / 2
// three as well; backward strips take the mirrored patterns.
TEST_F(PhotoPathsTest, DotMethodsPlaceThePatternOfTheirCount) {
  MakeReliefs({"BLACK", "HALF"});
  // Coarse: u = 1.55, S = 3.1, H = 1.55, V = 3.1 / 3; cells at 1.55 and
  // 4.65; strips at 9 - (3.1 - 1.55) and 9 - (6.2 - 1.55).
  const double cu = 1.55, cs = 3.1, ch = cs / 2, cv = cs / 3;
  const TCellRecords coarse = [&](std::vector<TRec>& o, double x, double y, bool forward) {
    if (forward) {
      Dot(o, x, y), Dot(o, x, y - 2 * cv), Dot(o, x + ch, y - cv);
    } else {
      Dot(o, x + 2 * ch, y - cv), Dot(o, x + ch, y - 2 * cv), Dot(o, x + ch, y);
    }
  };
  ASSERT_TRUE(Run("BLACK", DotSettings(kPhotoCoarseDots)));
  EXPECT_TRUE(PathIs(Strips({9 - (cs - cu), 9 - (2 * cs - cu)}, {cu, cs + cu}, coarse))) << "coarse";
  // Fine: u = 2.4, S = 4.8, H = 1.2, V = 1.6 on 15 x 15 cells of grey 127 of
  // 254; cells at 2.4 and 7.2, strips at 12.6, 7.8, 3.0.
  const double fh = 1.2, fv = 1.6;
  const TCellRecords fine = [&](std::vector<TRec>& o, double x, double y, bool forward) {
    if (forward) {
      Dot(o, x - fh, y + fv), Dot(o, x - fh, y - fv), Dot(o, x + 2 * fh, y);
    } else {
      Dot(o, x + 3 * fh, y), Dot(o, x, y - fv), Dot(o, x, y + fv);
    }
  };
  ASSERT_TRUE(Run("HALF", DotSettings(kPhotoFineDots)));
  EXPECT_TRUE(PathIs(Strips({12.6, 7.8, 3.0}, {2.4, 7.2}, fine))) << "fine";
}

// The dot stream: on black a dot after every three columns, forward from
// the first column and backward down to the second; on white none. Tip
// width 1, dot depth 0: u = 0.9, strips of two rows at 8 - (2 m + 2) x 0.9 + 0.9.
TEST_F(PhotoPathsTest, TheDotStreamSpreadsDotsByTheErrorSum) {
  MakeReliefs({"STREAM", "WSTREAM"});
  std::vector<TRec> expected;
  const double ys[] = {8 - 0.9, 8 - 2.7, 8 - 4.5, 8 - 6.3};
  for (int m = 0; m < 4; ++m) {
    const std::vector<double> xs = m % 2 == 0 ? std::vector<double>{3, 6} : std::vector<double>{5, 2};
    for (double x : xs) Dot(expected, x, ys[m]);
  }
  ASSERT_TRUE(Run("STREAM", DotSettings(kPhotoDotStream, 1.0f, 0.0f)));
  EXPECT_TRUE(PathIs(expected)) << "black";
  ASSERT_TRUE(Run("WSTREAM", DotSettings(kPhotoDotStream, 1.0f, 0.0f)));
  EXPECT_TRUE(PathIs({})) << "white";
}

// 16 strips of 41 cells of six fine dots: 7888 path records, more than one
// block of 4999; every record arrives once and in order.
TEST_F(PhotoPathsTest, ALongRunArrivesWholeAcrossItsBlocks) {
  MakeReliefs({"BIG"});
  const double u = 2.4, s = 4.8, h = 1.2, v = 1.6;
  const TCellRecords six = [&](std::vector<TRec>& o, double x, double y, bool forward) {
    if (forward) {
      Dot(o, x - h, y + v), Dot(o, x + h, y + v), Dot(o, x, y), Dot(o, x - h, y - v), Dot(o, x + h, y - v),
          Dot(o, x + 2 * h, y);
    } else {
      Dot(o, x + 3 * h, y), Dot(o, x + 2 * h, y - v), Dot(o, x, y - v), Dot(o, x + h, y), Dot(o, x + 2 * h, y + v),
          Dot(o, x, y + v);
    }
  };
  std::vector<double> ys, xs;
  for (int m = 0; m < 16; ++m) ys.push_back(80 - ((m + 1) * s - u));
  for (int j = 0; j < 41; ++j) xs.push_back(j * s + u);
  const std::vector<TRec> expected = Strips(ys, xs, six);
  ASSERT_GT(expected.size(), 4999u);
  ASSERT_TRUE(Run("BIG", DotSettings(kPhotoFineDots)));
  EXPECT_TRUE(PathIs(expected));
}

// Settings or reliefs that give no cut size are refused with their message
// and leave the path files as they were; a relief that cannot be read
// leaves the emptied path file without a header.
TEST_F(PhotoPathsTest, RunsWithoutACutSizeAreRefusedAndChangeNothing) {
  MakeReliefs({"BLACK", "FLAT"});
  TPhotoMillingSettings zeroAngle = DotSettings(kPhotoFineDots);
  zeroAngle.flankAngle = 0.0f;
  TPhotoMillingSettings lineZero = LineSettings(kPhotoLine);
  lineZero.flankAngle = 0.0f;
  TPhotoMillingSettings right = LineSettings(kPhotoVCut);
  right.flankAngle = 90.0f;
  TPhotoMillingSettings noCell = LineSettings(kPhotoLine);
  noCell.cellFactor = 0.4f;  // rounds to 0
  TPhotoMillingSettings nanWidth = DotSettings(kPhotoCoarseDots);
  nanWidth.tipWidth = NAN;
  TPhotoMillingSettings needle = LineSettings(kPhotoDashes);
  needle.flankAngle = 3e-40f;  // a cotangent of 2e41: cuts beyond any number a path holds
  TPhotoMillingSettings deepPercent = LineSettings(kPhotoVCut);
  deepPercent.depthPercent = 1e9f;
  struct TCase {
    const char* what;
    const char* relief;
    TPhotoMillingSettings s;
    const char* message;
  } cases[] = {
      {"flank angle 0, dots", "BLACK", zeroAngle, "Bild zu klein oder ohne Kontrast"},
      {"flank angle 0, line", "BLACK", lineZero, "Bild zu klein oder ohne Kontrast"},
      {"flank angle 90, V cut", "BLACK", right, "Bild zu klein oder ohne Kontrast"},
      {"highest = lowest", "FLAT", LineSettings(kPhotoLine), "Bild zu klein oder ohne Kontrast"},
      {"Q below 0.5", "BLACK", noCell, "keine Zellgr"},
      {"tip width not a number", "BLACK", nanWidth, "keine Zellgr"},
      {"flank angle near 0, dashes", "BLACK", needle, "9999,999 mm"},
      {"depth percentage 10^9, V cut", "BLACK", deepPercent, "9999,999 mm"},
  };
  const std::string kept(13 * 20, '\x07');
  for (const TCase& c : cases) {
    Put("WLayer0.TMP", kept);
    Put("WLayer3.TMP", kept);
    Answer("key Enter\n");
    EXPECT_FALSE(Run(c.relief, c.s)) << c.what;
    EXPECT_EQ(Get("WLayer0.TMP"), kept) << c.what;
    EXPECT_EQ(Get("WLayer3.TMP"), kept) << c.what;
    EXPECT_NE(Transcript().find(c.message), std::string::npos) << c.what << ": " << Transcript();
    std::filesystem::remove(dir_ / "transcript.txt");
  }
  // A float relief left by the relief module, or one beyond the limits: the
  // run cannot read it, so it is refused before the path files are emptied.
  const std::string black = Get("BLACK.TMR");
  ASSERT_GE(black.size(), sizeof(TReliefHeader));
  TReliefHeader h{};
  std::memcpy(&h, black.data(), sizeof h);
  TReliefHeader floatHeader = h;
  floatHeader.cellFormat = kFloatCellFormat;
  TReliefHeader wide = h;
  wide.cellsPerRow = uint16_t(kMaxReliefCellsPerRow + 1);
  // A damaged step whose rows reach beyond any float, or 10 m of cells: the
  // paths would leave every drawing.
  TReliefHeader farRows = h;
  farRows.stepY = 8.25e37f;
  TReliefHeader longCells = h;
  longCells.stepX = 10000.0f / float(h.cellsPerRow) * 1.001f;
  const struct {
    const char* what;
    TReliefHeader header;
    const char* message;
  } headers[] = {
      {"float cells", floatHeader, "Nur 16-Bit-Relief"},
      {"beyond the cell limit", wide, "Nur 16-Bit-Relief"},
      {"rows beyond any float", farRows, "999 mm: Bahnen"},
      {"row over 10 m", longCells, "999 mm: Bahnen"},
  };
  for (const auto& bad : headers) {
    std::string relief = black;
    std::memcpy(relief.data(), &bad.header, sizeof bad.header);
    Put("WLayer0.TMP", kept);
    Put("WLayer3.TMP", kept);
    Put("RELAR0.TMR", relief);
    Answer("key Enter\n");
    EXPECT_FALSE(ComputePhotoPaths(BuildWLayerFileName(0), LineSettings(kPhotoLine))) << bad.what;
    EXPECT_EQ(Get("WLayer0.TMP"), kept) << bad.what;
    EXPECT_EQ(Get("WLayer3.TMP"), kept) << bad.what;
    EXPECT_NE(Transcript().find(bad.message), std::string::npos) << bad.what << ": " << Transcript();
    std::filesystem::remove(dir_ / "transcript.txt");
  }
  // No relief, a short header: the path files are emptied, nothing written.
  for (const std::string& relief : {std::string(), std::string(100, '\0')}) {
    Put("WLayer0.TMP", kept);
    std::filesystem::remove(dir_ / "RELAR0.TMR");
    if (!relief.empty()) Put("RELAR0.TMR", relief);
    EXPECT_FALSE(ComputePhotoPaths(BuildWLayerFileName(0), LineSettings(kPhotoLine))) << relief.size();
    EXPECT_EQ(Get("WLayer0.TMP"), "") << relief.size();
  }
}

// A block never written reads as the defaults; a written one as it is.
TEST_F(PhotoPathsTest, BlockTwentySevenReadsDefaultsUntilWritten) {
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  EXPECT_EQ(s.method, kPhotoLine);
  EXPECT_GT(s.tipWidth, 0.0f);
  TPhotoGeometry g;
  int16_t refusal = 0;
  EXPECT_TRUE(ComputePhotoGeometry(s, g, refusal)) << "the defaults make a run";
  s.method = kPhotoDotStream;
  s.tipWidth = 0.3f;
  WritePhotoMillingSettings(s);
  TPhotoMillingSettings back{};
  ReadPhotoMillingSettings(back);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

}  // namespace photo_paths_test
