// The scattered shapes texture: caps of a hand-made shape list against
// numpy (round, elliptic, turned, cut below their semi-axes, a negative
// second semi-axis by its magnitude, overlaps by the maximum, clipped at
// the relief's edge, skipped above its top), the placement's invariants
// for each shape kind, narrow spans without shapes, and the command through
// its dialog: the caps merged and stored as an operation (its line, its
// copy, the shape list behind its contours) that a full recompute redoes
// byte for byte, between operations before and after it, with its copies or
// without; an edit of the mode keeps the caps, one of the placement places
// them anew; a list of the older form (plain contours) still recomputes;
// the replay takes the caps from the operation it is handed.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/math_constants.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/textures/scattered_caps.h"
#include "relief_textures/texture_test_support.h"

namespace scattered_caps_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// One shape of the list: centre, height, semi-axes and angle.
TRecs Shape(float x, float y, float h, float a, float b, float t) {
  return {Rec(kRecContourStart, x, y, 0), Rec(kRecLinePoint, x, y, h), Rec(18, a, b, t)};
}

class ScatteredCaps : public texturetest::TextureWindow {
 protected:
  ::testing::AssertionResult CapsMatch(int mode) const {
    return Check({"caps", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(kShapeListName), std::to_string(mode)});
  }
  static std::string ClickCapsRow(int row, const TScatteredCapsParams& p = {}, bool editing = false) {
    return ClickKindRow(ScatteredCapsKind, ScatteredCapsSteps, row, p, editing);
  }
  // A new caps operation 1 through the dialog over a 20 mm square.
  void MakeCapsOperation() {
    PutRecords(kScratchStoreName, replaytest::Square(5, 5, 20));
    Script(ClickWorld(5, 20) + ClickCapsRow(kOkRow));
    GenerateScatteredShapesRelief(1);
  }
  // The shape list behind the contours of the list's operation at index,
  // taken out as the edit takes it: the object copied into the store and
  // split at the second part's marker. Empty where there is none.
  TRecs ShapeListOf(int32_t index) const {
    if (!CopyListObjectToStore(OperationPosition(index))) return {};
    SplitVectorFileAtMarker(kVectorStoreName, kShapeListName);
    return Records(kShapeListName);
  }
  static constexpr int kOkRow = 14;
};

TEST_F(ScatteredCaps, CapsOfAShapeListAgainstNumpy) {
  const TRecs list = replaytest::Join({
      Shape(5, 5, 1, 3, 3, 0),                 // round
      Shape(15, 6, 0.8f, 4, 2, 0),             // elliptic along x
      Shape(26, 8, 0.8f, 4, 2, float(M_PI / 3)),  // turned
      Shape(6, 20, 5, 2.5f, 2.5f, 0),          // higher than a: cut to a - 0.0002
      Shape(16, 20, 0.5f, 3, -2, 0.4f),        // negative b: by its magnitude
      Shape(30, 22, 1, 3, 3, 0), Shape(32, 23, 2, 3, 2.5f, 1),  // overlapping: the maximum
      Shape(39.5f, 29.5f, 1, 2, 2, 0),         // at the corner: clipped
      Shape(10, 40, 1, 3, 3, 0),               // above the top: skipped
      Shape(20, 12, 1, 2, 0, 0),               // b 0: nothing
  });
  PutRecords(kShapeListName, list);
  for (uint8_t mode : {kRelAdd, kRelMax, kRelCopy}) {
    Put("RELAR0.TMR", before_);
    StampScatteredShapes(mode, false);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_TRUE(CapsMatch(mode)) << +mode;
    EXPECT_TRUE(Exists("ROSICH.TMR")) << "the safety copy stays for the operation's record";
  }
}

TEST_F(ScatteredCaps, ACapIsAtMostAHalfEllipsoidOfItsSemiAxes) {
  PutFlatRelief();
  const struct {
    float h, a, b;
    int top;  // the centre cell, Z units of 0.01
  } cases[] = {
      {1, 3, 3, 100},      // below both semi-axes
      {5, 3, 3, 300},      // cut to 3 - 0.0002
      {2.99995f, 3, 4, 300},  // within 0.0001 of a
      {0.5f, 3, -2, 200},  // b negative: |b| - 0.0002 whatever h
  };
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    PutRecords(kShapeListName, Shape(20, 15, c.h, c.a, c.b, 0));
    StampScatteredShapes(kRelAdd, false);
    const std::string after = Get("RELAR0.TMR");
    int16_t centre = 0;
    std::memcpy(&centre, after.data() + 128 + 2 * ((replaytest::kRows - 1 - 15) * replaytest::kCols + 20), 2);
    EXPECT_EQ(centre, c.top) << c.h << " " << c.a << " " << c.b;
  }
}

TEST_F(ScatteredCaps, PlacementKeepsEveryShapeWithinItsDraws) {
  PutRecords(kVectorStoreName, replaytest::Square(2, 2, 30));
  for (int16_t kind : {kCapsRound, kCapsElliptic, kCapsTurned}) {
    TScatteredCapsParams p;
    p.kind = kind;
    p.minHeight = 0.3f;
    p.maxHeight = 0.9f;
    p.extent = 2;
    ASSERT_TRUE(PlaceScatteredShapes(p));
    const TRecs list = Records(kShapeListName);
    ASSERT_EQ(list.size() % 3, 0u);
    ASSERT_GT(list.size(), 3u * 100) << "a 30 mm square holds many caps";
    for (size_t i = 0; i < list.size(); i += 3) {
      ASSERT_EQ(list[i].type, kRecContourStart);
      ASSERT_EQ(list[i + 1].type, kRecLinePoint);
      ASSERT_EQ(list[i + 2].type, 18);
      const float x = list[i].x, y = list[i].y, h = list[i + 1].z;
      const float a = list[i + 2].x, b = list[i + 2].y, t = list[i + 2].z;
      EXPECT_EQ(float(list[i + 1].x), x);
      EXPECT_TRUE(x >= 2 && x <= 32 && y >= 2 && y <= 32) << x << " " << y;
      EXPECT_TRUE(h >= 0.3f && h < 0.9f) << h;
      EXPECT_TRUE(a > 0.01f && a < 1) << a;
      if (kind == kCapsRound) EXPECT_EQ(b, a);
      else EXPECT_TRUE(b <= a && b > a - 0.5f) << a << " " << b;
      if (kind == kCapsTurned) EXPECT_TRUE(t >= 0 && t < 2 * M_PI) << t;
      else EXPECT_EQ(t, 0);
    }
  }
  // A span shorter than the extent gets no shape; no step, no list.
  PutRecords(kVectorStoreName, replaytest::Square(2, 2, 1.5f));
  TScatteredCapsParams p;
  p.extent = 2;
  ASSERT_TRUE(PlaceScatteredShapes(p));
  EXPECT_TRUE(Records(kShapeListName).empty());
  p.density = 0;
  EXPECT_FALSE(PlaceScatteredShapes(p));
}

// The new operation through the dialog: its line, its copy, the shape list
// behind its contours (the second-part marker at the first shape's centre).
TEST_F(ScatteredCaps, TheCommandStoresTheCapsAsAnOperation) {
  PutRecords(kScratchStoreName, replaytest::Square(5, 5, 20));
  Script(ClickWorld(5, 20) + ClickCapsRow(kOkRow));
  GenerateScatteredShapesRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "STREUF 0.100 0.200 1.000 3.000 0.000 2.000 4.000");
  EXPECT_TRUE(Exists("RO000001.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  const TRecs shapes = Records(kShapeListName);
  ASSERT_GT(shapes.size(), 30u);
  EXPECT_TRUE(CapsMatch(kRelAdd));
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), 5 + shapes.size()) << "the contours, then the shapes";
  EXPECT_EQ(list[0].z, -1001.0f) << "numbered";
  EXPECT_EQ(list[5].type, kRecLinePoint);
  EXPECT_EQ(list[5].z, kSecondPartMarkZ);
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_EQ(replaytest::RecordBytes(ShapeListOf(0)), replaytest::RecordBytes(shapes));
  EXPECT_EQ(replaytest::RecordBytes(Records(kVectorStoreName)), replaytest::RecordBytes(TRecs(list.begin(), list.begin() + 5)))
      << "its contours stay in the store";
  EXPECT_TRUE(ShapeListOf(1).empty()) << "no such operation";
}

// Caps between a sand operation before them and one after them (sand of
// one height in every cell: the same relief whenever it is computed). A
// full recompute gives the relief byte for byte, with the kept copies and
// without any: the caps are stamped from the stored shape list, not drawn
// anew.
TEST_F(ScatteredCaps, AFullRecomputeRedoesTheCapsBetweenOtherOperations) {
  TRecs first = replaytest::Square(2, 2, 36, -1001);
  PutRecords(replaytest::kListName, first);
  Put(kPropertyStoreName, "#000001\r\nSAND__ 0.300 0.000 1.000 4.000\r\n");
  ReplayReliefOperations(true);
  ASSERT_EQ(ErrorCode, 0);
  Put("BEFORE.TMR", Get("RELAR0.TMR"));
  PutRecords(kScratchStoreName, replaytest::Square(5, 5, 20));
  Script(ClickWorld(5, 20) + ClickCapsRow(kOkRow));
  GenerateScatteredShapesRelief(1);
  ASSERT_EQ(ErrorCode, 0);
  ASSERT_EQ(LineOf(2).substr(0, 7), "STREUF ");
  EXPECT_TRUE(CapsMatch(kRelAdd));
  const std::string made = Get("RELAR0.TMR");
  const auto dropCopies = [&] {
    for (const char* copy : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"}) std::remove((dir_ / copy).c_str());
  };
  ReplayReliefOperations(true);
  EXPECT_TRUE(Get("RELAR0.TMR").substr(128) == made.substr(128)) << "the recompute lost the caps";
  dropCopies();
  ReplayReliefOperations(true);
  EXPECT_TRUE(Get("RELAR0.TMR").substr(128) == made.substr(128)) << "the caps computed without their copy differ";
  // A sand operation after the caps, over a part of them.
  TRecs list = Records(replaytest::kListName);
  const TRecs after = replaytest::Square(10, 8, 12, -1003);
  list.insert(list.end(), after.begin(), after.end());
  PutRecords(replaytest::kListName, list);
  Put(kPropertyStoreName, Get(kPropertyStoreName) + "#000003\r\nSAND__ 0.150 0.000 1.000 4.000\r\n");
  ReplayReliefOperations(true);
  ASSERT_EQ(ErrorCode, 0);
  const std::string three = Get("RELAR0.TMR");
  EXPECT_FALSE(three.substr(128) == made.substr(128)) << "the third operation raised nothing";
  dropCopies();
  ReplayReliefOperations(true);
  EXPECT_TRUE(Get("RELAR0.TMR").substr(128) == three.substr(128));
}

// The replay takes the caps from the operation the recompute hands it (its
// contour records, and every record with the shapes' axes), not from the
// list file: with that file emptied since, and without the kept copy, the
// same caps come back.
TEST_F(ScatteredCaps, TheReplayStampsTheCapsOfTheHandedOperation) {
  PutFlatRelief();
  MakeCapsOperation();
  ASSERT_EQ(ErrorCode, 0);
  const TRecs shapes = Records(kShapeListName);
  ASSERT_FALSE(shapes.empty());
  TRecs whole = Records(replaytest::kListName);
  ASSERT_GT(whole.size(), 5u);
  TRecs contours;
  for (const TVectorRecord& r : whole)
    if (r.type != 18) contours.push_back(r);
  ASSERT_LT(contours.size(), whole.size()) << "the axes are no contour records";
  ExpectReplayRemakes(ReplayScatteredCapsOperation, [&] {
    Put(replaytest::kListName, "");
    Put(kShapeListName, "");
    HandReplayedContours(contours, &whole);
    return true;
  });
  DropReplayedContours();
  EXPECT_TRUE(replaytest::RecordBytes(Records(kShapeListName)) == replaytest::RecordBytes(shapes))
      << "the shape list split off the handed operation";
  const TRecs store = Records(kVectorStoreName);
  ASSERT_EQ(store.size(), 5u) << "the contours stay in the store";
  EXPECT_EQ(store[0].z, -1001.0f);
}

// An edit of the mode keeps the very caps; an edit of the extent places
// them anew (the next recompute stamps those), the contours unchanged.
TEST_F(ScatteredCaps, AnEditKeepsTheCapsOrPlacesThemAnew) {
  PutFlatRelief();
  MakeCapsOperation();
  ASSERT_EQ(ErrorCode, 0);
  const std::string list = Get(replaytest::kListName);
  const TRecs shapes = ShapeListOf(0);
  ASSERT_FALSE(shapes.empty());
  // The second mode row is mode 5.
  TScatteredCapsParams stored;
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickCapsRow(kCapsModeRows + 1, stored, true) + ClickCapsRow(kOkRow, stored, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "STREUF 0.100 0.200 1.000 3.000 0.000 2.000 5.000");
  EXPECT_TRUE(Get(replaytest::kListName) == list) << "the caps and their contours as they were";
  EXPECT_FALSE(Exists("RO000001.TMR")) << "the edit drops the copy";
  // The extent typed to 2.
  stored.mode = 5;
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickCapsRow(kCapsExtentRow, stored, true) + "text 2\nkey Enter\n" + ClickCapsRow(kOkRow, stored, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "STREUF 0.100 0.200 2.000 3.000 0.000 2.000 5.000");
  const TRecs placed = ShapeListOf(0);
  ASSERT_FALSE(placed.empty());
  EXPECT_NE(replaytest::RecordBytes(placed), replaytest::RecordBytes(shapes));
  const TRecs now = Records(replaytest::kListName);
  ASSERT_GT(now.size(), 5u);
  EXPECT_EQ(replaytest::RecordBytes(TRecs(now.begin(), now.begin() + 5)), list.substr(0, 5 * 13)) << "its contours";
  EXPECT_EQ(now[5].z, kSecondPartMarkZ);
  // The recompute stamps the caps placed by the edit.
  PutRecords(kShapeListName, placed);
  ReplayReliefOperations(true);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_TRUE(CapsMatch(5));
}

// A list of the older form: the caps' contours and shape list as plain
// contours, no line. It recomputes as before: passed over, nothing raised.
TEST_F(ScatteredCaps, AnOlderListWithoutTheKindStillRecomputes) {
  PutFlatRelief();
  const TRecs old = replaytest::Join({replaytest::Square(5, 5, 20), Shape(10, 10, 1, 3, 3, 0)});
  PutRecords(replaytest::kListName, old);
  ReplayReliefOperations(true);
  EXPECT_EQ(Get("RELAR0.TMR").substr(128), before_.substr(128));
  EXPECT_EQ(Records(replaytest::kListName).size(), old.size());
}

}  // namespace

}  // namespace scattered_caps_test
