// Joining line pieces into contours: either way round, closed contours
// oriented by nesting, open chains kept open, nothing lost.
#include "paths/contour_joining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace

}  // namespace contour_joining_test
