// Joining line pieces into contours: either way round, closed contours
// oriented by nesting, open chains kept open, nothing lost.
#include "paths/contour_joining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "contour_joining_reference.h"

namespace contour_joining_test {

namespace {

TVectorRecord R(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

// A line piece: move and line point.
void Line(std::vector<TVectorRecord>& v, float x1, float y1, float x2, float y2) {
  v.push_back(R(kRecContourStart, x1, y1));
  v.push_back(R(kRecLinePoint, x2, y2));
}

struct TContour {
  std::vector<TVectorRecord> points;
};

std::vector<TContour> Contours(const std::vector<TVectorRecord>& out) {
  std::vector<TContour> c;
  for (const TVectorRecord& r : out) {
    if (r.type == kRecContourStart || c.empty()) c.emplace_back();
    c.back().points.push_back(r);
  }
  return c;
}

double SignedArea(const TContour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.points.size(); ++i)
    a += double(c.points[i].x) * c.points[i + 1].y - double(c.points[i + 1].x) * c.points[i].y;
  return a / 2;
}

bool Closed(const TContour& c) {
  return c.points.size() >= 3 && c.points.front().x == c.points.back().x && c.points.front().y == c.points.back().y;
}

// A square drawn clockwise as a hole inside a square drawn clockwise, each
// from loose lines in mixed directions: the outer one comes out counter-
// clockwise, the hole clockwise, each closed exactly.
TEST(ContourJoining, ClosedContoursAreOrientedByNesting) {
  std::vector<TVectorRecord> in;
  Line(in, 0, 0, 0, 10);
  Line(in, 10, 10, 0, 10);
  Line(in, 10, 10, 10, 0);
  Line(in, 0, 0, 10, 0);
  Line(in, 3, 3, 3, 7);
  Line(in, 3, 7, 7, 7);
  Line(in, 7, 3, 7, 7);
  Line(in, 7, 3, 3, 3);
  std::vector<TVectorRecord> out;
  JoinContourPieces(in, 0.01, out);
  const auto c = Contours(out);
  ASSERT_EQ(c.size(), 2u);
  for (const auto& k : c) {
    EXPECT_TRUE(Closed(k));
    EXPECT_EQ(k.points.size(), 5u);
  }
  EXPECT_NEAR(SignedArea(c[0]), 100, 1e-3);
  EXPECT_NEAR(SignedArea(c[1]), -16, 1e-3);
}

// Pieces closer than the tolerance join; the ring whose last gap is 0.03
// closes on the first retry (4 x 0.01), and its end is put on its start.
TEST(ContourJoining, GapsWithinTheToleranceJoin) {
  std::vector<TVectorRecord> in;
  Line(in, 0, 0, 10, 0);
  Line(in, 10.005f, 0, 10, 10);
  Line(in, 10, 10, 0.03f, 0);
  std::vector<TVectorRecord> out;
  JoinContourPieces(in, 0.01, out);
  const auto c = Contours(out);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(Closed(c[0]));
  EXPECT_EQ(c[0].points.size(), 4u);
}

// Parallel hatch lines 0.1 apart stay apart, even though the retries reach
// that far: a retry joins only what closes. Open chains keep their points
// and their direction.
TEST(ContourJoining, OpenLinesAreNeverStrungTogether) {
  std::vector<TVectorRecord> in;
  for (int i = 0; i < 5; ++i) Line(in, 0, float(i) * 0.1f, 20, float(i) * 0.1f);
  // An open polyline made of two pieces that meet.
  in.push_back(R(kRecContourStart, 0, 5));
  in.push_back(R(kRecLinePoint, 5, 5));
  in.push_back(R(kRecContourStart, 5, 5));
  in.push_back(R(kRecLinePoint, 5, 9));
  std::vector<TVectorRecord> out;
  JoinContourPieces(in, 0.01, out);
  const auto c = Contours(out);
  ASSERT_EQ(c.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(c[size_t(i)].points.size(), 2u);
    EXPECT_EQ(float(c[size_t(i)].points[0].x), float(0));
    EXPECT_EQ(float(c[size_t(i)].points[1].x), float(20));
  }
  ASSERT_EQ(c[5].points.size(), 3u);
  EXPECT_EQ(float(c[5].points[0].x), float(0));
  EXPECT_EQ(float(c[5].points[2].y), float(9));
}

// A reversed piece keeps each segment's type (a 3D point stays 3D), points
// before the first start make a piece of their own, other records go.
TEST(ContourJoining, ReversedPiecesKeepTheirSegmentTypes) {
  std::vector<TVectorRecord> in = {R(kRecLinePoint, 50, 50), R(kRecLinePoint, 60, 50), R(kRecLayer, 3, 0),
                                   R(kRecContourStart, 0, 0), R(kRecLinePoint, 10, 0),
                                   R(kRecContourStart, 10, 10, -1), R(kRec3DPoint, 10, 0, -2)};
  std::vector<TVectorRecord> out;
  JoinContourPieces(in, 0.01, out);
  const auto c = Contours(out);
  ASSERT_EQ(c.size(), 2u);
  ASSERT_EQ(c[0].points.size(), 2u);
  EXPECT_EQ(int(c[0].points[0].type), int(kRecContourStart));
  EXPECT_EQ(float(c[0].points[1].x), float(60));
  ASSERT_EQ(c[1].points.size(), 3u);
  EXPECT_EQ(int(c[1].points[2].type), int(kRec3DPoint)) << "the 3D segment, run the other way";
  EXPECT_EQ(float(c[1].points[2].x), float(10));
  EXPECT_EQ(float(c[1].points[2].y), float(10));
  EXPECT_EQ(float(c[1].points[2].z), float(-1));
}


// A seeded drawing of loose pieces: nested rectangles and rings cut into
// pieces with gaps of up to `jitter` (some closing only on a retry),
// open polylines, runs of parallel lines, single points, 3D points,
// pieces in shuffled order and either direction, and a point
// before the first start.
std::vector<TVectorRecord> LoosePieces(uint32_t seed, int shapes, float jitter) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<std::vector<TVectorRecord>> pieces;
  auto wobble = [&](float v) { return v + (unit(rng) - 0.5f) * jitter; };
  auto cutIntoPieces = [&](const std::vector<TVectorRecord>& ring) {
    size_t k = 0;
    while (k + 1 < ring.size()) {
      const size_t len = 1 + size_t(unit(rng) * 3.0f);
      std::vector<TVectorRecord> piece;
      for (size_t j = k; j <= std::min(k + len, ring.size() - 1); ++j) piece.push_back(ring[j]);
      piece[0].x = wobble(piece[0].x);
      piece[0].y = wobble(piece[0].y);
      piece[0].type = kRecContourStart;
      if (unit(rng) < 0.5f) std::reverse(piece.begin(), piece.end());
      piece[0].type = kRecContourStart;
      pieces.push_back(piece);
      k += len;
    }
  };
  for (int s = 0; s < shapes; ++s) {
    const float cx = float(s % 20) * 30.0f, cy = float(s / 20) * 30.0f;
    const int kind = int(unit(rng) * 5.0f);
    std::vector<TVectorRecord> ring;
    if (kind == 0 || kind == 1) {  // a rectangle with a rectangle inside
      for (const float h : {12.0f, 5.0f}) {
        ring = {R(kRecContourStart, cx - h, cy - h), R(kRecLinePoint, cx + h, cy - h), R(kRecLinePoint, cx + h, cy + h),
                R(kRecLinePoint, cx - h, cy + h), R(kRecLinePoint, cx - h, cy - h)};
        cutIntoPieces(ring);
      }
    } else if (kind == 2) {  // a ring with a 3D segment
      ring.clear();
      for (int a = 0; a <= 24; ++a) {
        const float t = float(a % 24) * 0.2618f;
        ring.push_back(R(a == 0 ? kRecContourStart : (a == 7 ? kRec3DPoint : kRecLinePoint), cx + 9 * std::cos(t),
                         cy + 9 * std::sin(t), a == 7 ? -1.0f : 0.0f));
      }
      cutIntoPieces(ring);
    } else if (kind == 3) {  // an open polyline
      ring.clear();
      for (int a = 0; a < 9; ++a) ring.push_back(R(a == 0 ? kRecContourStart : kRecLinePoint, cx + float(a) * 2, cy + float(a % 2) * 3));
      cutIntoPieces(ring);
    } else {  // parallel lines 0.1 apart and a lone point
      for (int l = 0; l < 4; ++l)
        pieces.push_back({R(kRecContourStart, cx, cy + float(l) * 0.1f), R(kRecLinePoint, cx + 15, cy + float(l) * 0.1f)});
      pieces.push_back({R(kRecContourStart, cx + 3, cy + 3)});
    }
  }
  std::shuffle(pieces.begin(), pieces.end(), rng);
  std::vector<TVectorRecord> in = {R(kRecLinePoint, -5, -5)};
  for (const auto& p : pieces) {
    in.insert(in.end(), p.begin(), p.end());
    if (unit(rng) < 0.05f) in.push_back(R(kRecLayer, 2, 0));
  }
  return in;
}

// The joiner gives the very records of the plain one-vector-per-piece
// joining, types and all, on drawings where pieces join at the first
// tolerance, on retries, and not at all.
TEST(ContourJoining, OutputEqualsThePlainJoining) {
  struct TCase {
    uint32_t seed;
    int shapes;
    float jitter;
    double tolerance;
  };
  const TCase cases[] = {{1, 40, 0.0f, 0.01}, {2, 200, 0.015f, 0.01}, {3, 400, 0.1f, 0.01},
                         {4, 300, 0.6f, 0.01}, {5, 120, 0.004f, 0.001}, {6, 1500, 0.05f, 0.01}};
  for (const TCase& c : cases) {
    const std::vector<TVectorRecord> in = LoosePieces(c.seed, c.shapes, c.jitter);
    std::vector<TVectorRecord> ours = {R(kRecLayer, 1, 0)}, plain = {R(kRecLayer, 1, 0)};
    JoinContourPieces(in, c.tolerance, ours);
    joiningref::JoinContourPiecesByPieceVectors(in, c.tolerance, plain);
    ASSERT_EQ(ours.size(), plain.size()) << "seed " << c.seed;
    EXPECT_EQ(std::memcmp(ours.data(), plain.data(), ours.size() * sizeof(TVectorRecord)), 0) << "seed " << c.seed;
    // The drawing must give the joiner work: fewer starts than pieces.
    const auto starts = [](const std::vector<TVectorRecord>& v) {
      return std::count_if(v.begin(), v.end(), [](const TVectorRecord& r) { return r.type == kRecContourStart; });
    };
    EXPECT_LT(starts(ours), starts(in)) << "seed " << c.seed;
  }
}

}  // namespace

}  // namespace contour_joining_test
