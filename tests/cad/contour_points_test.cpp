// Contour points and point symbols: points spaced along the selection (a
// whole number per contour, close ones thinned to one), points turned into
// symbols in the current layer, and what is not a point left alone.
#include "cad/contour_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/arc_sampler.h"
#include "construction_screen.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "ui/paced_script.h"

namespace contour_points_test {

namespace {

using cadtest::Rec;
using TRecs = std::vector<TVectorRecord>;

class TPointsScreen : public cadtest::TLineScreen {
 public:
  TPointsScreen() {
    InitUndoSlots();
    LoadParamFile();
  }
  ~TPointsScreen() {
    for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
    OpenParamImage(0);
  }
  void Select(const TRecs& records) const {
    Write(kVectorStoreName, records);
    StoreHoldsData = 1;
  }
};

TRecs Circle(double cx, double cy, double circumference, int n) {
  const double r = circumference / (2 * kPi);
  TRecs c;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * kPi * (i % n) / n;
    c.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
  }
  return c;
}

TRecs Square(float x, float y, float side) {
  return {Rec(11, x, y), Rec(10, x + side, y), Rec(10, x + side, y + side), Rec(10, x, y + side), Rec(10, x, y)};
}

// The points of a store of points: every start is followed by a line point
// at the same place.
TRecs PointsOf(const TRecs& store) {
  TRecs points;
  EXPECT_EQ(store.size() % 2, 0u);
  for (size_t i = 0; i + 1 < store.size(); i += 2) {
    EXPECT_EQ(int(store[i].type), int(kRecContourStart));
    EXPECT_EQ(int(store[i + 1].type), int(kRecLinePoint));
    EXPECT_EQ(float(store[i].x), float(store[i + 1].x));
    EXPECT_EQ(float(store[i].y), float(store[i + 1].y));
    points.push_back(store[i + 1]);
  }
  return points;
}

TEST(ContourPoints, PointsAlongACircleFitAWholeNumberOfPeriods) {
  struct TCase {
    const char* distance;
    size_t points;
    double arc;  // length along the circle between neighbours
  };
  const TCase cases[] = {{"10", 10, 10.0}, {"30", 3, 100.0 / 3.0}, {"45", 2, 50.0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.distance);
    TPointsScreen screen;
    screen.Select(Circle(0, 0, 100, 720));
    uitest::NewScript(screen, std::string("text ") + c.distance + "\nkey Enter\n");
    EXPECT_TRUE(RunPointsAlongContours());
    const TRecs points = PointsOf(screen.Read(kVectorStoreName));
    ASSERT_EQ(points.size(), c.points);
    const double r = 100 / (2 * kPi);
    const double chord = 2 * r * std::sin(c.arc / (2 * r));
    for (size_t i = 0; i < points.size(); ++i) {
      const TVectorRecord& p = points[i];
      const TVectorRecord& q = points[(i + 1) % points.size()];
      EXPECT_NEAR(std::hypot(p.x, p.y), r, 0.01);
      EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), chord, 0.05) << "point " << i;
    }
  }
}

// Two squares share the corner (10, 0): both make a point there, one stays.
TEST(ContourPoints, TouchingContoursLeaveOnePointWhereTheyMeet) {
  TPointsScreen screen;
  TRecs two = Square(0, 0, 10);
  const TRecs second = Square(10, 10, 10);
  two.insert(two.end(), second.begin(), second.end());
  screen.Select(two);
  uitest::NewScript(screen, "text 10\nkey Enter\n");
  ASSERT_TRUE(RunPointsAlongContours());
  const TRecs points = PointsOf(screen.Read(kVectorStoreName));
  int atShared = 0;
  for (const auto& p : points) atShared += std::hypot(p.x - 10, p.y - 10) < 0.01;
  EXPECT_EQ(atShared, 1);
  // Corners of both squares, the shared one once (the closing points too
  // fall on starts): 4 + 4 - 1.
  EXPECT_EQ(points.size(), 7u);
}

TEST(ContourPoints, CancelledDistanceAndTooSmallSelectionChangeNothing) {
  TPointsScreen screen;
  const TRecs square = Square(0, 0, 10);
  screen.Select(square);
  uitest::NewScript(screen, "key Esc\n");
  EXPECT_FALSE(RunPointsAlongContours());
  EXPECT_EQ(screen.Read(kVectorStoreName).size(), square.size());

  screen.Select({Rec(11, 0, 0)});
  uitest::NewScript(screen, "key Enter\n");
  EXPECT_FALSE(RunPointsAlongContours());
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "msgbox"));
  EXPECT_EQ(screen.Read(kVectorStoreName).size(), 1u);
}

TEST(ContourPoints, ThinningMoreThanTheLimitNeedsConsent) {
  TPointsScreen screen;
  TRecs many;
  for (int i = 0; i < kMaxPointsToThin + 10; ++i) {
    many.push_back(Rec(11, float(i), 0));
    many.push_back(Rec(10, float(i), 0));
  }
  screen.Select(many);
  uitest::NewScript(screen, "key n\n");
  EXPECT_FALSE(ThinContourPoints(0.5));
  EXPECT_EQ(screen.Read(kVectorStoreName).size(), many.size());
  // The question: the data limit reached, then whether to go on with 4999.
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "Zu viele Daten (Grenze erreicht)")) << screen.ReadFile("transcript.txt");
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "Nur die ersten 4999 verwenden?"));
  uitest::NewScript(screen, "key y\n");
  EXPECT_TRUE(ThinContourPoints(0.5));
  EXPECT_EQ(PointsOf(screen.Read(kVectorStoreName)).size(), size_t(kMaxPointsToThin - 1));
}

// A disk that fills while the thinned points are written back: the store
// keeps the points it held and the thinning reports the failure.
TEST(ContourPoints, AFullDiskWhileThinningLeavesTheStoreAsItWas) {
  TPointsScreen screen;
  TRecs doubled;
  for (int i = 0; i < 100; ++i) {
    for (int twice = 0; twice < 2; ++twice) {
      doubled.push_back(Rec(11, float(i), 0));
      doubled.push_back(Rec(10, float(i), 0));
    }
  }
  screen.Select(doubled);
  plat::gDiskBytesLeft = 50 * int64_t(sizeof(TVectorRecord));
  EXPECT_FALSE(ThinContourPoints(0.5));
  plat::gDiskBytesLeft = -1;
  cadtest::ExpectRecords(screen.Read(kVectorStoreName), doubled);
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "msgbox"));
}

TEST(ContourPoints, SymbolsTakeThePlaceOfPointsOnly) {
  TPointsScreen screen;
  // A point, a start with a line point 0.001 away (not a point), a line,
  // and a start left over at the end.
  const TRecs store = {Rec(11, 10, 10), Rec(10, 10, 10), Rec(11, 20, 20), Rec(10, 20.001f, 20),
                       Rec(11, 0, 0),   Rec(10, 5, 0),   Rec(11, 7, 7)};
  screen.Select(store);
  uitest::NewScript(screen, "text 2\nkey Enter\ntext 4\nkey Enter\ntext 2\nkey Enter\n");
  RunPointSymbols();
  cadtest::ExpectRecords(screen.Layer(), {Rec(11, 8, 9), Rec(10, 12, 9), Rec(10, 12, 11), Rec(10, 8, 11),
                                          Rec(10, 8, 9), Rec(11, 20, 20), Rec(10, 20.001f, 20), Rec(11, 0, 0),
                                          Rec(10, 5, 0)});
  EXPECT_EQ(StoreHoldsData, 0);
  EXPECT_TRUE(screen.Read(kVectorStoreName).empty());
}

// A disk that fills while the symbols go into the layer: the layer keeps
// what it held and the points stay marked, none of them lost.
TEST(ContourPoints, AFullDiskKeepsTheLayerAndTheMarkedPoints) {
  TPointsScreen screen;
  const TRecs layer = Square(-50, -50, 10);
  screen.Write(GetCurrentLayerFileName(), layer);
  TRecs points;
  for (int i = 0; i < 200; ++i) {
    points.push_back(Rec(11, float(i), 5));
    points.push_back(Rec(10, float(i), 5));
  }
  screen.Select(points);
  uitest::NewScript(screen, "text 2\nkey Enter\ntext 4\nkey Enter\ntext 2\nkey Enter\n");
  // Room for the undo copies of layer and store and for half the 1000
  // symbol records.
  const int64_t undoBytes = int64_t((layer.size() + points.size()) * sizeof(TVectorRecord));
  plat::gDiskBytesLeft = undoBytes + 500 * int64_t(sizeof(TVectorRecord));
  RunPointSymbols();
  plat::gDiskBytesLeft = -1;
  cadtest::ExpectRecords(screen.Layer(), layer);
  EXPECT_EQ(StoreHoldsData, 1);
  cadtest::ExpectRecords(screen.Read(kVectorStoreName), points);
}

TEST(ContourPoints, SymbolShapes) {
  const TFreshArcSampler sampler;
  const TRecs triangle = BuildPointSymbol(1, 4, 2);
  cadtest::ExpectRecords(triangle, {Rec(11, -2, -1), Rec(10, 2, -1), Rec(10, 0, 1), Rec(10, -2, -1)});
  const TRecs ellipse = BuildPointSymbol(3, 4, 2);
  ASSERT_GT(ellipse.size(), 8u);
  EXPECT_EQ(int(ellipse.front().type), int(kRecContourStart));
  EXPECT_NEAR(ellipse.front().x, 2, 1e-6);
  EXPECT_NEAR(ellipse.back().x, 2, 1e-4);
  EXPECT_NEAR(ellipse.back().y, 0, 1e-4);
  for (const auto& p : ellipse) EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-4);
  EXPECT_TRUE(BuildPointSymbol(4, 4, 2).empty());
}

}  // namespace

}  // namespace contour_points_test
