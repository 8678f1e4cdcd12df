// The relief surface export: the decomposition's edge cases, the STL and
// DXF bytes of small reliefs, the facet normals, cells without height, the
// crack-free variants (shared edges, neighbour corners on the edges, the
// indexed post-passes equal to a plain scan of every pair) and admesh's
// verdict on the three STL formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "relief/machining/relief_surface_export.h"
#include "tests/relief_machining/relief_machining_support.h"
#include "tests/support/contour_checker.h"
#include "ui/common_dialogs.h"

namespace relief_surface_export_test {

using reliefmachiningtest::ReliefScreenTest;

// One binary STL facet as the tests read it: the normal, then three corners of X, Y and Z, 48
// bytes in all. The two bytes that close a facet in the file are not kept.
struct TFacet {
  float n[3];
  float v[3][3];
};

// Takes the count from byte 80, but finds the facets by the length of the buffer, so a test can
// hold the stored count against what is really there. The buffer must hold at least the 84 head
// bytes; a partial facet at the end is ignored.
std::vector<TFacet> ParseStl(const std::vector<uint8_t>& bytes, uint32_t& count) {
  std::memcpy(&count, bytes.data() + 80, 4);
  std::vector<TFacet> facets;
  for (size_t at = kStlHeadBytes; at + kStlFacetBytes <= bytes.size(); at += kStlFacetBytes) {
    TFacet f;
    std::memcpy(f.n, bytes.data() + at, 12);
    std::memcpy(f.v, bytes.data() + at + 12, 36);
    facets.push_back(f);
  }
  return facets;
}

// Cells come row by row, top row first, and must number rows x cols. With a pitch of 1 mm a
// vertex's X is its column and its Y counts up from the bottom row; at the default unit of 0.01 a
// cell value of 100 is a height of 1.0.
TReliefExportGrid Grid(int rows, int cols, const std::vector<int16_t>& cells, float zUnit = 0.01f,
                       const std::string& comment = "T") {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, 100, 1.0f, 1.0f, zUnit, 0, 0, 0, comment);
  TReliefExportGrid g;
  BuildReliefExportGrid(h, cells, g);
  return g;
}

// The seed alone decides the rough patches, so a failing relief can be built again from its size
// and seed.
TReliefExportGrid RandomGrid(int rows, int cols, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> bump(-40, 40);
  std::vector<int16_t> cells(size_t(rows) * cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // a smooth dome with rough patches, so that rectangles of many sizes meet
      const double dx = c - cols / 2.0, dy = r - rows / 2.0;
      // The dome must stay within 16 bits. At the largest size used here, 120 x 125, the corner
      // cell has dx = -62.5 and dy = -60, which gives 3000 - 4 * 7506.25 = -27025, and a bump
      // takes off 40 at most. A much larger grid would overflow the cast.
      double z = 3000 - 4 * (dx * dx + dy * dy);
      // Patches are 5 rows by 7 columns and lie in diagonal bands. The generator is drawn on only
      // inside them, so a change to this condition also changes the bumps of the patches that
      // remain.
      if ((r / 5 + c / 7) % 3 == 0) z += bump(rng);
      cells[size_t(r) * cols + c] = int16_t(z);
    }
  return Grid(rows, cols, cells);
}

// The key of an undirected edge between two vertices.
using TVertexKey = std::tuple<float, float, float>;
using TEdgeKey = std::pair<TVertexKey, TVertexKey>;
// Two facets that meet run along their common edge in opposite directions, so the ends are sorted
// to give one key. The floats are compared exactly: ends that differ in the last bit count as two
// edges, and a hairline crack shows up as two edges used once.
TEdgeKey EdgeOf(const float* a, const float* b) {
  TVertexKey ka{a[0], a[1], a[2]}, kb{b[0], b[1], b[2]};
  return ka < kb ? TEdgeKey{ka, kb} : TEdgeKey{kb, ka};
}

// Every edge of the facets that does not lie on the grid's outline, with
// the number of facets that use it, when that is not 2.
std::vector<std::string> EdgesNotSharedByTwo(const TReliefExportGrid& g, const std::vector<TFacet>& facets) {
  std::map<TEdgeKey, int> uses;
  for (const TFacet& f : facets)
    for (int k = 0; k < 3; ++k) ++uses[EdgeOf(f.v[k], f.v[(k + 1) % 3])];
  // Row 0 is the top of the relief and so has the largest Y. The limits come from the same
  // functions as the reference vertices, which is what lets them be compared with == below.
  const float xMax = ReliefExportX(g, g.cols - 1), yMax = ReliefExportY(g, 0);
  const float xMin = ReliefExportX(g, 0), yMin = ReliefExportY(g, g.rows - 1);
  std::vector<std::string> bad;
  for (const auto& [edge, n] : uses) {
    const float x0 = std::get<0>(edge.first), y0 = std::get<1>(edge.first);
    const float x1 = std::get<0>(edge.second), y1 = std::get<1>(edge.second);
    // Both ends must lie on the same border line. An inner edge that runs from one border to
    // another is not outline and still needs two facets.
    const bool outline = (x0 == x1 && (x0 == xMin || x0 == xMax)) || (y0 == y1 && (y0 == yMin || y0 == yMax));
    // Outline edges are checked as well: they have a facet on one side only, so a count of 2 there
    // is reported too.
    if ((outline && n != 1) || (!outline && n != 2))
      bad.push_back(std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," +
                    std::to_string(y1) + " used " + std::to_string(n));
  }
  return bad;
}

// The unit cross product of the vertex order, and upward.
void ExpectFacetNormals(const std::vector<TFacet>& facets) {
  for (const TFacet& f : facets) {
    const double u[3] = {f.v[1][0] - f.v[0][0], f.v[1][1] - f.v[0][1], f.v[1][2] - f.v[0][2]};
    const double w[3] = {f.v[2][0] - f.v[0][0], f.v[2][1] - f.v[0][1], f.v[2][2] - f.v[0][2]};
    // Worked out in double from the stored float corners, so the check does not depend on the
    // writer's own arithmetic.
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A facet without area would divide by zero below. The assertion leaves this helper only; the
    // calling test goes on.
    ASSERT_GT(len, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.n[k], n[k] / len, 1e-6);
    // A relief has one height per point, so an upward normal means that the corners run
    // counter-clockwise seen from above.
    EXPECT_GT(f.n[2], 0);
  }
}

// --- the plain scans of every pair, as the reference of the indexed passes -------------

struct TPlainPoint {
  // A neighbour's corner on a rectangle's side: its column on the upper and lower sides, its row
  // on the left and right ones, with the raw cell height.
  int32_t at, z;
};

// Cuts a rectangle along the diagonal from A to C and turns each half into a fan that takes in the
// neighbour corners on its sides. A rectangle gives 2 facets plus one per such corner. No head is
// written, so the result compares directly with WriteConnectedFacets on an empty buffer.
std::vector<uint8_t> PlainConnected(const TReliefExportGrid& g, const std::vector<TReliefRect>& rects) {
  std::vector<uint8_t> out;
  auto tri = [&](int32_t c1, int32_t r1, int32_t z1, int32_t c2, int32_t r2, int32_t z2, int32_t c3, int32_t r3,
                 int32_t z3) {
    const float a[3] = {ReliefExportX(g, c1), ReliefExportY(g, r1), ReliefExportZ(g, z1)};
    const float b[3] = {ReliefExportX(g, c2), ReliefExportY(g, r2), ReliefExportZ(g, z2)};
    const float c[3] = {ReliefExportX(g, c3), ReliefExportY(g, r3), ReliefExportZ(g, z3)};
    AppendStlFacet(out, a, b, c);
  };
  auto sorted = [](std::vector<TPlainPoint> p) {
    std::stable_sort(p.begin(), p.end(), [](const TPlainPoint& a, const TPlainPoint& b) { return a.at < b.at; });
    return p;
  };
  for (const TReliefRect& R : rects) {
    // A is the upper left corner, B the upper right, C the lower right and D the lower left. Rows
    // grow downward here, so y1 is the lower side.
    const int32_t zA = g.At(R.x0, R.y0), zB = g.At(R.x1, R.y0), zD = g.At(R.x0, R.y1), zC = g.At(R.x1, R.y1);
    std::vector<TPlainPoint> q, p, t, s;
    for (const TReliefRect& r : rects) {
      // q, p, t and s collect the points on the lower, left, upper and right side. Looking at one
      // end of a neighbour is enough, since where neighbours lie side by side its other end is the
      // start of the next. The strict comparisons keep out the rectangle's own corners, which
      // would give facets without area.
      if (r.y0 == R.y1 && R.x0 < r.x0 && r.x0 < R.x1) q.push_back({r.x0, g.At(r.x0, r.y0)});
      if (r.x1 == R.x0 && R.y0 < r.y0 && r.y0 < R.y1) p.push_back({r.y0, g.At(r.x1, r.y0)});
      if (r.y1 == R.y0 && R.x0 < r.x0 && r.x0 < R.x1) t.push_back({r.x0, g.At(r.x0, r.y1)});
      if (r.x0 == R.x1 && R.y0 < r.y0 && r.y0 < R.y1) s.push_back({r.y0, g.At(r.x0, r.y0)});
    }
    // The fans need the points in order along the side, while the list of rectangles may have any
    // order. In the "out of order" layout below, the big rectangle finds columns 3, 2, 1 and gets
    // 1, 2, 3.
    q = sorted(q), p = sorted(p), t = sorted(t), s = sorted(s);
    // first fan (A, D, C)
    int32_t cc = R.x1, cr = R.y1, cz = zC;
    // Walks the lower side from C to the left with A as the tip. With points at columns 1, 2, 3
    // and C at 4 the facets are (A, 3, 4), (A, 2, 3) and (A, 1, 2), and column 1 is left in cc as
    // the tip for the left side.
    for (size_t j = q.size(); j-- > 0;) {
      tri(R.x0, R.y0, zA, q[j].at, R.y1, q[j].z, cc, cr, cz);
      cc = q[j].at, cr = R.y1, cz = q[j].z;
    }
    int32_t ar = R.y0, az = zA;
    // Goes down the left side from A, with the last lower point as the tip. The facet after the
    // loop closes the half at D; with no points on either side it is simply (A, D, C).
    for (size_t j = 0; j < p.size(); ++j) {
      tri(R.x0, p[j].at, p[j].z, cc, cr, cz, R.x0, ar, az);
      ar = p[j].at, az = p[j].z;
    }
    tri(R.x0, ar, az, R.x0, R.y1, zD, cc, cr, cz);
    // second fan (C, B, A)
    int32_t ac = R.x0, ar2 = R.y0, az2 = zA;
    // The other half mirrors the first: along the upper side from A with C as the tip, then up the
    // right side from C with the last upper point as the tip, closing at B. The order of facets
    // and of corners counts, because the result is compared byte for byte.
    for (size_t j = 0; j < t.size(); ++j) {
      tri(R.x1, R.y1, zC, t[j].at, R.y0, t[j].z, ac, ar2, az2);
      ac = t[j].at, ar2 = R.y0, az2 = t[j].z;
    }
    int32_t cr2 = R.y1, cz2 = zC;
    for (size_t j = s.size(); j-- > 0;) {
      tri(R.x1, cr2, cz2, R.x1, s[j].at, s[j].z, ac, ar2, az2);
      cr2 = s[j].at, cz2 = s[j].z;
    }
    tri(R.x1, cr2, cz2, R.x1, R.y0, zB, ac, ar2, az2);
  }
  return out;
}

// Closes cracks by moving heights instead of adding points: a corner strictly inside a neighbour's
// side is set to the height of that side there. The number of facets stays at two per rectangle.
std::vector<uint8_t> PlainClosed(const TReliefExportGrid& g, const std::vector<TReliefRect>& rects) {
  struct W {
    float x0, y0, x1, y1, zA, zB, zD, zC;
  };
  std::vector<W> w;
  for (const TReliefRect& r : rects)
    w.push_back({ReliefExportX(g, r.x0), ReliefExportY(g, r.y0), ReliefExportX(g, r.x1), ReliefExportY(g, r.y1),
                 ReliefExportZ(g, g.At(r.x0, r.y0)), ReliefExportZ(g, g.At(r.x1, r.y0)),
                 ReliefExportZ(g, g.At(r.x0, r.y1)), ReliefExportZ(g, g.At(r.x1, r.y1))});
  // A moved corner changes the sides it belongs to, which can open a gap to the next neighbour, so
  // the pass is repeated until nothing changes, 32 times at most.
  for (int pass = 0; pass < 32; ++pass) {
    const std::vector<W> before = w;
    for (size_t i = 0; i < w.size(); ++i) {
      // Heights are changed in place, so a later rectangle already works with what earlier ones
      // moved. The order of the list is therefore part of the result. The copy stays valid during
      // the inner loop, which skips the rectangle itself.
      const W R = w[i];
      for (size_t k = 0; k < w.size(); ++k) {
        if (k == i) continue;
        W& r = w[k];
        // r lies above R, so its lower corners D and C are put on R's upper side. The three blocks
        // below do the same for neighbours on the right, below and on the left. The order of the
        // float operations decides the last bit, which the byte comparison sees.
        if (r.y1 == R.y0) {
          if (R.x0 < r.x0 && r.x0 < R.x1) r.zD = R.zA + (r.x0 - R.x0) * (R.zB - R.zA) / (R.x1 - R.x0);
          if (R.x0 < r.x1 && r.x1 < R.x1) r.zC = R.zA + (r.x1 - R.x0) * (R.zB - R.zA) / (R.x1 - R.x0);
        }
        if (r.x0 == R.x1) {
          // These are millimetres with Y upward, so y1 is less than y0. Numerator and denominator
          // are both negative, and the fraction still runs from 0 at the upper end to 1 at the
          // lower.
          if (R.y1 < r.y0 && r.y0 < R.y0) r.zA = R.zB + (r.y0 - R.y0) * (R.zC - R.zB) / (R.y1 - R.y0);
          if (R.y1 < r.y1 && r.y1 < R.y0) r.zD = R.zB + (r.y1 - R.y0) * (R.zC - R.zB) / (R.y1 - R.y0);
        }
        if (r.y0 == R.y1) {
          if (R.x0 < r.x0 && r.x0 < R.x1) r.zA = R.zD + (r.x0 - R.x0) * (R.zC - R.zD) / (R.x1 - R.x0);
          if (R.x0 < r.x1 && r.x1 < R.x1) r.zB = R.zD + (r.x1 - R.x0) * (R.zC - R.zD) / (R.x1 - R.x0);
        }
        if (r.x1 == R.x0) {
          if (R.y1 < r.y0 && r.y0 < R.y0) r.zB = R.zA + (r.y0 - R.y0) * (R.zD - R.zA) / (R.y1 - R.y0);
          if (R.y1 < r.y1 && r.y1 < R.y0) r.zC = R.zA + (r.y1 - R.y0) * (R.zD - R.zA) / (R.y1 - R.y0);
        }
      }
    }
    // Comparing bytes works because W is eight floats without padding.
    if (std::memcmp(before.data(), w.data(), w.size() * sizeof(W)) == 0) break;
  }
  std::vector<uint8_t> out;
  for (const W& r : w) {
    const float a[3] = {r.x0, r.y0, r.zA}, b[3] = {r.x1, r.y0, r.zB};
    const float c[3] = {r.x1, r.y1, r.zC}, d[3] = {r.x0, r.y1, r.zD};
    // Both facets use the diagonal from A to C and run counter-clockwise seen from above.
    AppendStlFacet(out, a, c, b);
    AppendStlFacet(out, a, d, c);
  }
  return out;
}

// --- the decomposition and the plain STL ------------------------------------------------

TEST_F(ReliefScreenTest, EdgeCasesOfTheStartBlocks) {
  struct TCase {
    int rows, cols;
    uint32_t facets;  // flat relief: two per non-empty start block
  } cases[] = {
      {31, 31, 50},  // n = 6: the blocks starting on column (row) 30 are empty
      {7, 13, 36},   // n = min(3, 2) = 2: 6 block columns x 3 block rows
      {1, 20, 0},    // one row: no rectangle
      {20, 1, 0},    // one column
      {2, 2, 2},
  };
  for (const TCase& c : cases) {
    // A flat relief needs no further splitting, so the start blocks alone set the count. For 31 x
    // 31 points the blocks start at 0, 6, 12, 18, 24 and 30; the last is empty, which leaves 5 x 5
    // rectangles and 50 facets.
    const TReliefExportGrid g = Grid(c.rows, c.cols, std::vector<int16_t>(size_t(c.rows) * c.cols, 500));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportStl, 0.01f, bytes, nullptr), c.facets)
        << c.rows << " x " << c.cols;
    uint32_t count = 0;
    EXPECT_EQ(ParseStl(bytes, count).size(), c.facets);
    EXPECT_EQ(count, c.facets);
    EXPECT_EQ(bytes.size(), kStlHeadBytes + c.facets * kStlFacetBytes);
    // the DXF of the same relief holds one face per rectangle
    std::vector<uint8_t> dxf;
    EXPECT_EQ(BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportDxf, 0.01f, dxf, nullptr), c.facets / 2);
  }
}

TEST_F(ReliefScreenTest, PlainStlOfTwoByTwoCellsByteForByte) {
  // Row 0 is the top row (Y 1): A (0,1,0), B (1,1,1), C (1,0,1), D (0,0,0).
  const TReliefExportGrid g = Grid(2, 2, {0, 100, 0, 100}, 0.01f, "abc");
  std::vector<uint8_t> bytes;
  ASSERT_EQ(BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportStl, 0.01f, bytes, nullptr), 2u);
  std::vector<uint8_t> want(80, 0);
  std::memcpy(want.data(), "MVK: abc", 8);
  const uint32_t two = 2;
  want.insert(want.end(), reinterpret_cast<const uint8_t*>(&two), reinterpret_cast<const uint8_t*>(&two) + 4);
  const float s = float(1 / std::sqrt(2.0));
  // The facets are (A, C, B) and (A, D, C). For the first, C - A = (1, -1, 1) and B - A = (1, 0,
  // 1), with the cross product (-1, 0, 1) of length sqrt(2). The zero must be a positive one, as a
  // negative zero has other bytes.
  const float facets[2][12] = {{-s, 0, s, 0, 1, 0, 1, 0, 1, 1, 1, 1}, {-s, 0, s, 0, 1, 0, 0, 0, 0, 1, 0, 1}};
  for (const auto& f : facets) {
    want.insert(want.end(), reinterpret_cast<const uint8_t*>(f), reinterpret_cast<const uint8_t*>(f) + 48);
    want.push_back(0);
    want.push_back(0);
  }
  EXPECT_EQ(bytes, want);
}

TEST_F(ReliefScreenTest, ExportThroughTheSaveEqualsTheBytesInMemory) {
  // Large enough that the writers hand the bytes on in several parts.
  Put("R.TMR", [] {
    // The file is the raw header followed directly by the 16-bit cells. The plain STL has at most
    // two facets for each of the 119 x 124 cells, 29,512 in all or about 1.4 MiB, so a much
    // smaller or smoother relief would miss the 1 MiB asked for below.
    const TReliefExportGrid g = RandomGrid(120, 125, 21);
    std::string bytes(reinterpret_cast<const char*>(&g.h), sizeof g.h);
    bytes.append(reinterpret_cast<const char*>(g.cells.data()), g.cells.size() * 2);
    return bytes;
  }());
  TReliefExportGrid g;
  ASSERT_TRUE(LoadReliefForExport("R.TMR", g));
  for (uint8_t format : {kReliefExportStl, kReliefExportStlConnected, kReliefExportStlClosed, kReliefExportDxf}) {
    std::vector<uint8_t> bytes;
    BuildReliefFacetBytes(g, kReliefExportBlocks, format, 0.01f, bytes, nullptr);
    ASSERT_GT(bytes.size(), size_t(1) << 20) << int(format);
    ASSERT_TRUE(ExportReliefFacets("R.TMR", "OUT.STL", kReliefExportBlocks, format, 0.01f)) << int(format);
    EXPECT_EQ(ErrorCode, 0);
    const std::string saved = screen_->ReadFile("OUT.STL");
    // Compared as a truth value so that a failure names the format and does not print a megabyte
    // of bytes.
    EXPECT_TRUE(saved == std::string(bytes.begin(), bytes.end())) << int(format);
  }
}

// A relief of one row or one column has no facet: no file is written
// (an old one stays), and the user is told why.
TEST_F(ReliefScreenTest, AReliefOfOneRowOrColumnWritesNoFileAndSaysWhy) {
  for (const auto& [rows, cols] : {std::pair{1, 6}, std::pair{6, 1}}) {
    TReliefHeader h;
    BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, 100, 1.0f, 1.0f, 0.01f, 0, 0, 0, "T");
    const std::vector<int16_t> cells(size_t(rows * cols), 200);
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
    Put("R.TMR", bytes);
    Put("OUT.STL", "old");
    for (uint8_t format : {kReliefExportStl, kReliefExportStlConnected, kReliefExportStlClosed, kReliefExportDxf}) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols) + " format " + std::to_string(format));
      // The length before the call marks where the search for the message starts. Without it, the
      // message of the first format would also satisfy the later ones.
      const std::string before = screen_->ReadFile("transcript.txt");
      EXPECT_FALSE(ExportReliefFacets("R.TMR", "OUT.STL", kReliefExportBlocks, format, 0.01f));
      EXPECT_EQ(screen_->ReadFile("OUT.STL"), "old");
      EXPECT_NE(screen_->ReadFile("transcript.txt").find("unter 2 x 2", before.size()), std::string::npos);
    }
  }
}

TEST_F(ReliefScreenTest, HeadTextIsCutAfterSixtyEightCharacters) {
  TReliefHeader h;
  // Five characters of prefix and 63 of comment make 68, and they come out whole. The empty
  // comment below still leaves the prefix with its space.
  BuildReliefHeader(h, 2, 2, 0, 1, 1, 1, 0.01f, 0, 0, 0, std::string(63, 'x'));
  EXPECT_EQ(ReliefStlHeadText(h), "MVK: " + std::string(63, 'x'));
  BuildReliefHeader(h, 2, 2, 0, 1, 1, 1, 0.01f, 0, 0, 0, "");
  EXPECT_EQ(ReliefStlHeadText(h), "MVK: ");
}

TEST_F(ReliefScreenTest, CellsWithoutHeightAreWrittenAtTheLowestHeight) {
  std::vector<int16_t> cells(8 * 8, 300);
  cells[0] = kNoHeightCell;  // the corner cell
  // Index 9 is row 1, column 1, and 120 units of 0.01 are 1.2. The corner cell must take this
  // height and not the value that marks it as empty.
  cells[9] = 120;            // the lowest cell with a height
  const TReliefExportGrid g = Grid(8, 8, cells);
  for (uint8_t format : {kReliefExportStl, kReliefExportStlConnected, kReliefExportStlClosed}) {
    std::vector<uint8_t> bytes;
    BuildReliefFacetBytes(g, kReliefExportBlocks, format, 0.01f, bytes, nullptr);
    uint32_t count = 0;
    bool cornerSeen = false;
    for (const TFacet& f : ParseStl(bytes, count))
      for (const auto& v : f.v) {
        EXPECT_GE(v[2], 1.2f - 1e-6f) << int(format);
        // Cell 0 is in the top row of eight, so its vertex is at X 0 and Y 7. The flag makes sure
        // that the comparison really took place.
        if (v[0] == 0 && v[1] == 7) {
          EXPECT_FLOAT_EQ(v[2], 1.2f);
          cornerSeen = true;
        }
      }
    EXPECT_TRUE(cornerSeen) << int(format);
  }
}

TEST_F(ReliefScreenTest, NormalsAreTheUnitCrossProductsOfTheVertexOrder) {
  const TReliefExportGrid g = RandomGrid(40, 33, 7);
  for (uint8_t format : {kReliefExportStl, kReliefExportStlConnected, kReliefExportStlClosed}) {
    std::vector<uint8_t> bytes;
    // Three counts have to agree: the one returned, the one stored in the head and the number of
    // facets found in the bytes.
    const uint32_t n = BuildReliefFacetBytes(g, kReliefExportBlocks, format, 0.05f, bytes, nullptr);
    uint32_t count = 0;
    const std::vector<TFacet> facets = ParseStl(bytes, count);
    EXPECT_EQ(count, n);
    EXPECT_EQ(facets.size(), n);
    ExpectFacetNormals(facets);
  }
}

TEST_F(ReliefScreenTest, EveryVertexIsAGridPointAtItsHeight) {
  const TReliefExportGrid g = RandomGrid(30, 30, 3);
  std::vector<uint8_t> bytes;
  BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportStlConnected, 0.01f, bytes, nullptr);
  uint32_t count = 0;
  for (const TFacet& f : ParseStl(bytes, count))
    for (const auto& v : f.v) {
      // Y counts from the bottom, so in 30 rows a Y of 29 is row 0. The heights are compared
      // exactly, which fits the connected variant, whose added points are grid points; the closed
      // one moves corners to heights between them.
      const int col = int(std::lround(v[0])), row = g.rows - 1 - int(std::lround(v[1]));
      ASSERT_TRUE(col >= 0 && col < g.cols && row >= 0 && row < g.rows);
      EXPECT_EQ(v[2], ReliefExportZ(g, g.At(col, row)));
    }
}

TEST_F(ReliefScreenTest, FlatRectanglesKeepTheirPointsWithinTheTolerance) {
  const TReliefExportGrid g = RandomGrid(36, 36, 11);
  for (float tol : {0.01f, 0.2f, 2.0f}) {
    std::vector<TReliefRect> rects;
    // The decomposition takes its tolerance in cell units: with a unit of 0.01, tolerances of
    // 0.01, 0.2 and 2.0 become about 1, 20 and 200.
    DecomposeRelief(g, kReliefExportBlocks, tol / g.h.zUnit, rects, nullptr);
    std::set<std::pair<int, int>> covered;
    for (const TReliefRect& r : rects) {
      // A single cell cannot be divided further, so it is accepted even where its surface bends
      // more than the tolerance.
      const bool oneCell = r.x1 - r.x0 == 1 && r.y1 - r.y0 == 1;
      EXPECT_TRUE(oneCell || ReliefRectangleIsFlat(g, r, tol / g.h.zUnit));
      // x1 and y1 are grid lines shared with the neighbours, so the cells stop one before them.
      // The failed insert finds overlaps, and the total of 35 x 35 = 1225 finds gaps.
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) EXPECT_TRUE(covered.insert({x, y}).second) << "cell twice " << x << "," << y;
    }
    EXPECT_EQ(covered.size(), size_t(g.rows - 1) * (g.cols - 1)) << "every cell once";
  }
}

// --- the crack-free variants ----------------------------------------------------------------

TEST_F(ReliefScreenTest, IndexedPostPassesEqualThePlainScansByteForByte) {
  for (uint32_t seed : {1u, 2u, 5u}) {
    const TReliefExportGrid g = RandomGrid(37, 29 + int(seed), seed);
    for (float tol : {0.01f, 0.5f}) {
      std::vector<TReliefRect> rects;
      DecomposeRelief(g, kReliefExportBlocks, tol / g.h.zUnit, rects, nullptr);
      // With only a few rectangles there would be hardly any neighbour corners, and equal bytes
      // would prove little.
      ASSERT_GT(rects.size(), 20u);
      std::vector<uint8_t> connected, closed;
      // Both writers append to the buffer they are given. Starting empty leaves out the head, as
      // the plain scans do.
      WriteConnectedFacets(g, rects, connected);
      CloseRectangleCracks(g, rects, closed);
      EXPECT_EQ(connected, PlainConnected(g, rects)) << seed << " " << tol;
      EXPECT_EQ(closed, PlainClosed(g, rects)) << seed << " " << tol;
    }
  }
}

TEST_F(ReliefScreenTest, ConnectedFacetsShareEveryInnerEdge) {
  // Hand-made layouts: a big rectangle over small ones listed right to left
  // (out of grid order along its lower edge), more than 5,461 neighbours on
  // one edge, and the decomposition of a rough relief.
  struct TLayout {
    const char* name;
    int rows, cols;
    std::vector<TReliefRect> rects;
  };
  std::vector<TLayout> layouts;
  layouts.push_back({"out of order", 3, 5, {{0, 1, 1, 2}, {0, 0, 4, 1}, {3, 1, 4, 2}, {2, 1, 3, 2}, {1, 1, 2, 2}}});
  TLayout wide{"6000 neighbours", 3, 6001, {{0, 0, 6000, 1}}};
  for (int i = 0; i < 6000; ++i) wide.rects.push_back({i, 1, i + 1, 2});
  layouts.push_back(wide);
  for (const TLayout& l : layouts) {
    std::vector<int16_t> cells(size_t(l.rows) * l.cols);
    // Uneven heights make a point missing from one side of an edge visible as a different vertex
    // key.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t((i * 37) % 500);
    const TReliefExportGrid g = Grid(l.rows, l.cols, cells);
    // Room for the head, so that ParseStl finds the first facet at its usual place. The count in
    // it is not looked at.
    std::vector<uint8_t> bytes(kStlHeadBytes, 0);
    const uint32_t n = WriteConnectedFacets(g, l.rects, bytes);
    uint32_t unused = 0;
    const std::vector<TFacet> facets = ParseStl(bytes, unused);
    EXPECT_EQ(facets.size(), n);
    // Row 2 of the grid is outside every rectangle here, so the lower edges
    // at row 1 are the outline of the rectangles: count only shared ones.
    std::map<TEdgeKey, int> uses;
    for (const TFacet& f : facets)
      for (int k = 0; k < 3; ++k) ++uses[EdgeOf(f.v[k], f.v[(k + 1) % 3])];
    int shared = 0, wrong = 0;
    for (const auto& [edge, count] : uses) {
      const float y0 = std::get<1>(edge.first), y1 = std::get<1>(edge.second);
      // The big rectangle touches the small ones only along row 1. Each piece of that line needs
      // one facet from above and one from below: 4 pieces in the first layout, 6000 in the second.
      const bool onRow1 = y0 == ReliefExportY(g, 1) && y1 == ReliefExportY(g, 1);
      if (onRow1) {
        shared += count == 2;
        wrong += count != 2;
      }
    }
    EXPECT_EQ(wrong, 0) << l.name;
    EXPECT_EQ(shared, l.cols - 1) << l.name;  // every cell edge along row 1
    ExpectFacetNormals(facets);
  }
  const TReliefExportGrid g = RandomGrid(40, 45, 9);
  std::vector<uint8_t> bytes;
  BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportStlConnected, 0.01f, bytes, nullptr);
  uint32_t count = 0;
  // Comparing with an empty list prints the offending edges and their use when it fails.
  EXPECT_EQ(EdgesNotSharedByTwo(g, ParseStl(bytes, count)), std::vector<std::string>{});
}

TEST_F(ReliefScreenTest, ClosedVariantPutsNeighbourCornersOnTheEdge) {
  // A big rectangle over two small ones: the small ones' shared corner at
  // column 1 lies inside the big one's lower edge and moves onto it; the
  // corners at columns 0 and 2 keep their own heights.
  const TReliefExportGrid g = Grid(3, 3, {0, 50, 100, 500, 999, 7, 0, 0, 0});
  // The big rectangle's lower side runs from 5.00 at column 0 to 0.07 at column 2. The corner at
  // column 1 has its own height of 9.99 and must end halfway, at 2.535.
  const std::vector<TReliefRect> rects = {{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
  std::vector<uint8_t> bytes(kStlHeadBytes, 0);
  ASSERT_EQ(CloseRectangleCracks(g, rects, bytes), 6u);
  uint32_t unused = 0;
  const std::vector<TFacet> facets = ParseStl(bytes, unused);
  std::map<std::pair<float, float>, std::set<float>> heights;  // of the small rectangles' upper corners
  // The first two facets belong to the big rectangle and are skipped. A set with a single height
  // shows that the small rectangles agree with each other as well.
  for (size_t i = 2; i < facets.size(); ++i)
    for (const auto& v : facets[i].v)
      if (v[1] == 1.0f) heights[{v[0], v[1]}].insert(v[2]);
  EXPECT_EQ(heights[std::make_pair(1.0f, 1.0f)], std::set<float>{(5.0f + 0.07f) / 2});  // on the edge 5.0 .. 0.07
  EXPECT_EQ(heights[std::make_pair(0.0f, 1.0f)], std::set<float>{5.0f});
  EXPECT_EQ(heights[std::make_pair(2.0f, 1.0f)], std::set<float>{0.07f});
}

// --- DXF -----------------------------------------------------------------------------------

TEST_F(ReliefScreenTest, DxfNumbersAsTheFixedFormatter) {
  // Among the values are some near half of the fourth decimal, negative ones that nearly vanish,
  // one that may carry into the whole part, and some too large for 32 bits once scaled by 10,000.
  for (float x : {0.0f, 12.5f, -12.5f, 0.00005f, 0.00015f, -0.00005f, 1234567.0f, 0.99995f, -3.14159f, 1e-9f,
                  65535.9999f, 1.0e12f})
    {
      std::string s;
      AppendDxfNumber(s, x);
      EXPECT_EQ(s, FormatRealText(0, 4, x)) << x;
    }
}

TEST_F(ReliefScreenTest, DxfFacesOfTwoByThreeCellsByteForByte) {
  const TReliefExportGrid g = Grid(2, 3, {0, 0, 0, 0, 0, 0}, 0.01f, "Dach");
  std::vector<uint8_t> bytes;
  // The relief is flat, yet its two cells stay two faces, because start blocks are not merged. A
  // face goes round its rectangle as A, B, C, D. The size in the head counts points times pitch,
  // so three points give 3.0000mm although the last X is 2.0000.
  ASSERT_EQ(BuildReliefFacetBytes(g, kReliefExportBlocks, kReliefExportDxf, 0.01f, bytes, nullptr), 2u);
  const std::string want =
      "999\r\nDach\r\n999\r\n3Pkte. x 2Pkte. / 3.0000mm x 2.0000mm\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
      "0\r\n3DFACE\r\n8\r\nRelief\r\n10\r\n0.0000\r\n20\r\n1.0000\r\n30\r\n0.0000\r\n11\r\n1.0000\r\n21\r\n1.0000\r\n"
      "31\r\n0.0000\r\n12\r\n1.0000\r\n22\r\n0.0000\r\n32\r\n0.0000\r\n13\r\n0.0000\r\n23\r\n0.0000\r\n33\r\n0.0000\r\n"
      "0\r\n3DFACE\r\n8\r\nRelief\r\n10\r\n1.0000\r\n20\r\n1.0000\r\n30\r\n0.0000\r\n11\r\n2.0000\r\n21\r\n1.0000\r\n"
      "31\r\n0.0000\r\n12\r\n2.0000\r\n22\r\n0.0000\r\n32\r\n0.0000\r\n13\r\n1.0000\r\n23\r\n0.0000\r\n33\r\n0.0000\r\n"
      "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), want);
}

// --- admesh, the outside reader -------------------------------------------------------------

TEST_F(ReliefScreenTest, AdmeshFindsNothingToMendInTheThreeStlFormats) {
  const TReliefExportGrid g = RandomGrid(30, 34, 4);
  std::vector<std::string> args;
  for (uint8_t format : {kReliefExportStl, kReliefExportStlConnected, kReliefExportStlClosed}) {
    std::vector<uint8_t> bytes;
    const uint32_t n = BuildReliefFacetBytes(g, kReliefExportBlocks, format, 0.01f, bytes, nullptr);
    const std::string name = (screen_->Dir() / ("F" + std::to_string(format) + ".STL")).string();
    // The temporary stream closes the file at the end of this statement, before the script reads
    // it. Binary mode keeps line-end bytes within the floats as they are.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The script gets path, facet count and a flag for a file; the flag is 1 for the connected
    // variant alone. All three files are checked in one run.
    args.push_back(name + "=" + std::to_string(n) + (format == kReliefExportStlConnected ? ":1" : ":0"));
  }
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "check_relief_surfaces.py").string();
  std::vector<std::string> argv = {"admesh"};
  argv.insert(argv.end(), args.begin(), args.end());
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, argv);
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace relief_surface_export_test
