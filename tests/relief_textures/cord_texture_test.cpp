// The cord: its property line, the derived sizes at their bounds, the
// strands (square across the path, turned by the cross angle, whole
// periods per contour), the relief raised only within the profile's width
// and only under strands, and the replay from the copy against a
// computation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "model/record_files.h"
#include "relief/operations/path_stamping.h"
#include "relief/textures/cord_texture.h"
#include "relief_textures/texture_test_support.h"
#include "support/property_line.h"

namespace cord_texture_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

const TRecs kLine = {Rec(kRecContourStart, 5, 15), Rec(kRecLinePoint, 35, 15)};

class Cord : public texturetest::TextureWindow {
 protected:
  int ChangedCells() const {
    const std::string a = Get("RELAR0.TMR"), b = Get("BEFORE.TMR");
    int n = 0;
    for (size_t i = 128; i + 1 < a.size() && i + 1 < b.size(); i += 2) n += a.compare(i, 2, b, i, 2) != 0;
    return n;
  }
  TCordParams Params(float gradient, float distance, float angle) const {
    TCordParams p;
    p.profileName = Project("LIN.PLI");
    p.crossGradient = gradient;
    p.crossDistance = distance;
    p.crossAngle = angle;
    p.mode = kRelAdd;
    return p;
  }
};

TEST_F(Cord, PropertyLineHasThreeDecimalsAndReadsBack) {
  PutRecords(kVectorStoreName, kLine);
  TCordParams p;
  p.profileName = "K.PLI";
  ASSERT_TRUE(WriteCordParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "KORDEL \"K.PLI\" 30.000 -25.000 0.000 0.000 4.000");
  TCordParams r = torvtest::ReadObjectLine<TCordParams>("KORDEL \"A B.PLI\" 50 10 -30 1.5 5", ReadCordParams);
  EXPECT_EQ(r.profileName, "A B.PLI");
  EXPECT_EQ(r.crossGradient, 50);
  EXPECT_EQ(r.crossDistance, 10);
  EXPECT_EQ(r.crossAngle, -30);
  EXPECT_EQ(r.lowerLimit, 1.5f);
  EXPECT_EQ(r.mode, 5);
}

TEST_F(Cord, DerivedSizesAndTheirBounds) {
  const struct {
    double width, gradient, distance;
    double f, h, d, s;
  } cases[] = {
      {5, 100, -25, 0.01, 10.01, 0.01, 5},   // gradient 100: d smallest, s = W
      {5, 30, -25, 0.01, 3.01, 3.5, 1.5},    // the defaults: f at its bound
      {5, 30, 0, 0.01, 3.01, 3.5, 1.5},      // no distance: f at its bound
      {5, 30, 50, 1.5, 4.5, 3.5, 1.5},
      {5, 10, -90, 0.01, 1.01, 4.5, 0.5},
      {0.1, 10, -25, 0.01, 0.03, 0.09, 0.01},  // s and h at their bounds
  };
  for (const auto& c : cases) {
    const TCordSizes s = ComputeCordSizes(c.width, c.gradient, c.distance);
    EXPECT_NEAR(s.spacing, c.f, 1e-9) << c.gradient << " " << c.distance;
    EXPECT_NEAR(s.period, c.h, 1e-9) << c.gradient << " " << c.distance;
    EXPECT_NEAR(s.halfLength, c.d, 1e-9);
    EXPECT_NEAR(s.strandSize, c.s, 1e-9);
  }
}

TEST_F(Cord, StrandsLieAcrossThePathTurnedByTheCrossAngle) {
  const TCordSizes sizes = ComputeCordSizes(5, 30, -25);  // h 3.01, d 3.5
  for (double degrees : {0.0, 30.0, -45.0}) {
    std::vector<TVectorRecord> strands;
    ASSERT_TRUE(BuildCordStrands(kLine.data(), int32_t(kLine.size()), sizes, degrees * M_PI / 180, strands));
    ASSERT_EQ(strands.size() % 2, 0u);
    // 30 mm hold round(30 / 3.01) = 10 periods: a strand at every dash end,
    // and one at the last point.
    EXPECT_EQ(strands.size() / 2, 10u) << degrees;
    for (size_t i = 0; i < strands.size(); i += 2) {
      const double dx = double(strands[i + 1].x) - strands[i].x, dy = double(strands[i + 1].y) - strands[i].y;
      EXPECT_NEAR(std::hypot(dx, dy), 7, 1e-3);
      EXPECT_NEAR(std::atan2(dy, dx), M_PI / 2 + degrees * M_PI / 180, 1e-4) << degrees;
      EXPECT_NEAR((double(strands[i].y) + strands[i + 1].y) / 2, 15, 1e-4) << "centred on the path";
    }
  }
}

TEST_F(Cord, OnlyTheBodyUnderStrandsRisesWithinTheProfileWidth) {
  PutFlatRelief();
  PutRecords(kVectorStoreName, kLine);
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  ComputeCord(Project("LIN.PLI"), Params(30, -25, 0), false);
  ASSERT_EQ(ErrorCode, 0);
  std::vector<std::string> lines;
  EXPECT_TRUE(Check({"near", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(kVectorStoreName), "5"}, &lines));
  const int cord = ChangedCells();
  EXPECT_GT(cord, 50);
  // Strands 1 mm wide every 2 mm (gradient 10, distance 100): along the
  // path raised and bare cells alternate.
  Put("RELAR0.TMR", before_);
  ComputeCord(Project("LIN.PLI"), Params(10, 100, 0), false);
  ASSERT_EQ(ErrorCode, 0);
  const std::string after = Get("RELAR0.TMR");
  int raised = 0, bare = 0;
  for (int x = 7; x <= 33; ++x) {
    int16_t c = 0;
    std::memcpy(&c, after.data() + 128 + 2 * ((replaytest::kRows - 1 - 15) * replaytest::kCols + x), 2);
    (c > 0 ? raised : bare) += 1;
  }
  EXPECT_GT(raised, 8);
  EXPECT_GT(bare, 8) << "body cells between strands are left out";
  // An empty name computes nothing.
  Put("RELAR0.TMR", before_);
  ComputeCord("", Params(30, -25, 0), false);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

TEST_F(Cord, ReplayFromTheCopyAgreesWithTheComputation) {
  ASSERT_NO_FATAL_FAILURE(
      ExpectReplayAgreesWithItself(kLine, "KORDEL \"LIN.PLI\" 30.000 -25.000 30.000 0.500 4.000", ReplayCord));
  // Inactive: nothing.
  Put(kPropertyStoreName, "#000001\r\nKORDEL \"LIN.PLI\" 30.000 -25.000 30.000 0.500 132.000\r\n");
  Put("RELAR0.TMR", before_);
  ReplayCord(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

}  // namespace

}  // namespace cord_texture_test
