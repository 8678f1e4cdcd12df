// The selection handed to other layers, scaled to a measure, and vector
// files brought in behind the reference mark (also hostile ones).
#include "cad/selection_layers.h"
#include "cad/transform_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "construction_screen.h"
#include "frame/main_window.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "ui/layer_list_dialog.h"
#include "ui/paced_script.h"
#include "view/extents.h"

namespace selection_layers_test {

namespace {

using cadtest::Rec;
using TRecs = std::vector<TVectorRecord>;

// A closed contour: the type 11 record starts it at the lower left corner, and the last type 10
// point repeats that corner. Square(10, 10, 20) runs through (30, 10), (30, 30) and (10, 30) back
// to (10, 10).
TRecs Square(float x, float y, float side) {
  return {Rec(11, x, y), Rec(10, x + side, y), Rec(10, x + side, y + side), Rec(10, x, y + side), Rec(10, x, y)};
}

// Global because the drag hook is a plain function without any context. Each new TLayersScreen
// clears it, so a test sees just its own calls.
std::vector<std::pair<int, int>> DragCalls;
// Takes the place of RunTransformDrag, so a command that ends in a drag returns at once and needs
// no mouse script for it.
void RecordDrag(uint8_t mode, uint8_t placement) { DragCalls.push_back({mode, placement}); }

// Gives each test four empty layers, 0 to 3, with layer 0 current, and diverts the transform drag
// into DragCalls. Tests put their input into layer files or the store, queue a script and then
// call the command.
class TLayersScreen : public cadtest::TLineScreen {
 public:
  TLayersScreen() {
    InitUndoSlots();
    LoadParamFile();
    HighestLayer = 3;
    CurrentLayer = 0;
    // Needs HighestLayer set above, and wipes what an earlier test wrote to these layers.
    for (int n = 0; n <= HighestLayer; ++n) Write(BuildLayerFileName(n), {});
    DragCalls.clear();
    TransformDragHook = RecordDrag;
  }
  // These globals outlive the screen. Without the reset of the hook, a later test that wants the
  // real drag would still land in RecordDrag.
  ~TLayersScreen() {
    TransformDragHook = RunTransformDrag;
    for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
    OpenParamImage(0);
    HighestLayer = 0;
    CurrentLayer = 0;
  }
  // A selection is the store file together with the flag, so both are set here and both are
  // checked where a test asks whether the selection survived.
  void Select(const TRecs& records) const {
    Write(kVectorStoreName, records);
    StoreHoldsData = 1;
  }
  // Lays out the list by the same function as the code under test and clicks the centre of the
  // row, so no pixel positions are fixed here. Rows are indexed by layer number, starting at layer
  // 0. The mode has to match the command: 4 for handing the selection over, 3 for copying from a
  // layer.
  static std::string RowClick(int mode, int layer) {
    TLayerListLayout l;
    LayOutLayerList(uint8_t(mode), 0, l);
    const TBox& b = l.rows[layer];
    return "wait 1\nclick " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + " left\n";
  }
};

TEST(SelectionLayers, MoveOrCopyToAChosenLayer) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    TLayersScreen screen;
    const TRecs sq = Square(0, 0, 10);
    screen.Select(sq);
    uitest::NewScript(screen, TLayersScreen::RowClick(4, 2));
    MoveSelectionToLayer(mode);
    cadtest::ExpectRecords(screen.Read(BuildLayerFileName(2)), sq);
    // The selected square is in the store and in no layer. A copy therefore has to write it to the
    // current layer 0 as well as to layer 2, while a move leaves layer 0 empty.
    cadtest::ExpectRecords(screen.Read(BuildLayerFileName(0)), mode == 1 ? sq : TRecs{});
    EXPECT_EQ(CurrentLayer, 0) << "the current layer stays";
    EXPECT_EQ(StoreHoldsData, 0);
    EXPECT_NE(UndoSlots[0].size, 0);
  }
}

TEST(SelectionLayers, CopyFromALayerKeepsItsContours) {
  TLayersScreen screen;
  // The lower edge runs from (10, 10) to (30, 10), so the click at (20, 10) hits its middle. The
  // right click at (60, 60) is well clear of the square.
  const TRecs sq = Square(10, 10, 20);
  screen.Write(BuildLayerFileName(1), sq);
  // Layer 1 chosen, the square picked at its lower edge, the right button ends.
  uitest::NewScript(screen, TLayersScreen::RowClick(3, 1) + cadtest::TLineScreen::Click(20, 10) +
                                cadtest::TLineScreen::Click(60, 60, "right"));
  CopyLayerContoursToCurrent();
  EXPECT_EQ(CurrentLayer, 0);
  cadtest::ExpectRecords(screen.Read(BuildLayerFileName(0)), sq);
  cadtest::ExpectRecords(screen.Read(BuildLayerFileName(1)), sq);
  EXPECT_EQ(StoreHoldsData, 0);
  EXPECT_TRUE(screen.Read(kVectorStoreName).empty());
}

// Compares bytes and returns the result instead of reporting a failure, so that the full-disk test
// can combine several outcomes. The size check comes first and keeps memcmp within both vectors.
bool SameRecords(const TRecs& a, const TRecs& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)) == 0;
}

// The selection handed to a layer (moved, copied) and contours copied from
// a layer, on a disk that fills after each budget in turn, from no room to
// the room the command uses: no layer is left torn (each holds the square
// whole or nothing), the square stands whole where it belongs or stays the
// selection, and a run that ends otherwise than with room tells why.
TEST(SelectionLayers, AFullDiskLosesNoContour) {
  const TRecs sq = Square(10, 10, 20);
  struct TCase {
    const char* what;
    int home;  // the layer that holds the square whenever the store does not
    // A plain function pointer, so the lambdas cannot capture and get the screen and the square as
    // arguments.
    void (*start)(TLayersScreen&, const TRecs&);
  } cases[] = {
      {"move to layer 2", 2,
       [](TLayersScreen& screen, const TRecs& sq) {
         screen.Select(sq);
         uitest::NewScript(screen, TLayersScreen::RowClick(4, 2));
         MoveSelectionToLayer(0);
       }},
      {"copy to layer 2", 0,
       [](TLayersScreen& screen, const TRecs& sq) {
         screen.Select(sq);
         uitest::NewScript(screen, TLayersScreen::RowClick(4, 2));
         MoveSelectionToLayer(1);
       }},
      {"copy from layer 1", 1,
       [](TLayersScreen& screen, const TRecs& sq) {
         screen.Write(BuildLayerFileName(1), sq);
         uitest::NewScript(screen, TLayersScreen::RowClick(3, 1) + cadtest::TLineScreen::Click(20, 10) +
                                       cadtest::TLineScreen::Click(60, 60, "right"));
         CopyLayerContoursToCurrent();
       }},
  };
  // Far more than a run needs, yet a finite number, so that what is left afterwards tells how much
  // was used.
  constexpr int64_t kRoom = int64_t(1) << 40;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    int64_t used = 0;
    std::vector<TRecs> done;
    {
      TLayersScreen screen;
      // Set after the screen is built, so the fixture's own layer files do not count against the
      // budget.
      plat::gDiskBytesLeft = kRoom;
      c.start(screen, sq);
      used = kRoom - plat::gDiskBytesLeft;
      plat::gDiskBytesLeft = -1;
      // The layers of the undisturbed run are the yardstick for each short run below.
      for (int n = 0; n <= 3; ++n) done.push_back(screen.Read(BuildLayerFileName(n)));
      ASSERT_TRUE(SameRecords(done[size_t(c.home)], sq));
    }
    int failures = 0;
    // Each budget is smaller than what the full run used. Steps of 7 bytes make the room run out
    // at many different points of the writes.
    for (int64_t budget = 0; budget < used; budget += 7) {
      SCOPED_TRACE(budget);
      // A fresh screen for each budget, so that the remains of one failed run cannot pass for the
      // result of the next.
      TLayersScreen screen;
      plat::gDiskBytesLeft = budget;
      c.start(screen, sq);
      plat::gDiskBytesLeft = -1;
      bool same = true;
      for (int n = 0; n <= 3; ++n) {
        const TRecs layer = screen.Read(BuildLayerFileName(n));
        EXPECT_TRUE(layer.empty() || SameRecords(layer, sq)) << "layer " << n << " holds " << layer.size();
        same = same && SameRecords(layer, done[size_t(n)]);
      }
      // The flag alone is not enough: the store file must still hold the whole square.
      const bool held = StoreHoldsData == 1 && SameRecords(screen.Read(kVectorStoreName), sq);
      EXPECT_TRUE(held || SameRecords(screen.Read(BuildLayerFileName(c.home)), sq)) << "the square is lost";
      // A run may fall short of the full budget and still leave the same layers with the selection
      // gone. That counts as success and needs no message; any other ending must have shown a box.
      if (same && !held) continue;
      ++failures;
      EXPECT_FALSE(uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")).empty()) << "the failure is told";
    }
    // Keeps the loop from passing without having tested anything, for instance if no use of the
    // disk had been measured.
    EXPECT_GT(failures, 0) << "some budget makes a write fail";
  }
}

TEST(SelectionLayers, ScaleToTheSelectionsWidthOrHeightWithAnUndoStep) {
  struct TCase {
    int kind;
    TRecs store;
    const char* value;
    TRecs want;
  };
  // 20 wide and 10 high. The corner (10, 10) stays put, so the opposite corner (30, 20) goes to
  // (50, 30) at factor 2 and to (20, 15) at factor 0.5.
  const TRecs rect = {Rec(11, 10, 10), Rec(10, 30, 10), Rec(10, 30, 20), Rec(10, 10, 20), Rec(10, 10, 10)};
  // The mark at (0, 0) stretches the width to 30, so a measure of 15 gives factor 0.5. Scaled
  // about the mark, (10, 10) becomes (5, 5) and (30, 10) becomes (15, 5).
  const TRecs marked = {TVectorRecord{11, 0, 0, -3}, Rec(11, 10, 10), Rec(10, 30, 10)};
  const TCase cases[] = {
      // Width 20 to 40: twice the size about the lower left corner.
      {3, rect, "40", {Rec(11, 10, 10), Rec(10, 50, 10), Rec(10, 50, 30), Rec(10, 10, 30), Rec(10, 10, 10)}},
      // Height 10 to 5: half the size.
      {4, rect, "5", {Rec(11, 10, 10), Rec(10, 20, 10), Rec(10, 20, 15), Rec(10, 10, 15), Rec(10, 10, 10)}},
      // A leading reference mark is the centre (and part of the extent: 30 wide).
      {3, marked, "15", {TVectorRecord{11, 0, 0, -3}, Rec(11, 5, 5), Rec(10, 15, 5)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    TLayersScreen screen;
    screen.Select(c.store);
    // The typed number is the new width or height, not a factor.
    uitest::NewScript(screen, std::string("text ") + c.value + "\nkey Enter\n");
    ScaleSelectionToMeasure(c.kind);
    cadtest::ExpectRecords(screen.Read(kVectorStoreName), c.want);
    EXPECT_NE(UndoSlots[0].size, 0) << "the scaling can be undone";
  }
}

TEST(SelectionLayers, ScalingMeasuresACircleHeldAsArcsAcrossItsRim) {
  // Circles of diameter 10 about (25, 20): the width and the height are
  // their diameters, not the distance of their record points.
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  // Both circles begin and end at (30, 20), so their points alone would span nothing. The first
  // gives radius 5, start angle 0 and a full turn; the second names the centre (25, 20).
  const TRecs circles[] = {
      {Rec(11, 30, 20), TVectorRecord{13, 5, 0, 2 * pi}},
      {Rec(11, 30, 20), TVectorRecord{19, 25, 20, 1}, Rec(10, 30, 20)},
  };
  for (const TRecs& circle : circles) {
    for (int kind : {3, 4}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", type " << int(circle[1].type));
      TLayersScreen screen;
      screen.Select(circle);
      uitest::NewScript(screen, "text 20\nkey Enter\n");
      ScaleSelectionToMeasure(kind);
      // Twice the size about the lower left corner of the circle's box (the
      // rim measured along the points the arcs are cut along).
      TExtentsPair e{};
      GetContourFileExtent(kVectorStoreName, e);
      // The box was (20, 15) to (30, 25). Going from 10 to 20 is factor 2 about (20, 15), which
      // puts the far corner at (40, 35).
      EXPECT_NEAR(e.minCorner.x, 20, 0.05);
      EXPECT_NEAR(e.minCorner.y, 15, 0.05);
      EXPECT_NEAR(e.maxCorner.x, 40, 0.05);
      EXPECT_NEAR(e.maxCorner.y, 35, 0.05);
      EXPECT_FALSE(cadtest::TranscriptShows(screen, "zu klein"));
    }
  }
}

TEST(SelectionLayers, ScalingAFlatSelectionIsRefused) {
  TLayersScreen screen;
  // Both points have y 5, so the height is 0 and no factor can bring it to 10.
  const TRecs line = {Rec(11, 0, 5), Rec(10, 20, 5)};
  screen.Select(line);
  ReleaseUndoSlots();  // an earlier test's undo step must not count here
  InitUndoSlots();
  uitest::NewScript(screen, "key Enter\ntext 10\nkey Enter\n");
  ScaleSelectionToMeasure(4);
  cadtest::ExpectRecords(screen.Read(kVectorStoreName), line);
  EXPECT_TRUE(cadtest::TranscriptShows(screen, "zu klein"));
  EXPECT_EQ(UndoSlots[0].size, 0);
}

TEST(SelectionLayers, AnInsertedFileFollowsTheReferenceMarkAtTheOrigin) {
  TLayersScreen screen;
  // The type 128 record in the middle must be dropped, while the contour points on either side of
  // it stay in order.
  const TRecs file = {Rec(11, 5, 5), Rec(10, 15, 5), TVectorRecord{128, 3, 0, 0}, Rec(10, 15, 15)};
  screen.Write("PART.TMP", file);
  // An earlier selection, of which nothing may remain in the store once the file is placed.
  screen.Select(Square(50, 50, 5));
  EXPECT_TRUE(PlaceVectorFile("PART.TMP"));
  cadtest::ExpectRecords(screen.Read(kVectorStoreName),
                         {TVectorRecord{11, 0, 0, -3}, Rec(11, 5, 5), Rec(10, 15, 5), Rec(10, 15, 15)});
  EXPECT_EQ(StoreHoldsData, 1);
  // Mode 17 is 1 + 16: the x and y move from the popup test below, with the 16 that its absolute
  // case also carries.
  EXPECT_EQ(DragCalls, (std::vector<std::pair<int, int>>{{17, 2}})) << "placed as new content";
  // Too small a file is not taken.
  screen.Write("ONE.TMP", {Rec(11, 1, 1)});
  EXPECT_FALSE(PlaceVectorFile("ONE.TMP"));
  // Still the one call from PART.TMP: a refused file starts no drag.
  EXPECT_EQ(DragCalls.size(), 1u);
}

TEST(SelectionLayers, ADrawingWithToolsIsInsertedOnlyWhenTheUserAgrees) {
  TLayersScreen screen;
  const TRecs file = {TVectorRecord{150, 0, 0, 0}, Rec(11, 5, 5), Rec(10, 15, 5)};
  screen.Write("TOOLS.LG1", file);
  uitest::NewScript(screen, "key n\n");
  EXPECT_FALSE(PlaceVectorFile("TOOLS.LG1"));
  EXPECT_TRUE(DragCalls.empty());
  uitest::NewScript(screen, "key y\n");
  EXPECT_TRUE(PlaceVectorFile("TOOLS.LG1"));
  // All three records of the file are kept, the type 150 one included, plus the reference mark in
  // front.
  EXPECT_EQ(screen.Read(kVectorStoreName).size(), file.size() + 1);
}

TEST(SelectionLayers, JunkRecordsArePlacedWithoutImpossibleValues) {
  TLayersScreen screen;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TRecs junk = {Rec(11, nan, 1), Rec(10, inf, -inf), TVectorRecord{13, nan, nan, nan}, TVectorRecord{99, 1e30f, 2, 3},
                Rec(10, 2, nan), TVectorRecord{21, inf, nan, 0}, TVectorRecord{0, nan, 0, 0}};
  // Covers types 0, 7, 14 and so on up to 252, each with no finite coordinate, so known and
  // unknown types both go through the check.
  for (int t = 0; t < 256; t += 7) junk.push_back(TVectorRecord{uint8_t(t), nan, inf, -inf});
  screen.Write("JUNK.TMP", junk);
  EXPECT_TRUE(PlaceVectorFile("JUNK.TMP"));
  for (const TVectorRecord& r : screen.Read(kVectorStoreName)) {
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << int(r.type);
  }
}

// The popups as MovePopup and ScalePopup lay them out, for picking entries.
TPopupList MoveList(int mode, bool absolute) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(mode == 1 ? 1307 : 777, kPopupCaptionMax);
  // The first entry switches between relative and absolute and changes its text with the state, so
  // the list must be built for the state the popup is in at that moment.
  const TPopupEntry entries[] = {{int16_t(absolute ? 4671 : 4672), "x"}, {727, "x"}, {728, "x"}, {729, "x"}};
  SetPopupEntries(list, entries);
  return list;
}

// Placed from the current mouse position like MoveList, so the caller has to set MouseX and MouseY
// first.
TPopupList ScaleList() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(781, kPopupCaptionMax);
  const TPopupEntry entries[] = {{105, "x"}, {1317, "x"}, {1318, "x"}, {2723, "x"}, {2724, "x"}, {1020, "x"}, {1021, "x"}};
  SetPopupEntries(list, entries);
  return list;
}

TEST(SelectionLayers, MoveAndScalePopupsChooseTheDrag) {
  struct TCase {
    const char* what;
    int mode;  // -1: the scale popup
    // One pair for each time the popup is shown. Picking entry 1 of the move popup only toggles
    // the state and shows it again; another entry ends it and starts the drag.
    std::vector<std::pair<bool, int>> picks;  // (absolute shown, entry)
    std::vector<std::pair<int, int>> drag;
  };
  // In the move cases the second number of the drag repeats the mode, 0 for move and 1 for copy.
  // For absolute y, entry 1 switches over and entry 4 then gives 8, with 16 added for absolute.
  const TCase cases[] = {
      {"move x and y", 0, {{false, 2}}, {{1, 0}}},
      {"copy in x", 1, {{false, 3}}, {{7, 1}}},
      {"absolute y", 0, {{false, 1}, {true, 4}}, {{8 + 16, 0}}},
      {"back to relative", 1, {{false, 1}, {true, 1}, {false, 2}}, {{1, 1}}},
      {"uniform scale", -1, {{false, 1}}, {{2, 0}}},
      {"scale in y", -1, {{false, 7}}, {{4, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLayersScreen screen;
    MouseX = 300;
    MouseY = 300;
    std::string script;
    for (const auto& [absolute, entry] : c.picks) {
      const std::string click = cadtest::PopupEntryClick(c.mode < 0 ? ScaleList() : MoveList(c.mode, absolute), entry);
      script += click;
      // The popup shown again opens where the click left the mouse.
      int x = 0, y = 0;
      // Reads the position back out of the script text, and so relies on PopupEntryClick writing
      // exactly this form.
      ASSERT_EQ(std::sscanf(click.c_str(), "wait 1\nclick %d %d", &x, &y), 2);
      MouseX = int16_t(x);
      MouseY = int16_t(y);
    }
    // The loop above moved the mouse only to work out the later popup positions. The real run must
    // start from the same point as the first layout, or the clicks would miss.
    MouseX = 300;
    MouseY = 300;
    uitest::NewScript(screen, script);
    if (c.mode < 0) {
      ScalePopup();
    } else {
      MovePopup(c.mode);
    }
    EXPECT_EQ(DragCalls, c.drag);
  }
}

}  // namespace

}  // namespace selection_layers_test
