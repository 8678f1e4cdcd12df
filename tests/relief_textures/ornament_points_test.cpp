// Ornaments at points: each shape range stamps through its own stamper with
// the operation's profile, sizes below the least and numbers beyond the
// stampers stamp nothing, a placed point becomes its own numbered object
// with line and copy (an inactive one stored without computing), the
// replay agrees with the computation and uses its own profile, the
// preview names, a new ornament through the dialog and the prompt, and
// each shape range keeping its profile in the dialog.
#include <gtest/gtest.h>

#include <string>

#include "model/record_files.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_tables.h"
#include "relief/textures/ornament_points.h"
#include "relief/textures/symbol_shapes.h"
#include "relief_textures/texture_test_support.h"
#include "ui/popup_list.h"

namespace ornament_points_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

class Ornaments : public texturetest::TextureWindow {
 protected:
  void SetUp() override {
    TextureWindow::SetUp();
    PutFlatRelief();
    // The profile: falling from 1 mm at the stroke to 0 at 1 mm from it.
    Put("PROJECT/FALL.PLI", PointBytes({{11, 0, 1}, {10, 1, 0}}));
    CopyOrAppendRecordFile(Project("FALL.PLI"), kProfileScratchName, kCopyNew, 0);
  }
  // What the stamper of the range gives for the shape at (20, 15), size 6,
  // combined into the flat relief by adding.
  std::string StampedDirectly(int shape) {
    Put("RELAR0.TMR", before_);
    TProfilePointList points;
    LoadContourPoints(Project("FALL.PLI"), points);
    EXPECT_GT(points.count, 1);
    TReliefGrid g;
    int rowIndex = 0;
    EXPECT_TRUE(OpenReliefWorkBuffer(g, rowIndex));
    if (shape <= kOrnamentSolidLast) StampSolidShape(shape, kRelAdd, false, 20, 15, 6, 0, 1, 1, 0.5f, g, rowIndex);
    else if (shape <= kOrnamentContourLast)
      StampContourShape(shape - 5, points.points, points.count, 20, 15, 6, 0, 1, 0.5f, false, g, rowIndex);
    else StampStrokeShape(shape - 23, points.points, points.count, 20, 15, 6, 0, 1, 0.5f, false, g, rowIndex);
    CloseReliefWorkBuffer(g, std::max(rowIndex, 0), kRelAdd);
    const std::string r = Get("RELAR0.TMR");
    Put("RELAR0.TMR", before_);
    return r;
  }
};

TEST_F(Ornaments, EachRangeStampsThroughItsOwnStamperWithTheProfile) {
  // Solid cap and lobes, polygon triangle and five-armed star, symbol bar
  // and hash.
  for (const int shape : {1, 3, 6, 16, 24, 36}) {
    SCOPED_TRACE(shape);
    const std::string direct = StampedDirectly(shape);
    EXPECT_TRUE(direct != before_) << "the stamper raises something";
    EXPECT_TRUE(ComputeOrnamentAtPoint(shape, 20, 15, kRelAdd, false, 0.5f, 6));
    EXPECT_TRUE(Get("RELAR0.TMR") == direct);
    Put("RELAR0.TMR", before_);
  }
}

TEST_F(Ornaments, TooSmallOrBeyondTheStampersNothingIsStamped) {
  struct TCase {
    int shape;
    float size;
  };
  for (const TCase k : {TCase{1, 0.009f}, TCase{24, 0}, TCase{0, 6}, TCase{58, 6}, TCase{59, 6}, TCase{60, 6},
                        TCase{255, 6}, TCase{1, -3}}) {
    SCOPED_TRACE(std::to_string(k.shape) + " " + std::to_string(k.size));
    ComputeOrnamentAtPoint(k.shape, 20, 15, kRelAdd, false, 0, k.size);
    EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  }
}

TEST_F(Ornaments, EachPointIsAnOperationOfItsOwnAndAnInactiveOneIsNotComputed) {
  TOrnamentPointParams p;
  p.size = 4;
  ASSERT_TRUE(StoreOrnamentAtPoint(p, 10, 12));
  const std::string first = Get("RELAR0.TMR");
  EXPECT_TRUE(first != before_);
  EXPECT_EQ(LineOf(1), "ORNPKT 4.000 1.000 4.000 \"\" 0.000");
  EXPECT_TRUE(Exists("RO000001.TMR"));
  p.mode = uint8_t(kRelAdd | kRelInactive);
  ASSERT_TRUE(StoreOrnamentAtPoint(p, 30, 12));
  EXPECT_TRUE(Get("RELAR0.TMR") == first) << "an inactive ornament changes nothing";
  EXPECT_FALSE(Exists("RO000002.TMR"));
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].type, kRecContourStart);
  EXPECT_EQ(float(list[0].z), -1001.0f);
  EXPECT_EQ(list[1].type, kRecLinePoint);
  EXPECT_EQ(float(list[1].x), 10.0f);
  EXPECT_EQ(float(list[2].z), -1002.0f);
  EXPECT_EQ(float(list[3].x), 30.0f);
  EXPECT_EQ(Get(kVectorStoreName), "") << "the store ends empty";
}

TEST_F(Ornaments, TheReplayAgreesAndUsesItsOwnProfile) {
  PutRecords(replaytest::kListName, {Rec(kRecContourStart, 20, 15, -1001), Rec(kRecLinePoint, 20, 15)});
  Put(kPropertyStoreName, "#000001\r\nORNPKT 6.000 24.000 4.000 \"FALL.PLI\" 0.500\r\n");
  const std::string direct = StampedDirectly(24);
  // Another operation's profile in the scratch file is not used.
  Put(kProfileScratchName, PointBytes({{11, 0, 3}, {10, 4, 0}}));
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayOrnamentAtPoint(1);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == direct);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  // The copy combined again gives the same relief.
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayOrnamentAtPoint(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == direct);
  // A missing profile leaves nothing of another's behind: nothing stamped.
  Put(kPropertyStoreName, "#000001\r\nORNPKT 6.000 24.000 4.000 \"GONE.PLI\" 0.500\r\n");
  std::filesystem::remove(dir_ / "RO000001.TMR");
  Put("RELAR0.TMR", before_);
  Put(kProfileScratchName, PointBytes({{11, 0, 3}, {10, 4, 0}}));
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayOrnamentAtPoint(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  // Inactive: skipped.
  Put(kPropertyStoreName, "#000001\r\nORNPKT 6.000 1.000 132.000 \"\" 0.000\r\n");
  std::filesystem::remove(dir_ / "RO000001.TMR");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayOrnamentAtPoint(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

TEST_F(Ornaments, PreviewNamesAndRanges) {
  EXPECT_EQ(OrnamentShapePictureName(5), "FUP005.GIF");
  EXPECT_EQ(OrnamentShapePictureName(57), "FUP057.GIF");
  for (const auto& [shape, range] : {std::pair{1, 0}, {5, 0}, {6, 1}, {23, 1}, {24, 2}, {57, 2}})
    EXPECT_EQ(OrnamentProfileRange(shape), range) << shape;
}

// A new ornament through the kind table's entry: the dialog's OK, then two
// numbers typed into the prompt and Enter, then Esc: the ornament stands
// at exactly that point and is the list's object 1.
TEST_F(Ornaments, ANewOrnamentAtATypedPoint) {
  TGeneratorRun run;
  run.mode = kRelAdd;
  TPopupList list;
  BeginGeneratorPopup(OrnamentKind, list);
  for (int row = 1; row <= 4; ++row) SetGeneratorRow(list, row, "x", "Parameter");
  EndGeneratorPopup(OrnamentKind, run, list);
  const TPopupLayout layout = LayOutPopupList(list, 21, 2);
  const int x = layout.left + 40, y = layout.top + 4 + 24 + (run.okRow - 1) * 21 + 10;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  Script("move " + at + "\nclick " + at + " left\ntext 20 15\nkey Enter\nkey Esc\n");
  const TReliefKind* kind = FindReliefKind(kKindOrnamentPoint);
  ASSERT_NE(kind, nullptr);
  kind->entry(1);
  EXPECT_EQ(LineOf(1), "ORNPKT 10.000 1.000 4.000 \"\" 0.000") << Transcript();
  const TRecs listed = Records(replaytest::kListName);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(float(listed[0].x), 20.0f);
  EXPECT_EQ(float(listed[0].y), 15.0f);
  Put(kProfileScratchName, "");
  EXPECT_TRUE(Get("RELAR0.TMR") != before_);
  const std::string placed = Get("RELAR0.TMR");
  Put("RELAR0.TMR", before_);
  ComputeOrnamentAtPoint(1, 20, 15, kRelAdd, false, 0, 10);
  EXPECT_TRUE(Get("RELAR0.TMR") == placed);
}

// The dialog's row (1-based) and the browser's row, as they stand.
std::string ClickOrnamentRow(int row, bool editing) {
  TGeneratorRun run;
  run.editing = editing;
  run.mode = kRelAdd;
  TPopupList list;
  BeginGeneratorPopup(OrnamentKind, list);
  for (int r = 1; r <= 4; ++r) SetGeneratorRow(list, r, "Form Liste:#24", "Parameter");
  EndGeneratorPopup(OrnamentKind, run, list);
  const TPopupLayout layout = LayOutPopupList(list, 21, 2);
  const int x = layout.left + 40, y = layout.top + 4 + 24 + (row - 1) * 21 + 10;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}
std::string ClickBrowserRow(int row) {
  TPopupList list;
  InitPopupList(list);
  list.x = DrawingArea.x2;
  list.y = int16_t(DrawingArea.y1 + 160);
  list.title = GetMessageText(kMsgOrnamentBrowser, -39);
  list.captions[0] = GetMessageText(kMsgOrnamentNext, -39);
  list.captions[1] = GetMessageText(kMsgOrnamentPrevious, -39);
  list.captions[2] = GetMessageText(kMsgOrnamentTake, -39) + ":#24";
  const TPopupLayout layout = LayOutPopupList(list, 21, 2);
  const int x = layout.left + 40, y = layout.top + 4 + 24 + (row - 1) * 21 + 10;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}

// Editing an ornament of the symbol range with its profile: the browser
// steps back to 23 (the polygon range, no profile of its own: OK shows
// 2693 and the dialog stays), then on to 24 again; OK stores the symbol
// range's profile as it was, reduced to its name.
TEST_F(Ornaments, EachRangeKeepsItsProfileInTheDialog) {
  PutRecords(replaytest::kListName, {Rec(kRecContourStart, 20, 15, -1001), Rec(kRecLinePoint, 20, 15)});
  Put(kPropertyStoreName, "#000001\r\nORNPKT 6.000 24.000 4.000 \"FALL.PLI\" 0.500\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  std::string s = ClickOrnamentRow(kOrnamentShapeRow, true) + ClickBrowserRow(2) + ClickBrowserRow(3);
  s += ClickOrnamentRow(12, true) + "key Enter\n";
  s += ClickOrnamentRow(kOrnamentShapeRow, true) + ClickBrowserRow(1) + ClickBrowserRow(3);
  s += ClickOrnamentRow(12, true);
  Script(s);
  const TReliefKind* kind = FindReliefKind(kKindOrnamentPoint);
  ASSERT_NE(kind, nullptr);
  kind->edit != nullptr ? kind->edit() : kind->entry(0);
  EXPECT_TRUE(Shows(kMsgNoProfileChosen)) << Transcript();
  EXPECT_EQ(LineOf(1), "ORNPKT 6.000 24.000 4.000 \"FALL.PLI\" 0.500") << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "an edit computes nothing";
}

// The placement with a profile of the project: the bar at the typed point
// drawn with it, the line naming it without the folder.
TEST_F(Ornaments, APlacedBarTakesItsProfileAndNamesItBare) {
  const std::string direct = StampedDirectly(24);
  EmptyVectorFile(kProfileScratchName);
  TOrnamentPointParams p;
  p.shape = 24;
  p.size = 6;
  p.lowerLimit = 0.5f;
  // As the curve chooser gives it: the program's name of the project file.
  p.profileName = "FALL.PLI";
  ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
  ASSERT_NE(p.profileName, "FALL.PLI");
  Script("text 20 15\nkey Enter\nkey Esc\n");
  PlaceOrnamentsInteractively(p);
  EXPECT_EQ(LineOf(1), "ORNPKT 6.000 24.000 4.000 \"FALL.PLI\" 0.500") << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == direct);
  EXPECT_EQ(ErrorCode, 0) << "Esc ends the placement, no error";
}

}  // namespace

}  // namespace ornament_points_test
