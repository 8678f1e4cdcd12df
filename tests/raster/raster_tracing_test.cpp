// The tracing passes on rasters built here: the frame's starts and follower,
// the outline, the point reductions, the smoothing and the work-file passes.
#include "raster/raster_tracing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>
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
    EXPECT_EQ(int(out[i].type), int(kWant[i].type)) << i;
    EXPECT_FLOAT_EQ(float(out[i].x), kWant[i].x) << i;
    EXPECT_FLOAT_EQ(float(out[i].y), kWant[i].y) << i;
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
    EXPECT_GE(float(r.x), 0.5f);
    EXPECT_LE(float(r.x), 6.5f);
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
      EXPECT_EQ(float(c.front().x), float(c.back().x));
      EXPECT_EQ(float(c.front().y), float(c.back().y));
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
    EXPECT_FLOAT_EQ(float(r.y), 2.0f);
    if (r.type == 10) ++lines;
  }
  EXPECT_EQ(int(out[0].type), 11);
  EXPECT_FLOAT_EQ(float(out[0].x), 2.0f);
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


// --- against potrace ----------------------------------------------------------------------------

// potrace's paths of a bitmap as polygons in pixel units (y up, from the
// bitmap's bottom edge), curves sampled finely.
std::vector<std::vector<std::pair<double, double>>> PotracePolygons(const torvtest::TBitmap& bitmap) {
  std::vector<std::vector<std::pair<double, double>>> out;
  potrace_state_t* st = torvtest::PotraceTrace(bitmap, true);
  if (st == nullptr) return out;
  for (potrace_path_t* p = st->plist; p != nullptr; p = p->next) {
    const potrace_curve_t& c = p->curve;
    std::vector<std::pair<double, double>> poly;
    potrace_dpoint_t cur = c.c[c.n - 1][2];
    for (int i = 0; i < c.n; ++i) {
      if (c.tag[i] == POTRACE_CORNER) {
        poly.push_back({c.c[i][1].x, c.c[i][1].y});
        poly.push_back({c.c[i][2].x, c.c[i][2].y});
      } else {
        for (int k = 1; k <= 16; ++k) {
          const potrace_dpoint_t q = torvtest::BezierAt(cur, c.c[i], k / 16.0);
          poly.push_back({q.x, q.y});
        }
      }
      cur = c.c[i][2];
    }
    out.push_back(poly);
  }
  potrace_state_free(st);
  return out;
}

using TPolygon = std::vector<std::pair<double, double>>;
double PolygonArea(const TPolygon& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u.first * v.second - v.first * u.second;
  }
  return std::fabs(a / 2);
}
double PolygonLength(const TPolygon& p) {
  double l = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    l += std::hypot(v.first - u.first, v.second - u.second);
  }
  return l;
}
std::pair<double, double> Centroid(const TPolygon& p) {
  double x = 0, y = 0;
  for (const auto& q : p) x += q.first, y += q.second;
  return {x / double(p.size()), y / double(p.size())};
}
// Pixels whose centre the polygons cover (even-odd) but the bitmap does not
// hold, or the other way round.
int RefillDifference(const std::vector<TPolygon>& polys, const torvtest::TBitmap& b) {
  int diff = 0;
  for (int r = 0; r < b.height; ++r) {
    const double y = b.height - r - 0.5;
    for (int c = 0; c < b.width; ++c) {
      const double x = c + 0.5;
      bool inside = false;
      for (const TPolygon& p : polys)
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
          if ((p[i].second > y) != (p[j].second > y) &&
              x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
            inside = !inside;
      diff += inside != b.At(c, r);
    }
  }
  return diff;
}

std::vector<TPolygon> AsPolygons(const std::vector<TVectorRecord>& records) {
  std::vector<TPolygon> out;
  for (const auto& c : Contours(records)) {
    TPolygon p;
    for (size_t i = 0; i + 1 < c.size(); ++i) p.push_back({double(c[i].x), double(c[i].y)});
    out.push_back(p);
  }
  return out;
}

// Pictures: netpbm letters, and squares, rings and circles drawn here; each
// with a blank border of 2 pixels.
std::vector<std::pair<std::string, torvtest::TBitmap>> Pictures() {
  std::vector<std::pair<std::string, torvtest::TBitmap>> out;
  torvtest::TempFolder folder;
  const std::string letters = (folder.Path() / "letters.pbm").string();
  if (torvtest::MakeNetpbmBitmap("pbmtext -builtin fixed TORV ab8 | pnmenlarge 3 | pnmpad -white -left 2 -right 2 -top 2 -bottom 2",
                                 letters)) {
    torvtest::TBitmap b;
    if (torvtest::ReadPbm(letters, b)) out.push_back({"letters", b});
  }
  auto drawn = [](const char* name, int w, int h, const std::function<bool(double, double)>& ink) {
    torvtest::TBitmap b;
    b.width = w;
    b.height = h;
    b.black.assign(size_t(w * h), 0);
    for (int r = 2; r < h - 2; ++r)
      for (int c = 2; c < w - 2; ++c) b.black[size_t(r * w + c)] = ink(c + 0.5, r + 0.5);
    return std::pair<std::string, torvtest::TBitmap>{name, b};
  };
  out.push_back(drawn("squares", 60, 40, [](double x, double y) {
    return (x > 5 && x < 25 && y > 5 && y < 25) || (x > 32 && x < 52 && y > 10 && y < 35);
  }));
  out.push_back(drawn("ring", 60, 60, [](double x, double y) {
    const double d = std::hypot(x - 30, y - 30);
    return d < 24 && d > 12;
  }));
  out.push_back(drawn("circles", 80, 50, [](double x, double y) {
    return std::hypot(x - 20, y - 25) < 15 || std::hypot(x - 58, y - 25) < 8;
  }));
  return out;
}

TRaster FromBitmap(const torvtest::TBitmap& b) {
  TRaster r;
  r.width = (b.width + 7) / 8 * 8;
  r.height = b.height;
  r.bits.assign(size_t(r.width / 8) * size_t(r.height), 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.At(x, y)) r.bits[size_t(y * (r.width / 8) + x / 8)] |= uint8_t(0x80 >> (x % 8));
  return r;
}

// The edge search (mode 10) and the smoothed trace (mode 13) against
// potrace: the same number of contours, each contour's area within one
// pixel times its length of potrace's, and the picture filled again from the
// contours no further from the picture than potrace's, plus 1 % of the ink.
TEST(TracingAgainstPotrace, ContoursAreasAndRefill) {
  const auto pictures = Pictures();
  ASSERT_EQ(pictures.size(), 4u) << "netpbm (pbmtext) missing";
  for (const auto& [name, bitmap] : pictures) {
    const std::vector<TPolygon> reference = PotracePolygons(bitmap);
    ASSERT_FALSE(reference.empty()) << name;
    int ink = 0;
    for (uint8_t v : bitmap.black) ink += v;
    const int referenceDiff = RefillDifference(reference, bitmap);
    // Pixel centres at half pixels, as the vectorise command places them.
    const TTracePlacement place{1, 1, 0.5, -0.5};
    TSmoothTraceOptions smooth;
    smooth.smoothCount = 20;
    smooth.place = place;
    TTraceOptions edges = Options(TTracePass::Edges, 1, 2);
    edges.place = place;
    const TRaster raster = FromBitmap(bitmap);
    const struct {
      const char* mode;
      std::vector<TVectorRecord> records;
    } kRuns[] = {{"edge search", Trace(raster, edges)}, {"smoothed", Smoothed(raster, smooth)}};
    for (const auto& run : kRuns) {
      const std::vector<TPolygon> ours = AsPolygons(run.records);
      ASSERT_EQ(ours.size(), reference.size()) << name << " " << run.mode;
      for (const TPolygon& p : ours) {
        // The potrace path nearest by centroid.
        const auto c = Centroid(p);
        const TPolygon* best = nullptr;
        double bestDistance = 1e30;
        for (const TPolygon& q : reference) {
          const auto d = Centroid(q);
          const double dist = std::hypot(c.first - d.first, c.second - d.second) +
                              std::fabs(PolygonArea(p) - PolygonArea(q)) / 100;
          if (dist < bestDistance) bestDistance = dist, best = &q;
        }
        ASSERT_NE(best, nullptr);
        EXPECT_NEAR(PolygonArea(p), PolygonArea(*best), PolygonLength(*best)) << name << " " << run.mode;
      }
      EXPECT_LE(RefillDifference(ours, bitmap), referenceDiff + ink / 100) << name << " " << run.mode;
    }
  }
}

}  // namespace raster_tracing_test
