// The one closedness rule: the layer copy (SortContoursByClosure), the split
// of whole contours behind the nesting order and the move command
// (SplitClosedAndOpenContours) and the path joining's split
// (SplitClosedAndOpenPaths) put every contour on the same side.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "paths/path_joining.h"
#include "view/contour_sorting.h"

#include "paths_test_support.h"

namespace closure_sorting_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

bool SameRecords(const TRecords& a, const TRecords& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

struct TClosureCase {
  const char* what;
  TRecords contour;
  bool closed;
};

const std::vector<TClosureCase>& ClosureCases() {
  static const std::vector<TClosureCase> cases = {
      {"square, ends on its start", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 5), Rec(10, 0, 0)}, true},
      {"triangle, ends on its start", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 0)}, true},
      {"nearly closed, 0.0005 short", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0.0005f, 0)}, true},
      {"3D points, 0.0007 short", {Rec(11, 0, 0), Rec(12, 5, 0, -1), Rec(12, 5, 5, -1), Rec(12, 0, 0.0007f, -1)}, true},
      {"open, 0.002 short", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0.002f, 0)}, false},
      {"open polyline", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5)}, false},
      {"line there and back", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 0, 0)}, false},
      {"one line", {Rec(11, 0, 0), Rec(10, 5, 0)}, false},
      {"single point", {Rec(11, 2, 2), Rec(10, 2, 2)}, false},
      {"closed by a line after an arc", {Rec(11, 10, 15), Rec(10, 20, 15), Rec(13, 5, 0, 180), Rec(10, 10, 15)}, true},
      {"open arc", {Rec(11, 10, 15), Rec(10, 20, 15), Rec(13, 5, 0, 1.5708f)}, false},
      // Contours whose last record is no point: the arc or curve ends them.
      {"half circle ending on the start", {Rec(11, 10, 15), Rec(10, 20, 15), Rec(13, 5, 0, 3.14159265f)}, true},
      {"circle of one arc record", {Rec(11, 30, 20), Rec(kRecArc, 10, 0, 6.2831853f)}, true},
      {"circle of two centre arcs",
       {Rec(11, 30, 20), Rec(kRecArcCentre, 20, 20, 1), Rec(10, 10, 20), Rec(kRecArcCentre, 20, 20, 1),
        Rec(10, 30, 20)},
       true},
      {"closed by a Bezier segment",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(14, 12, 8), Rec(15, 2, 12), Rec(16, 0, 0)}, true},
      {"Bezier segment ending away", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(14, 12, 8), Rec(15, 2, 12), Rec(16, 0, 5)},
       false},
      {"triangle back on its start, then an arc away from it",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0), Rec(13, 5, 0, 3.14159265f)}, false},
  };
  return cases;
}

// The same contours, read back through each caller.
class ClosureSorting : public PathsTest {
 protected:
  // Which side the contour came out on: 'C' closed, 'O' open, '-' nowhere.
  static char Side(const TRecords& closed, const TRecords& open) {
    if (!closed.empty() && open.empty()) return 'C';
    if (closed.empty() && !open.empty()) return 'O';
    return closed.empty() ? '-' : '?';
  }
};

TEST_F(ClosureSorting, EveryCallerPutsEachContourOnTheSameSide) {
  const pathstest::TProgramArcSampling sampling;
  for (const TClosureCase& c : ClosureCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsClosedContour(c.contour.data(), c.contour.size()), c.closed);
    const char want = c.closed ? 'C' : 'O';

    WriteVectors("IN.TMP", c.contour);
    WriteVectors("CL.TMP", {});
    WriteVectors("OP.TMP", {});
    EXPECT_TRUE(SortContoursByClosure("IN.TMP", "CL.TMP", 14, "OP.TMP", 13));
    EXPECT_EQ(Side(ReadVectors("CL.TMP"), ReadVectors("OP.TMP")), want) << "layer copy";

    WriteVectors("CL.TMP", {});
    WriteVectors("OP.TMP", {});
    bool abort = true;
    SplitClosedAndOpenContours(abort, "IN.TMP", "CL.TMP", 14, "OP.TMP", 13);
    EXPECT_FALSE(abort);
    EXPECT_EQ(Side(ReadVectors("CL.TMP"), ReadVectors("OP.TMP")), want) << "split of whole contours";

    ErrorCode = 0;
    SplitClosedAndOpenPaths("IN.TMP", "CL.TMP", "OP.TMP", false);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(Side(ReadVectors("CL.TMP"), ReadVectors("OP.TMP")), want) << "path joining";
  }
}

// The layer copy of a circle drawn as two arcs about their centre and of a
// slot with arc ends: each lands on the closed layer as the points along the
// circle, not as its chords or its end points alone.
TEST_F(ClosureSorting, TheCopyFollowsArcsAndClosesCircles) {
  const pathstest::TProgramArcSampling sampling;
  struct TArcCase {
    const char* what;
    TRecords contour;
    double cx, cy, r;  // every point lies on this circle
  };
  const TArcCase cases[] = {
      {"circle of two centre arcs",
       {Rec(11, 30, 20), Rec(kRecArcCentre, 20, 20, 1), Rec(10, 10, 20), Rec(kRecArcCentre, 20, 20, 1),
        Rec(10, 30, 20)},
       20, 20, 10},
      {"circle of one arc record (a full turn)", {Rec(11, 30, 20), Rec(kRecArc, 10, 0, 6.2831853f)}, 20, 20, 10},
  };
  for (const TArcCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteVectors("IN.TMP", c.contour);
    WriteVectors("CL.TMP", {});
    WriteVectors("OP.TMP", {});
    ASSERT_TRUE(SortContoursByClosure("IN.TMP", "CL.TMP", 14, "OP.TMP", 13));
    EXPECT_TRUE(ReadVectors("OP.TMP").empty());
    const TRecords closed = ReadVectors("CL.TMP");
    ASSERT_GT(closed.size(), 16u);
    EXPECT_EQ(closed.front().type, kRecContourStart);
    double minY = 1e9, maxY = -1e9;
    for (const TVectorRecord& p : closed) {
      EXPECT_TRUE(p.type == kRecContourStart || p.type == kRecLinePoint) << int(p.type);
      EXPECT_NEAR(std::hypot(p.x - c.cx, p.y - c.cy), c.r, 0.01);
      minY = std::min(minY, double(p.y));
      maxY = std::max(maxY, double(p.y));
    }
    EXPECT_NEAR(maxY - minY, 2 * c.r, 0.05) << "the whole circle, not a chord";
    EXPECT_EQ(closed.back().x, closed.front().x);
    EXPECT_EQ(closed.back().y, closed.front().y);
  }
}

// A contour whose last record is an arc keeps it: the split of whole
// contours and the path joining's split put it on the closed side with its
// contour, not at the head of the contour after it.
TEST_F(ClosureSorting, AContourEndingInAnArcKeepsItsArc) {
  const pathstest::TProgramArcSampling sampling;
  const TRecords dOpenEnd = {Rec(11, 10, 15), Rec(10, 20, 15), Rec(13, 5, 0, 3.14159265f)};
  const TRecords square = {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 5), Rec(10, 0, 0)};
  const TRecords line = {Rec(11, 40, 0), Rec(10, 50, 0)};
  TRecords file = dOpenEnd;
  file.insert(file.end(), square.begin(), square.end());
  file.insert(file.end(), line.begin(), line.end());
  WriteVectors("IN.TMP", file);
  WriteVectors("CL.TMP", {});
  WriteVectors("OP.TMP", {});
  bool abort = true;
  SplitClosedAndOpenContours(abort, "IN.TMP", "CL.TMP", 14, "OP.TMP", 13);
  EXPECT_FALSE(abort);
  TRecords closedWant = dOpenEnd;
  closedWant.insert(closedWant.end(), square.begin(), square.end());
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), closedWant)) << ReadVectors("CL.TMP").size();
  EXPECT_TRUE(SameRecords(ReadVectors("OP.TMP"), line));
}

TEST_F(ClosureSorting, ANearlyClosedContourEndsExactlyOnItsStartEverywhere) {
  const TRecords nearly = {Rec(11, 1, 1), Rec(10, 6, 1), Rec(10, 6, 6), Rec(10, 1.0004f, 1)};
  const TRecords want = {Rec(11, 1, 1), Rec(10, 6, 1), Rec(10, 6, 6), Rec(10, 1.0004f, 1), Rec(10, 1, 1)};
  WriteVectors("IN.TMP", nearly);
  WriteVectors("CL.TMP", {});
  WriteVectors("OP.TMP", {});
  ASSERT_TRUE(SortContoursByClosure("IN.TMP", "CL.TMP", 14, "OP.TMP", 13));
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), want));
  WriteVectors("CL.TMP", {});
  bool abort = true;
  SplitClosedAndOpenContours(abort, "IN.TMP", "CL.TMP", 14, "OP.TMP", 13);
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), want));
  SplitClosedAndOpenPaths("IN.TMP", "CL.TMP", "OP.TMP", false);
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), want));
}

// What each caller keeps besides the points: the copy only points, the
// splits every record, layer changes with the contour after them and the
// records before the first start in front of the open ones.
TEST_F(ClosureSorting, TheSplitsKeepEveryRecordTheCopyOnlyPoints) {
  const TRecords square = {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 5), Rec(10, 0, 0)};
  const TRecords line = {Rec(11, 9, 9), Rec(10, 19, 9)};
  const TRecords file = {Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 19, 9), line[0], line[1], Rec(kRecLayer, 2, 0),
                         square[0], square[1], square[2], square[3], square[4]};
  WriteVectors("IN.TMP", file);
  WriteVectors("CL.TMP", {});
  WriteVectors("OP.TMP", {});
  ASSERT_TRUE(SortContoursByClosure("IN.TMP", "CL.TMP", 14, "OP.TMP", 13));
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), square));
  EXPECT_TRUE(SameRecords(ReadVectors("OP.TMP"), line));

  const TRecords closedWhole = {Rec(kRecLayer, 2, 0), square[0], square[1], square[2], square[3], square[4]};
  const TRecords openWhole = {Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 19, 9), line[0], line[1]};
  WriteVectors("CL.TMP", {});
  WriteVectors("OP.TMP", {});
  bool abort = true;
  SplitClosedAndOpenContours(abort, "IN.TMP", "CL.TMP", 14, "OP.TMP", 13);
  EXPECT_FALSE(abort);
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), closedWhole));
  EXPECT_TRUE(SameRecords(ReadVectors("OP.TMP"), openWhole));
  SplitClosedAndOpenPaths("IN.TMP", "CL.TMP", "OP.TMP", false);
  EXPECT_TRUE(SameRecords(ReadVectors("CL.TMP"), closedWhole));
  EXPECT_TRUE(SameRecords(ReadVectors("OP.TMP"), openWhole));
}

}  // namespace

}  // namespace closure_sorting_test
