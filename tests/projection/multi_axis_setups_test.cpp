// The multi-axis machine set-ups: the three-axis copy without angle
// records, the lying mould's swivel angles, lifted moves and cut swivels,
// the standing mould's two sides (signs of X and Y, the swivel offset of
// +-90 degrees), its contour starts, tool block ends and machine origin, the
// collision warning on both sides, and the file form with block 14.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "machine/nc_settings.h"
#include "model/layer_files.h"
#include "projection/multi_axis_setups.h"
#include "tests/projection/projection_test_support.h"

namespace multi_axis_setups_test {

namespace {

constexpr float kRightAngle = float(kPi / 2);

// A tilted path as the multi-axis projection writes it: a tool block with
// its end record, one contour entered from a move and left to a move.
std::vector<TVectorRecord> TiltedPath() {
  return {{kRecTool6, 33, 0, 2},
          {kRecAngles, 0, 0, 0},       {kRecContourStart, 2, 3, 0},
          {kRecAngles, 0.1f, 0.2f, 0}, {kRec3DPoint, 2, 3, -1},
          {kRecAngles, 0.1f, 0.2f, 0}, {kRec3DPoint, 2.2f, 3, 0.5f},
          {kRecAngles, 0.1f, 0.3f, 0}, {kRec3DPoint, 4, 3, 0.7f},
          {kRecAngles, 0, 0, 0},       {kRecContourStart, 4.3f, 3, 0},
          {kRecPathEnd, 0, 0, 0}};
}

TProjectionParams SetupParams(int16_t kind) {
  TProjectionParams p;
  SetProjectionParamsDefaults(p);
  p.MachineKind = kind;
  p.SwivelUpper = p.SecondAxisUpper = kRightAngle;
  p.SwivelLower = p.SecondAxisLower = -kRightAngle;
  p.MultiAxisClearance = 10;
  p.AxisDistance = 50;
  return p;
}

bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class MultiAxisSetupsTest : public projectiontest::ProjectionFolderTest {};

TEST_F(MultiAxisSetupsTest, ThreeAxesDropTheAngleRecords) {
  const std::vector<TVectorRecord> in = TiltedPath();
  const TMultiAxisResult res = ConvertMultiAxisRecords(in, SetupParams(kMachineThreeAxes));
  std::vector<TVectorRecord> want;
  for (const TVectorRecord& r : in)
    if (r.type != kRecAngles) want.push_back(r);
  ASSERT_EQ(res.records.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameRecord(res.records[i], want[i])) << i;
  EXPECT_FALSE(res.origin.set);
  EXPECT_FALSE(res.collision);
}

TEST_F(MultiAxisSetupsTest, LyingMouldSwivelsAndMoves) {
  struct TCase {
    const char* what;
    float rotationDegrees, swivelUpperDegrees;
    TVectorRecord in, out;
  } cases[] = {
      {"a tilt about X alone gives no swivel", 0, 90, {kRecAngles, 0.1f, 0, 0}, {kRecAngles, 0, 0, 0}},
      {"a tilt about Y is the swivel", 0, 90, {kRecAngles, 0, 0.1f, 0}, {kRecAngles, 0, 0.1f, 0}},
      {"a negative tilt a negative swivel", 0, 90, {kRecAngles, 0, -0.1f, 0}, {kRecAngles, 0, -0.1f, 0}},
      {"a swivel beyond the upper limit is cut", 0, 20, {kRecAngles, 0, 0.5f, 0},
       {kRecAngles, 0, float(20 * kDegree), 0}},
      {"turned by 90 degrees the tilt about X swivels", 90, 90, {kRecAngles, -0.2f, 0, 0},
       {kRecAngles, 0, 0.2f, kRightAngle}},
      {"a point turns with the table", 90, 90, {kRec3DPoint, 2, 1, 0.5f}, {kRec3DPoint, -1, 2, 0.5f}},
      {"a move is lifted to the clearance", 0, 90, {kRecContourStart, 2, 1, 0}, {kRecContourStart, 2, 1, -10}},
      {"a move above the clearance keeps its z", 0, 90, {kRecContourStart, 2, 1, -12},
       {kRecContourStart, 2, 1, -12}},
      {"type 27 becomes a lifted move", 0, 90, {kRecAltContourStart, 2, 1, 0}, {kRecContourStart, 2, 1, -10}},
      {"other records stay", 0, 90, {kRecToolFeed, 100, 2, 3}, {kRecToolFeed, 100, 2, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TProjectionParams p = SetupParams(kMachineLyingMould);
    p.TableRotation = float(c.rotationDegrees * kDegree);
    p.SwivelUpper = float(c.swivelUpperDegrees * kDegree);
    const TMultiAxisResult res = ConvertMultiAxisRecords({c.in}, p);
    ASSERT_EQ(res.records.size(), 1u);
    const TVectorRecord& got = res.records[0];
    EXPECT_EQ(got.type, c.out.type);
    EXPECT_NEAR(got.x, c.out.x, 1e-6);
    EXPECT_NEAR(got.y, c.out.y, 1e-6);
    EXPECT_NEAR(got.z, c.out.z, 1e-6);
    EXPECT_TRUE(res.origin.set);
    EXPECT_EQ(res.origin.startX, 0);
    EXPECT_EQ(res.origin.safeZ, 10);
  }
}

TEST_F(MultiAxisSetupsTest, StandingMouldSidesDifferInSignsAndSwivel) {
  const std::vector<TVectorRecord> in = TiltedPath();
  const TMultiAxisResult left = ConvertMultiAxisRecords(in, SetupParams(kMachineStandingLeft));
  const TMultiAxisResult right = ConvertMultiAxisRecords(in, SetupParams(kMachineStandingRight));
  ASSERT_EQ(left.records.size(), right.records.size());
  EXPECT_EQ(left.origin.startX, -50);
  EXPECT_EQ(right.origin.startX, 50);
  EXPECT_EQ(left.origin.endX, -50);
  size_t angles = 0;
  for (size_t i = 0; i < left.records.size(); ++i) {
    SCOPED_TRACE(i);
    const TVectorRecord& l = left.records[i];
    const TVectorRecord& r = right.records[i];
    ASSERT_EQ(l.type, r.type);
    if (l.type == kRecAngles) {
      if (l.x == 0 && l.y == 0 && l.z == 0) {
        EXPECT_TRUE(SameRecord(l, r));  // the zero record before the origin
        continue;
      }
      ++angles;
      // Swivel: -aA - 90 degrees on the left, aA + 90 on the right.
      EXPECT_NEAR(l.y + r.y, 0, 1e-6);
      EXPECT_NEAR(r.y - l.y, 2 * kRightAngle, 0.2 + 1e-6);
      EXPECT_EQ(l.z, r.z);
    } else if (l.type == kRecContourStart || l.type == kRec3DPoint) {
      EXPECT_EQ(l.x, -r.x);
      EXPECT_EQ(l.y, -r.y);
      EXPECT_EQ(l.z, r.z);
    } else {
      EXPECT_TRUE(SameRecord(l, r));
    }
  }
  EXPECT_GE(angles, 5u);
}

TEST_F(MultiAxisSetupsTest, StandingMouldStartsEndsAndOrigin) {
  const TProjectionParams p = SetupParams(kMachineStandingLeft);
  // A block end before any point: no rapid move, the origin and the end.
  const TMultiAxisResult early = ConvertMultiAxisRecords({{kRecPathEnd, 0, 0, 0}}, p);
  ASSERT_EQ(early.records.size(), 3u);
  EXPECT_TRUE(SameRecord(early.records[0], {kRecAngles, 0, 0, 0}));
  EXPECT_TRUE(SameRecord(early.records[1], {kRecContourStart, -50, 0, 0}));
  EXPECT_EQ(early.records[2].type, kRecPathEnd);

  // One contour: the start written at the clearance twice (with the angles
  // before it, then with the point's), the point, then at the block end a
  // rapid at the clearance above the last point, the origin, the end; a
  // start after the end comes after the origin once more.
  const double aB = 0.2;
  const std::vector<TVectorRecord> in = {{kRecContourStart, 2, 3, 0}, {kRecAngles, -0.1f, float(aB), 0},
                                         {kRec3DPoint, 2, 3, 0.5f},   {kRecPathEnd, 0, 0, 0},
                                         {kRecContourStart, 6, 3, 0}, {kRec3DPoint, 6, 3, 0}};
  const TMultiAxisResult res = ConvertMultiAxisRecords(in, p);
  // The point turned in (x, z) by -aB, then (x, y, z) -> (z, -x, -y).
  const double px = 2 * std::cos(aB) + 0.5 * std::sin(aB), pz = -2 * std::sin(aB) + 0.5 * std::cos(aB);
  const float swivel = float(0.1 - kPi / 2);
  const std::vector<TVectorRecord> want = {
      {kRecAngles, 0, -kRightAngle, 0},           {kRecContourStart, -10, float(-px), -3},
      {kRecAngles, 0, swivel, float(aB)},         {kRecContourStart, -10, float(-px), -3},
      {kRecAngles, 0, swivel, float(aB)},         {kRec3DPoint, float(pz), float(-px), -3},
      {kRecAngles, 0, swivel, float(aB)},         {kRecContourStart, -10, float(-px), -3},
      {kRecAngles, 0, 0, 0},                      {kRecContourStart, -50, 0, 0},
      {kRecPathEnd, 0, 0, 0},                     {kRecAngles, 0, 0, 0},
      {kRecContourStart, -50, 0, 0}};
  ASSERT_GE(res.records.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(res.records[i].type, want[i].type);
    EXPECT_NEAR(res.records[i].x, want[i].x, 1e-5);
    EXPECT_NEAR(res.records[i].y, want[i].y, 1e-5);
    EXPECT_NEAR(res.records[i].z, want[i].z, 1e-5);
  }
  // The second axis is held within its limits before it turns the point.
  TProjectionParams held = p;
  held.SecondAxisUpper = 0.05f;
  const TMultiAxisResult cut = ConvertMultiAxisRecords(in, held);
  EXPECT_NEAR(cut.records[2].z, 0.05, 1e-6);
}

TEST_F(MultiAxisSetupsTest, CollisionWhenTheClearanceIsBelowTheWork) {
  // The approach point of TiltedPath lies 1 mm above the surface.
  struct TCase {
    int16_t kind;
    float clearance;
    bool collision;
  } cases[] = {{kMachineStandingLeft, 10, false}, {kMachineStandingLeft, 0.5f, true},
               {kMachineStandingRight, 10, false}, {kMachineStandingRight, 0.5f, true}};
  for (const TCase& c : cases) {
    TProjectionParams p = SetupParams(c.kind);
    p.MultiAxisClearance = c.clearance;
    EXPECT_EQ(ConvertMultiAxisRecords(TiltedPath(), p).collision, c.collision) << c.kind << " " << c.clearance;
  }
}

TEST_F(MultiAxisSetupsTest, FileFormWritesTheTargetAndBlock14) {
  std::string bytes;
  for (const TVectorRecord& r : TiltedPath()) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  std::ofstream(screen_->Dir() / kMultiAxisInputName, std::ios::binary) << bytes;
  TProjectionParams p = SetupParams(kMachineStandingRight);
  p.MultiAxisClearance = 0.5f;
  screen_->UseScript("key Enter\n");
  ConvertMultiAxisPaths(kMultiAxisInputName, kMultiAxisOutputName, p);
  const TMultiAxisResult res = ConvertMultiAxisRecords(TiltedPath(), p);
  const std::string written = Bytes(kMultiAxisOutputName);
  ASSERT_EQ(written.size(), res.records.size() * sizeof(TVectorRecord));
  EXPECT_EQ(std::memcmp(written.data(), res.records.data(), written.size()), 0);
  TNcSettings nc;
  LoadNcSettings(nc);
  EXPECT_EQ(nc.StartX, 50);
  EXPECT_EQ(nc.EndX, 50);
  EXPECT_EQ(nc.StartY, 0);
  EXPECT_NE(Transcript().find("Leerbewegungen k"), std::string::npos) << Transcript();
}

// "Ausgeben" hands the converted paths to the export only when no rapid
// move reaches the cutting depth: after the warning the menu stays, so the
// clearance can be raised first; with a safe clearance the export follows.
TEST_F(MultiAxisSetupsTest, ExportIsOfferedOnlyWhenNoRapidReachesTheWork) {
  // The path twice: a path layer holds paths beyond its twelve header records.
  std::string bytes;
  for (int pass = 0; pass < 2; ++pass)
    for (const TVectorRecord& r : TiltedPath()) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  static int handedOn = 0;
  const std::string kAusgeben = "wait 1\nkey Down\nwait 1\nkey Down\nwait 1\nkey Down\nwait 1\nkey Down\nwait 1\nkey Enter\nwait 1\n";
  struct TCase {
    float clearance;
    int handedOn;
    std::string script;  // "Ausgeben", the warning answered, the menu left
  } cases[] = {{10, 1, kAusgeben},
               {0.5f, 0, kAusgeben + "key Enter\nwait 1\nkey Esc\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.clearance);
    std::ofstream(screen_->Dir() / BuildPLayerBareName(0), std::ios::binary) << bytes;
    handedOn = 0;
    ShowMultiAxisExportMenuHook = [](const std::string&) { ++handedOn; };
    TProjectionParams p = SetupParams(kMachineStandingLeft);
    p.MultiAxisClearance = c.clearance;
    screen_->UseScript(c.script);
    RunMultiAxisSetupMenu(p);
    ShowMultiAxisExportMenuHook = nullptr;
    EXPECT_EQ(handedOn, c.handedOn) << Transcript();
    EXPECT_EQ(Transcript().find("Leerbewegungen k") != std::string::npos, c.handedOn == 0) << Transcript();
  }
}

}  // namespace

}  // namespace multi_axis_setups_test
