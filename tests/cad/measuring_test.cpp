// Point information and the measuring line: the read-out texts, the
// distances to the layout area, the padding that keeps a shorter text from
// leaving characters behind, and the nearest-search adapters by their
// data-model names.
#include "cad/measuring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cad/contour_editing.h"
#include "cad/point_entry.h"
#include "support/store_test_support.h"

namespace {

// The record is zeroed first, so fields not set here cannot bring chance values into a comparison.
TVectorRecord P(float x, float y, float z = 0) {
  TVectorRecord r{};
  r.type = kRecLinePoint;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

// The order is fixed: distance from the minimum x, from the minimum y, to the maximum x, to the
// maximum y.
const std::string kLabels[4] = {"Lin", "Unt", "Rec", "Obe"};

// For the point (0.5, 4) the line gives 0.5 + 10 = 10.5, 4 - 5 = -1, 90 - 0.5 = 89.5 and 55 - 4 =
// 51. The sign is kept, so a point outside the area shows a negative distance.
TEST(MeasuringTest, LayoutDistancesAreZeroAtTheMinimumCorner) {
  TExtentsPair layout{};
  layout.minCorner = TPointRecord{kRecMinCorner, -10, 5};
  layout.maxCorner = TPointRecord{kRecMaxCorner, 90, 55};
  struct TCase {
    TVectorRecord p;
    const char* want;
  } cases[] = {
      {P(-10, 5), "Lin=0.0000 Unt=0.0000 Rec=100.0000 Obe=50.0000"},
      {P(90, 55), "Lin=100.0000 Unt=50.0000 Rec=0.0000 Obe=0.0000"},
      {P(0.5f, 4), "Lin=10.5000 Unt=-1.0000 Rec=89.5000 Obe=51.0000"},  // below the area: negative
  };
  for (const TCase& c : cases) EXPECT_EQ(BuildLayoutDistanceLine(c.p, layout, kLabels), c.want);
  EXPECT_EQ(BuildPointLine(P(1.5f, -2, 3.25f)), "X =1.5000  Y =-2.0000  Z =3.2500");
}

TEST(MeasuringTest, ShorterTextIsPaddedOverTheLongerOneShownBefore) {
  // Carries the length of the shown text from one call to the next; 0 means nothing is shown yet,
  // so the first text comes back without padding.
  size_t shown = 0;
  const std::string longText = FormatPointDelta(P(0, 0), P(-123.5f, -20));
  EXPECT_EQ(PadOverShownText(longText, shown), longText);
  EXPECT_EQ(shown, longText.size());
  const std::string shortText = FormatPointDelta(P(0, 0), P(1, 0));
  const std::string padded = PadOverShownText(shortText, shown);
  EXPECT_EQ(padded.size(), longText.size());
  EXPECT_EQ(padded.substr(0, shortText.size()), shortText);
  // Searching from the end of the short text finds nothing but blanks, so the padding covers the
  // old characters without adding others.
  EXPECT_EQ(padded.find_first_not_of(' ', shortText.size()), std::string::npos);
  // A longer text again sets the new length.
  EXPECT_EQ(PadOverShownText(longText + "1", shown), longText + "1");
  EXPECT_EQ(shown, longText.size() + 1);
}

// The functions under test take file names, so the records have to go through real files, written
// with Put and read back with Get.
class MeasuringFileTest : public storetest::StoreTest {};

TEST_F(MeasuringFileTest, NearestRecordComesWithItsHeight) {
  Put("A.TMP", {storetest::Rec(kRecContourStart, 0, 0), storetest::Rec(kRec3DPoint, 10, 0, 4.5f),
                storetest::Rec(kRecLinePoint, 10, 10)});
  // Only the position matters on the way in; the call overwrites the record with the one found.
  // From (9,1) the point (10,0) is about 1.4 away and the other two about 9.1, so index 1, counted
  // from zero, wins.
  TVectorRecord r = P(9, 1);
  int32_t index = -1;
  FindNearestVectorRecord("A.TMP", r, index, 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(r.type, kRec3DPoint);
  EXPECT_EQ(float(r.z), 4.5f);
}

// The distance is |dx| + |dy| to an end of a contour, and the type returned tells which end was
// nearest. With no end inside the limit it is 0 and nothing moves.
TEST_F(MeasuringFileTest, ContourByNearestEndMovesWithinTheLimitOnly) {
  const storetest::TRecs first = {storetest::Rec(kRecContourStart, 0, 0), storetest::Rec(kRecLinePoint, 10, 0)};
  const storetest::TRecs second = {storetest::Rec(kRecContourStart, 20, 0), storetest::Rec(kRecLinePoint, 30, 5)};
  Put("S.TMP", storetest::Join({first, second}));
  uint8_t type = 0;
  MoveContourByNearestEndManhattan("S.TMP", "D.TMP", TPointRecord{0, 31, 6}, type, 1.0);
  EXPECT_EQ(type, 0) << "|dx| + |dy| = 2 is beyond the limit";
  // Now 0.5 + 0.4 = 0.9 from the end (30,5), inside the limit of 1. The whole contour leaves the
  // source file, and the other one must stay there unchanged.
  MoveContourByNearestEndManhattan("S.TMP", "D.TMP", TPointRecord{0, 30.5f, 5.4f}, type, 1.0);
  EXPECT_EQ(type, kRecLinePoint);
  EXPECT_TRUE(storetest::SameRecords(Get("D.TMP"), second));
  EXPECT_TRUE(storetest::SameRecords(Get("S.TMP"), first));
  // Here 0.2 + 0.2 = 0.4 from the start (0,0), so the type is that of a contour start, and the
  // last contour leaves the source empty.
  MoveContourByNearestEndManhattan("S.TMP", "D.TMP", TPointRecord{0, 0.2f, 0.2f}, type, 1.0);
  EXPECT_EQ(type, kRecContourStart);
  EXPECT_TRUE(Get("S.TMP").empty());
}

}  // namespace

#include "construction_screen.h"
#include "frame/param_file.h"

namespace measuring_test {

namespace {

// Reads a float from parameter block 0 at a byte offset. It is copied with memcpy because the
// offset need not be aligned; offset + 4 must not pass the 153 bytes.
float BlockFloat(int offset) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  float v = 0;
  std::memcpy(&v, block + offset, 4);
  return v;
}

TEST(MeasuringCommandTest, LeftClickMakesTheClickedPositionTheReference) {
  cadtest::TLineScreen screen;
  if (ParamImage == nullptr) LoadParamFile();
  uitest::UseTwoPixelWorldView();  // the loaded settings keep the test view
  // Grid and catch radius are off, so nothing but the click itself decides the reference.
  GridSnapOn = 0;
  SnapRadius = 0;
  // A vertex near the click that a click without Shift must not snap to.
  screen.Write(GetCurrentLayerFileName(), {cadtest::Rec(kRecContourStart, 21, 11), cadtest::Rec(kRecLinePoint, 40, 11)});
  // The left click sets the reference and the right click ends the command. The second click lies
  // elsewhere, at (50,50), so a reference taken from it would show.
  uitest::Script(screen, "wait 3\n" + cadtest::TLineScreen::Click(20, 10) + "wait 5\n" +
                             cadtest::TLineScreen::Click(50, 50, "right") + "wait 5\n");
  RunMeasureCommand();
  // Compared with the world position of the clicked pixel, not with 20 itself, since a click falls
  // on whole pixels. The y value stands 4 bytes behind x.
  EXPECT_FLOAT_EQ(BlockFloat(kMeasureReferenceOffset), float(cadtest::TLineScreen::WorldX(20)));
  EXPECT_FLOAT_EQ(BlockFloat(kMeasureReferenceOffset + 4), float(cadtest::TLineScreen::WorldY(10)));
}

}  // namespace

}  // namespace measuring_test
