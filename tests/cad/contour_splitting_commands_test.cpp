// The splitting and inserting commands through scripted clicks: a split
// along a chord, a circle bridged to a square, a break at a shared point,
// a cut at a foot, and inserted points on the segment and between heights.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/contour_splitting.h"
#include "construction_screen.h"
#include "contour_edit_screen.h"
#include "frame/defaults.h"
#include "geometry_test_support.h"

namespace contour_splitting_commands_test {

using cadtest::ExpectRecords;
using cadtest::Rec;
using cadtest::SignedArea;
using cadtest::TLineScreen;

namespace {

TVectorRecord Rec3(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

// Five records counter-clockwise, the last repeating the start, so the square counts as closed and
// its signed area is positive.
std::vector<TVectorRecord> Square(float x, float y, float size) {
  return {Rec(11, x, y), Rec(10, x + size, y), Rec(10, x + size, y + size), Rec(10, x, y + size), Rec(10, x, y)};
}

}  // namespace

TEST(SplitCommands, ChordSplitsAClosedContourInTwo) {
  TLineScreen screen;
  // Eight records, record 7 closing on record 0.
  const std::vector<TVectorRecord> c{Rec(11, 0, 0),   Rec(10, 20, 0),  Rec(10, 40, 0),  Rec(10, 60, 20),
                                     Rec(10, 60, 40), Rec(10, 40, 60), Rec(10, 20, 60), Rec(10, 0, 0)};
  screen.Write(GetCurrentLayerFileName(), c);
  screen.UseScript(TLineScreen::Click(40, 0) + TLineScreen::Click(40, 60));
  RunSplitContourCommand();
  // The clicks pick c[2] and c[5]. The first piece keeps the old start and steps straight from one
  // to the other; the second opens with a new start at (40,0), takes the points between and closes
  // on it. Both ends of the chord appear in both pieces, so eight records become eleven.
  ExpectRecords(screen.Layer(), {c[0], c[1], c[2], c[5], c[6], c[7], Rec(11, 40, 0), c[3], c[4], c[5],
                                 Rec(10, 40, 0)});
  // The picked contour waits in the store during the command; once both pieces are in the layer,
  // the store must be empty.
  EXPECT_EQ(StoreHoldsData, 0);
}

TEST(SplitCommands, OpenContourIsRefusedAndGoesBack) {
  TLineScreen screen;
  const std::vector<TVectorRecord> c{Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 40)};
  screen.Write(GetCurrentLayerFileName(), c);
  // The contour ends at (40,40), away from its start. The refusal is a message, so the script
  // waits and answers it with Enter instead of picking a second vertex.
  screen.UseScript(TLineScreen::Click(40, 0) + "wait 1\nkey Enter\n");
  RunSplitContourCommand();
  ExpectRecords(screen.Layer(), c);
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "Kontur ist nicht geschlossen"));
}

// The cancelled split puts the contour back where it stood: the layer as it was.
TEST(SplitCommands, CancelAtTheSecondVertexPutsTheContourBackInItsPlace) {
  TLineScreen screen;
  const std::vector<TVectorRecord> square{Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 40), Rec(10, 0, 40),
                                          Rec(10, 0, 0)};
  // A second contour behind the square makes the order visible: a square that was merely appended
  // again would come after this line.
  const std::vector<TVectorRecord> line{Rec(11, 100, 100), Rec(10, 120, 100)};
  std::vector<TVectorRecord> layer = square;
  layer.insert(layer.end(), line.begin(), line.end());
  screen.Write(GetCurrentLayerFileName(), layer);
  // The right button cancels, even though the click lies on a valid vertex of the square.
  screen.UseScript(TLineScreen::Click(40, 0) + TLineScreen::Click(0, 40, "right"));
  RunSplitContourCommand();
  ExpectRecords(screen.Layer(), layer);
  EXPECT_EQ(StoreHoldsData, 0);
}

TEST(SplitCommands, CircleBridgedToTheSquareAroundIt) {
  // Picked from the square's corner (100, 0) to the circle's point (70, 50),
  // and the other way round.
  struct TCase {
    float x1, y1, x2, y2;
  } cases[] = {{100, 0, 70, 50}, {70, 50, 100, 0}};
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "from " << t.x1 << "," << t.y1);
    TLineScreen screen;
    std::vector<TVectorRecord> layer = Square(0, 0, 100);
    std::vector<TVectorRecord> circle{Rec(11, 70, 50)};
    // The 24-sided circle of radius 20 encloses about 1242, so the ring measures about 8758. The
    // area check uses this polygon's own area, because a true circle would differ by more than the
    // tolerance of 0.5.
    for (int i = 1; i <= 24; ++i) {
      const double a = 2 * M_PI * i / 24;
      circle.push_back(Rec(10, float(50 + 20 * std::cos(a)), float(50 + 20 * std::sin(a))));
    }
    // Sets the closing point to exactly the start, whatever sine and cosine rounded to.
    circle.back() = Rec(10, 70, 50);
    layer.insert(layer.end(), circle.begin(), circle.end());
    screen.Write(GetCurrentLayerFileName(), layer);
    screen.UseScript(TLineScreen::Click(t.x1, t.y1) + TLineScreen::Click(t.x2, t.y2));
    RunSplitContourCommand();
    const std::vector<TVectorRecord> out = screen.Layer();
    ASSERT_EQ(geomtest::Contours(out).size(), 1u);
    EXPECT_EQ(out.front().type, 11);
    // The joined contour begins and ends at the first pick, whichever of the two outlines that
    // pick lay on.
    EXPECT_FLOAT_EQ(out.front().x, t.x1);
    EXPECT_FLOAT_EQ(out.front().y, t.y1);
    EXPECT_FLOAT_EQ(out.back().x, t.x1);
    EXPECT_FLOAT_EQ(out.back().y, t.y1);
    EXPECT_EQ(out.size(), layer.size() + 3);
    // Round the square counter-clockwise and the circle clockwise: the area
    // is the ring's.
    EXPECT_NEAR(SignedArea(out), 100.0 * 100.0 - std::fabs(SignedArea(circle)), 0.5);
    // The bridge must be walked once in each direction, so that its two passes cancel in the
    // signed area. The comparison is exact because the bridge joins existing points and computes
    // none.
    int there = 0, back = 0;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
      there += out[i].x == t.x1 && out[i].y == t.y1 && out[i + 1].x == t.x2 && out[i + 1].y == t.y2;
      back += out[i].x == t.x2 && out[i].y == t.y2 && out[i + 1].x == t.x1 && out[i + 1].y == t.y1;
    }
    EXPECT_EQ(there, 1);
    EXPECT_EQ(back, 1);
  }
}

TEST(SplitCommands, BreakAtAPointSharedByTwoContoursBreaksBoth) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(11, 0, 20), Rec(10, 40, 20), Rec(10, 80, 20), Rec(11, 40, 0),
                                            Rec(10, 40, 20), Rec(10, 40, 60)});
  screen.UseScript(TLineScreen::Click(40, 20));
  RunBreakAtPointCommand();
  // The point (40,20) lies inside both contours. In each it stays as the end of the first piece
  // and is followed by a start at the same place, so six records become eight, and the order of
  // the layer is kept.
  ExpectRecords(screen.Layer(), {Rec(11, 0, 20), Rec(10, 40, 20), Rec(11, 40, 20), Rec(10, 80, 20), Rec(11, 40, 0),
                                 Rec(10, 40, 20), Rec(11, 40, 20), Rec(10, 40, 60)});
}

TEST(SplitCommands, BreakInAWindowKeepsEveryOtherRecord) {
  TLineScreen screen;
  const std::vector<TVectorRecord> layer{Rec(128, 2, 0),         Rec(11, 0, 0),  Rec3(12, 20, 10, 1.5f),
                                         Rec3(13, 5, 0, 90),     Rec(10, 60, 0), Rec(10, 100, 0)};
  screen.Write(GetCurrentLayerFileName(), layer);
  // Only the point (20,10) falls into this window; (60,0) lies below its lower edge at y = 5, and
  // (100,0) is outside it as well.
  screen.UseScript(TLineScreen::Window(15, 5, 70, 30));
  RunBreakAtPointCommand();
  // The type 12 point is repeated after the new start, so the second piece also carries the height
  // 1.5. The records of type 128 and 13 pass through unchanged.
  ExpectRecords(screen.Layer(), {layer[0], layer[1], layer[2], Rec(11, 20, 10), layer[2], layer[3], layer[4],
                                 layer[5]});
}

TEST(SplitCommands, CutAtTheFootOfTheClick) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 40)});
  // The click is 2 away from the first segment and 25 from the second. Its foot on the first is
  // (15,0), which becomes the end of one piece and the start of the next.
  screen.UseScript(TLineScreen::Click(15, 2));
  RunCutSegmentCommand();
  ExpectRecords(screen.Layer(),
                {Rec(11, 0, 0), Rec(10, 15, 0), Rec(11, 15, 0), Rec(10, 40, 0), Rec(10, 40, 40)});
}

TEST(SplitCommands, CutWithTheFootOutsideTheSegmentChangesNothing) {
  TLineScreen screen;
  // The nearest segment to (45, -3) is the first; its foot lies beyond (40, 0).
  const std::vector<TVectorRecord> c{Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 40)};
  screen.Write(GetCurrentLayerFileName(), c);
  // Dropped onto the line y = 0 the click gives (43,0), past the end at x = 40. The cut is not
  // moved to the end point instead.
  screen.UseScript(TLineScreen::Click(43, -3));
  RunCutSegmentCommand();
  ExpectRecords(screen.Layer(), c);
}

TEST(SplitCommands, RightClickInsertsOnTheSegmentBelowThePick) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 40)});
  // The first click lies 3 beside the vertical segment and picks it. The right click only
  // confirms: the new point is the foot (40,25) of the first click, and the position (10,10) is
  // not used.
  screen.UseScript(TLineScreen::Click(40 - 3, 25) + TLineScreen::Click(10, 10, "right"));
  RunInsertPointCommand();
  ExpectRecords(screen.Layer(), {Rec(11, 0, 0), Rec(10, 40, 0), Rec(10, 40, 25), Rec(10, 40, 40)});
  EXPECT_EQ(ErrorCode, 0);
}

TEST(SplitCommands, TypedInsertBetweenHeightsTwoAndFourGetsThree) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(11, 0, 0), Rec3(12, 20, 0, 2), Rec3(12, 60, 0, 4)});
  screen.UseScript(TLineScreen::Click(30, 1) + TLineScreen::Typed("40 10"));
  RunInsertPointCommand();
  // x = 40 is halfway between 20 and 60, so the height comes out halfway between 2 and 4. The
  // typed position is kept as it is, 10 off the old segment, and the new record has type 12 like
  // its neighbours.
  ExpectRecords(screen.Layer(), {Rec(11, 0, 0), Rec3(12, 20, 0, 2), Rec3(12, 40, 10, 3), Rec3(12, 60, 0, 4)});
  EXPECT_EQ(ErrorCode, 0);
}

TEST(SplitCommands, InsertCancelledAtThePickLeavesErrorCodeOne) {
  TLineScreen screen;
  const std::vector<TVectorRecord> c{Rec(11, 0, 0), Rec(10, 40, 0)};
  screen.Write(GetCurrentLayerFileName(), c);
  screen.UseScript(TLineScreen::Click(20, 1, "right"));
  // ErrorCode is a global that other tests also look at. Clearing it first proves that the 1 comes
  // from this run, and clearing it again below keeps it from the next test.
  ErrorCode = 0;
  RunInsertPointCommand();
  ExpectRecords(screen.Layer(), c);
  EXPECT_EQ(ErrorCode, 1);
  ErrorCode = 0;
}

// A disk that fills at any point of a split, a bridge, a cut or an insert
// loses no contour: it stays in the store until its pieces are written,
// and pieces the layer cannot take leave it there as the selection, said.
TEST(SplitCommands, AFullDiskAtAnyPointLosesNoContour) {
  // Five squares well away from the clicks, 25 records in all. No command is aimed at them, so
  // they show whether a full disk costs the layer contours that were not picked.
  std::vector<TVectorRecord> fillers;
  for (int i = 0; i < 5; ++i) {
    const std::vector<TVectorRecord> square = Square(150.0f + 20 * i, 200, 10);
    fillers.insert(fillers.end(), square.begin(), square.end());
  }
  const std::vector<TVectorRecord> chord{Rec(11, 0, 0),   Rec(10, 20, 0),  Rec(10, 40, 0),  Rec(10, 60, 20),
                                         Rec(10, 60, 40), Rec(10, 40, 60), Rec(10, 20, 60), Rec(10, 0, 0)};
  // A square of five records and an eight-sided circle of nine, separate contours as the bridge
  // needs them.
  std::vector<TVectorRecord> ring = Square(0, 0, 100);
  ring.push_back(Rec(11, 70, 50));
  for (int i = 1; i <= 8; ++i) {
    const double a = 2 * M_PI * i / 8;
    ring.push_back(Rec(10, float(50 + 20 * std::cos(a)), float(50 + 20 * std::sin(a))));
  }
  ring.back() = Rec(10, 70, 50);
  // Takes its records by value, so the chord contour stays unchanged and can serve three of the
  // cases.
  const auto with = [&](std::vector<TVectorRecord> records) {
    records.insert(records.end(), fillers.begin(), fillers.end());
    return records;
  };
  // Must exist before the list below is built, because the static Click calls in it are evaluated
  // at that moment.
  edittest::TEditScreen layout(chord);  // the clicks need the screen's layout
  using edittest::TEditScreen;
  // Each case gives a name, the layer, the scripted clicks and the command as a callable, so that
  // the helper decides when it runs. In the last two, the click at (30,1) picks the segment from
  // (20,0) to (40,0); the insert then places its point at the second click.
  edittest::ExpectNoContourLostOnAFullDisk({
      {"split along a chord", with(chord), TEditScreen::Click(40, 0) + TEditScreen::Click(40, 60),
       [] { RunSplitContourCommand(); }},
      {"bridge to the square around", with(ring), TEditScreen::Click(100, 0) + TEditScreen::Click(70, 50),
       [] { RunSplitContourCommand(); }},
      {"cut at a foot", with(chord), TEditScreen::Click(30, 1), [] { RunCutSegmentCommand(); }},
      {"insert a point", with(chord), TEditScreen::Click(30, 1) + TEditScreen::Click(30, -10),
       [] { RunInsertPointCommand(); }},
  });
}

}  // namespace contour_splitting_commands_test
