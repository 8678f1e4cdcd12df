// The tracing passes on rasters built here: the frame's starts and follower,
// the outline, the point reductions, the smoothing and the work-file passes.
#include "raster/raster_tracing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/vector_store.h"
#include "raster/raster_work_file.h"
#include "support/contour_checker.h"
#include "support/pixel_outlines.h"
#include "support/program_runner.h"
#include "tests/raster/raster_test_support.h"

namespace raster_tracing_test {

// A raster of w x h (w a multiple of 8) with the pixels of a picture: '#'
// ink, anything else background, rows from the top.
struct TRaster {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;
};
TRaster FromRows(const std::vector<std::string>& rows, int32_t width = 0) {
  TRaster r;
  r.height = int32_t(rows.size());
  for (const std::string& row : rows) r.width = std::max<int32_t>(r.width, int32_t(row.size()));
  r.width = std::max(width, (r.width + 7) / 8 * 8);
  r.bits.assign(size_t(r.width / 8) * size_t(r.height), 0);
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < int32_t(rows[size_t(y)].size()); ++x)
      if (rows[size_t(y)][size_t(x)] == '#') r.bits[size_t(y * (r.width / 8) + x / 8)] |= uint8_t(0x80 >> (x % 8));
  return r;
}

std::vector<TVectorRecord> Trace(const TRaster& r, TTraceOptions o, bool* aborted = nullptr,
                                 const TTraceAbort& abort = nullptr) {
  TTracePlanes planes;
  EXPECT_TRUE(SetTracePlanes(planes, r.bits.data(), r.bits.size(), r.width, r.height));
  std::vector<TVectorRecord> out;
  const TTraceResult result = TracePlanes(
      planes, o,
      [&](const std::vector<TVectorRecord>& g) {
        out.insert(out.end(), g.begin(), g.end());
        return true;
      },
      abort);
  if (aborted) *aborted = result == TTraceResult::Aborted;
  return out;
}

TTraceOptions Options(TTracePass pass, uint8_t method = 0, uint8_t kind = 0) {
  TTraceOptions o;
  o.pass = pass;
  o.method = method;
  o.smoothingKind = kind;
  return o;
}

// Contours of a record list: each starts at a type 11.
std::vector<std::vector<TVectorRecord>> Contours(const std::vector<TVectorRecord>& records) {
  std::vector<std::vector<TVectorRecord>> out;
  for (const TVectorRecord& r : records) {
    if (r.type == 11 || out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}
double SignedArea(const std::vector<TVectorRecord>& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

const std::vector<std::string> kSquare = {"        ", "   ###  ", "   ###  ", "   ###  ", "        ", "        "};

TEST(TracingFrame, TinyBlobsGiveNothingInEveryPass) {
  for (TTracePass pass : {TTracePass::Edges, TTracePass::Lines, TTracePass::OutlineCorners}) {
    EXPECT_TRUE(Trace(FromRows({"        ", "   #    ", "        "}), Options(pass)).empty()) << int(pass);
    EXPECT_TRUE(Trace(FromRows({"        ", "   ##   ", "        "}), Options(pass)).empty()) << int(pass);
  }
}

TEST(TracingFrame, SquareGivesSixOutlineRecordsClockwise) {
  const std::vector<TVectorRecord> out = Trace(FromRows(kSquare), Options(TTracePass::OutlineCorners));
  // Pixels 3..5 in rows 1..3 of a raster 6 high: Y = 6 - row.
  const struct {
    uint8_t type;
    float x, y;
  } kWant[] = {{11, 4, 5.5f}, {10, 5.5f, 5.5f}, {18, 5.5f, 2.5f}, {18, 2.5f, 2.5f}, {10, 2.5f, 5.5f}, {10, 4, 5.5f}};
  ASSERT_EQ(out.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(out[i].type, kWant[i].type) << i;
    EXPECT_FLOAT_EQ(out[i].x, kWant[i].x) << i;
    EXPECT_FLOAT_EQ(out[i].y, kWant[i].y) << i;
  }
  EXPECT_LT(SignedArea(out), 0) << "clockwise";
  EXPECT_DOUBLE_EQ(std::fabs(SignedArea(out)), 9.0);
}

// A ring: the outer contour clockwise, the hole counter-clockwise, each half
// a pixel from the ink's pixel centres (shapely's orientation and area).
TEST(TracingFrame, RingGivesClockwiseOuterAndCounterClockwiseHole) {
  const std::vector<std::string> ring = {"                ", "  ########      ", "  ########      ",
                                         "  ##    ##      ", "  ##    ##      ", "  ##    ##      ",
                                         "  ########      ", "  ########      ", "                "};
  for (TTracePass pass : {TTracePass::Edges, TTracePass::OutlineCorners}) {
    std::vector<TVectorRecord> out = Trace(FromRows(ring), Options(pass));
    // The checker reads corner points as line points.
    for (TVectorRecord& r : out)
      if (r.type == 18) r.type = 10;
    torvtest::TempFolder folder;
    const std::string file = (folder.Path() / "ring.tmp").string();
    rastertest::WriteHostBytes(file, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(out.data()),
                                                          reinterpret_cast<const uint8_t*>(out.data() + out.size())));
    // The edge search cuts the hole's corners where the follower steps
    // diagonally; the outline corners keep them.
    const std::string holeTolerance = pass == TTracePass::Edges ? "1.5" : "0.001";
    const std::string checks = R"({"count": 2, "tolerance": 0.001, "contours": [)"
                               R"({"index": 0, "closed": true, "simple": true, "orientation": "cw", "area": 56},)"
                               R"({"index": 1, "closed": true, "simple": true, "orientation": "ccw", "area": 12, )"
                               R"("area_tolerance": )" + holeTolerance + "}]}";
    const torvtest::TContourCheck check = torvtest::RunContourChecker({file, "--checks", checks});
    EXPECT_EQ(check.exitCode, 0) << int(pass) << "\n" << check.out;
  }
}

TEST(TracingFrame, InkOnTheBorderIsBackground) {
  // Ink fills the whole raster: only the inner 6 x 4 pixels are traced.
  const TRaster full = FromRows({"########", "########", "########", "########", "########", "########"});
  const std::vector<TVectorRecord> out = Trace(full, Options(TTracePass::OutlineCorners));
  ASSERT_EQ(Contours(out).size(), 1u);
  EXPECT_DOUBLE_EQ(std::fabs(SignedArea(out)), 6.0 * 4.0);
  for (const TVectorRecord& r : out) {
    EXPECT_GE(r.x, 0.5f);
    EXPECT_LE(r.x, 6.5f);
  }
}

// A staircase under the three reductions: every method keeps the contour
// closed and within the tolerance of the outline; T = 0 keeps every turn.
TEST(TracingReduction, MethodsOnAStaircase) {
  const std::vector<std::string> stairs = {"                ", "  #             ", "  ###           ",
                                           "  #####         ", "  #######       ", "  #########     ",
                                           "  ###########   ", "                "};
  const std::vector<TVectorRecord> exact = Trace(FromRows(stairs), Options(TTracePass::OutlineCorners));
  const double area = std::fabs(SignedArea(exact));
  size_t counts[2] = {};
  for (uint8_t method : {0, 1, 4}) {
    for (uint8_t kind : {0, 4}) {
      const std::vector<TVectorRecord> out = Trace(FromRows(stairs), Options(TTracePass::Edges, method, kind));
      const auto contours = Contours(out);
      ASSERT_EQ(contours.size(), 1u) << int(method) << " " << int(kind);
      const auto& c = contours[0];
      EXPECT_EQ(c.front().x, c.back().x);
      EXPECT_EQ(c.front().y, c.back().y);
      EXPECT_LT(SignedArea(c), 0);
      // Every reduction stays within half a pixel of the outline along its
      // length (about 36 pixels); method C cuts the stairs' corners.
      EXPECT_NEAR(std::fabs(SignedArea(c)), area, 18) << int(method) << " " << int(kind);
      if (method == 1 && kind == 0) {
        EXPECT_NEAR(std::fabs(SignedArea(c)), area, 3);
      }
      if (method == 1) counts[kind == 0 ? 0 : 1] = c.size();
    }
  }
  // With T = 0 method B keeps every turn of the stairs; a tolerance of one
  // pixel drops some.
  EXPECT_GE(counts[0], 12u);
  EXPECT_LT(counts[1], counts[0]);
}

TEST(TracingLines, OnePixelLineIsTracedOnce) {
  const TRaster line = FromRows({"                ", "  ###########   ", "                "});
  TTraceOptions o = Options(TTracePass::Lines, 1, 0);
  o.lineMode = true;
  const std::vector<TVectorRecord> out = Trace(line, o);
  ASSERT_FALSE(out.empty());
  // One path from one end to the other along the pixel centres (Y = 3 - 1),
  // and the way back only as a move.
  size_t lines = 0;
  for (const TVectorRecord& r : out) {
    EXPECT_FLOAT_EQ(r.y, 2.0f);
    if (r.type == 10) ++lines;
  }
  EXPECT_EQ(out[0].type, 11);
  EXPECT_FLOAT_EQ(out[0].x, 2.0f);
  float reached = 0;
  for (size_t i = 0; i < out.size() && (i == 0 || out[i].type == 10); ++i) reached = out[i].x;
  EXPECT_FLOAT_EQ(reached, 12.0f);
  EXPECT_GE(lines, 1u);
  // Without line mode the follower comes back along the same pixels.
  const std::vector<TVectorRecord> both = Trace(line, Options(TTracePass::Lines, 1, 0));
  size_t drawnBack = 0;
  for (size_t i = 1; i < both.size(); ++i)
    if (both[i].type == 10 && both[i].x < both[i - 1].x) ++drawnBack;
  EXPECT_GT(drawnBack, 0u);
}

TEST(TracingFrame, AbortKeepsTheContoursSoFar) {
  std::vector<std::string> rows(20, std::string(16, ' '));
  for (int y : {2, 3, 4}) rows[size_t(y)].replace(2, 3, "###");
  for (int y : {12, 13, 14}) rows[size_t(y)].replace(2, 3, "###");
  // Rows 1 to 8 are scanned: the first square is kept, the second never met.
  int row = 0;
  bool aborted = false;
  const auto out = Trace(FromRows(rows), Options(TTracePass::OutlineCorners), &aborted, [&] { return ++row > 8; });
  EXPECT_TRUE(aborted);
  EXPECT_EQ(Contours(out).size(), 1u);
}

// --- the smoothed pass --------------------------------------------------------------------------

std::vector<TVectorRecord> Smoothed(const TRaster& r, TSmoothTraceOptions o) {
  TTracePlanes planes;
  EXPECT_TRUE(SetTracePlanes(planes, r.bits.data(), r.bits.size(), r.width, r.height));
  std::vector<TVectorRecord> out;
  TraceSmoothedPlanes(
      planes, o,
      [&](const std::vector<TVectorRecord>& g) {
        out.insert(out.end(), g.begin(), g.end());
        return true;
      },
      nullptr);
  return out;
}

TEST(SmoothedTrace, SevenChainPointsKeptSixDropped) {
  TSmoothTraceOptions o;
  o.smoothCount = 0;
  // A 2 x 2 block: start and 4 steps back to the start (5 points): dropped.
  // An L of three: 4 steps too. A 2 x 3 block: start and 6 steps: kept.
  const TRaster six = FromRows({"        ", "  ##    ", "  ##    ", "  #     ", "        "});  // 6 chain points
  const TRaster seven = FromRows({"        ", "  ##    ", "  ##    ", "  ##    ", "        "});
  EXPECT_TRUE(Smoothed(six, o).empty());
  const auto kept = Smoothed(seven, o);
  ASSERT_FALSE(kept.empty());
  // Moved half a pixel outwards: the 2 x 3 pixels' own area.
  EXPECT_NEAR(std::fabs(SignedArea(kept)), 6.0, 1e-4);
}

TEST(SmoothedTrace, StrengthTable) {
  const struct {
    int strength;
    std::vector<int> passes;
  } kCases[] = {{0, {}}, {1, {}}, {2, {2}}, {10, {10}}, {12, {10}}, {14, {4, 10}}, {19, {4, 10}},
                {20, {10, 10}}, {45, {10, 10, 10, 10}}, {99, std::vector<int>(5, 10)},
                {149, std::vector<int>(10, 10)}, {200, std::vector<int>(20, 10)}};
  for (const auto& c : kCases) EXPECT_EQ(SmoothingPasses(c.strength), c.passes) << c.strength;
}

TEST(SmoothedTrace, CornerLevelKeepsOrSmoothsASquare) {
  std::vector<std::string> rows(24, std::string(24, ' '));
  for (int y = 4; y < 20; ++y) rows[size_t(y)].replace(4, 16, std::string(16, '#'));
  TSmoothTraceOptions o;
  o.smoothCount = 20;
  o.smoothFactor = 0.75;
  // Level 1: no corner search, smoothed all round; the corners are cut.
  o.cornerFactor = 2.0;
  const auto round = Smoothed(FromRows(rows), o);
  // Level 10: the four corners (4, 4)-(20, 20) in the world stay where they are.
  o.cornerFactor = 0.2;
  const auto sharp = Smoothed(FromRows(rows), o);
  auto hasCorner = [](const std::vector<TVectorRecord>& c, float x, float y) {
    for (const TVectorRecord& r : c)
      if (std::fabs(r.x - x) < 1e-3 && std::fabs(r.y - y) < 1e-3) return true;
    return false;
  };
  // Outline of pixels 4..19: X from 3.5 to 19.5, Y = 24 - row from 4.5 to 20.5.
  for (const auto& [x, y] : {std::pair{3.5f, 20.5f}, {19.5f, 20.5f}, {19.5f, 4.5f}, {3.5f, 4.5f}}) {
    EXPECT_TRUE(hasCorner(sharp, x, y)) << x << " " << y;
    EXPECT_FALSE(hasCorner(round, x, y)) << x << " " << y;
  }
  EXPECT_NEAR(std::fabs(SignedArea(sharp)), 256.0, 1.0);
  EXPECT_LT(std::fabs(SignedArea(round)), 256.0 - 4.0);
}

TEST(SmoothedTrace, ClampsOnEntry) {
  std::vector<std::string> rows(40, std::string(40, ' '));
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 35; ++x)
      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 150) rows[size_t(y)][size_t(x)] = '#';
  TSmoothTraceOptions a, b;
  a.smoothCount = 250;
  b.smoothCount = 200;
  EXPECT_EQ(Smoothed(FromRows(rows), a).size(), Smoothed(FromRows(rows), b).size());
  auto same = [&](int m1, int m2) {
    TSmoothTraceOptions p, q;
    p.minimumPoints = m1;
    q.minimumPoints = m2;
    // A blob with 7 chain points: kept at a minimum of 6, dropped at 20.
    const TRaster seven = FromRows({"        ", "  ##    ", "  ##    ", "  ##    ", "        "});
    return Smoothed(seven, p).size() == Smoothed(seven, q).size() && Smoothed(seven, p).size() == (m2 == 6 ? 7u : 0u);
  };
  EXPECT_TRUE(same(3, 6));
  EXPECT_TRUE(same(30, 20));
}

}  // namespace raster_tracing_test
