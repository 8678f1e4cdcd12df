// The inclined plane: its property line (the eleventh field, a mode beyond
// a byte, missing values), the three-point plane and the four-point surface
// against numpy (check_surfaces.py), the refusals (302, the fixed text of
// a store of three records) that leave the relief as it was, spans whose
// crossings round to one cell, the relative points that follow the
// contours, the dialog reached through the kind table with its second
// argument (a new operation accepted inactive stored uncomputed), the edit
// and the replay.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/inclined_plane.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"

namespace inclined_plane_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);

TInclinedPlaneParams Points(std::initializer_list<std::array<float, 3>> points) {
  TInclinedPlaneParams p{};
  int k = 0;
  for (const auto& q : points) p.p[k++] = TVectorRecord{kRecLinePoint, q[0], q[1], q[2]};
  return p;
}

class InclinedPlane : public replaytest::KeptReliefWindow<> {
 protected:
  // check_surfaces.py on the relief after one surface of the store's contours.
  ::testing::AssertionResult SurfaceMatches(const std::string& store, const TInclinedPlaneParams& p, int mode,
                                            bool four, const std::string& before = "BEFORE.TMR") const {
    std::vector<std::string> args = {four ? "plane4" : "plane3", HostOf("RELAR0.TMR"),
                                     before == "0" ? "0" : HostOf(before), HostOf(store), std::to_string(mode)};
    for (int k = 0; k < (four ? 4 : 3); ++k) {
      const float x = p.p[k].x, y = p.p[k].y, z = p.p[k].z;
      for (float v : {x, y, z}) args.push_back(std::to_string(v));
    }
    return replaytest::CheckerPasses("check_surfaces.py", args);
  }
  void PutStore(const std::string& text) const { Put(kPropertyStoreName, text); }
  // A stored operation 1 with the line's values after the keyword.
  void PutStoredOperation(const std::string& values) {
    TRecs chain = kSquare;
    chain[0].z = -1001;
    PutRecords(replaytest::kListName, chain);
    PutStore("#000001\r\nSCHR\x8EG " + values + "\r\n");
  }
  // A click on row (1-based) of the plane's popup as a new operation shows
  // it for the square.
  static std::string ClickPlaneRow(int row, bool threePoints = true) {
    TPopupList list;
    BeginGeneratorPopup(InclinedPlaneKind(threePoints), list);
    // The own rows have the widths of the square's default points.
    for (int k = 1; k <= 10; ++k) SetGeneratorRow(list, k, "P1= 25.00/  25.00", "PPosEingabe");
    TGeneratorRun run;
    EndGeneratorPopup(InclinedPlaneKind(threePoints), run, list);
    const TPopupLayout layout = LayOutPopupList(list, 21, 2);
    const int x = layout.left + 40, y = layout.top + 4 + 24 + (row - 1) * 21 + 10;
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nclick " + at + " left\n";
  }
  static constexpr int kActiveRow = 18;
  static constexpr int kOkRow = 19;

};

TEST_F(InclinedPlane, PropertyLineRoundTripAndReaderCases) {
  PutRecords(kVectorStoreName, kSquare);
  const TInclinedPlaneParams p = Points({{5, 25, 0}, {25, 25, 2.5f}, {5, 5, -10000}, {25, 5, 0.125f}});
  ASSERT_TRUE(WriteInclinedPlaneParams(kVectorStoreName, p, 133, 'r'));
  EXPECT_EQ(LineOf(1), "SCHR\x8EG 5 25 0 25 25 2.5 5 5 -10000 133 r 25 5 0.125");
  TInclinedPlaneParams q{};
  uint8_t mode = 0;
  char letter = 'a';
  ReadInclinedPlaneParams(1, q, mode, letter);
  EXPECT_EQ(std::memcmp(&q, &p, sizeof p), 0);
  EXPECT_EQ(mode, 133);
  EXPECT_EQ(letter, 'r');

  const struct {
    const char* line;
    int mode;
    char letter;
    float z3, x4;
  } cases[] = {
      {"", 4, 'x', 0, 0},                                            // no line: zero, add, letter left
      {"SCHR\x8EG 1 2 3 4 5 6 7 8 9 300 r 10 11 12", 0, 'r', 9, 10},  // a mode beyond a byte reads 0
      {"SCHR\x8EG 1 2 3 4 5 6 7 8 9 4 rel 10", 4, 'r', 9, 10},        // a word starting with r
      {"SCHR\x8EG 1 2 3 4 5 6 7 8 9 4 x 10", 4, 'a', 9, 10},          // any other word
      {"SCHR\x8EG 1 2 3 4 5 6 7 8 9 4 R 10", 4, 'a', 9, 10},          // (the letter is lower case)
      {"SCHR\x8EG 1 2 3 4 5 6 7 8", 0, 'a', 0, 0},                    // short: missing values 0, no word
      {"KOZYLI \"A.PLI\" 1 2 3 4 5 6", 4, 'x', 0, 0},                 // another kind's line
  };
  for (const auto& c : cases) {
    PutStore(std::string("#000001\r\n") + c.line + "\r\n");
    TInclinedPlaneParams r{};
    uint8_t m = 99;
    char l = 'x';
    ReadInclinedPlaneParams(1, r, m, l);
    EXPECT_EQ(+m, c.mode) << c.line;
    EXPECT_EQ(l, c.letter) << c.line;
    const float z3 = r.p[2].z, x4 = r.p[3].x;
    EXPECT_EQ(z3, c.z3) << c.line;
    EXPECT_EQ(x4, c.x4) << c.line;
  }
}

TEST_F(InclinedPlane, ThreePointPlaneMatchesNumpy) {
  const struct {
    TInclinedPlaneParams p;
    int mode;
  } cases[] = {
      {Points({{5, 25, 0}, {25, 25, 2}, {5, 5, 1}}), kRelAdd},
      {Points({{5, 25, 0}, {25, 25, 2}, {5, 5, 1}}), kRelCopy},
      {Points({{0, 0, 3}, {40, 10, 0.5f}, {10, 30, -1}}), kRelMax},     // points off the contours
      {Points({{60, 0, 1}, {70, 10, 2}, {65, 30, 0}}), kRelCopy},       // all right of the relief
  };
  PutRecords(kVectorStoreName, kSquare);
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    ComputeInclinedPlane3Points(c.p, uint8_t(c.mode), 'a', false);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(MessageBoxes(), 0) << Transcript();
    EXPECT_TRUE(SurfaceMatches(kVectorStoreName, c.p, c.mode, false)) << "mode " << c.mode;
  }
}

TEST_F(InclinedPlane, AHeightBelowMinus9999TakesTheReliefsHeight) {
  // The relief holds 2 mm everywhere: the point without height is at 2.
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(200); }));
  Put("BEFORE.TMR", Get("RELAR0.TMR"));
  PutRecords(kVectorStoreName, kSquare);
  ComputeInclinedPlane3Points(Points({{5, 25, -10000}, {25, 25, 0}, {5, 5, 0}}), kRelCopy, 'a', false);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_TRUE(SurfaceMatches(kVectorStoreName, Points({{5, 25, 2}, {25, 25, 0}, {5, 5, 0}}), kRelCopy, false));
  // Exactly -9999 is a height like any other; below it the relief's.
  Put("RELAR0.TMR", Get("BEFORE.TMR"));
  TInclinedPlaneParams p = Points({{5, 25, -9999}, {25, 25, -9999.5f}, {5, 5, -10000}});
  PrepareInclinedPlanePoints(p, 'a', TExtentsPair{}, 3);
  const float z1 = p.p[0].z, z2 = p.p[1].z, z3 = p.p[2].z;
  EXPECT_EQ(z1, -9999.0f);
  EXPECT_NEAR(z2, 2.0f, 1e-4);
  EXPECT_NEAR(z3, 2.0f, 1e-4);
}

TEST_F(InclinedPlane, RefusalsLeaveTheReliefAsItWas) {
  const struct {
    TRecs store;
    TInclinedPlaneParams p;
    bool four;
    const char* shows;
  } cases[] = {
      {kSquare, Points({{5, 5, 0}, {15, 15, 1}, {25, 25, 2}}), false, "302"},        // on one line
      {kSquare, Points({{5, 5, 0}, {5.0005f, 5, 1}, {25, 25, 2}}), false, "302"},    // two within 0.001
      {kSquare, Points({{5, 5, 0}, {5, 25, 1}, {5, 15, 2}}), false, "302"},          // on a vertical line
      {TRecs(kSquare.begin(), kSquare.begin() + 3), Points({{5, 25, 0}, {25, 25, 2}, {5, 5, 1}}), false, "few"},
      {TRecs(kSquare.begin(), kSquare.begin() + 3), Points({{5, 25, 0}, {25, 25, 0}, {5, 5, 2}, {25, 5, 2}}),
       true, "few"},
      // Four corners with the top reversed, the bottom forwards and P4 below P1.
      {kSquare, Points({{25, 25, 0}, {5, 25, 0}, {5, 5, 2}, {25, 5, 2}}), true, "302"},
  };
  for (const auto& c : cases) {
    PutRecords(kVectorStoreName, c.store);
    Put("transcript.txt", "");
    Put("RELAR0.TMR", before_);
    Script("key Enter\n");
    if (c.four) ComputeInclinedPlane4Points(c.p, kRelAdd, 'a', false);
    else ComputeInclinedPlane3Points(c.p, kRelAdd, 'a', false);
    EXPECT_EQ(ErrorCode, 0) << c.shows;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << c.shows;
    EXPECT_FALSE(Exists("ROSICH.TMR")) << c.shows;
    if (std::string(c.shows) == "302") EXPECT_TRUE(Shows(302)) << Transcript();
    else EXPECT_NE(Transcript().find(kPlaneFewRecordsText), std::string::npos) << Transcript();
  }
}

TEST_F(InclinedPlane, FourPointSurfaceMatchesNumpy) {
  const struct {
    TInclinedPlaneParams p;
    int mode;
  } cases[] = {
      // The default corners: a ruled surface between the left and right sides.
      {Points({{5, 25, 0}, {25, 25, 0}, {5, 5, 2}, {25, 5, 2}}), kRelCopy},
      {Points({{5, 25, 0}, {25, 25, 1}, {5, 5, 2}, {25, 5, 0.5f}}), kRelAdd},
      // Slanted sides: up to four points a row, met beyond their ends.
      {Points({{3, 27, 0}, {22, 24, 1}, {8, 4, 2}, {28, 7, 0}}), kRelCopy},
  };
  PutRecords(kVectorStoreName, kSquare);
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    ComputeInclinedPlane4Points(c.p, uint8_t(c.mode), 'a', false);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(SurfaceMatches(kVectorStoreName, c.p, c.mode, true)) << "mode " << c.mode;
  }
}

TEST_F(InclinedPlane, FourPointHeightsAlongARow) {
  // The default rectangle at y = 15: the left side at x 5, z 1; the right at 25, z 1.5.
  const TInclinedPlaneParams p = Points({{5, 25, 0}, {25, 25, 1}, {5, 5, 2}, {25, 5, 2}});
  const std::vector<TPlaneSidePoint> points = FourPointSidePoints(p, 15, 20);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].x, 5);
  EXPECT_DOUBLE_EQ(points[0].z, 1);
  EXPECT_DOUBLE_EQ(points[1].x, 25);
  EXPECT_DOUBLE_EQ(points[1].z, 1.5);
  const struct {
    double x, z;
  } cells[] = {{5, 1}, {15, 1.25}, {25, 1.5}, {0, 0.875}, {35, 1.75}};  // extrapolated past both
  for (const auto& c : cells) EXPECT_NEAR(FourPointHeightAt(points, c.x), c.z, 1e-9) << c.x;
  EXPECT_TRUE(FourPointSidePoints(p, 15, 0).empty()) << "a span without extent";
  // Four sides meeting the row: interpolated between the neighbours of x.
  const std::vector<TPlaneSidePoint> four = {{0, 0}, {10, 1}, {20, 3}, {30, 3}};
  EXPECT_NEAR(FourPointHeightAt(four, 15), 2, 1e-9);
  EXPECT_NEAR(FourPointHeightAt(four, 25), 3, 1e-9);
  EXPECT_NEAR(FourPointHeightAt(four, 40), 3, 1e-9);
  EXPECT_NEAR(FourPointHeightAt(four, -10), -1, 1e-9);
}

// A span whose crossings round to one cell: none in three-point mode, that
// one cell in four-point mode.
TEST_F(InclinedPlane, ASpanOfOneCell) {
  const TRecs thin = {Rec(kRecContourStart, 10.1f, 5), Rec(kRecLinePoint, 10.3f, 5), Rec(kRecLinePoint, 10.3f, 25),
                      Rec(kRecLinePoint, 10.1f, 25), Rec(kRecLinePoint, 10.1f, 5)};
  PutRecords(kVectorStoreName, thin);
  const std::string zero = replaytest::ReliefBytes([](int, int) { return int16_t(0); });
  Put("RELAR0.TMR", zero);
  ComputeInclinedPlane3Points(Points({{5, 25, 1}, {25, 25, 1}, {5, 5, 1}}), kRelAdd, 'a', false);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR").substr(128), zero.substr(128));
  ComputeInclinedPlane4Points(Points({{5, 25, 1}, {25, 25, 1}, {5, 5, 1}, {25, 5, 1}}), kRelAdd, 'a', false);
  EXPECT_EQ(ErrorCode, 0);
  const std::string after = Get("RELAR0.TMR");
  ASSERT_EQ(after.size(), zero.size());
  for (int r = 0; r < replaytest::kRows; ++r)
    for (int c = 0; c < replaytest::kCols; ++c) {
      int16_t v = 0;
      std::memcpy(&v, after.data() + 128 + 2 * (r * replaytest::kCols + c), 2);
      const int y = replaytest::kRows - 1 - r;
      const bool inColumn = c == 10 && y >= 6 && y <= 24;
      if (inColumn) {
        EXPECT_EQ(v, 100) << "row " << y;
      } else if (c != 10) {
        EXPECT_EQ(v, 0) << "row " << y << " column " << c;
      }
    }
}

TEST_F(InclinedPlane, RelativePointsFollowTheContours) {
  // The same relative points: the plane moves with the square's corner.
  const TInclinedPlaneParams relative = Points({{0, 20, 0}, {20, 20, 2}, {0, 0, 1}});
  for (const float dx : {0.0f, 7.0f}) {
    PutRecords(kVectorStoreName, replaytest::Square(5 + dx, 5 - dx / 2, 20));
    Put("RELAR0.TMR", before_);
    ComputeInclinedPlane3Points(relative, kRelAdd, 'r', false);
    ASSERT_EQ(ErrorCode, 0);
    const TInclinedPlaneParams absolute =
        Points({{5 + dx, 25 - dx / 2, 0}, {25 + dx, 25 - dx / 2, 2}, {5 + dx, 5 - dx / 2, 1}});
    EXPECT_TRUE(SurfaceMatches(kVectorStoreName, absolute, kRelAdd, false)) << dx;
  }
  // P4 stays where it is.
  TInclinedPlaneParams p = Points({{0, 20, 0}, {20, 20, 2}, {0, 0, 1}, {25, 5, 3}});
  TExtentsPair box{};
  box.minCorner = TPointRecord{kRecContourStart, 5, 4};
  PrepareInclinedPlanePoints(p, 'r', box, 4);
  const float x1 = p.p[0].x, y1 = p.p[0].y, x4 = p.p[3].x, y4 = p.p[3].y;
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 24);
  EXPECT_EQ(x4, 25);
  EXPECT_EQ(y4, 5);
}

// Commands 1721 and 1777 reach the entry through the kind table with the
// second argument; the dialog takes the heights typed; OK computes and stores.
TEST_F(InclinedPlane, NewOperationsThroughTheKindTable) {
  const struct {
    int threePoints;
    const char* heights;  // typed into rows 2, 4, 6 (and 8)
    const char* line;
  } cases[] = {
      {1, "0 2 1", "SCHR\x8EG 5 25 0 25 25 2 5 5 1 4 a 0 0 0"},
      {0, "0 0 2 2", "SCHR\x8EG 5 25 0 25 25 0 5 5 2 4 a 25 5 2"},
  };
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    PutRecords(kScratchStoreName, kSquare);
    Put("RELAR0.TMR", before_);
    std::string script = ClickWorld(5, 20);
    std::istringstream heights(c.heights);
    std::string h;
    for (int row = 2; heights >> h; row += 2)
      script += ClickPlaneRow(row, c.threePoints != 0) + "text " + h + "\nkey Enter\n";
    Script(script + ClickPlaneRow(kOkRow, c.threePoints != 0));
    ReliefOperationEntry(kInclinedPlaneKeyword, 1, c.threePoints);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(LineOf(n), c.line) << Transcript();
    EXPECT_TRUE(Exists("RO00000" + std::to_string(n) + ".TMR"));
    EXPECT_EQ(MessageBoxes(), 0) << Transcript();
    TInclinedPlaneParams p{};
    uint8_t mode = 0;
    char letter = 'a';
    ReadInclinedPlaneParams(n, p, mode, letter);
    PutRecords("CHAIN.TMP", kSquare);
    EXPECT_TRUE(SurfaceMatches("CHAIN.TMP", p, kRelAdd, c.threePoints == 0));
  }
}

// The keys of the height prompt: F3 leaves the point without a height (the
// line keeps -10000, the relief's height is used), F2 takes the height of
// the relief cell clicked next (2 mm everywhere here).
TEST_F(InclinedPlane, TheHeightKeysGiveNoHeightAndTheReliefsHeight) {
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(200); }));
  Put("BEFORE.TMR", Get("RELAR0.TMR"));
  PutRecords(kScratchStoreName, kSquare);
  const std::string script = ClickWorld(5, 20) + ClickPlaneRow(2) + "key F3\n" + ClickPlaneRow(4) + "key F2\n" +
                             ClickWorld(15, 15) + ClickPlaneRow(6) + "text 1\nkey Enter\n" + ClickPlaneRow(kOkRow);
  Script(script);
  ReliefOperationEntry(kInclinedPlaneKeyword, 1, 1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "SCHR\x8EG 5 25 -10000 25 25 2 5 5 1 4 a 0 0 0") << Transcript();
  PutRecords("CHAIN.TMP", kSquare);
  EXPECT_TRUE(SurfaceMatches("CHAIN.TMP", Points({{5, 25, 2}, {25, 25, 2}, {5, 5, 1}}), kRelAdd, false));
}

TEST_F(InclinedPlane, ANewOperationAcceptedInactiveIsStoredUncomputed) {
  PutRecords(kScratchStoreName, kSquare);
  std::string script = ClickWorld(5, 20);
  for (int row = 2; row <= 6; row += 2) script += ClickPlaneRow(row) + "text " + std::to_string(row) + "\nkey Enter\n";
  Script(script + ClickPlaneRow(kActiveRow) + ClickPlaneRow(kOkRow));
  ReliefOperationEntry(kInclinedPlaneKeyword, 1, 1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "SCHR\x8EG 5 25 2 25 25 4 5 5 6 132 a 0 0 0") << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "an inactive operation leaves the relief";
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

TEST_F(InclinedPlane, AnOpenContourIsRefusedWith1289) {
  const TRecs line = {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 20, 15)};
  PutRecords(kScratchStoreName, line);
  Script(ClickWorld(15, 15) + "key Enter\n");
  ReliefOperationEntry(kInclinedPlaneKeyword, 1, 1);
  EXPECT_TRUE(Shows(1289)) << Transcript();
  EXPECT_EQ(Records(kScratchStoreName).size(), line.size());
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_EQ(Get(replaytest::kListName), "");
}

TEST_F(InclinedPlane, EditKeepsTheKindOfPlaneAndReplayKeepsACopy) {
  const struct {
    const char* stored;
    const char* afterOk;
  } cases[] = {
      {"5 25 0 25 25 2 5 5 1 4 a 0 0 0", "5 25 0 25 25 2 5 5 1 4 a 0 0 0"},
      {"5 25 0 25 25 0 5 5 2 5 r 25 5 2", "5 25 0 25 25 0 5 5 2 5 r 25 5 2"},
  };
  for (const auto& c : cases) {
    PutStoredOperation(c.stored);
    Put("RO000001.TMR", "a copy");
    ASSERT_TRUE(CopyListObjectToStore(0));
    Script(ClickPlaneRow(kOkRow));
    EditSelectedReliefOperation();
    EXPECT_EQ(LineOf(1), std::string("SCHR\x8EG ") + c.afterOk);
    EXPECT_FALSE(Exists("RO000001.TMR")) << "the edit drops the copy";
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << "editing does not compute";
  }
  // A replay computes the three-point plane and keeps its copy; the copy
  // combined again gives the same relief byte for byte.
  PutStoredOperation("5 25 0 25 25 2 5 5 1 4 a 0 0 0");
  std::remove((dir_ / "RO000001.TMR").c_str());
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayInclinedPlaneOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  PutRecords("CHAIN.TMP", kSquare);
  EXPECT_TRUE(SurfaceMatches("CHAIN.TMP", Points({{5, 25, 0}, {25, 25, 2}, {5, 5, 1}}), kRelAdd, false));
  const std::string computed = Get("RELAR0.TMR");
  ASSERT_TRUE(Exists("RO000001.TMR"));
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayInclinedPlaneOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), computed);
  // An inactive operation changes nothing.
  PutStoredOperation("5 25 0 25 25 2 5 5 1 132 a 0 0 0");
  std::remove((dir_ / "RO000001.TMR").c_str());
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayInclinedPlaneOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

}  // namespace

}  // namespace inclined_plane_test
