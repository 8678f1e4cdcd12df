// The edge, circle and Z-level probes against the simulated LANG MCG with a
// workpiece on its table: a 100 x 60 block (edges X 10/110, Y 20/80) with a
// bore of radius 9 at (85, 50), a boss of radius 25 at (200, 100), the top
// at Z 12.5, a probe tip of 2 mm. Each probe runs the real measuring move
// over the pty and the touches go through the dialogs' result rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine/clamp_positions.h"
#include "machine/edge_probing.h"
#include "machine/mcg_driver.h"
#include "machine/serial_port.h"
#include "machine_run_support.h"
#include "platform/serial_line.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"
#include "support/probe_targets.h"

namespace machine_probing_pty_test {
namespace {

using namespace runtest;
using torvtest::TMachineSimulator;

constexpr float kStep = 0.001f;

class ProbeOnPty : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    McgFreeDriverState();
    ASSERT_EQ(sim.LinkAt(screen.Dir() / "COM1"), "");
    workpiece.blocks.push_back({10, 20, 110, 80});
    workpiece.bores.push_back({85, 50, 9});
    workpiece.bosses.push_back({200, 100, 25});
    workpiece.top = 12.5;
    workpiece.tip = 2;
    TMachineSimulator::TMcgController model;
    model.inputs = workpiece.Inputs(kStep);
    sim.ModelMcgController(model);
    SerialWaitMessageDelay = 200;
    // Port 1, no reinitialisation, suction, coolant or spindle speed output
    // at the opening and the automatic probing as the defaults keep them.
    m = PlainMachine(2);
    SetSerialPresets(m);
    m.handshake = 4;
    m.keepPortOpen = 'N';
    m.stepX = m.stepY = m.stepZ = kStep;
    m.mcgParameterB = 7;
    m.spindleDelay = 0.0f;
    m.toolClampDelay = 0.0f;
    m.probeTipDiameter = 2;
  }
  void TearDown() override {
    CloseSerialPort();
    McgFreeDriverState();
    SerialWaitMessageDelay = 2000;
    RunTest::TearDown();
  }
  // Probes from (x, y) at Z 20 along the angle; the touch or the start.
  bool Probe(float x, float y, float angle, float travel, float& tx, float& ty, uint8_t lift = 0) {
    return ProbeInDirection(lift, m, tx, ty, travel, angle, 20, y, x);
  }

  TMachineSimulator sim;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
  torvtest::TMcgWorkpiece workpiece;
  TMachineRecord m;
};

TEST_F(ProbeOnPty, FourSidesGiveTheBlocksCentre) {
  struct {
    float x, y;
    int side;
  } const starts[] = {{0, 50, 1}, {60, 5, 2}, {125, 50, 3}, {60, 95, 4}};
  TRectProbeResult r;
  for (const auto& s : starts) {
    float tx = 0, ty = 0;
    ASSERT_TRUE(Probe(s.x, s.y, float((s.side - 1) * 90), 30, tx, ty)) << s.side;
    TakeRectangleTouch(r, s.side, true, s.side % 2 ? tx : ty);
  }
  EXPECT_NEAR(r.touch[0], 9, 0.002);  // the tip's centre stops half a tip short of the edge
  EXPECT_NEAR(r.centreX, 60, 0.002);
  EXPECT_NEAR(r.centreY, 50, 0.002);
  EXPECT_EQ(AcceptedProbeMessage(r.centreX, r.centreY), 3039);
}

TEST_F(ProbeOnPty, ASideWithoutEdgeCountsNothing) {
  // The +X side started too far off for its travel: no contact.
  TRectProbeResult r;
  float tx = 0, ty = 0;
  ASSERT_TRUE(Probe(0, 50, 0, 30, tx, ty));
  TakeRectangleTouch(r, 1, true, tx);
  EXPECT_FALSE(Probe(160, 50, 180, 20, tx, ty));
  EXPECT_FLOAT_EQ(tx, 160);
  TakeRectangleTouch(r, 3, false, tx);
  EXPECT_FLOAT_EQ(r.centreX, kNotMeasured);
  EXPECT_EQ(McgMeasuringMoveNote, "Me\xe1weg wurde \x81" "berschritten!");
}

TEST_F(ProbeOnPty, BossAndBoreByThreePoints) {
  TCircleProbeResult boss;
  const float angles[3] = {30, 150, -90};
  for (int i = 0; i < 3; ++i) {
    const double a = angles[i] * M_PI / 180;
    const float sx = float(200 + 40 * std::cos(a)), sy = float(100 + 40 * std::sin(a));
    float tx = 0, ty = 0;
    ASSERT_TRUE(Probe(sx, sy, angles[i] + 180, 30, tx, ty)) << i;
    TakeCircleTouch(boss, i + 1, true, tx, ty, false, m.probeTipDiameter);
  }
  EXPECT_NEAR(boss.centreX, 200, 0.002);
  EXPECT_NEAR(boss.centreY, 100, 0.002);
  EXPECT_NEAR(boss.radius, 25, 0.002);

  // The bore: all three from the centre, lifting before the first and after
  // the last only.
  TCircleProbeResult bore;
  const uint8_t lift[3] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    float tx = 0, ty = 0;
    ASSERT_TRUE(Probe(86, 51, angles[i], 20, tx, ty, lift[i])) << i;
    TakeCircleTouch(bore, i + 1, true, tx, ty, true, m.probeTipDiameter);
  }
  EXPECT_NEAR(bore.centreX, 85, 0.002);
  EXPECT_NEAR(bore.centreY, 50, 0.002);
  EXPECT_NEAR(bore.radius, 9, 0.002);
}

TEST_F(ProbeOnPty, ZLevelIsTheTopPlusTheSensor) {
  float tx = 0, ty = 0, tz = 0;
  const bool touched = ProbeMeasuringMove(true, 0, m, 60, 50, 0, 0, 999, tx, ty, tz);
  ASSERT_TRUE(touched);
  EXPECT_NEAR(ZLevelResult(touched, tz, 20), 32.5, 0.002);
  // Beside the block the run finds nothing within its travel.
  const bool missed = ProbeMeasuringMove(true, 0, m, 150, 50, 0, 0, 30, tx, ty, tz);
  EXPECT_FALSE(missed);
  EXPECT_FLOAT_EQ(ZLevelResult(missed, tz, 20), 0);
}

}  // namespace
}  // namespace machine_probing_pty_test
