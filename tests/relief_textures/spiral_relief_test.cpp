// The spiral relief: its property line (the circles letter a bare word), the
// spiral path (turns, points per turn, circles at the inner and outer ends,
// the cases that build nothing or too much), the undefined turns of equal
// radii and of a radial step of 0, the relief swept along it, and a new
// spiral through its dialog equal to its replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/math_constants.h"
#include "relief/operations/operation_list.h"
#include "relief/textures/spiral_relief.h"
#include "relief_textures/texture_test_support.h"

namespace spiral_relief_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

constexpr double kDegree = M_PI / 180;

double RadiusOf(const TVectorRecord& r, double cx = 0, double cy = 0) { return std::hypot(r.x - cx, r.y - cy); }

class Spiral : public texturetest::TextureWindow {
 protected:
  static std::string ClickSpiralRow(int row) {
    TGeneratorRun run;
    TPopupList list;
    BuildSpiralPopup(run, TSpiralParams{}, list);
    return ClickPopupRow(list, row);
  }
};

TEST_F(Spiral, PropertyLineReadsBackAndDefaultsWithoutIt) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 12, 8), Rec(kRecLinePoint, 12, 8)});
  TSpiralParams p;
  p.profileName = "K.PLI";
  p.centreX = 12;
  p.centreY = 8;
  p.circles = "K";
  ASSERT_TRUE(WriteSpiralParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "RSCHNE \"K.PLI\" 12 8 10 0 1 0 2 0.1 4 K 0 1");
  Put(kPropertyStoreName, "#000001\r\nRSCHNE \"A.PLI\" 1 2 3 4 0.5 90 5 0 2 Jx 0.5 4\r\n#000002\r\n");
  TSpiralParams r;
  ReadSpiralParams(1, r);
  EXPECT_EQ(r.profileName, "A.PLI");
  EXPECT_EQ(r.centreX, 1);
  EXPECT_EQ(r.centreY, 2);
  EXPECT_EQ(r.startRadius, 3);
  EXPECT_EQ(r.endRadius, 4);
  EXPECT_EQ(r.radialStep, 0.5f);
  EXPECT_EQ(r.startAngle, 90);
  EXPECT_EQ(r.angleStep, 5);
  EXPECT_EQ(r.startHeight, 0);
  EXPECT_EQ(r.endHeight, 2);
  EXPECT_EQ(SpiralCircles(r), 'J');
  EXPECT_EQ(r.lowerLimit, 0.5f);
  EXPECT_EQ(r.mode, 4);
  ReadSpiralParams(2, r);
  EXPECT_EQ(r.startRadius, 10);
  EXPECT_EQ(SpiralCircles(r), 'N');
  EXPECT_EQ(r.mode, 1);
}

TEST_F(Spiral, TenTurnsInwardsWithTheHeightRising) {
  TSpiralParams p;  // 10 to 0, step 1, 2 degrees, 0.1 to 4
  TRecs path;
  ASSERT_EQ(BuildSpiralPathOf(p, path), kSpiralBuilt);
  // 180 points a turn; the last turn ends near the centre.
  EXPECT_NEAR(double(path.size()), 1800, 3);
  EXPECT_EQ(path[0].type, kRec3DPoint);
  EXPECT_FLOAT_EQ(float(path[0].x), 10);
  EXPECT_FLOAT_EQ(float(path[0].z), 0.1f);
  for (size_t k = 1; k < path.size(); ++k) {
    EXPECT_EQ(path[k].type, kRec3DPoint);
    EXPECT_NEAR(RadiusOf(path[k]), 10 - k / 180.0, 1e-3) << k;
    EXPECT_NEAR(path[k].z, 0.1 + (k - 1) * 0.39 / 180, 1e-3) << k;
    EXPECT_NEAR(std::remainder(std::atan2(path[k].y, path[k].x) - k * 2 * kDegree, 2 * M_PI), 0, 1e-4) << k;
  }
}

TEST_F(Spiral, CirclesAndTheCasesThatBuildNothing) {
  const double a = 2 * kDegree;
  // (circles, r0, r1, radial step, height step, z0, z1, angle step): the
  // points in all (a circle lays 181: its angles sum past 2 pi), the rings
  // the first and the last 180 points lie on (0: none).
  const struct {
    const char* what;
    char circles;
    double r0, r1, step, dz, z0, z1, da;
    int result;
    int points;
    double firstRing, lastRing;  // radius of the first and last 180 points past the first (0: not checked)
  } cases[] = {
      {"outwards, no circle", 'N', 0, 10, 1, 0.3, 0, 4, a, kSpiralBuilt, 1800, 0, 0},
      {"outwards, J closes the outer end", 'J', 0, 10, 1, 0.3, 0, 4, a, kSpiralBuilt, 1981, 0, 10 + 1.0 / 180},
      {"outwards, E: no circle at radius 0", 'E', 0, 10, 1, 0.3, 0, 4, a, kSpiralBuilt, 1800, 0, 0},
      {"equal radii, E: a circle at the radius", 'E', 5, 5, 1, 0.3, 0, 4, a, kSpiralBuilt, 182, 5, 5},
      {"equal radii, J: one increment further out", 'J', 5, 5, 1, 0.3, 0, 4, a, kSpiralBuilt, 182, 5 + 1.0 / 180,
       5 + 1.0 / 180},
      {"equal radii, K: both", 'K', 5, 5, 1, 0.3, 0, 4, a, kSpiralBuilt, 363, 5, 5 + 1.0 / 180},
      {"equal radii, N: the first point", 'N', 5, 5, 1, 0.3, 0, 4, a, kSpiralBuilt, 1, 0, 0},
      {"equal radii without height step", 'K', 5, 5, 1, 0, 0, 4, a, kSpiralNoPath, 0, 0, 0},
      {"start height above the end", 'N', 10, 0, 1, 0.3, 5, 4, a, kSpiralBuilt, 1, 0, 0},
      {"angle step below 0.09 degrees", 'N', 10, 0, 1, 0.3, 0, 4, 0.08 * kDegree, kSpiralNoPath, 0, 0, 0},
      {"both steps tiny", 'N', 10, 0, 0.005, 0.005, 0, 4, a, kSpiralNoPath, 0, 0, 0},
      {"far too many points", 'N', 10000, 0, 0.1, 0, 0, 4, 0.1 * kDegree, kSpiralTooLong, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TRecs path;
    EXPECT_EQ(BuildSpiralPath(path, c.circles, 3, 4, c.r0, c.r1, 0, c.da, c.step, c.dz, c.z0, c.z1), c.result)
        << c.what;
    EXPECT_EQ(int(path.size()), c.points) << c.what;
    if (c.firstRing > 0) {
      for (int k = 1; k <= 180; ++k) EXPECT_NEAR(RadiusOf(path[k], 3, 4), c.firstRing, 1e-3) << c.what << " " << k;
    }
    if (c.lastRing > 0) {
      for (size_t k = path.size() - 180; k < path.size(); ++k) {
        // One ring, one increment past the spiral's last radius (summed steps
        // may land that increment either side of the end radius).
        EXPECT_NEAR(RadiusOf(path[k], 3, 4), RadiusOf(path[path.size() - 1], 3, 4), 1e-3) << c.what << " " << k;
        EXPECT_NEAR(RadiusOf(path[k], 3, 4), c.lastRing, 1.0 / 180 + 1e-3) << c.what << " " << k;
      }
    }
  }
  // Start height 0: a move first; without height step the points are 2D.
  TRecs path;
  ASSERT_EQ(BuildSpiralPath(path, 'N', 0, 0, 10, 0, 0, a, 1, 0, 0, 4), kSpiralBuilt);
  EXPECT_EQ(path[0].type, kRecContourStart);
  EXPECT_EQ(path[1].type, kRecLinePoint);
  // Equal radii count as one turn (the height step is the whole rise); a
  // radial step of 0 from a stored line builds nothing.
  TSpiralParams ring;
  ring.startRadius = ring.endRadius = 5;
  ring.circles = "E";
  ASSERT_EQ(BuildSpiralPathOf(ring, path), kSpiralBuilt);
  EXPECT_EQ(path.size(), 182u);
  TSpiralParams flat;
  flat.radialStep = 0;
  EXPECT_EQ(BuildSpiralPathOf(flat, path), kSpiralNoPath);
  EXPECT_TRUE(path.empty());
}

TEST_F(Spiral, TheProfileIsSweptAlongTheSpiral) {
  PutFlatRelief();
  TSpiralParams p;
  p.profileName = Project("LIN.PLI");  // 5 mm at the path, 0 at 5 mm from it
  p.centreX = 20;
  p.centreY = 15;
  p.startHeight = 0;
  p.endHeight = 0;
  p.startRadius = 8;
  p.endRadius = 0;
  p.radialStep = 4;  // two turns
  ASSERT_TRUE(ComputeSpiralRelief(p));
  // The first point (28, 15) carries the profile's centre height.
  EXPECT_NEAR(CellAt(28, 15) * replaytest::kZUnit, 5, 0.05);
  // Nothing beyond the spiral's reach (8 + 5 mm).
  for (int row = 0; row < replaytest::kRows; ++row)
    for (int col = 0; col < replaytest::kCols; ++col) {
      if (std::hypot(col - 20.0, row - 15.0) > 13.5) {
        EXPECT_EQ(CellAt(col, row), 0) << col << " " << row;
      }
    }
}

// Values that lay no spiral (equal radii and equal heights) say so and
// leave the relief as it was.
TEST_F(Spiral, ValuesThatLayNoSpiralSaySo) {
  PutFlatRelief();
  TSpiralParams p;
  p.profileName = Project("LIN.PLI");
  p.centreX = 20;
  p.centreY = 15;
  p.startRadius = p.endRadius = 8;
  p.startHeight = p.endHeight = 1;
  EXPECT_FALSE(ComputeSpiralRelief(p));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_TRUE(Shows(5021)) << Transcript();
}

TEST_F(Spiral, ANewSpiralThroughItsDialogEqualsItsReplay) {
  PutFlatRelief();
  Script(ClickSpiralRow(kSpiralProfileRow) + EditorOk() + ClickSpiralRow(13));
  ReliefOperationEntry("RSCHNE", 1, 0);
  EXPECT_EQ(LineOf(1), "RSCHNE \"LINE0001.PLI\" 20 15 10 0 1 0 2 0.1 4 N 0 1") << Transcript();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_NO_FATAL_FAILURE(texturetest::ExpectOnePointObject(list, 20, 15));
  ExpectReplayRemakes(ReplaySpiralOperation);
}

// Editing: the centre moved with its marker and the circles changed; the
// line is rewritten and the list's object moved to the new centre, nothing
// computed. An object that is not a single point is not edited.
TEST_F(Spiral, EditingMovesTheCentreObjectAndRewritesTheLine) {
  PutFlatRelief();
  PutRecords(replaytest::kListName, {Rec(kRecContourStart, 20, 15, -1001), Rec(kRecLinePoint, 20, 15)});
  Put(kPropertyStoreName, "#000001\r\nRSCHNE \"LIN.PLI\" 20 15 10 0 1 0 2 0.1 4 N 0 1\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickSpiralRow(kSpiralCentreRow) + ClickWorld(12, 8) + ClickSpiralRow(kSpiralCirclesRow) +
         ClickSpiralRow(13));
  ReliefOperationEntry("RSCHNE", 0, 0);
  EXPECT_EQ(LineOf(1), "RSCHNE \"LIN.PLI\" 12 8 10 0 1 0 2 0.1 4 J 0 1") << Transcript();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(OperationNumberOfRecord(list[0]), 1);
  EXPECT_EQ(float(list[0].x), 12.0f);
  EXPECT_EQ(float(list[1].y), 8.0f);
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "an edit computes nothing";
  // A line is no spiral's object: no dialog, nothing changed.
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 10, 0)});
  Script("key Esc\n");
  GenerateSpiralRelief(0);
  EXPECT_EQ(LineOf(1), "RSCHNE \"LIN.PLI\" 12 8 10 0 1 0 2 0.1 4 J 0 1");
  EXPECT_TRUE(Records(kVectorStoreName).empty());
}

}  // namespace

}  // namespace spiral_relief_test
