// Point editing: new start points, deleting, moving and splitting contours,
// heights of points, the align line; the record transforms and the layer
// file operations behind commands 607, 612, 613, 618, 619 and 627.
#include "cad/point_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/contour_editing.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "tests/cad/geometry_test_support.h"
#include "support/store_test_support.h"

namespace point_editing_test {

namespace {

using TRecs = std::vector<TVectorRecord>;
using geomtest::Rec;

TVectorRecord S(float x, float y, float z = 0) { return Rec(kRecContourStart, x, y, z); }
TVectorRecord L(float x, float y) { return Rec(kRecLinePoint, x, y); }
TVectorRecord H(float x, float y, float z) { return Rec(kRec3DPoint, x, y, z); }

TRecs Square() { return {S(0, 0), L(10, 0), L(10, 10), L(0, 10), L(0, 0)}; }

std::string Show(const TRecs& records) {
  std::string s;
  for (const TVectorRecord& r : records) {
    char b[64];
    std::snprintf(b, sizeof b, "%d(%g,%g,%g) ", int(r.type), double(r.x), double(r.y), double(r.z));
    s += b;
  }
  return s;
}

void ExpectRecords(const TRecs& got, const TRecs& want) {
  EXPECT_EQ(Show(got), Show(want));
}

TEST(PointEditingTest, RotatingAClosedSquareKeepsItClosed) {
  // The square's new start at (10, 10).
  ExpectRecords(RotateContourRecords(Square(), 2), {S(10, 10), L(0, 10), L(0, 0), L(10, 0), L(10, 10)});
  // The start vertex itself, or an index out of range: unchanged.
  ExpectRecords(RotateContourRecords(Square(), 0), Square());
  ExpectRecords(RotateContourRecords(Square(), 5), Square());
  // The contour's mark stays on its start; a 3D vertex keeps its height as the start's pair.
  const TRecs marked = {S(0, 0, -1), L(10, 0), H(10, 10, 2), L(0, 0)};
  ExpectRecords(RotateContourRecords(marked, 2), {S(10, 10, -1), H(10, 10, 2), L(0, 0), L(10, 0), H(10, 10, 2)});
}

struct TDeleteCase {
  const char* name;
  TRecs contour;
  int32_t index;  // -1: the nearest vertex to (px, py)
  float px, py;
  bool kept;
  TRecs want;
};

TEST(PointEditingTest, DeletingOnePoint) {
  const TDeleteCase cases[] = {
      // A click on the start of a closed square picks its closing record: the
      // contour stays closed from the vertex before it.
      {"closed start", Square(), -1, 0.1f, 0.1f, true, {S(0, 10), L(10, 0), L(10, 10), L(0, 10)}},
      {"two records", {S(0, 0), L(5, 0)}, -1, 5, 0, false, {}},
      {"open start", {S(0, 0), L(5, 0), L(5, 5)}, 0, 0, 0, true, {S(5, 0), L(5, 5)}},
      {"start with height", {S(0, 0), H(4, 0, 1), L(5, 5)}, 0, 0, 0, true, {S(0, 0), H(4, 0, 1), L(5, 5)}},
      {"middle", Square(), 2, 0, 0, true, {S(0, 0), L(10, 0), L(0, 10), L(0, 0)}},
      {"open end", {S(0, 0), L(5, 0), L(5, 5)}, 2, 0, 0, true, {S(0, 0), L(5, 0)}},
      // The start with its height pair: both go, the contour stays closed.
      {"start pair of closed", {S(0, 0), H(0, 0, 3), L(10, 0), L(10, 10), L(0, 0)}, 1, 0, 0, true,
       {S(10, 0), L(10, 10), L(10, 0)}},
      {"closing record with start pair", {S(0, 0), H(0, 0, 3), L(10, 0), L(10, 10), L(0, 0)}, 4, 0, 0, true,
       {S(10, 10), L(10, 0), L(10, 10)}},
  };
  for (const TDeleteCase& c : cases) {
    TRecs contour = c.contour;
    const int32_t i =
        c.index >= 0 ? c.index : FindNearestVertexIndex(contour.data(), int32_t(contour.size()), c.px, c.py);
    EXPECT_EQ(DeleteContourPoint(contour, i), c.kept) << c.name;
    if (c.kept) {
      SCOPED_TRACE(c.name);
      ExpectRecords(contour, c.want);
    }
  }
}

TEST(PointEditingTest, WindowDeletionRewritesEachContourOnItsOwn) {
  const TPointRecord window[2] = {TPointRecord{0, -1, -1}, TPointRecord{1, 1, 1}};
  struct TCase {
    const char* name;
    TRecs run;
    TRecs want;
  } cases[] = {
      // The second contour lost its start: it begins at its first kept point
      // and does not continue the first one; being closed, it stays closed.
      {"start of the second", {S(20, 0), L(30, 0), S(0, 0), L(10, 0), L(10, 10), L(0, 10), L(0, 0)},
       {S(20, 0), L(30, 0), S(10, 0), L(10, 10), L(0, 10), L(10, 0)}},
      // A start outside the window: only the other points go.
      {"inner point", {S(5, 5), L(0, 0), L(9, 5)}, {S(5, 5), L(9, 5)}},
      // A contour left with one record is dropped, other records go too.
      {"one left", {S(0, 0), L(5, 5), Rec(kRecLayer, 1, 0), S(7, 7), L(8, 8)}, {S(7, 7), L(8, 8)}},
      // A kept 3D point that becomes the start keeps its height as the pair.
      {"3D first", {S(0, 0), H(5, 0, 2), L(9, 0)}, {S(5, 0), H(5, 0, 2), L(9, 0)}},
      {"bounds included", {S(1, 1), L(5, 5), L(-1, 3)}, {S(5, 5), L(-1, 3)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRecords(DeleteWindowPoints(c.run, window), c.want);
  }
}

TEST(PointEditingTest, MovingAVertex) {
  struct TCase {
    const char* name;
    TRecs contour;
    int32_t index;
    TRecs want;
  } cases[] = {
      {"last of closed moves the start", Square(), 4, {S(-5, -5), L(10, 0), L(10, 10), L(0, 10), L(-5, -5)}},
      {"start of open", {S(0, 0, -1), L(5, 0)}, 0, {S(-5, -5, -1), L(5, 0)}},
      {"start pair follows", {S(0, 0), H(0, 0, 2), L(5, 0)}, 0, {S(-5, -5), H(-5, -5, 2), L(5, 0)}},
      {"middle keeps type and z", {S(0, 0), H(5, 0, 2), L(5, 5)}, 1, {S(0, 0), H(-5, -5, 2), L(5, 5)}},
      // A closed contour stays closed whichever record of its start point is
      // moved: the start, its height record (which a click at that point
      // picks) or the closing record.
      {"start of closed moves the closing record", Square(), 0,
       {S(-5, -5), L(10, 0), L(10, 10), L(0, 10), L(-5, -5)}},
      {"height record of a closed start", {S(0, 0, -3), H(0, 0, 2), L(10, 0), L(10, 10), H(0, 0, 2)}, 1,
       {S(-5, -5, -3), H(-5, -5, 2), L(10, 0), L(10, 10), H(-5, -5, 2)}},
      {"closing record of a closed start with height", {S(0, 0, -3), H(0, 0, 2), L(10, 0), L(10, 10), H(0, 0, 2)},
       4, {S(-5, -5, -3), H(-5, -5, 2), L(10, 0), L(10, 10), H(-5, -5, 2)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecs contour = c.contour;
    MoveContourVertex(contour, c.index, -5, -5);
    ExpectRecords(contour, c.want);
  }
  // A click on the start point of a closed contour with a height picks the
  // height record: the start counts farther, the closing record comes later.
  const TRecs withHeight = {S(0, 0, -3), H(0, 0, 2), L(10, 0), L(10, 10), H(0, 0, 2)};
  EXPECT_EQ(FindNearestVertexIndex(withHeight.data(), int32_t(withHeight.size()), 0.1, 0.1), 1);
}

TEST(PointEditingTest, WindowMoveTakesTheFirstRecordInsideAsReference) {
  const TPointRecord window[2] = {TPointRecord{0, 9, -1}, TPointRecord{1, 11, 11}};
  TRecs run = Square();
  TVectorRecord ref{};
  ASSERT_TRUE(FindWindowReference(run, window, ref));
  EXPECT_EQ(float(ref.x), 10.0f);
  EXPECT_EQ(float(ref.y), 0.0f);
  DisplaceWindowPoints(run, window, 2, 3);
  ExpectRecords(run, {S(0, 0), L(12, 3), L(12, 13), L(0, 10), L(0, 0)});
  const TPointRecord empty[2] = {TPointRecord{0, 50, 50}, TPointRecord{1, 60, 60}};
  EXPECT_FALSE(FindWindowReference(run, empty, ref));
}

TEST(PointEditingTest, DeletingASegment) {
  struct TCase {
    const char* name;
    TRecs contour;
    int32_t k;
    TRecs before, after;
  } cases[] = {
      {"closed square falls apart", Square(), 2, {S(0, 0), L(10, 0)}, {S(10, 10), L(0, 10), L(0, 0)}},
      {"first segment", Square(), 1, {}, {S(10, 0), L(10, 10), L(0, 10), L(0, 0)}},
      {"last segment", Square(), 4, {S(0, 0), L(10, 0), L(10, 10), L(0, 10)}, {}},
      {"single segment", {S(0, 0), L(5, 0)}, 1, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecs before, after;
    SplitContourAtSegment(c.contour, c.k, before, after);
    ExpectRecords(before, c.before);
    ExpectRecords(after, c.after);
  }
}

TEST(PointEditingTest, HeightsOfPoints) {
  struct TCase {
    const char* name;
    TRecs contour;
    int32_t index;
    int32_t inserted;
    TRecs want;
  } cases[] = {
      // The start whose second record lies elsewhere: a copy carries the height.
      {"start inserts a copy", {S(0, 0, 7), L(5, 0), L(5, 5)}, 0, 1, {S(0, 0, 7), H(0, 0, 2), L(5, 0), L(5, 5)}},
      {"start pair gets it", {S(0, 0), H(0, 0, 1), L(5, 0)}, 0, 0, {S(0, 0), H(0, 0, 2), L(5, 0)}},
      {"second record", {S(0, 0), L(5, 0), L(5, 5)}, 1, 1, {S(0, 0), L(0, 0), H(5, 0, 2), L(5, 5)}},
      {"closing record gives the start too", Square(), 4, 1,
       {S(0, 0), H(0, 0, 2), L(10, 0), L(10, 10), L(0, 10), H(0, 0, 2)}},
      {"last of open", {S(0, 0), L(5, 0), L(5, 5)}, 2, 0, {S(0, 0), L(5, 0), H(5, 5, 2)}},
      {"middle", Square(), 2, 0, {S(0, 0), L(10, 0), H(10, 10, 2), L(0, 10), L(0, 0)}},
      // The start point of a closed contour is its end too: the closing
      // record gets the height with the start or its height record.
      {"start of closed gives the closing record too", Square(), 0, 1,
       {S(0, 0), H(0, 0, 2), L(10, 0), L(10, 10), L(0, 10), H(0, 0, 2)}},
      {"height record of a closed start", {S(0, 0, -3), H(0, 0, 1), L(10, 0), L(10, 10), H(0, 0, 1)}, 1, 0,
       {S(0, 0, -3), H(0, 0, 2), L(10, 0), L(10, 10), H(0, 0, 2)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecs contour = c.contour;
    EXPECT_EQ(SetContourPointHeight(contour, c.index, 2), c.inserted);
    ExpectRecords(contour, c.want);
  }
}

TEST(PointEditingTest, WindowHeightsIncludeTheFileStartAndStayInTheirContour) {
  const TPointRecord window[2] = {TPointRecord{0, -1, -1}, TPointRecord{1, 1, 1}};
  TRecs run = {S(0, 0), L(5, 0), S(20, 0), L(0, 0), L(30, 0)};
  SetWindowPointHeights(run, window, 4);
  ExpectRecords(run, {S(0, 0), H(0, 0, 4), L(5, 0), S(20, 0), L(20, 0), H(0, 0, 4), L(30, 0)});
}

TEST(PointEditingTest, ProjectionAndAlignDirection) {
  TVectorRecord p = L(5, 3);
  ProjectPointOntoLine(p, L(0, 0), L(10, 0));
  EXPECT_FLOAT_EQ(p.x, 5.0f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6);
  p = L(4, 0);
  ProjectPointOntoLine(p, L(0, 0), L(10, 10));
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  p = L(4, 1);
  ProjectPointOntoLine(p, L(3, 3), L(3, 3));  // no line: unchanged
  EXPECT_EQ(float(p.x), 4.0f);

  const TVectorRecord l = L(1, 1), cursor = L(7, 8);
  struct TCase {
    int count;
    float values[2];
    float x, y;
  } cases[] = {
      {1, {90, 0}, 1, 11},     {1, {-360, 0}, 11, 1}, {1, {400, 0}, 7, 8},  // beyond 360: the cursor
      {2, {3, 4}, 3, 4},       {0, {0, 0}, 7, 8},     {3, {1, 2}, 7, 8},
  };
  for (const auto& c : cases) {
    const TVectorRecord d = AlignDirectionPoint(c.count, c.values, l, cursor);
    EXPECT_NEAR(d.x, c.x, 1e-5) << c.count << " " << c.values[0];
    EXPECT_NEAR(d.y, c.y, 1e-5) << c.count << " " << c.values[0];
  }
}

class PointEditingFileTest : public storetest::StoreTest {};

TEST_F(PointEditingFileTest, AligningAStartMovesTheClosingRecordOnlyWhenExact) {
  const std::string layer = GetCurrentLayerFileName();
  AlignLineStart = L(0, 5);
  AlignLineEnd = L(10, 5);
  Put(layer, {S(0, 0), L(10, 0), L(0, 0), S(20, 0), L(30, 0), L(20.0005f, 0)});
  ProjectVertexOntoLine(0);
  ProjectVertexOntoLine(3);
  ExpectRecords(Get(layer), {S(0, 5), L(10, 0), L(0, 5), S(20, 5), L(30, 0), L(20.0005f, 0)});
}

// A start with a height carries it in the 3D point that follows it at the
// same place: aligning the start (or picking that record) moves both, and
// the closing record, so no segment appears and the height stays.
TEST_F(PointEditingFileTest, AligningAStartMovesItsHeightRecordWithIt) {
  const std::string layer = GetCurrentLayerFileName();
  AlignLineStart = L(0, 5);
  AlignLineEnd = L(10, 5);
  for (const int32_t picked : {0, 1, 4}) {
    SCOPED_TRACE(picked);
    Put(layer, {S(0, 0, -3), H(0, 0, 4), L(10, 0), L(10, 10), H(0, 0, 4), S(20, 0), L(30, 0)});
    ProjectVertexOntoLine(picked);
    ExpectRecords(Get(layer), {S(0, 5, -3), H(0, 5, 4), L(10, 0), L(10, 10), H(0, 5, 4), S(20, 0), L(30, 0)});
  }
}

// A click at the shared start and end point of a closed contour finds the
// closing record (a start counts farther): aligning it takes the start
// along, so the contour stays closed; an end that is not exactly on the
// start moves alone.
TEST_F(PointEditingFileTest, AligningTheClosingRecordMovesTheStartToo) {
  const std::string layer = GetCurrentLayerFileName();
  AlignLineStart = L(0, 5);
  AlignLineEnd = L(10, 5);
  Put(layer, {S(0, 0), L(10, 0), L(10, 10), L(0, 0), S(20, 0), L(30, 0), L(20.0005f, 0)});
  TPointRecord click{10, 0.1f, 0.1f};
  int32_t index = -1;
  FindNearestVectorPoint(layer, click, index, 0);
  ASSERT_EQ(index, 3);
  ProjectVertexOntoLine(index);
  ProjectVertexOntoLine(6);
  ExpectRecords(Get(layer), {S(0, 5), L(10, 0), L(10, 10), L(0, 5), S(20, 0), L(30, 0), L(20.0005f, 5)});
}

TEST_F(PointEditingFileTest, RotatedContourGoesToTheLayerEnd) {
  const std::string layer = GetCurrentLayerFileName();
  Put(layer, {S(50, 50), L(60, 50)});
  Put("STORE.TMP", Square());
  RotateClosedContourStart("STORE.TMP", layer, 2);
  ExpectRecords(Get(layer), {S(50, 50), L(60, 50), S(10, 10), L(0, 10), L(0, 0), L(10, 0), L(10, 10)});
}

}  // namespace

}  // namespace point_editing_test
