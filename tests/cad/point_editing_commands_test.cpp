// The point-editing commands driven by script lines on the test screen:
// a window dragged for 613 deletes the points inside it, contour by contour;
// a drag of 6 pixels is a click; a start point asked of an open contour is
// refused with the contour back in the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/contour_editing.h"
#include "cad/point_editing.h"
#include "construction_screen.h"
#include "contour_edit_screen.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "model/drawn_segments.h"
#include "model/vector_store.h"
#include "support/arc_sampler_settings.h"
#include "view/view_transform.h"

namespace point_editing_commands_test {

namespace {

using cadtest::ExpectRecords;
using cadtest::Rec;
using cadtest::TLineScreen;

constexpr uint8_t S = kRecContourStart, L = kRecLinePoint;

// A left press at a, a drag to b and the release there.
std::string Drag(double ax, double ay, double bx, double by) {
  const std::string a = std::to_string(TLineScreen::ScreenX(ax)) + " " + std::to_string(TLineScreen::ScreenY(ay));
  const std::string b = std::to_string(TLineScreen::ScreenX(bx)) + " " + std::to_string(TLineScreen::ScreenY(by));
  return "move " + a + "\npress " + a + " left\nwait 30\nmove " + b + "\nwait 5\nrelease " + b + " left\nwait 5\n";
}

TEST(PointEditingCommandsTest, WindowDeletesPointsOfEachContourOnItsOwn) {
  TLineScreen screen;
  // Two closed squares; the window holds the start (and closing point) of the second.
  screen.Write(GetCurrentLayerFileName(), {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 30, 30), Rec(L, 10, 10),
                                           Rec(S, 50, 10), Rec(L, 70, 10), Rec(L, 70, 30), Rec(L, 50, 30),
                                           Rec(L, 50, 10)});
  uitest::Script(screen, Drag(45, 5, 55, 15) + "key Esc\n");
  RunDeletePointCommand();
  EXPECT_EQ(MouseButtonState, 2) << "the command offers itself again";
  ExpectRecords(screen.Layer(), {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 30, 30), Rec(L, 10, 10), Rec(S, 70, 10),
                                 Rec(L, 70, 30), Rec(L, 50, 30), Rec(L, 70, 10)});
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
}

TEST(PointEditingCommandsTest, DragOfSixPixelsDeletesOnlyTheNearestPoint) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 31, 11), Rec(L, 30, 30)});
  // 3 mm at 2 pixels per mm: a click at (30, 10), which also lies near (31, 11).
  uitest::Script(screen, Drag(30, 10, 33, 13) + "key Esc\n");
  RunDeletePointCommand();
  ExpectRecords(screen.Layer(), {Rec(S, 10, 10), Rec(L, 31, 11), Rec(L, 30, 30)});
}

TEST(PointEditingCommandsTest, StartPointOfAnOpenContourIsRefused) {
  TLineScreen screen;
  const std::vector<TVectorRecord> open = {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 30, 30)};
  screen.Write(GetCurrentLayerFileName(), open);
  uitest::Script(screen, TLineScreen::Typed("20 10") + "wait 5\nkey Enter\n");
  RunStartPointCommand();
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "nicht geschlossen"));
  ExpectRecords(screen.Layer(), open);
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
}

TEST(PointEditingCommandsTest, StartPointMovesToTheChosenVertex) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(),
               {Rec(S, 50, 50), Rec(L, 60, 50), Rec(S, 0, 0), Rec(L, 10, 0), Rec(L, 10, 10), Rec(L, 0, 10),
                Rec(L, 0, 0)});
  uitest::Script(screen, TLineScreen::Typed("5 0") + TLineScreen::Typed("10 10"));
  RunStartPointCommand();
  ExpectRecords(screen.Layer(), {Rec(S, 50, 50), Rec(L, 60, 50), Rec(S, 10, 10), Rec(L, 0, 10), Rec(L, 0, 0),
                                 Rec(L, 10, 0), Rec(L, 10, 10)});
}

}  // namespace

namespace {

TEST(PointEditingCommandsTest, PickedArcBecomesLinePointsInsteadOfBeingDropped) {
  TLineScreen screen;
  // A fixed arc resolution: 12 points per half turn.
  TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  // A quarter arc of radius 10 about (0, 0) from (10, 0) to (0, 10), then a line on to (0, 20).
  TVectorRecord arc = Rec(kRecArc, 10, 0);
  arc.z = float(M_PI / 2);
  screen.Write(GetCurrentLayerFileName(), {Rec(S, 10, 0), arc, Rec(kRecEmpty, 0, 10), Rec(L, 0, 20)});
  ASSERT_TRUE(PickContourForEdit(TPointRecord{0, 0, 20}, 0));
  std::vector<TVectorRecord> store;
  ASSERT_TRUE(LoadEditStore(store));
  ASSERT_GT(store.size(), 4u);
  EXPECT_EQ(store.front().type, S);
  for (size_t i = 1; i < store.size(); ++i) EXPECT_EQ(store[i].type, L) << i;
  for (size_t i = 0; i + 1 < store.size(); ++i) EXPECT_NEAR(std::hypot(store[i].x, store[i].y), 10.0, 0.01) << i;
  EXPECT_NEAR(store[store.size() - 2].y, 10.0, 0.01);
  EXPECT_EQ(float(store.back().y), 20.0f);
  EXPECT_TRUE(screen.Layer().empty());
  EndEditCommand(false);
}


// A full circle stored as one arc record, zoomed in so far that the points
// it is drawn through stand farther apart than the pick reaches: a click on
// its drawn line at the far side, midway between two of them, finds it by
// the vertex pick too; a click beside it, as far off as the pick reaches,
// finds nothing.
TEST(PointEditingCommandsTest, AClickOnTheDrawnLineOfACircleRecordFindsIt) {
  TLineScreen screen;
  TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  TVectorRecord turn = Rec(kRecArc, 10, 0);
  turn.z = float(2 * M_PI);
  const std::vector<TVectorRecord> circle = {Rec(S, 10, 0), turn};
  // The drawn piece whose middle lies nearest to (-10, 0), the far side.
  TDrawnSegment far{};
  double nearest = 1e9;
  WalkDrawnSegments(circle.data(), int64_t(circle.size()), [&](const TDrawnSegment& s) {
    const double d = std::hypot((s.ax + s.bx) / 2 + 10, (s.ay + s.by) / 2);
    if (s.curve && d < nearest) {
      nearest = d;
      far = s;
    }
  });
  ASSERT_LT(nearest, 1.0);
  const double piece = std::hypot(far.bx - far.ax, far.by - far.ay);
  const float keptScale = ViewScaleX;
  ViewScaleX = float(kPickTolerancePixels / (piece / 4));  // the pick reaches a quarter of a piece
  const struct {
    const char* what;
    double outward;  // from the piece's middle, away from the centre
    bool found;
  } cases[] = {{"on the line", 0.0, true}, {"beside it", piece / 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen.Write(GetCurrentLayerFileName(), circle);
    const double mx = (far.ax + far.bx) / 2, my = (far.ay + far.by) / 2, r = std::hypot(mx, my);
    const TPointRecord click{0, float(mx * (1 + c.outward / r)), float(my * (1 + c.outward / r))};
    EXPECT_EQ(PickContourForEdit(click, 0), c.found);
    EXPECT_EQ(screen.Layer().empty(), c.found);
    EndEditCommand(false);
  }
  ViewScaleX = keptScale;
}
}  // namespace

namespace {

TEST(PointEditingCommandsTest, HeightOfAStartGoesIntoAnInsertedCopy) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(S, 0, 0), Rec(L, 10, 0), Rec(L, 10, 10)});
  uitest::Script(screen, TLineScreen::Typed("0 0") + "wait 5\ntext 2.5\nkey Enter\n");
  RunPointHeightCommand();
  TVectorRecord height = Rec(kRec3DPoint, 0, 0);
  height.z = 2.5f;
  ExpectRecords(screen.Layer(), {Rec(S, 0, 0), height, Rec(L, 10, 0), Rec(L, 10, 10)});
}

TEST(PointEditingCommandsTest, PlainClickDeletesTheNearestPoint) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 30, 30), Rec(L, 50, 30)});
  uitest::Script(screen, "wait 3\n" + TLineScreen::Click(30, 30) + "wait 5\n");
  RunDeletePointCommand();
  ExpectRecords(screen.Layer(), {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 50, 30)});
}

// --- several contours taken by a window keep their places ------------------------------------

// A and C have points on y = 10 (the window's band), B lies above it.
const std::vector<TVectorRecord> kA = {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 30, 30), Rec(L, 10, 30)};
const std::vector<TVectorRecord> kB = {Rec(S, 50, 50), Rec(L, 70, 50), Rec(L, 70, 70)};
const std::vector<TVectorRecord> kC = {Rec(S, 90, 10), Rec(L, 110, 10), Rec(L, 110, 30), Rec(L, 90, 30)};

std::vector<TVectorRecord> Joined(std::initializer_list<std::vector<TVectorRecord>> parts) {
  std::vector<TVectorRecord> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The contours a window edit takes go back each where it stood, the one
// between them untouched in its place, also when the edit leaves one of
// them too short to keep.
TEST(PointEditingCommandsTest, ContoursTakenByAWindowKeepTheirPlaces) {
  const std::vector<TVectorRecord> a2 = {Rec(S, 30, 30), Rec(L, 10, 30)}, c2 = {Rec(S, 110, 30), Rec(L, 90, 30)};
  const std::vector<TVectorRecord> shortA = {Rec(S, 10, 10), Rec(L, 30, 10), Rec(L, 30, 30)};  // one point left: gone
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer;
    bool move;  // the move, cancelled, instead of the delete
    std::vector<TVectorRecord> result;
  } cases[] = {
      {"points deleted", Joined({kA, kB, kC}), false, Joined({a2, kB, c2})},
      {"points deleted, the first contour gone", Joined({shortA, kB, kC}), false, Joined({kB, c2})},
      {"a move cancelled", Joined({kA, kB, kC}), true, Joined({kA, kB, kC})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), c.layer);
    uitest::Script(screen, Drag(5, 5, 115, 15) + "wait 5\nkey Esc\nkey Esc\n");
    if (c.move) RunMovePointCommand();
    else RunDeletePointCommand();
    ExpectRecords(screen.Layer(), c.result);
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

// A single line point dragged and let go with Esc or the right button is
// set down at the cursor, as with a left click (a window move is cancelled
// by them, above); undo takes it back.
TEST(PointEditingCommandsTest, EscOrTheRightButtonSetsADraggedPointDownAtTheCursor) {
  const std::string at = std::to_string(TLineScreen::ScreenX(40)) + " " + std::to_string(TLineScreen::ScreenY(12));
  const struct {
    const char* ending;
    std::string lines;
  } endings[] = {{"Esc", "key Esc\n"}, {"right button", "click " + at + " right\n"}};
  for (const auto& e : endings) {
    SCOPED_TRACE(e.ending);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), kA);
    uitest::Script(screen, Drag(30, 10, 30, 10) + "move " + at + "\nwait 5\n" + e.lines);
    RunMovePointCommand();
    ExpectRecords(screen.Layer(), {Rec(S, 10, 10), Rec(L, 40, 12), Rec(L, 30, 30), Rec(L, 10, 30)});
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

// A contour put back unchanged on a full disk stays the selection: the end
// of the edit does not empty the store, the layer stays whole, and the
// failure is said once.
TEST(PointEditingCommandsTest, AContourThatCannotGoBackStaysTheSelection) {
  struct TCase {
    const char* what;
    bool (*take)();
    void (*back)();
    std::vector<TVectorRecord> store, layer;
  } cases[] = {
      {"a picked contour", [] { return PickContourForEdit(TPointRecord{0, 60, 50}, kPickBySegment); },
       [] { ReturnStoreToLayer(); }, kB, Joined({kA, kC})},
      {"contours of a window",
       [] {
         TPointRecord window[2] = {{0, 5, 5}, {0, 115, 15}};
         return TakeContoursForEdit(window);
       },
       [] { ReturnStoreToLayer(); }, Joined({kA, kC}), kB},
      {"an edit result that was not written",
       [] { return PickContourForEdit(TPointRecord{0, 60, 50}, kPickBySegment); },
       [] { PutEditResultToLayer(false, GetCurrentLayerFileName()); }, kB, Joined({kA, kC})},
      {"an edit result that cannot be written",
       [] { return PickContourForEdit(TPointRecord{0, 60, 50}, kPickBySegment); },
       [] { PutEditResultToLayer(true, GetCurrentLayerFileName()); }, kB, Joined({kA, kC})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), Joined({kA, kB, kC}));
    screen.Write(kRectangleRestName, kB);  // the result an edit wrote
    uitest::Script(screen, "key Enter\nkey Enter\nkey Enter\n");
    ASSERT_TRUE(c.take());
    plat::gDiskBytesLeft = 0;
    c.back();
    EndEditCommand(false);
    plat::gDiskBytesLeft = -1;
    ExpectRecords(screen.Layer(), c.layer);
    ExpectRecords(screen.Read(kVectorStoreName), c.store);
    EXPECT_EQ(StoreHoldsData, 1);
    int told = 0;
    for (const std::string& box : uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")))
      told += box.find(uitest::TranscriptMessage(8)) != std::string::npos;
    EXPECT_EQ(told, 1) << screen.ReadFile("transcript.txt");
  }
}

// The height edit puts its contour back in any case; on a full disk the
// contour stays the selection instead of being lost with the store.
TEST(PointEditingCommandsTest, AHeightThatCannotBeSavedKeepsTheContourSelected) {
  TLineScreen screen;
  const std::vector<TVectorRecord> contour = {Rec(S, 0, 0), Rec(L, 10, 0), Rec(L, 10, 10)};
  screen.Write(GetCurrentLayerFileName(), contour);
  uitest::Script(screen, TLineScreen::Typed("10 0") + "wait 5\ntext 2.5\nkey Enter\nkey Enter\nkey Enter\n");
  // Room for the pick (the store), not for the layer with the height after it.
  plat::gDiskBytesLeft = int64_t(contour.size() * sizeof(TVectorRecord)) + 20;
  RunPointHeightCommand();
  plat::gDiskBytesLeft = -1;
  EXPECT_TRUE(screen.Layer().empty());
  ExpectRecords(screen.Read(kVectorStoreName), contour);
  EXPECT_EQ(StoreHoldsData, 1);
  int told = 0;
  for (const std::string& box : uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")))
    told += box.find(uitest::TranscriptMessage(8)) != std::string::npos;
  EXPECT_EQ(told, 1) << screen.ReadFile("transcript.txt");
}

// A disk that fills at any point of a point edit loses no contour: what
// the layer cannot take stays the selection, and the failure is said.
TEST(PointEditingCommandsTest, AFullDiskAtAnyPointLosesNoContour) {
  const std::vector<TVectorRecord> square = {Rec(S, 0, 0), Rec(L, 10, 0), Rec(L, 10, 10), Rec(L, 0, 10), Rec(L, 0, 0)};
  edittest::TEditScreen layout(kA);  // the clicks need the screen's layout
  edittest::ExpectNoContourLostOnAFullDisk({
      {"points of two contours deleted by a window", Joined({kA, kB, kC}),
       Drag(5, 5, 115, 15) + "wait 5\nkey Esc\nkey Esc\n", [] { RunDeletePointCommand(); }},
      {"a segment deleted", Joined({kA, kB, kC}), TLineScreen::Click(60, 50), [] { RunDeleteSegmentCommand(); }},
      {"the start moved", Joined({kB, square}), TLineScreen::Typed("5 0") + TLineScreen::Typed("10 10"),
       [] { RunStartPointCommand(); }},
  });
}

}  // namespace

}  // namespace point_editing_commands_test
