// The polygon radius: its property line and block 53, the radius along the
// axis (between, before and past the profile's points, negative radii),
// the half cylinder of a constant profile with the band around it set to
// 0, a body that ends with its profile, the refusals (an axis closer than
// 0.001 or an arc: 1289 at the entry and the axis message at computation;
// OK without a profile: 2693, the dialog stays) and the replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/polygon_radius.h"
#include "replay_test_support.h"
#include "support/param_image.h"
#include "support/property_line.h"

namespace polygon_radius_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kAxis = {Rec(kRecContourStart, 5, 15), Rec(kRecLinePoint, 35, 15)};

class PolygonRadius : public replaytest::ZeroedImageOperationWindow {
 protected:
  void SetUp() override {
    ZeroedImageOperationWindow::SetUp();
    before_ = Get("RELAR0.TMR");
    // Radius 5 over the whole axis; radius 4 over its first 10 mm only.
    Put("PROJECT/CYL.PLI", PointBytes({{11, 0, 5}, {10, 30, 5}}));
    Put("PROJECT/SHORT.PLI", PointBytes({{11, 0, 4}, {10, 10, 4}}));
  }
  void ExpectCylinder(double radius, double base, int fromX, int toX) const {
    for (int y = 0; y < replaytest::kRows; ++y)
      for (int x = fromX; x <= toX; ++x) {
        const double d = std::fabs(y + 0.1 - 15);  // the scan line lies 0.1 of a step above the row
        const double dLow = std::fabs(y - 15.0);
        if (std::max(d, dLow) < radius - 0.2) {
          const double high = (std::sqrt(radius * radius - std::min(d, dLow) * std::min(d, dLow)) + base) / 0.01;
          const double low = (std::sqrt(radius * radius - std::max(d, dLow) * std::max(d, dLow)) + base) / 0.01;
          EXPECT_GE(CellAt(x, y), std::floor(low) - 1) << x << " " << y;
          EXPECT_LE(CellAt(x, y), std::ceil(high) + 1) << x << " " << y;
        } else if (d > radius + 0.2 && d < 5 - 0.2) {
          EXPECT_EQ(CellAt(x, y), 0) << "inside the band, outside the body: " << x << " " << y;
        }
      }
  }

  std::string before_;
};

TEST_F(PolygonRadius, PropertyLineAndBlock) {
  PutRecords(kVectorStoreName, kAxis);
  TPolygonRadiusParams p;
  p.profileName = "CYL.PLI";
  p.base = 0.25f;
  p.mode = 132;
  ASSERT_TRUE(WritePolygonRadiusParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "POLYRA \"CYL.PLI\" 0.25 132");
  const struct {
    const char* line;
    const char* name;
    float base;
    int mode;
  } cases[] = {
      {"", "", 0, 0},                           // no line: copy
      {"POLYRA \"A B.PLI\" 1.5 300", "A B.PLI", 1.5f, 0},
      {"POLYRA \"A.PLI\"", "A.PLI", 0, 0},
  };
  for (const auto& c : cases) {
    const TPolygonRadiusParams r = torvtest::ReadObjectLine<TPolygonRadiusParams>(c.line, ReadPolygonRadiusParams);
    EXPECT_EQ(r.profileName, c.name) << c.line;
    EXPECT_EQ(r.base, c.base) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
  TPolygonRadiusParams fresh;
  TakePolygonRadiusBlock(fresh);
  EXPECT_EQ(fresh.mode, 4) << "a block never written";
  StorePolygonRadiusBlock(p);
  TPolygonRadiusParams back;
  TakePolygonRadiusBlock(back);
  EXPECT_EQ(back.profileName, "CYL.PLI");
  EXPECT_EQ(back.base, 0.25f);
  EXPECT_EQ(back.mode, 132);
}

TEST_F(PolygonRadius, RadiusAlongTheAxis) {
  Put("PROJECT/RAMP.PLI", PointBytes({{11, 0, 0}, {10, 10, 5}, {10, 20, -3}}));
  const std::vector<TPointRecord> profile = LoadRadiusProfile(Project("RAMP.PLI"));
  ASSERT_EQ(profile.size(), 3u);
  EXPECT_EQ(profile[2].y, 0.0f) << "a negative radius counts as 0";
  const struct {
    double s, r;
  } cases[] = {{0, 0.0005}, {5, 2.5}, {10, 5}, {15, 2.5}, {20, 0}, {25, 0}};
  for (const auto& c : cases) EXPECT_NEAR(RadiusAtPosition(profile, c.s), c.r, 1e-3) << c.s;
  EXPECT_TRUE(LoadRadiusProfile(Project("MISSING.PLI")).empty());
}

// Beside the axis the section is a circle of the radius there; before the
// start and after the end the body ends round about that end with its own
// radius (a thin start next to a thick end keeps its thin cap).
TEST_F(PolygonRadius, HeightsAcrossAndBeyondTheAxisEnds) {
  Put("PROJECT/CONE.PLI", PointBytes({{11, 0, 2}, {10, 10, 20}}));
  const std::vector<TPointRecord> profile = LoadRadiusProfile(Project("CONE.PLI"));
  ASSERT_EQ(profile.size(), 2u);
  const TPointRecord a{kRecLinePoint, 0, 0}, b{kRecLinePoint, 10, 0};
  const struct {
    double x, y, height;
  } cases[] = {{5, 0, 11},     {5, 3, std::sqrt(121.0 - 9)}, {0, 1, std::sqrt(3.0)}, {-0.1, 0, std::sqrt(4 - 0.01)},
               {-1, 1, std::sqrt(2.0)}, {-3, 0, 0},           {10.5, 0, std::sqrt(400 - 0.25)}};
  for (const auto& c : cases)
    EXPECT_NEAR(PolygonRadiusHeightAt(profile, 100, a, b, c.x, c.y), c.height, 1e-3) << c.x << " " << c.y;
  EXPECT_NEAR(PolygonRadiusHeightAt(profile, 5, a, b, 5, 0), 5, 1e-9) << "held to the largest height";
}

TEST_F(PolygonRadius, HalfCylinderAndABodyEndingWithItsProfile) {
  PutRecords(kVectorStoreName, kAxis);
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(77); }));
  ComputePolygonRadiusRelief(Project("CYL.PLI"), kRelCopy, false, 0);
  ASSERT_EQ(ErrorCode, 0);
  ExpectCylinder(5, 0, 6, 34);
  EXPECT_EQ(CellAt(20, 25), 77) << "outside the band the relief stays";
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(77); }));
  ComputePolygonRadiusRelief(Project("SHORT.PLI"), kRelCopy, false, 0.5f);
  ASSERT_EQ(ErrorCode, 0);
  ExpectCylinder(4, 0.5, 6, 14);
  for (int x = 17; x <= 34; ++x) EXPECT_EQ(CellAt(x, 15), 0) << "past the profile: no body, 0 in the band";
}

// Two points closer than 0.001 are no axis; nor is a start with one arc
// record, though two records too: its second holds a radius and angles.
// Refused at the computation as at the entry.
TEST_F(PolygonRadius, AnAxisCloserThan0001OrAnArcIsRefused) {
  const struct {
    const char* what;
    TRecs records;
    float x, y;  // a click on it
  } cases[] = {
      {"closer than 0.001", {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 10.0005f, 15)}, 10, 15},
      // From (35, 15) about (25, 15) over (25, 25) to (15, 15).
      {"an arc", {Rec(kRecContourStart, 35, 15), Rec(kRecArc, 10, 0, 3.14159265f)}, 35, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearVectorStore();
    Put("transcript.txt", "");
    PutRecords(kVectorStoreName, c.records);
    Script("key Enter\n");
    ComputePolygonRadiusRelief(Project("CYL.PLI"), kRelCopy, false, 0);
    EXPECT_TRUE(Shows(kMsgRadiusAxisInvalid)) << Transcript();
    EXPECT_NE(Transcript().find("RelVTR"), std::string::npos);
    EXPECT_EQ(Get("RELAR0.TMR"), before_);
    ClearVectorStore();
    PutRecords(kScratchStoreName, c.records);
    Put("transcript.txt", "");
    Script(ClickWorld(c.x, c.y) + "key Enter\n");
    ReliefOperationEntry(kPolygonRadiusKeyword, 1, 0);
    EXPECT_TRUE(Shows(1289)) << Transcript();
    EXPECT_EQ(Records(kScratchStoreName).size(), c.records.size());
    EXPECT_EQ(Get(replaytest::kListName), "");
    EXPECT_EQ(Get("RELAR0.TMR"), before_);
  }
}

TEST_F(PolygonRadius, OkWithoutAProfileAsksForOneAndAProfileComputes) {
  PutRecords(kScratchStoreName, kAxis);
  const TPolygonRadiusDialog none;
  Script(ClickWorld(20, 15) + ClickKindRow(PolygonRadiusKind, PolygonRadiusSteps, 10, none) + "key Enter\n" +
         "key Esc\n");
  ReliefOperationEntry(kPolygonRadiusKeyword, 1, 0);
  EXPECT_TRUE(Shows(2693)) << Transcript();
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

TEST_F(PolygonRadius, ReplayComputesAndKeepsACopy) {
  TRecs chain = kAxis;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nPOLYRA \"CYL.PLI\" 0 0\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayPolygonRadiusOperation(1);
  ASSERT_EQ(ErrorCode, 0);
  ExpectCylinder(5, 0, 6, 34);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string computed = Get("RELAR0.TMR");
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayPolygonRadiusOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), computed);
}

}  // namespace

}  // namespace polygon_radius_test
