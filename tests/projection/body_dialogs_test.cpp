// The cone stump and torus bodies: the linked values, the profiles written
// into "ProjAr08.TMP" (read back through numpy) and the dialogs' OK and cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/files.h"
#include "projection/body_dialogs.h"
#include "projection/projection_services.h"
#include "projection/surface_units.h"
#include "support/arc_sampler.h"
#include "tests/projection/projection_test_support.h"
#include "ui/paced_script.h"

namespace body_dialogs_test {

namespace {

using projectiontest::TRec;

class BodyDialogsTest : public projectiontest::ProjectionFolderTest {};

TProjectionParams Stump(float d, float D, float a, float h) {
  TProjectionParams p{};
  p.ConeStumpSmallDiameter = d;
  p.ConeStumpLargeDiameter = D;
  p.ConeStumpAngle = a;
  p.ConeStumpHeight = h;
  return p;
}

TEST(ConeStump, LinkedValues) {
  const double pi = std::acos(-1.0);
  struct TCase {
    TProjectionParams p;
    TConeStumpField edited;
    float angle, height;
  } cases[] = {
      {Stump(10, 30, 45, 0), kStumpAngle, 45, 10},
      {Stump(10, 30, 0, 99), kStumpSmall, 0, 0},           // tan 0 is 0
      {Stump(0, 20, 30, 0), kStumpLarge, 30, float(10 * std::tan(pi / 6))},
      {Stump(10, 30, 0, -10), kStumpHeight, -45, -10},
      {Stump(10, 30, 0, 5), kStumpHeight, float(std::atan(0.5) * 180 / pi), 5},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(int(c.edited));
    EXPECT_TRUE(RecomputeConeStump(c.p, c.edited));
    EXPECT_NEAR(c.p.ConeStumpAngle, c.angle, 1e-4);
    EXPECT_NEAR(c.p.ConeStumpHeight, c.height, 1e-4);
  }
  // Equal diameters have no flank angle for a height: refused, nothing changed.
  TProjectionParams equal = Stump(20, 20, 12, 7);
  EXPECT_FALSE(RecomputeConeStump(equal, kStumpHeight));
  EXPECT_EQ(float{equal.ConeStumpAngle}, 12);
  EXPECT_EQ(float{equal.ConeStumpHeight}, 7);
  EXPECT_TRUE(RecomputeConeStump(equal, kStumpAngle)) << "the height of equal diameters is 0";
  EXPECT_EQ(float{equal.ConeStumpHeight}, 0);
}

TEST(Torus, LinkedValues) {
  TProjectionParams p{};
  p.TorusProfileRadius = 5;
  p.TorusProfileHeight = 2;
  RecomputeTorus(p, kTorusHeight);
  EXPECT_NEAR(p.TorusProfileWidth, 2 * std::sqrt(25.0 - 9.0), 1e-5);
  p.TorusProfileHeight = -1;
  p.TorusProfileWidth = 8;
  RecomputeTorus(p, kTorusWidth);
  EXPECT_NEAR(p.TorusProfileHeight, -2, 1e-5) << "the sign stays";
  p.TorusProfileWidth = 40;  // wider than the profile circle
  RecomputeTorus(p, kTorusWidth);
  EXPECT_TRUE(std::isfinite(p.TorusProfileHeight));
  const float kept = p.TorusProfileHeight;
  RecomputeTorus(p, kTorusRing);
  EXPECT_EQ(float{p.TorusProfileHeight}, kept);
}

TEST_F(BodyDialogsTest, Profiles) {
  WriteConeStumpProfile(Stump(0, 30, 0, 8), "C.TMP");
  EXPECT_EQ(Read("C.TMP"), (std::vector<TRec>{{11, 0, 8, 0}, {10, 15, 0, 0}})) << "a cone: two records";
  WriteConeStumpProfile(Stump(10, 30, 0, -8), "C.TMP");
  EXPECT_EQ(Read("C.TMP"), (std::vector<TRec>{{11, 0, 0, 0}, {10, 5, 0, 0}, {10, 15, 8, 0}}))
      << "a negative height puts the large diameter on top";
  // s = r: a half circle of width 2r, from R0 - r to R0 + r.
  const TFreshArcSampler sampler;
  TProjectionParams p{};
  p.TorusRingRadius = 40;
  p.TorusProfileRadius = 5;
  p.TorusProfileHeight = 5;
  p.TorusProfileWidth = 10;
  WriteTorusProfile(p, "T.TMP");
  const std::vector<TRec> t = Read("T.TMP");
  ASSERT_GT(t.size(), 4u);
  EXPECT_EQ(t[0], (TRec{11, 0, 0, 0}));
  EXPECT_EQ(t[1], (TRec{10, 35, 0, 0}));
  EXPECT_NEAR(t.back().x, 45, 1e-3);
  EXPECT_NEAR(t.back().y, 0, 1e-3);
  float lowest = 0;
  for (size_t i = 2; i < t.size(); ++i) {
    EXPECT_EQ(t[i].type, 10);
    EXPECT_NEAR(std::hypot(t[i].x - 40, t[i].y), 5, 1e-3) << i;
    lowest = std::min(lowest, t[i].y);
  }
  EXPECT_NEAR(lowest, -5, 0.05) << "the arc goes down to the profile's depth";
}

TEST_F(BodyDialogsTest, OkWritesTheProfileAndTheBlockCancelNothing) {
  TProjectionParams p = Params();
  p.ConeStumpSmallDiameter = 0;
  p.ConeStumpLargeDiameter = 30;
  p.ConeStumpAngle = 45;
  p.ConeStumpHeight = 15;
  screen_->UseScript("key Esc\n");
  EXPECT_FALSE(RunConeStumpDialog(p));
  EXPECT_FALSE(Exists(kProjectionProfileName));
  EXPECT_EQ(float{Params().ConeStumpLargeDiameter}, 0) << "block 5 untouched";
  uitest::Script(*screen_, "key F1\n");
  EXPECT_TRUE(RunConeStumpDialog(p));
  EXPECT_EQ(float{Params().ConeStumpLargeDiameter}, 30);
  EXPECT_EQ(Read(kProjectionProfileName), (std::vector<TRec>{{11, 0, 15, 0}, {10, 15, 0, 0}}));
}

// A disk that takes only part of the profile: OK says so (8) and leaves no
// profile behind, neither the part nor the body's older one.
TEST_F(BodyDialogsTest, AProfileTheDiskCannotHoldIsToldAndLeavesNoProfile) {
  struct TCase {
    const char* name;
    bool (*run)(TProjectionParams&);
  } cases[] = {{"cone stump", RunConeStumpDialog}, {"torus", RunTorusDialog}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProjectionParams p = Params();
    p.ConeStumpLargeDiameter = 30;
    p.ConeStumpAngle = 45;
    p.ConeStumpHeight = 15;
    p.TorusRingRadius = 40;
    p.TorusProfileRadius = 5;
    p.TorusProfileHeight = 5;
    p.TorusProfileWidth = 10;
    const std::vector<TRec> older = {{11, 0, 1, 0}, {10, 2, 0, 0}, {10, 3, 0, 0}};
    Write(kProjectionProfileName, older);
    const std::string before = Transcript();
    plat::gDiskBytesLeft = 13;  // one record
    uitest::Script(*screen_, "key F1\nwait 20\nkey Enter\n");
    const bool ok = c.run(p);
    plat::gDiskBytesLeft = -1;
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Exists(kProjectionProfileName));
    const std::string told = Transcript().substr(before.size());
    EXPECT_NE(told.find("msgbox|Error|Schreibfehler: Daten unvollst"), std::string::npos) << told;
  }
}

// The limits of a field follow the values shown: once the profile radius
// has grown, the profile height may go up to the new radius (its width is
// computed from it), and the large diameter may not go below the small one.
TEST_F(BodyDialogsTest, LimitsFollowTheValuesAlreadyTaken) {
  TProjectionParams p = Params();
  p.TorusRingRadius = 30;
  p.TorusProfileRadius = 2;
  p.TorusProfileHeight = 1;
  p.TorusProfileWidth = 2 * std::sqrt(3.0f);
  // R0 kept, r 5, OK; then R0 and r kept, s 4, OK; then OK as shown.
  uitest::Script(*screen_, uitest::Paced("key Enter\ntext 5\nkey Enter\nkey F1\n"
                                         "key Enter\nkey Enter\ntext 4\nkey Enter\nkey F1\nkey F1\n"));
  ASSERT_TRUE(RunTorusDialog(p));
  EXPECT_FLOAT_EQ(p.TorusProfileRadius, 5);
  EXPECT_FLOAT_EQ(p.TorusProfileHeight, 4);
  EXPECT_NEAR(p.TorusProfileWidth, 2 * std::sqrt(24.0), 1e-4);

  p.ConeStumpSmallDiameter = 20;
  p.ConeStumpLargeDiameter = 40;
  p.ConeStumpAngle = 45;
  p.ConeStumpHeight = 10;
  // d kept, D 10: below d it is asked again however often OK is pressed,
  // until Esc leaves the dialog with nothing changed.
  uitest::Script(*screen_, uitest::Paced("key Enter\ntext 10\nkey Enter\nkey F1\nkey F1\nkey Esc\n"));
  EXPECT_FALSE(RunConeStumpDialog(p));
  EXPECT_FLOAT_EQ(p.ConeStumpLargeDiameter, 40) << "a large diameter below the small one is not taken";
}

// The cylinder unit's body edit ("Radius") changes the cylinder alone: the
// torus's values, which share block 5, stay for the next torus dialog.
TEST_F(BodyDialogsTest, TheCylindersBodyEditLeavesTheTorus) {
  TProjectionParams p = Params();
  p.TorusRingRadius = 30;
  p.TorusProfileRadius = 6;
  p.RadiusRadius = 10;
  p.RadiusHeight = 2;
  // Pair row: Enter keeps R + H; R 20; H kept; W skipped; F1 is OK.
  uitest::Script(*screen_, uitest::Paced("key Enter\ntext 20\nkey Enter\nkey Enter\nkey F1\n"));
  ASSERT_TRUE(RadiusSurfaceUnit.command(p, 8724));
  EXPECT_FLOAT_EQ(p.RadiusRadius, 20);
  EXPECT_FLOAT_EQ(p.RadiusHeight, 2);
  EXPECT_FLOAT_EQ(p.TorusProfileRadius, 6) << "the torus's profile radius";
  EXPECT_FLOAT_EQ(p.TorusRingRadius, 30);
}

}  // namespace

}  // namespace body_dialogs_test
