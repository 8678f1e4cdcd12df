// Saving the selection about a reference point: the candidates of the
// extents, the shifted copy with or without path headers, and the command
// through the popup, the point choice and the save dialog.
#include "cad/reference_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "contour_edit_screen.h"
#include "geometry_test_support.h"
#include "model/vector_store.h"
#include "support/arc_sampler_settings.h"

namespace reference_save_test {

namespace {

namespace fs = std::filesystem;
using edittest::TEditScreen;
using geomtest::Rec;

// Sides of 20 by 10 with the centre at (20, 15). The literal numbers in the tests below are worked
// out from these corners, so a change here has to be carried into each of them.
const std::vector<TVectorRecord> kRectangle = geomtest::Closed({{10, 10}, {30, 10}, {30, 20}, {10, 20}});

TEST(ReferenceScan, NineCandidatesNumberedLikeAKeypad) {
  TReferenceScan scan;
  ASSERT_TRUE(ScanReferenceRecords(kRectangle, scan));
  // Kind 3 stands for a plain selection, whose copy drops path headers; tool records or 3D points
  // give kind 2, which keeps them.
  EXPECT_EQ(scan.kind, 3);
  // Rows run from the top down and each row from left to right, so index 4 is the centre and index
  // 6 the lower-left corner. Other tests here rely on index 4 being the centre.
  const float want[9][2] = {{10, 20}, {20, 20}, {30, 20}, {10, 15}, {20, 15}, {30, 15}, {10, 10}, {20, 10}, {30, 10}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(float(scan.candidates[i].x), want[i][0]) << i;
    EXPECT_EQ(float(scan.candidates[i].y), want[i][1]) << i;
  }
  // (21, 14) is about 1.4 from the centre (20, 15) and far from the rest; (0, 0) lies outside the
  // rectangle and still gets its nearest corner, (10, 10).
  EXPECT_EQ(NearestReferenceCandidate(scan, 21, 14), 4);
  EXPECT_EQ(NearestReferenceCandidate(scan, 0, 0), 6);
  // The scan fails when both width and height are zero. One of them is enough: the next case has
  // width 0 but height 4.
  EXPECT_FALSE(ScanReferenceRecords({Rec(11, 5, 5), Rec(10, 5, 5)}, scan)) << "a single point has no extent";
  EXPECT_TRUE(ScanReferenceRecords({Rec(11, 5, 5), Rec(10, 5, 9)}, scan)) << "a vertical line has a height";
  EXPECT_FALSE(ScanReferenceRecords({}, scan));
}

TEST(ReferenceScan, KindAndHeadersOfTheCopy) {
  std::vector<TVectorRecord> tools = {Rec(150, 1, 2, 3), Rec(1, 4, 5, 6)};
  tools.insert(tools.end(), kRectangle.begin(), kRectangle.end());
  std::vector<TVectorRecord> spatial = kRectangle;
  // One point of type 12 is enough to make the whole selection kind 2. The number of records
  // written is the same as for a plain one, so the kind is what tells the two cases apart.
  spatial[1] = Rec(12, 30, 10, -1);
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    int kind;
    size_t written;
  } cases[] = {
      {"plain", kRectangle, 3, kRectangle.size()},
      {"tool records", tools, 2, tools.size()},
      {"3D points", spatial, 2, spatial.size()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TReferenceScan scan;
    ASSERT_TRUE(ScanReferenceRecords(c.records, scan));
    EXPECT_EQ(scan.kind, c.kind);
    // Candidate 4 must be (20, 15) in all three cases. The tool record at (1, 2) and the header at
    // (4, 5) may not widen the extent: with the header's x counted, the centre would move to x =
    // 17.
    const std::vector<TVectorRecord> copy = BuildReferencedCopy(c.records, scan.kind, scan.candidates[4]);
    ASSERT_EQ(copy.size(), c.written);
    for (const TVectorRecord& r : copy) {
      if (r.type == 150) {
        EXPECT_EQ(float(r.x), 1.0f) << "tool records keep their values";
        continue;
      }
      // The shifted header ends at (-16, -10), outside the bounds checked below for path points,
      // so it is compared by itself and skipped.
      if (r.type == 1) {
        EXPECT_EQ(float(r.x), 4.0f - 20.0f) << "the header's extent corner moves with its path";
        EXPECT_EQ(float(r.y), 5.0f - 15.0f);
        continue;
      }
      EXPECT_GE(float(r.x), -10.0f);
      EXPECT_LE(float(r.x), 10.0f);
      EXPECT_GE(float(r.y), -5.0f);
      EXPECT_LE(float(r.y), 5.0f);
    }
  }
  // A plain selection holding a stray header is written without it.
  std::vector<TVectorRecord> stray = kRectangle;
  // The kind is passed by hand as 3 and the reference is the origin, so the size shows the header
  // dropped and nothing else lost.
  stray.insert(stray.begin(), Rec(1, 0, 0));
  EXPECT_EQ(BuildReferencedCopy(stray, 3, TPointRecord{10, 0, 0}).size(), kRectangle.size());
}

// A selection's extent takes its arcs and curves in: a circle in record
// form has its full extent (not the one point it starts at), a slot with a
// round end reaches as far as the arc bulges.
TEST(ReferenceScan, ArcsAndCurvesWidenTheExtent) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    // Bounds of the true curve. The circle's line points both lie at (15, 0), which alone would
    // have no extent and fail the scan. The slot's arc starts at (10, 0) with radius 5 and angle
    // -90 degrees, so its centre is (10, 5) and it reaches x = 15, while its end points stop at x
    // = 10.
    float minX, minY, maxX, maxY;
  } cases[] = {
      {"circle in record form about (10, 0)",
       {Rec(11, 15, 0), Rec(20, 5, 5, -1), Rec(21, 0, 6.2831855f, 0), Rec(10, 15, 0)}, 5, -5, 15, 5},
      {"slot with a round end",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, -1.5707964f, 3.1415927f), Rec(10, 0, 10), Rec(10, 0, 0)}, 0, 0, 15,
       10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TReferenceScan scan;
    ASSERT_TRUE(ScanReferenceRecords(c.records, scan));
    EXPECT_EQ(scan.kind, 3);
    EXPECT_NEAR(float(scan.minX), c.minX, 0.02f);
    EXPECT_NEAR(float(scan.minY), c.minY, 0.02f);
    EXPECT_NEAR(float(scan.maxX), c.maxX, 0.02f);
    EXPECT_NEAR(float(scan.maxY), c.maxY, 0.02f);
  }
}

// Every record that holds a position moves with the points: an arc's centre,
// the points of a Bezier, a curve through points or a builder curve; an arc
// from the current point holds a radius and angles and stays.
TEST(ReferenceScan, CurvesMoveWithTheirPoints) {
  const std::vector<TVectorRecord> records = {
      Rec(11, 10, 10),   Rec(10, 30, 10),   Rec(19, 30, 15, 1), Rec(10, 30, 20), Rec(13, 5, 0, 3.14159f),
      Rec(14, 12, 22),   Rec(15, 14, 24),   Rec(16, 16, 20),    Rec(17, 16, 20), Rec(18, 13, 18),
      Rec(17, 10, 20),   Rec(25, 11, 19),   Rec(26, 10, 20),    Rec(27, 10, 10), Rec(10, 10, 20),
  };
  TReferenceScan scan;
  ASSERT_TRUE(ScanReferenceRecords(records, scan));
  const std::vector<TVectorRecord> copy = BuildReferencedCopy(records, scan.kind, TPointRecord{kRecLinePoint, 20, 15});
  ASSERT_EQ(copy.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i) + " type " + std::to_string(records[i].type));
    // Type 13 holds a radius in x and a start angle in y; subtracting the reference point would
    // turn radius 5 into -15.
    const bool moves = records[i].type != 13;
    EXPECT_EQ(float(copy[i].x), float(records[i].x) - (moves ? 20.0f : 0.0f));
    EXPECT_EQ(float(copy[i].y), float(records[i].y) - (moves ? 15.0f : 0.0f));
    // z is never shifted, because in these records it can carry something other than a position,
    // such as the sweep angle of type 13.
    EXPECT_EQ(float(copy[i].z), float(records[i].z));
  }
}

// Builds a mouse move from the click text, so that screen coordinates are converted in one place.
// The five letters of "click" are replaced and the last word, the button, is cut off; this needs
// Click to return a single line of that form.
std::string Move(double x, double y) {
  std::string click = TEditScreen::Click(x, y);
  click.replace(0, 5, "move");
  return click.substr(0, click.rfind(' ')) + "\n";
}

// The written file (any name ending in .h2r or .lg1), empty when none.
std::vector<TVectorRecord> WrittenFile(const TEditScreen& screen) {
  // Directory iteration has no fixed order, so the result is definite as long as a single file
  // matches. A file without records gives the same empty result as no file.
  for (const fs::directory_entry& e : fs::directory_iterator(screen.Dir())) {
    std::string ext = e.path().extension().string();
    // Lower-casing makes the match independent of the case the save uses. The unsigned char
    // parameter matters because tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    if (ext == ".h2r" || ext == ".lg1") return geomtest::ReadRaw(e.path().string());
  }
  return {};
}

TEST(SaveWithReferencePoint, TheChosenPointBecomesTheOrigin) {
  struct TCase {
    const char* what;
    std::string (*choose)();  // made once the screen places the clicks
    // Expected bounds of the written file: the rectangle less the chosen point. Typed (5, 5) turns
    // 10..30 by 10..20 into 5..25 by 5..15.
    float minX, minY, maxX, maxY;
  } cases[] = {
      {"the centre candidate", [] { return "key Enter\n" + Move(21, 14) + TEditScreen::Click(21, 14); }, -10, -5, 10,
       5},
      {"typed coordinates win over the candidate",
       [] { return "key Enter\n" + Move(21, 14) + "text 5 5\n" + TEditScreen::Click(21, 14); }, 5, 5, 25, 15},
      {"the lower-left corner when nothing was chosen", [] { return std::string(); }, 0, 0, 20, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to exist before c.choose() runs, since the clicks are worked out from its layout.
    TEditScreen screen({});
    geomtest::WriteRaw(kVectorStoreName, kRectangle);
    // The selection is a file plus this flag, and the test sets both by hand as a preceding
    // selection would have.
    StoreHoldsData = 1;
    // The choice's own Enter opens the point choice from the popup; the two Downs and Enter then
    // lead to the save dialog, where the name is typed. An empty choice goes straight to saving.
    uitest::NewScript(screen, c.choose() + "key Down\nkey Down\nkey Enter\ntext Bezug\nkey Enter\n");
    RunSaveWithReferencePoint();
    const std::vector<TVectorRecord> out = WrittenFile(screen);
    ASSERT_EQ(out.size(), kRectangle.size());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TVectorRecord& r : out) {
      minX = std::min(minX, float(r.x));
      minY = std::min(minY, float(r.y));
      maxX = std::max(maxX, float(r.x));
      maxY = std::max(maxY, float(r.y));
    }
    // Exact comparison works because all the coordinates are whole numbers, which float holds and
    // subtracts without rounding.
    EXPECT_EQ(minX, c.minX);
    EXPECT_EQ(minY, c.minY);
    EXPECT_EQ(maxX, c.maxX);
    EXPECT_EQ(maxY, c.maxY);
    const std::vector<TVectorRecord> store = geomtest::ReadRaw(kVectorStoreName);
    ASSERT_EQ(store.size(), kRectangle.size());
    EXPECT_EQ(float(store[0].x), 10.0f) << "the drawing does not move";
    EXPECT_EQ(StoreHoldsData, 1);
  }
}

TEST(SaveWithReferencePoint, ACancelledDialogOrAnEmptyStoreWritesNothing) {
  TEditScreen screen({});
  geomtest::WriteRaw(kVectorStoreName, kRectangle);
  StoreHoldsData = 1;
  // The same keys as a real save up to the dialog, then Esc in place of the name.
  uitest::NewScript(screen, "key Down\nkey Down\nkey Enter\nkey Esc\n");
  RunSaveWithReferencePoint();
  EXPECT_TRUE(WrittenFile(screen).empty());
  geomtest::WriteRaw(kVectorStoreName, {});
  // File and flag are cleared together, so the command meets a consistent empty selection; the
  // scripted Enter is there for the message it shows.
  StoreHoldsData = 0;
  uitest::NewScript(screen, "key Enter\n");
  RunSaveWithReferencePoint();
  // Matches the message's wording, so a changed text has to be changed here too.
  EXPECT_NE(screen.ReadFile("transcript.txt").find("Nichts zu bearbeiten"), std::string::npos);
}

}  // namespace

}  // namespace reference_save_test
