// Contour booleans against Clipper (even-odd fill): sum, common part, both
// differences and the clip on overlapping squares, disjoint operands,
// letter-like outlines with holes and operands sharing edges; the cutting
// and parity steps at their edge cases; path headers; the abort.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "paths/contour_booleans.h"
#include "support/arc_sampler_settings.h"
#include "paths/circle_paths.h"
#include "support/record_folder.h"
#include "support/escape_answer.h"

namespace contour_booleans_test {

namespace {

using namespace offsetref;
using TRecords = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

TShape Moved(TShape shape, double dx, double dy) {
  for (TContour& c : shape)
    for (TPt& p : c) {
      p.x += dx;
      p.y += dy;
    }
  return shape;
}

TShape Joined(TShape a, const TShape& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TShape Reversed(TShape shape) {
  for (TContour& c : shape) std::reverse(c.begin(), c.end());
  return shape;
}

struct TOperation {
  const char* name;
  uint8_t firstMode, secondMode;
  bool swapped;   // Clipper's subject is the second operand
  int clipType;   // ClipperLib::ClipType
};

const TOperation kOperations[] = {
    {"sum", kKeepOutside, kKeepOutside, false, ClipperLib::ctUnion},
    {"common part", kKeepInside, kKeepInside, false, ClipperLib::ctIntersection},
    {"second minus first", kKeepInside, kKeepOutside, true, ClipperLib::ctDifference},
    {"first minus second", kKeepOutside, kKeepInside, false, ClipperLib::ctDifference},
};

struct TFixture {
  const char* name;
  TShape first, second;
};

std::vector<TFixture> Fixtures() {
  const TShape letters = MakeLetterContours(16, 800, 7);
  return {
      {"overlapping squares", MakeSquare(0, 0, 40), MakeSquare(20, 20, 40)},
      {"disjoint squares", MakeSquare(0, 0, 10), MakeSquare(20, 0, 10)},
      {"square inside square", MakeSquare(0, 0, 40), MakeSquare(10, 10, 10)},
      {"letters with holes", letters, Moved(MakeLetterContours(16, 800, 11), 3.3, 2.7)},
      {"letters against a reversed square", letters, Reversed(MakeSquare(5, 5, 20))},
      {"square with hole against letters", Moved(MakeSquareWithHole(400), -20, -20), letters},
      {"whole edge shared", MakeSquare(0, 0, 10), MakeSquare(10, 0, 10)},
      {"part of an edge shared", MakeSquare(0, 0, 10), MakeSquare(10, 5, 10)},
      {"edge shared from inside", MakeSquare(0, 0, 20), MakeSquare(0, 5, 10)},
      {"identical squares", MakeSquare(0, 0, 10), MakeSquare(0, 0, 10)},
      {"identical squares reversed", MakeSquare(0, 0, 10), Reversed(MakeSquare(0, 0, 10))},
      {"corner touching", MakeSquare(0, 0, 10), MakeSquare(10, 10, 10)},
      {"shared edges with holes", Joined(MakeSquare(0, 0, 30), MakeSquare(10, 10, 10)), MakeSquare(10, 10, 10)},
  };
}

class ContourBooleans : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    QuietIoError = 0;
    ClearKeyBuffer();
  }

  TShape Run(const TShape& first, const TShape& second, uint8_t firstMode, uint8_t secondMode, bool& done) {
    WriteShapeFile("A.TMP", first);
    WriteShapeFile("B.TMP", second);
    done = CombineContourFiles("A.TMP", "B.TMP", "R.TMP", firstMode, secondMode, false);
    return ReadShapeFile("R.TMP");
  }
};

// Every fixture and operation: contour count, hole count and area equal
// Clipper's; every contour oriented by its nesting (outer counter-clockwise,
// holes clockwise).
TEST_F(ContourBooleans, AgreeWithClipper) {
  for (const TFixture& f : Fixtures()) {
    for (const TOperation& op : kOperations) {
      SCOPED_TRACE(std::string(f.name) + ", " + op.name);
      bool done = false;
      const TShape ours = Run(f.first, f.second, op.firstMode, op.secondMode, done);
      EXPECT_TRUE(done);
      const TShape reference = op.swapped ? ClipperBoolean(f.second, f.first, op.clipType)
                                          : ClipperBoolean(f.first, f.second, op.clipType);
      const TShapeMeasure m = MeasureShape(ours), r = MeasureShape(reference);
      EXPECT_EQ(m.outers, r.outers) << DescribeMeasure(m) << " / " << DescribeMeasure(r);
      EXPECT_EQ(m.holes, r.holes) << DescribeMeasure(m) << " / " << DescribeMeasure(r);
      EXPECT_NEAR(m.area, r.area, std::max(1e-4 * std::fabs(r.area), 1e-6))
          << DescribeMeasure(m) << " / " << DescribeMeasure(r);
      TShape nested = ours;
      OrientByNesting(nested);
      for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(SignedArea(ours[i]) > 0, SignedArea(nested[i]) > 0) << "contour " << i;
    }
  }
}

// The indexes keep their storage from one combination to the next: a large
// combination, a small one between and the large one again give the same
// bytes as before, for every operation.
TEST_F(ContourBooleans, RepeatedCombinationGivesTheSameBytes) {
  const TShape first = MakeLetterContours(16, 800, 7), second = Moved(MakeLetterContours(16, 800, 11), 3.3, 2.7);
  for (const TOperation& op : kOperations) {
    SCOPED_TRACE(op.name);
    bool done = false;
    Run(first, second, op.firstMode, op.secondMode, done);
    const TRecords before = ReadAllVectorRecords("R.TMP");
    ASSERT_GT(before.size(), 100u);
    Run(MakeSquare(0, 0, 10), MakeSquare(5, 5, 10), op.firstMode, op.secondMode, done);
    EXPECT_LT(ReadAllVectorRecords("R.TMP").size(), 40u);
    Run(first, second, op.firstMode, op.secondMode, done);
    const TRecords after = ReadAllVectorRecords("R.TMP");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), after.size() * sizeof(TVectorRecord)), 0);
  }
}

// Pieces along shared edges judge by the cut operand's own index, whose
// storage is kept too: a small shared-edge combination gives the same bytes
// before and after a far larger one whose operands share the edges of all
// their letters, and its result file, written over the other result, ends
// with its own.
TEST_F(ContourBooleans, SharedEdgesAfterALargerCombinationGiveTheSameBytes) {
  const TShape letters = MakeLetterContours(16, 800, 7);
  const TShape largeFirst = Joined(letters, MakeSquare(-50, -50, 10));
  const TShape largeSecond = Joined(letters, MakeSquare(-80, -50, 10));
  const TShape first = Joined(MakeSquare(0, 0, 30), MakeSquare(10, 10, 10)), second = MakeSquare(10, 10, 10);
  for (const TOperation& op : kOperations) {
    SCOPED_TRACE(op.name);
    bool done = false;
    Run(first, second, op.firstMode, op.secondMode, done);
    ASSERT_TRUE(done);
    const std::string before = Bytes("R.TMP");  // empty for the common part: the square is the hole
    Run(largeFirst, largeSecond, op.firstMode, op.secondMode, done);
    ASSERT_TRUE(done);
    ASSERT_FALSE(Bytes("R.TMP").empty());
    ASSERT_NE(Bytes("R.TMP"), before);
    Run(first, second, op.firstMode, op.secondMode, done);
    ASSERT_TRUE(done);
    EXPECT_EQ(Bytes("R.TMP"), before);
  }
}

// The extents CombineContourFiles frames the operands with: those of the
// points of both files.
TExtentsPair MergedExtents(const TRecords& a, const TRecords& b) {
  TExtentsPair e;
  ClearPointExtents(e);
  for (const TRecords* records : {&a, &b})
    for (const TVectorRecord& r : *records) {
      if (r.type != 10 && r.type != 11 && r.type != 12) continue;
      const float x = r.x, y = r.y;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      e.minCorner.x = std::min(float(e.minCorner.x), x);
      e.minCorner.y = std::min(float(e.minCorner.y), y);
      e.maxCorner.x = std::max(float(e.maxCorner.x), x);
      e.maxCorner.y = std::max(float(e.maxCorner.y), y);
    }
  return e;
}

// The combination hands its pieces along in memory and writes what its
// steps on files write: each operand's kept pieces collected into a file
// (CollectOperandPieces), then joined and oriented there
// (JoinAndOrientPieces). Every fixture and operation, byte for byte.
TEST_F(ContourBooleans, CombinationWritesWhatItsStepsOnFilesWrite) {
  int joined = 0;
  for (const TFixture& f : Fixtures()) {
    for (const TOperation& op : kOperations) {
      SCOPED_TRACE(std::string(f.name) + ", " + op.name);
      bool done = false;
      Run(f.first, f.second, op.firstMode, op.secondMode, done);
      ASSERT_TRUE(done);
      const std::string combined = Bytes("R.TMP");
      const TExtentsPair extents = MergedExtents(Read("A.TMP"), Read("B.TMP"));
      Write("P.TMP", {});
      ASSERT_TRUE(CollectOperandPieces("A.TMP", "B.TMP", "P.TMP", TPieceRule{op.firstMode, op.secondMode, true},
                                       extents, false));
      ASSERT_TRUE(CollectOperandPieces("B.TMP", "A.TMP", "P.TMP", TPieceRule{op.secondMode, op.firstMode, false},
                                       extents, false));
      const size_t pieces = Read("P.TMP").size();
      JoinAndOrientPieces("P.TMP", false);
      EXPECT_EQ(Bytes("P.TMP"), combined);
      joined += Read("P.TMP").size() < pieces ? 1 : 0;
    }
  }
  EXPECT_GT(joined, 20);
}

// The two squares of the command: one outline of eight corners, area 2800;
// the common part the overlap square; each difference an L of six corners.
TEST_F(ContourBooleans, OverlappingSquaresByShape) {
  struct TCase {
    uint8_t firstMode, secondMode;
    size_t corners;
    double area;
  };
  const TCase cases[] = {{kKeepOutside, kKeepOutside, 8, 2800},
                         {kKeepInside, kKeepInside, 4, 400},
                         {kKeepInside, kKeepOutside, 6, 1200},
                         {kKeepOutside, kKeepInside, 6, 1200}};
  for (const TCase& c : cases) {
    bool done = false;
    const TShape ours = Run(MakeSquare(0, 0, 40), MakeSquare(20, 20, 40), c.firstMode, c.secondMode, done);
    ASSERT_EQ(ours.size(), 1u);
    // Corners: points where the direction turns.
    size_t corners = 0;
    const TContour& k = ours[0];
    for (size_t i = 0; i < k.size(); ++i) {
      const TPt& a = k[(i + k.size() - 1) % k.size()];
      const TPt& b = k[i];
      const TPt& n = k[(i + 1) % k.size()];
      if (std::fabs((b.x - a.x) * (n.y - b.y) - (b.y - a.y) * (n.x - b.x)) > 1e-6) ++corners;
    }
    EXPECT_EQ(corners, c.corners);
    EXPECT_NEAR(SignedArea(k), c.area, 1e-3);
  }
}

// The clip leaves the first operand's pieces inside the second open, one
// piece per stretch inside, as Clipper's open-line clip.
TEST_F(ContourBooleans, ClipLeavesOpenPieces) {
  const TFixture cases[] = {{"squares", MakeSquare(0, 0, 40), MakeSquare(20, 20, 40)},
                            {"letters", MakeLetterContours(16, 800, 7), Moved(MakeSquareWithHole(400), -20, -20)}};
  for (const TFixture& f : cases) {
    SCOPED_TRACE(f.name);
    WriteShapeFile("A.TMP", f.first);
    WriteShapeFile("B.TMP", f.second);
    ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepInside, kKeepNothing, false));
    const auto ours = ReadPieceFile("R.TMP");
    const auto reference = ClipperClipLines(f.first, f.second);
    double lengthOurs = 0, lengthReference = 0;
    for (const auto& p : ours) lengthOurs += PolylineLength(p);
    for (const auto& p : reference) lengthReference += PolylineLength(p);
    EXPECT_NEAR(lengthOurs, lengthReference, 1e-4 * lengthReference);
    EXPECT_GT(lengthReference, 0);
    // Clipper may start a contour lying wholly inside at another point, and
    // a piece through a contour's first point is two pieces for us.
    EXPECT_GE(ours.size(), reference.size());
    EXPECT_LE(ours.size(), reference.size() + f.first.size());
  }
  // On the squares the stretch inside runs round the corner (40, 40): one
  // piece of 40 mm from (40, 20) to (20, 40).
  WriteShapeFile("A.TMP", MakeSquare(0, 0, 40));
  WriteShapeFile("B.TMP", MakeSquare(20, 20, 40));
  ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepInside, kKeepNothing, false));
  const auto pieces = ReadPieceFile("R.TMP");
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(PolylineLength(pieces[0]), 40.0, 1e-4);
  EXPECT_NEAR(pieces[0].front().x, 40, 1e-5);
  EXPECT_NEAR(pieces[0].front().y, 20, 1e-5);
  EXPECT_NEAR(pieces[0].back().x, 20, 1e-5);
  EXPECT_NEAR(pieces[0].back().y, 40, 1e-5);
}

TEST_F(ContourBooleans, NothingWhenBothModesAreZero) {
  Write("R.TMP", {Rec(11, 1, 1), Rec(10, 2, 2)});
  bool done = false;
  Run(MakeSquare(0, 0, 10), MakeSquare(5, 5, 10), kKeepNothing, kKeepNothing, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(Read("R.TMP").size(), 2u);
}

// Points that are no finite numbers (a damaged file) are left out; the
// rest is combined as without them.
TEST_F(ContourBooleans, DamagedPointsNeverReachTheResult) {
  const float nan = std::nanf("");
  TRecords first = {Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, nan, 5), Rec(10, 40, 40), Rec(10, 0, 40),
                    Rec(10, 0, 0)};
  Write("A.TMP", first);
  WriteShapeFile("B.TMP", MakeSquare(20, 20, 40));
  for (const TOperation& op : kOperations) {
    ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", op.firstMode, op.secondMode, false)) << op.name;
    for (const TVectorRecord& r : Read("R.TMP")) {
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << op.name;
    }
  }
  ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepOutside, kKeepOutside, false));
  const TShape sum = ReadShapeFile("R.TMP");
  ASSERT_EQ(sum.size(), 1u);
  EXPECT_NEAR(SignedArea(sum[0]), 2800, 1e-3);
}

// --- cutting ------------------------------------------------------------------------

TOperandIndex IndexOf(const TRecords& records) {
  TOperandIndex index;
  BuildOperandIndex(records, index);
  return index;
}

TEST_F(ContourBooleans, SegmentCutInOrderAlongIt) {
  // Two vertical lines crossed by one segment from the right.
  TOperandIndex other = IndexOf({Rec(11, 2, -5), Rec(10, 2, 5), Rec(11, 6, -5), Rec(10, 6, 5)});
  TRecords out;
  SplitSegmentAtCrossings(Rec(11, 10, 0), Rec(10, 0, 0), other, false, out);
  const TRecords expected = {Rec(10, 6, 0), Rec(11, 6, 0), Rec(10, 2, 0), Rec(11, 2, 0), Rec(10, 0, 0)};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, expected[i].type) << i;
    EXPECT_FLOAT_EQ(float(out[i].x), float(expected[i].x)) << i;
    EXPECT_FLOAT_EQ(float(out[i].y), float(expected[i].y)) << i;
  }
}

TEST_F(ContourBooleans, CrossingNearTheStartAddsNoPoint) {
  TOperandIndex other = IndexOf({Rec(11, 0.0005f, -5), Rec(10, 0.0005f, 5)});
  TRecords out;
  SplitSegmentAtCrossings(Rec(11, 0, 0), Rec(10, 10, 0), other, false, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, kRecContourStart);
  EXPECT_FLOAT_EQ(float(out[0].x), 0);
  EXPECT_EQ(out[1].type, kRecLinePoint);
  EXPECT_FLOAT_EQ(float(out[1].x), 10);
}

TEST_F(ContourBooleans, CrossingAtAVertexMakesAZeroLengthPiece) {
  TOperandIndex other = IndexOf({Rec(11, 10, -5), Rec(10, 10, 5)});
  TRecords out;
  SplitSegmentAtCrossings(Rec(11, 0, 0), Rec(10, 10, 0), other, false, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, kRecLinePoint);
  EXPECT_FLOAT_EQ(float(out[0].x), 10);
  EXPECT_EQ(out[1].type, kRecContourStart);
  EXPECT_FLOAT_EQ(float(out[1].x), 10);
  EXPECT_EQ(out[2].type, kRecLinePoint);
  EXPECT_FLOAT_EQ(float(out[2].x), 10);
}

TEST_F(ContourBooleans, CutThreeDimensionalSegmentInterpolatesZ) {
  TOperandIndex other = IndexOf({Rec(11, 2.5f, -5), Rec(10, 2.5f, 5)});
  TRecords out;
  SplitSegmentAtCrossings(Rec(12, 0, 0, -1), Rec(12, 10, 0, -3), other, false, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].type, kRec3DPoint);
  EXPECT_NEAR(out[0].z, -1.5f, 1e-5);
  EXPECT_EQ(out[1].type, kRecContourStart);
  EXPECT_EQ(out[2].type, kRec3DPoint);
  EXPECT_NEAR(out[2].z, -1.5f, 1e-5);
  EXPECT_FLOAT_EQ(float(out[3].z), -3);
}

// A collinear stretch of the other operand cuts the segment at its ends.
TEST_F(ContourBooleans, SharedStretchCutAtItsEnds) {
  TOperandIndex other = IndexOf({Rec(11, 3, 0), Rec(10, 7, 0)});
  TRecords out;
  SplitSegmentAtCrossings(Rec(11, 0, 0), Rec(10, 10, 0), other, false, out);
  std::vector<float> starts;
  for (const TVectorRecord& r : out)
    if (r.type == kRecContourStart) starts.push_back(float(r.x));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_FLOAT_EQ(starts[0], 3);
  EXPECT_FLOAT_EQ(starts[1], 7);
}

// --- the inside test ------------------------------------------------------------------

TEST_F(ContourBooleans, InsideTestLowersTheLevelPastVertices) {
  // A diamond with its side corners at y = 5: the ray from a point at that
  // level runs through them.
  const TOperandIndex diamond =
      IndexOf({Rec(11, 5, 0), Rec(10, 10, 5), Rec(10, 5, 10), Rec(10, 0, 5), Rec(10, 5, 0)});
  struct TCase {
    double x, y;
    bool inside;
  } cases[] = {{7, 5, true}, {12, 5, false}, {-1, 5, false}, {5, 5.00005, true}, {5, 9.99995, true},
               {5, 10.5, false}};
  for (const TCase& c : cases) EXPECT_EQ(IsPointInsideContours(c.x, c.y, diamond), c.inside) << c.x << ", " << c.y;
}

TEST_F(ContourBooleans, InsideTestIsEvenOdd) {
  // A square with a square hole, and an island in the hole.
  TRecords records;
  for (const TShape& s : {MakeSquare(0, 0, 30), MakeSquare(10, 10, 10), MakeSquare(13, 13, 4)}) {
    const TContour& c = s[0];
    for (size_t i = 0; i <= c.size(); ++i)
      records.push_back(Rec(i == 0 ? 11 : 10, float(c[i % c.size()].x), float(c[i % c.size()].y)));
  }
  const TOperandIndex index = IndexOf(records);
  EXPECT_TRUE(IsPointInsideContours(5, 5.5, index));
  EXPECT_FALSE(IsPointInsideContours(11, 11.5, index));
  EXPECT_TRUE(IsPointInsideContours(15, 15.5, index));
  EXPECT_FALSE(IsPointInsideContours(35, 15.5, index));
}

// --- path headers -----------------------------------------------------------------------

TEST_F(ContourBooleans, PathHeaderKeepsItsPatchedCount) {
  TRecords first = {Rec(1, 0, 0, 0), Rec(5, 40, 40), Rec(6, 1, 0), Rec(7, 1, 0)};
  for (uint8_t t = kRecTool1; t <= kRecTool8; ++t) first.push_back(Rec(t, 0, 0));
  const TContour square = MakeSquare(0, 0, 40)[0];
  for (size_t i = 0; i <= square.size(); ++i)
    first.push_back(Rec(i == 0 ? 11 : 10, float(square[i % 4].x), float(square[i % 4].y)));
  first.push_back(Rec(9, 0, 0));
  Write("A.TMP", first);
  WriteShapeFile("B.TMP", MakeSquare(20, 20, 40));
  ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepInside, kKeepNothing, false));
  const TRecords out = Read("R.TMP");
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(out.front().type, kRecMinCorner);
  ASSERT_EQ(out.back().type, kRecPathEnd);
  int32_t count = 0;
  std::memcpy(&count, &out.front().z, sizeof count);
  EXPECT_EQ(count, int32_t(out.size()));
  // The header, the piece inside (a start and two points) and the closing record.
  EXPECT_EQ(out.size(), 12u + 3u + 1u);
}

// A union joins pieces and drops those without length: the header's count
// still reaches its closing record.
TEST_F(ContourBooleans, PathHeaderCountHoldsAfterJoining) {
  TRecords first = {Rec(1, 0, 0, 0), Rec(5, 40, 40), Rec(6, 1, 0), Rec(7, 1, 0)};
  for (uint8_t t = kRecTool1; t <= kRecTool8; ++t) first.push_back(Rec(t, 0, 0));
  const TContour square = MakeSquare(0, 0, 40)[0];
  for (size_t i = 0; i <= square.size(); ++i)
    first.push_back(Rec(i == 0 ? 11 : 10, float(square[i % 4].x), float(square[i % 4].y)));
  first.push_back(Rec(11, 70, 70));  // a piece without length
  first.push_back(Rec(10, 70, 70));
  first.push_back(Rec(9, 0, 0));
  Write("A.TMP", first);
  WriteShapeFile("B.TMP", MakeSquare(20, 20, 40));
  ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepOutside, kKeepOutside, false));
  const TRecords out = Read("R.TMP");
  size_t header = out.size(), end = out.size();
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].type == kRecMinCorner && header == out.size()) header = i;
    if (out[i].type == kRecPathEnd) end = i;
  }
  ASSERT_LT(header, out.size());
  ASSERT_LT(end, out.size());
  ASSERT_LT(header, end);
  int32_t count = 0;
  std::memcpy(&count, &out[header].z, sizeof count);
  EXPECT_EQ(count, int32_t(end - header + 1));
}

// --- stopping -------------------------------------------------------------------------------

TEST_F(ContourBooleans, EscapeWritesNoResult) {
  WriteShapeFile("A.TMP", MakeSquare(0, 0, 40));
  WriteShapeFile("B.TMP", MakeSquare(20, 20, 40));
  Write("R.TMP", {Rec(11, 1, 1), Rec(10, 2, 2)});
  torvtest::AnswerEscapeQuestionYes(work_->Path());
  PushKeyCode(27);
  EXPECT_FALSE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepOutside, kKeepOutside, false));
  ClearKeyBuffer();
  EXPECT_EQ(QuietIoError, 1);
  EXPECT_TRUE(Read("R.TMP").empty());
}

// A stopped combination puts both selections back into the layer and adds
// no result.
TEST_F(ContourBooleans, StoppedCommandPutsBothSelectionsBack) {
  WriteShapeFile(kFirstOperandFile, MakeSquare(0, 0, 40));
  WriteShapeFile(kSecondOperandFile, MakeSquare(20, 20, 40));
  Write("LAYER.TMP", {Rec(11, 100, 100), Rec(10, 101, 101)});
  torvtest::AnswerEscapeQuestionYes(work_->Path());
  PushKeyCode(27);
  EXPECT_FALSE(WriteBooleanResultToLayer("LAYER.TMP", 3, kKeepOutside, kKeepOutside));
  ClearKeyBuffer();
  const TRecords layer = Read("LAYER.TMP");
  ASSERT_EQ(layer.size(), 2u + 5u + 5u);
  EXPECT_FLOAT_EQ(float(layer[2].x), 0);
  EXPECT_FLOAT_EQ(float(layer[7].x), 20);
  EXPECT_TRUE(Read(kVectorStoreName).empty());
}

// Stopped with a circle kept as arcs among the operands: the arcs go back
// into the layer as drawn, not as the line points the engine cut.
TEST_F(ContourBooleans, AStoppedCommandGivesArcsBackAsDrawn) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  const TRecords circle = {Rec(11, 20, 0), Rec(13, 20, 0, pi), Rec(13, 20, pi, pi)};
  Write(kFirstOperandFile, circle);
  WriteShapeFile(kSecondOperandFile, MakeSquare(0, 0, 40));
  Write("LAYER.TMP", {});
  torvtest::AnswerEscapeQuestionYes(work_->Path());
  PushKeyCode(27);
  EXPECT_FALSE(WriteBooleanResultToLayer("LAYER.TMP", 3, kKeepOutside, kKeepOutside));
  ClearKeyBuffer();
  const TRecords layer = Read("LAYER.TMP");
  ASSERT_EQ(layer.size(), 3u + 5u);
  for (size_t i = 0; i < circle.size(); ++i) {
    EXPECT_EQ(layer[i].type, circle[i].type) << i;
    EXPECT_EQ(float(layer[i].z), float(circle[i].z)) << i;
  }
}

TEST_F(ContourBooleans, CompletedCommandAppendsOnlyTheResult) {
  WriteShapeFile(kFirstOperandFile, MakeSquare(0, 0, 40));
  WriteShapeFile(kSecondOperandFile, MakeSquare(20, 20, 40));
  Write("LAYER.TMP", {Rec(11, 100, 100), Rec(10, 101, 101)});
  EXPECT_TRUE(WriteBooleanResultToLayer("LAYER.TMP", 3, kKeepOutside, kKeepOutside));
  const TShape layer = ReadShapeFile("LAYER.TMP");
  ASSERT_EQ(layer.size(), 1u);  // the two-point line is no shape
  EXPECT_NEAR(SignedArea(layer[0]), 2800, 1e-3);
}

// A circle kept as two half arcs takes part along its shape: the sum with a
// square over its quarter is the circle and the square less their overlap.
TEST_F(ContourBooleans, ArcsTakePartAlongTheirShape) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  Write(kFirstOperandFile, {Rec(11, 20, 0), Rec(13, 20, 0, pi), Rec(13, 20, pi, pi)});
  WriteShapeFile(kSecondOperandFile, MakeSquare(0, 0, 40));
  Write("LAYER.TMP", {});
  EXPECT_TRUE(WriteBooleanResultToLayer("LAYER.TMP", 3, kKeepOutside, kKeepOutside));
  const TShape layer = ReadShapeFile("LAYER.TMP");
  ASSERT_EQ(layer.size(), 1u);
  EXPECT_NEAR(SignedArea(layer[0]), 400 * pi + 1600 - 100 * pi, 0.01 * 2542);
}

// The joining of the pieces keeps what belongs to them: a tool record of
// the first operand comes out at the head of the joined outline.
TEST_F(ContourBooleans, ToolRecordOfAnOperandStaysAheadOfTheJoinedResult) {
  TRecords first = {Rec(150, 1.5f, 0.25f, 60)};
  const TRecords square = {Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 40), Rec(10, 0, 40), Rec(10, 0, 0)};
  first.insert(first.end(), square.begin(), square.end());
  Write("A.TMP", first);
  WriteShapeFile("B.TMP", MakeSquare(20, 20, 40));
  ASSERT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepOutside, kKeepOutside, false));
  const TRecords result = Read("R.TMP");
  ASSERT_GE(result.size(), 2u);
  EXPECT_EQ(result[0].type, kRecTool1);
  EXPECT_EQ(float(result[0].z), 60.0f);
  EXPECT_EQ(result[1].type, kRecContourStart);
  const TShape sum = ReadShapeFile("R.TMP");
  ASSERT_EQ(sum.size(), 1u);
  EXPECT_NEAR(SignedArea(sum[0]), 2800, 1e-3);
}

// Results with nothing to join (disjoint operands' common part, a square
// taken from itself) are empty without a word.
TEST_F(ContourBooleans, AnEmptyResultIsNoError) {
  struct TCase {
    const char* what;
    TShape first, second;
    uint8_t firstMode, secondMode;
  };
  const TCase cases[] = {
      {"common part of disjoint squares", MakeSquare(0, 0, 10), MakeSquare(20, 0, 10), kKeepInside, kKeepInside},
      {"a square less itself", MakeSquare(0, 0, 10), MakeSquare(0, 0, 10), kKeepInside, kKeepOutside},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool done = false;
    Run(c.first, c.second, c.firstMode, c.secondMode, done);
    EXPECT_TRUE(done);
    EXPECT_TRUE(Read("R.TMP").empty());
  }
  EXPECT_EQ(Bytes("transcript.txt").find("msgbox"), std::string::npos) << Bytes("transcript.txt");
}

// An operand whose other operand is over the record limit contributes
// nothing: the combination stops without a result.
TEST_F(ContourBooleans, OversizedOperandStopsTheCombination) {
  TRecords big;
  big.reserve(size_t(kMaxOperandRecords) - 2);
  for (int32_t i = 0; i < kMaxOperandRecords - 2; ++i) big.push_back(Rec(i % 2 ? 10 : 11, float(i % 1000), 0));
  Write("B.TMP", big);
  WriteShapeFile("A.TMP", MakeSquare(0, 0, 40));
  // Mode 1 stays within the limit, mode 2 adds the frame and goes over it.
  EXPECT_TRUE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepInside, kKeepNothing, false));
  EXPECT_FALSE(CombineContourFiles("A.TMP", "B.TMP", "R.TMP", kKeepOutside, kKeepNothing, false));
  EXPECT_TRUE(Read("R.TMP").empty());
}

// --- the spiral clip --------------------------------------------------------------------------

// The spiral about the layout area keeps the pieces inside the contours plus
// the layout's boundary by the even-odd rule: between the boundary and the
// square, and inside the island within it.
TEST_F(ContourBooleans, SpiralClippedByEvenOddWithTheBoundary) {
  const TExtentsPair keptLayout = LayoutArea;
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = 100;
  LayoutArea.maxCorner.y = 100;
  WriteShapeFile("POCKET.TMP", Joined(MakeSquare(20, 20, 60), MakeSquare(40, 40, 20)));
  Write("TARGET.TMP", {Rec(11, 1, 1), Rec(10, 2, 2)});
  ClipSpiralToContours("POCKET.TMP", "TARGET.TMP", 5, 2.0f);
  LayoutArea = keptLayout;
  const TRecords target = Read("TARGET.TMP");
  ASSERT_GT(target.size(), 2u);
  EXPECT_FLOAT_EQ(float(target[1].x), 2);  // appended behind what was there
  auto inSquare = [](double x, double y, double x0, double size) {
    return x > x0 && x < x0 + size && y > x0 && y < x0 + size;
  };
  double ring = 0, island = 0;
  const auto pieces = ReadPieceFile("TARGET.TMP");
  for (size_t k = 1; k < pieces.size(); ++k) {
    const auto& p = pieces[k];
    for (size_t i = 1; i < p.size(); ++i) {
      const double mx = (p[i].x + p[i - 1].x) / 2, my = (p[i].y + p[i - 1].y) / 2;
      const double step = std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
      // The closing circle at radius 50 touches the boundary: on it counts as in.
      const bool onBoundary = std::fabs(mx) < 1e-2 || std::fabs(mx - 100) < 1e-2 || std::fabs(my) < 1e-2 ||
                              std::fabs(my - 100) < 1e-2;
      const bool kept = onBoundary || (inSquare(mx, my, 0, 100) != inSquare(mx, my, 20, 60)) != inSquare(mx, my, 40, 20);
      EXPECT_TRUE(kept) << mx << ", " << my;
      (inSquare(mx, my, 40, 20) ? island : ring) += step;
    }
  }
  // Spiral length in a region is about its area / pitch.
  EXPECT_NEAR(island, 400 / 2.0, 40);
  // The spiral ends at radius 50 and closes with a full circle there (2 pi 50).
  EXPECT_NEAR(ring, (7854 - 3600) / 2.0 + 314, 200);
}

// The spiral of the clip: its turns pitch apart out to the radius,
// clockwise for a negative step, closed by a full circle at the radius;
// unusable values append nothing.
TEST_F(ContourBooleans, SpiralWriterAndItsRefusals) {
  Write("S.TMP", {});
  EXPECT_EQ(WriteSpiralPath("S.TMP", 'J', -1, 0, 0, 0, 2.0, -0.0174533, 0, 6, 0, 20, 10), 0);
  const TRecords spiral = Read("S.TMP");
  ASSERT_GT(spiral.size(), 1000u);  // three turns of one degree
  EXPECT_EQ(spiral.front().type, kRecContourStart);
  EXPECT_NEAR(spiral.front().x, 10, 1e-5);
  EXPECT_NEAR(std::hypot(spiral.back().x - 10, spiral.back().y - 20), 6, 1e-4);
  // A quarter turn in: clockwise, so below the centre; radius a quarter pitch.
  EXPECT_NEAR(spiral[90].x - 10, 0, 1e-3);
  EXPECT_NEAR(spiral[90].y - 20, -0.5, 1e-3);
  for (const auto& r : spiral) EXPECT_LE(std::hypot(r.x - 10, r.y - 20), 6 + 1e-4);
  const double nan = std::nan("");
  struct TCase {
    double radius, pitch, step;
  } refused[] = {{6, 0, -0.01}, {6, nan, -0.01}, {0, 2, -0.01}, {-6, 2, 0.01}, {6, 2, 0}, {1e9, 1e-6, 0.01}};
  for (const TCase& c : refused) {
    Write("S.TMP", {Rec(11, 1, 1)});
    EXPECT_EQ(WriteSpiralPath("S.TMP", 'J', -1, 0, 0, 0, c.pitch, c.step, 0, c.radius, 0, 0, 0), 1);
    EXPECT_EQ(Read("S.TMP").size(), 1u) << c.radius << " " << c.pitch << " " << c.step;
  }
}

}  // namespace

}  // namespace contour_booleans_test
