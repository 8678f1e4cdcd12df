// Sorting a layer into closed and open contours draws each contour in the
// colour of the layer it goes to, as it is written; an Esc keeps and shows
// what was written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "model/model_hooks.h"
#include "platform/backend.h"
#include "view/contour_area_fixtures.h"
#include "view/contour_sorting.h"

namespace sorted_contour_colours_test {

namespace {

using areatest::ContourAreaScreen;
using areatest::Join;
using areatest::Rec;
using areatest::Rect;
using areatest::TRecs;

constexpr int16_t kClosedColour = 12;  // red in the test palette
constexpr int16_t kOpenColour = 9;     // blue

// A colour record of the contour after it: green, its RGB in z's bytes.
TVectorRecord GreenColourRecord() {
  TVectorRecord r = Rec(kRecToolColour, 0, 0);
  const uint32_t rgb = 0x00FF00;
  std::memcpy(&r.z, &rgb, sizeof rgb);
  return r;
}

// The screen pixel of world point (x, y) at 2 pixels per mm.
uint32_t WorldPixel(double x, double y) {
  return viewtest::PixelAt(DrawingArea.x1 + int(x * 2), DrawingArea.y2 - int(y * 2));
}
// Pixels of the colour inside the world rectangle.
int WorldCount(double x1, double y1, double x2, double y2, int16_t colour) {
  return viewtest::CountPixels(DrawingArea.x1 + int(x1 * 2), DrawingArea.y2 - int(y2 * 2), DrawingArea.x1 + int(x2 * 2),
                               DrawingArea.y2 - int(y1 * 2), viewtest::ColourOf(colour));
}

TRecs ReadLayer(const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  return records;
}

// Both roads: the copy of points and the split of whole contours.
struct TRoad {
  const char* what;
  bool whole;
};
constexpr TRoad kRoads[] = {{"copy of the points", false}, {"split of whole contours", true}};

bool RunRoad(const TRoad& road) {
  if (!road.whole) return SortContoursByClosure("IN.TMP", "CL.TMP", kClosedColour, "OP.TMP", kOpenColour);
  bool abort = false;
  SplitClosedAndOpenContours(abort, "IN.TMP", "CL.TMP", kClosedColour, "OP.TMP", kOpenColour);
  return !abort;
}

// A square (20 x 20 mm at 10, 10) whose own colour record says green, and an
// open line at y = 10 from x = 50 to 80.
TEST(SortedContourColours, TheSquareTakesTheClosedLayersColourAndTheLineTheOpenOnes) {
  for (const TRoad& road : kRoads) {
    SCOPED_TRACE(road.what);
    ContourAreaScreen screen;
    const TRecs file = Join({{GreenColourRecord()},
                             Rect(10, 10, 30, 30),
                             {Rec(kRecContourStart, 50, 10), Rec(kRecLinePoint, 80, 10)}});
    ASSERT_TRUE(WriteVectorRecords("IN.TMP", file.data(), file.size(), false));
    ASSERT_TRUE(RunRoad(road));
    ASSERT_EQ(ReadLayer("CL.TMP").size() >= 5, true);
    ASSERT_EQ(ReadLayer("OP.TMP").size() >= 2, true);

    EXPECT_EQ(WorldPixel(20, 10), viewtest::ColourOf(kClosedColour)) << "the square's lower edge";
    EXPECT_EQ(WorldPixel(30, 20), viewtest::ColourOf(kClosedColour)) << "the square's right edge";
    EXPECT_EQ(WorldPixel(65, 10), viewtest::ColourOf(kOpenColour)) << "the line";
    EXPECT_EQ(WorldCount(5, 5, 35, 35, kOpenColour), 0) << "nothing of the square in the open colour";
    EXPECT_EQ(WorldCount(45, 5, 85, 15, kClosedColour), 0) << "nothing of the line in the closed colour";
    EXPECT_GT(WorldCount(5, 5, 35, 35, kClosedColour), 4 * 2 * 20 - 8) << "the whole square";
    EXPECT_GT(WorldCount(45, 5, 85, 15, kOpenColour), 2 * 30 - 4) << "the whole line";
  }
}

uint8_t EscapeAsked() { return 1; }

// Esc is asked every 5000 records: the square and the line and a long open
// zigzag behind them are sorted before it, the second square after it is
// neither written nor drawn, and message 8 says the copy stopped.
TEST(SortedContourColours, EscapeMidwayKeepsAndShowsWhatWasWrittenAndTellsMessage8) {
  ContourAreaScreen screen("key Enter\n");
  TRecs zigzag{Rec(kRecContourStart, 0, 50)};
  for (int i = 1; i < 5001; ++i) zigzag.push_back(Rec(kRecLinePoint, 0.01 * i, 50 + (i % 2)));
  const TRecs line = {Rec(kRecContourStart, 50, 10), Rec(kRecLinePoint, 80, 10)};
  const TRecs file = Join({Rect(10, 10, 30, 30), line, zigzag, Rect(60, 40, 80, 60)});
  ASSERT_TRUE(WriteVectorRecords("IN.TMP", file.data(), file.size(), false));
  uint8_t (*const kept)() = ModelUiDoor.checkEscape;
  ModelUiDoor.checkEscape = EscapeAsked;
  const bool done = SortContoursByClosure("IN.TMP", "CL.TMP", kClosedColour, "OP.TMP", kOpenColour);
  ModelUiDoor.checkEscape = kept;
  EXPECT_FALSE(done);

  EXPECT_EQ(ReadLayer("CL.TMP").size(), 5u) << "the first square only";
  EXPECT_EQ(ReadLayer("OP.TMP").size(), line.size() + zigzag.size());
  EXPECT_EQ(WorldPixel(20, 10), viewtest::ColourOf(kClosedColour));
  EXPECT_EQ(WorldPixel(65, 10), viewtest::ColourOf(kOpenColour));
  EXPECT_EQ(WorldCount(55, 35, 85, 65, kClosedColour), 0) << "the square after the Esc is not drawn";
  // The unit tests' window keeps the DOS bytes, which the transcript reads
  // as the Windows code page.
  const std::string text = plat::wnd::Utf8FromWin(MessageNumberText(8));
  ASSERT_FALSE(text.empty());
  EXPECT_NE(screen.Transcript().find("|" + text + "|"), std::string::npos) << screen.Transcript();
}

}  // namespace

}  // namespace sorted_contour_colours_test
