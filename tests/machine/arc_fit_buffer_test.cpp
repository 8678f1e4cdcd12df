// The arc-fitting move buffer through a recording driver: which stretches
// leave as arcs and which as straight moves, the arc parameters, the limits
// of the two driver profiles, and a property run over random gentle curves,
// noisy circles and corners in which every point handed in is passed in
// order within the tolerance, nothing lost, repeated or reordered.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "machine/arc_fit_buffer.h"
#include "machine/machine_driver.h"
#include "model/arcs_to_points.h"

namespace arc_fit_buffer_test {

namespace {

constexpr double kPi = std::numbers::pi;

struct TCall {
  bool arc = false;
  bool rapid = false;
  float x = 0, y = 0, z = 0;  // straight target or arc end (z: the stretch's)
  float startAngle = 0, sweep = 0, radius = 0, centreX = 0, centreY = 0;
};

struct TRecorder {
  std::vector<TCall> calls;
  float z = 0;
  size_t failAfter = SIZE_MAX;  // MachineStatus set once this many calls came
  void Note(const TCall& c) {
    EXPECT_EQ(MachineStatus, 0) << "sent while MachineStatus is set";
    calls.push_back(c);
    if (calls.size() >= failAfter) MachineStatus = 3 + 8 * 256;
  }
};

// kVhfDrawn: the vhf's profile as its driver sets it (inscribed chords);
// kVhf the same without them.
enum class TKind { kType5, kVhf, kPlain, kVhfDrawn };

TArcFitProfile ProfileFor(TKind kind, TRecorder& recorder) {
  TArcFitProfile p;
  p.scaleMidpointLimit = kind == TKind::kVhf || kind == TKind::kVhfDrawn;
  p.inscribedChords = kind == TKind::kVhfDrawn;
  p.refineMiddlePoint = kind == TKind::kType5;
  p.driver = &recorder;
  p.sendStraightMove = [](void* d, bool rapid, float x, float y, float z) {
    auto* r = static_cast<TRecorder*>(d);
    TCall c;
    c.rapid = rapid;
    c.x = x;
    c.y = y;
    c.z = z;
    r->z = z;
    r->Note(c);
  };
  p.sendArcMove = [](void* d, const TArcFitState& arc, float x, float y) {
    auto* r = static_cast<TRecorder*>(d);
    TCall c;
    c.arc = true;
    c.x = x;
    c.y = y;
    c.z = r->z;
    c.startAngle = arc.ArcStartAngle;
    c.sweep = arc.ArcSweep;
    c.radius = arc.ArcRadius;
    c.centreX = arc.ArcCentreX;
    c.centreY = arc.ArcCentreY;
    r->Note(c);
  };
  return p;
}

TVectorRecord Feed(double x, double y, double z) { return TVectorRecord{kRec3DPoint, float(x), float(y), float(z)}; }
TVectorRecord Rapid(double x, double y, double z) {
  return TVectorRecord{kRecContourStart, float(x), float(y), float(z)};
}

// A run: a rapid above the first point, the plunge to it, the feed points.
std::vector<TVectorRecord> MillingRun(const std::vector<std::pair<double, double>>& points, double depth = 1.0) {
  std::vector<TVectorRecord> run;
  run.push_back(Rapid(points[0].first, points[0].second, 0.0));
  for (const auto& [x, y] : points) run.push_back(Feed(x, y, depth));
  return run;
}

std::vector<std::pair<double, double>> ArcPoints(double cx, double cy, double r, double a0, double step, int n) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < n; ++i) points.emplace_back(cx + r * std::cos(a0 + i * step), cy + r * std::sin(a0 + i * step));
  return points;
}

class ArcFitBuffer : public ::testing::Test {
 protected:
  void SetUp() override { MachineStatus = 0; }
  void TearDown() override {
    ReleaseArcFitState(state);
    MachineStatus = 0;
  }
  // Every move through the buffer, then the flush.
  std::vector<TCall> Send(TKind kind, float tolerance, const std::vector<TVectorRecord>& moves, bool flush = true) {
    OpenArcFitState(state);
    state.ArcTolerance = tolerance;
    recorder = TRecorder();
    const TArcFitProfile profile = ProfileFor(kind, recorder);
    for (const TVectorRecord& m : moves) AddPathPoint(state, profile, m);
    if (flush) FlushPathBuffer(state, profile);
    return recorder.calls;
  }
  static size_t Arcs(const std::vector<TCall>& calls) {
    size_t n = 0;
    for (const TCall& c : calls) n += c.arc ? 1 : 0;
    return n;
  }
  TArcFitState state;
  TRecorder recorder;
};

// Where the machine goes for each call, replayed from the start; the arc's
// end as the machine computes it from centre and sweep must be the end the
// buffer names.
struct TReplay {
  bool ok = true;
  std::string fault;
};

double AngleOf(double x, double y, double cx, double cy) { return std::atan2(y - cy, x - cx); }

// Distance of p from the path of call c that starts at (sx, sy).
double DistanceFromCall(const TCall& c, double sx, double sy, double px, double py) {
  if (!c.arc) {
    const double dx = c.x - sx, dy = c.y - sy, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - sx) * dx + (py - sy) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(sx + t * dx - px, sy + t * dy - py);
  }
  const double r = std::hypot(sx - c.centreX, sy - c.centreY);
  const double a0 = AngleOf(sx, sy, c.centreX, c.centreY);
  double a = AngleOf(px, py, c.centreX, c.centreY) - a0;
  // The angle travelled from the start in the sweep's direction.
  if (c.sweep >= 0) {
    while (a < 0) a += 2 * kPi;
  } else {
    a = -a;
    while (a < 0) a += 2 * kPi;
  }
  if (a <= std::fabs(c.sweep) + 1e-9) return std::fabs(std::hypot(px - c.centreX, py - c.centreY) - r);
  const double ex = c.centreX + r * std::cos(a0 + c.sweep), ey = c.centreY + r * std::sin(a0 + c.sweep);
  return std::min(std::hypot(px - sx, py - sy), std::hypot(px - ex, py - ey));
}

// Checks that the calls pass every move in order within tolerance (slack
// for the float arithmetic of the arc), and that each call ends exactly at
// a later move than the call before.
::testing::AssertionResult PassesEveryPoint(const std::vector<TVectorRecord>& moves, const std::vector<TCall>& calls,
                                            double tolerance) {
  size_t next = 0;  // first move not yet passed
  double px = 0, py = 0;
  bool placed = false;
  for (size_t ci = 0; ci < calls.size(); ++ci) {
    const TCall& c = calls[ci];
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
      return ::testing::AssertionFailure() << "call " << ci << " not finite";
    // The move this call ends at: the first later move at exactly its end.
    size_t end = next;
    while (end < moves.size() && !(moves[end].x == c.x && moves[end].y == c.y && (c.arc || moves[end].z == c.z)))
      ++end;
    if (end == moves.size())
      return ::testing::AssertionFailure() << "call " << ci << " (" << c.x << ", " << c.y << ") ends at no later move";
    if (c.arc) {
      if (!placed) return ::testing::AssertionFailure() << "arc before any position";
      const double r = std::hypot(px - c.centreX, py - c.centreY);
      const double a0 = AngleOf(px, py, c.centreX, c.centreY);
      const double ex = c.centreX + r * std::cos(a0 + c.sweep), ey = c.centreY + r * std::sin(a0 + c.sweep);
      if (std::hypot(ex - c.x, ey - c.y) > tolerance)
        return ::testing::AssertionFailure() << "arc " << ci << " ends at (" << ex << ", " << ey << ") not at ("
                                             << c.x << ", " << c.y << ")";
      if (std::fabs(r - c.radius) > tolerance && c.radius < 9999.0f)
        return ::testing::AssertionFailure() << "arc " << ci << " radius " << c.radius << " but starts " << r
                                             << " from its centre";
    }
    for (size_t k = next; k < end; ++k) {
      if (!placed) return ::testing::AssertionFailure() << "move " << k << " before any position";
      if (moves[k].x == px && moves[k].y == py) continue;  // where the machine is
      const double d = DistanceFromCall(c, px, py, moves[k].x, moves[k].y);
      if (d > tolerance)
        return ::testing::AssertionFailure() << "move " << k << " (" << moves[k].x << ", " << moves[k].y << ") is "
                                             << d << " off call " << ci;
    }
    px = c.x;
    py = c.y;
    placed = true;
    next = end + 1;
  }
  if (next != moves.size()) return ::testing::AssertionFailure() << "moves from " << next << " never reached";
  return ::testing::AssertionSuccess();
}

TEST_F(ArcFitBuffer, CircleOf72PointsLeavesAsTwoHalfArcsCounterClockwise) {
  const double r = 5.0, cx = 30.0, cy = -12.0;
  auto points = ArcPoints(cx, cy, r, 0.0, 2 * kPi / 72, 73);
  const auto moves = MillingRun(points);
  const auto calls = Send(TKind::kType5, 0.01f, moves);
  ASSERT_EQ(Arcs(calls), 2u);
  for (const TCall& c : calls) {
    if (!c.arc) continue;
    EXPECT_NEAR(c.sweep * 180 / kPi, 180.0, 8.0);
    EXPECT_NEAR(c.centreX, cx, 0.01);
    EXPECT_NEAR(c.centreY, cy, 0.01);
    EXPECT_NEAR(c.radius, r, 0.01);
  }
  EXPECT_TRUE(calls.back().arc);
  EXPECT_FLOAT_EQ(calls.back().x, float(cx + r));
  EXPECT_TRUE(PassesEveryPoint(moves, calls, 0.01 + 1e-4));
  // Clockwise the sweeps turn negative.
  std::reverse(points.begin(), points.end());
  const auto back = Send(TKind::kType5, 0.01f, MillingRun(points));
  ASSERT_EQ(Arcs(back), 2u);
  for (const TCall& c : back)
    if (c.arc) {
      EXPECT_NEAR(c.sweep * 180 / kPi, -180.0, 8.0);
    }
}

TEST_F(ArcFitBuffer, ThousandPointsOfAGentleArcSendTheFirst999AsOneArc) {
  const auto points = ArcPoints(0.0, 0.0, 500.0, 0.2, 0.1 * kPi / 180, 1000);
  const auto moves = MillingRun(points);
  const auto before = Send(TKind::kType5, 0.01f, moves, false);
  // Rapid, plunge, and the arc to point 999 the 1000th forced out.
  ASSERT_EQ(before.size(), 3u);
  ASSERT_TRUE(before[2].arc);
  EXPECT_EQ(before[2].x, float(points[998].first));
  EXPECT_NEAR(before[2].sweep * 180 / kPi, 99.8, 0.01);
  EXPECT_NEAR(before[2].radius, 500.0, 0.01);
  TArcFitProfile profile = ProfileFor(TKind::kType5, recorder);
  FlushPathBuffer(state, profile);
  ASSERT_EQ(recorder.calls.size(), 4u);
  EXPECT_FALSE(recorder.calls[3].arc);  // the last point alone
  EXPECT_TRUE(PassesEveryPoint(moves, recorder.calls, 0.01 + 1e-4));
}

// Stretches that are not sent as one arc, by what the fitted circle is.
TEST_F(ArcFitBuffer, StretchesThatLeaveStraight) {
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> points;
    size_t straightMoves;  // after the rapid and the plunge
    float tolerance = 0.5f;
  } cases[] = {
      // Radius below 0.017: every point of the stretch, its last included.
      {"tiny circle", ArcPoints(1.0, 1.0, 0.008, 0.0, kPi / 8, 5), 4},
      // A sweep within one degree: one move to the end.
      {"one degree", ArcPoints(0.0, 0.0, 100.0, 0.3, 0.8 * kPi / 180 / 4, 5), 1},
      // Collinear points (a radius of 10000 and more): one move to the end.
      {"collinear", {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}}, 1},
      {"huge radius", ArcPoints(0.0, -20000.0, 20000.0, kPi / 2 - 0.0002, 0.0001, 5), 1},
      // Nearly straight but far off the chord (radius 9000 over 0.9
      // degrees: 0.28 mm at the middle): each point.
      {"bowed", ArcPoints(0.0, 0.0, 9000.0, 0.1, 0.9 * kPi / 180 / 4, 5), 4, 0.1f},
  };
  for (const auto& c : cases) {
    const auto moves = MillingRun(c.points);
    const auto calls = Send(TKind::kType5, c.tolerance, moves);
    EXPECT_EQ(Arcs(calls), 0u) << c.name;
    EXPECT_EQ(calls.size(), 2 + c.straightMoves) << c.name;
    EXPECT_TRUE(PassesEveryPoint(moves, calls, c.tolerance)) << c.name;
  }
}

TEST_F(ArcFitBuffer, ZigZagAndCornersGoPointByPoint) {
  std::vector<std::pair<double, double>> zig;
  for (int i = 0; i < 9; ++i) zig.emplace_back(i * 2.0, (i % 2) * 3.0);
  const auto moves = MillingRun(zig);
  const auto calls = Send(TKind::kType5, 0.01f, moves);
  EXPECT_EQ(Arcs(calls), 0u);
  EXPECT_EQ(calls.size(), moves.size());
  EXPECT_TRUE(PassesEveryPoint(moves, calls, 0.01));
}

TEST_F(ArcFitBuffer, ChangeOfZSendsTheNewPointAtOnce) {
  auto moves = MillingRun(ArcPoints(0.0, 0.0, 10.0, 0.0, 0.05, 10));
  moves.push_back(Feed(moves.back().x, moves.back().y, 2.0));
  const auto calls = Send(TKind::kType5, 0.01f, moves, false);
  ASSERT_FALSE(calls.empty());
  // The arc so far, then the plunge itself, before any flush.
  EXPECT_TRUE(calls[calls.size() - 2].arc);
  EXPECT_EQ(calls.back().z, 2.0f);
  EXPECT_FALSE(calls.back().arc);
}

// The fit test on five points symmetric about the chord's bisector (the
// middle point is the third): the middle one pushed out by `bump`, the
// chords' sagitta `sagitta`.
bool FitsFivePoints(TArcFitState& state, TKind kind, double tol, double r, double sagitta, double bump) {
  OpenArcFitState(state);
  state.ArcTolerance = float(tol);
  TRecorder recorder;
  const TArcFitProfile profile = ProfileFor(kind, recorder);
  const double a = 2 * std::acos(1 - sagitta / r);
  for (int i = 0; i < 5; ++i) {
    const double rr = r + (i == 2 ? bump : 0.0), angle = kPi / 2 + (i - 2) * a;
    state.PathPoints[i] = Feed(rr * std::cos(angle), rr * std::sin(angle), 1.0);
  }
  state.PathPointCount = 5;
  state.BufferZ = 1.0f;
  const bool fits = TryArcFit(state, profile, 5);
  EXPECT_TRUE(recorder.calls.empty());
  return fits;
}

// Chord midpoints of a 100 mm radius 1.9 x tolerance off fit vhf's limit
// (x 2) and not type 5's; 2.1 x fits neither. A middle point pushed out
// 1.5 x tolerance fits type 5 once its refinement has moved it in.
TEST_F(ArcFitBuffer, MidpointLimitsOfTheProfiles) {
  const double tol = 0.01;
  EXPECT_TRUE(FitsFivePoints(state, TKind::kVhf, tol, 100.0, 1.9 * tol, 0.0));
  EXPECT_FALSE(FitsFivePoints(state, TKind::kType5, tol, 100.0, 1.9 * tol, 0.0));
  EXPECT_FALSE(FitsFivePoints(state, TKind::kPlain, tol, 100.0, 1.9 * tol, 0.0));
  EXPECT_FALSE(FitsFivePoints(state, TKind::kVhf, tol, 100.0, 2.1 * tol, 0.0));
  EXPECT_TRUE(FitsFivePoints(state, TKind::kType5, tol, 100.0, 0.9 * tol, 0.0));
  // At 20 mm vhf allows 1.5 x.
  EXPECT_TRUE(FitsFivePoints(state, TKind::kVhf, tol, 20.0, 1.4 * tol, 0.0));
  EXPECT_FALSE(FitsFivePoints(state, TKind::kVhf, tol, 20.0, 1.6 * tol, 0.0));

  EXPECT_TRUE(FitsFivePoints(state, TKind::kType5, tol, 20.0, 0.0001, 1.5 * tol));
  EXPECT_FALSE(FitsFivePoints(state, TKind::kPlain, tol, 20.0, 0.0001, 1.5 * tol));
  EXPECT_FALSE(FitsFivePoints(state, TKind::kVhf, tol, 20.0, 0.0001, 1.5 * tol));
  // Pushed out 3 x tolerance: no refinement brings it within.
  EXPECT_FALSE(FitsFivePoints(state, TKind::kType5, tol, 20.0, 0.0001, 3 * tol));
}

// Inscribed chords: pieces of up to 10 degrees whose ends lie on the circle
// fit whatever their height (a circle drawn as points); wider pieces, and
// a middle point off the circle, are measured as before.
TEST_F(ArcFitBuffer, InscribedChordsOfACircleDrawnAsPointsFit) {
  const double tol = 0.01;
  const struct {
    double r, sagitta, bump;
    bool fits;
  } cases[] = {
      {20.0, 3 * tol, 0.0, true},       // 6.3 degree pieces
      {100.0, 15 * tol, 0.0, true},     // 6.3 degrees on a larger circle
      {20.0, 0.07, 0.0, true},          // 9.6 degrees
      {20.0, 0.08, 0.0, false},         // 10.3 degrees: a polygon
      {20.0, 3 * tol, 1.5 * tol, false},  // a point off the circle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.sagitta << " " << c.bump);
    EXPECT_EQ(FitsFivePoints(state, TKind::kVhfDrawn, tol, c.r, c.sagitta, c.bump), c.fits);
    if (c.bump == 0.0 && c.sagitta > 2 * tol) {
      EXPECT_FALSE(FitsFivePoints(state, TKind::kVhf, tol, c.r, c.sagitta, 0.0));
    }
  }
}

// The circle the program draws of radius 20 (56 pieces) through the
// buffer: a few arcs that pass every point, where the plain vhf profile
// sent 56 straight moves.
TEST_F(ArcFitBuffer, ACircleDrawnAsPointsLeavesAsArcs) {
  std::vector<TVectorRecord> moves;
  moves.push_back(Rapid(20, 0, 1));
  for (int i = 1; i <= 56; ++i) {
    const double a = 2 * kPi * i / 56;
    moves.push_back(Feed(20 * std::cos(a), 20 * std::sin(a), 1));
  }
  for (TKind kind : {TKind::kVhfDrawn, TKind::kVhf}) {
    OpenArcFitState(state);
    state.ArcTolerance = 0.01f;
    TRecorder recorder;
    const TArcFitProfile profile = ProfileFor(kind, recorder);
    for (const TVectorRecord& m : moves) AddPathPoint(state, profile, m);
    FlushPathBuffer(state, profile);
    size_t arcs = 0;
    for (const TCall& c : recorder.calls) arcs += c.arc ? 1 : 0;
    if (kind == TKind::kVhfDrawn) {
      EXPECT_GE(arcs, 1u);
      EXPECT_LE(recorder.calls.size(), 5u);
      EXPECT_TRUE(PassesEveryPoint(moves, recorder.calls, 0.0101));
    } else {
      EXPECT_EQ(arcs, 0u);
      EXPECT_EQ(recorder.calls.size(), moves.size());
    }
  }
}

TEST_F(ArcFitBuffer, ArcParametersOfThreePoints) {
  const struct {
    TVectorRecord a, b, c;
    float cx, cy, r, startDeg, sweepDeg, ccw;
  } cases[] = {
      {Feed(1, 0, 0), Feed(0, 1, 0), Feed(-1, 0, 0), 0, 0, 1, 0, 180, 1},
      {Feed(1, 0, 0), Feed(0, -1, 0), Feed(-1, 0, 0), 0, 0, 1, 0, -180, 0},
      {Feed(10, 5, 0), Feed(5, 10, 0), Feed(0, 5, 0), 5, 5, 5, 0, 180, 1},
      // A and B at one y: A is raised a little, the circle stays.
      {Feed(0, 2, 0), Feed(4, 2, 0), Feed(2, 0, 0), 2, 2, 2, 180, -270, 0},
      // Far from the origin, where a float raise of 0.0001 is lost.
      {Feed(3000, 3000, 0), Feed(3010, 3000, 0), Feed(3005, 2995, 0), 3005, 3000, 5, 180, -270, 0},
  };
  for (const auto& c : cases) {
    ComputeArcParameters(state, c.a, c.b, c.c);
    EXPECT_NEAR(state.ArcCentreX, c.cx, 1e-3);
    EXPECT_NEAR(state.ArcCentreY, c.cy, 1e-3);
    EXPECT_NEAR(state.ArcRadius, c.r, 1e-3);
    EXPECT_NEAR(state.ArcStartAngle * 180 / kPi, c.startDeg, 0.01);
    EXPECT_NEAR(state.ArcSweep * 180 / kPi, c.sweepDeg, 0.01);
    EXPECT_EQ(state.ArcCounterClockwise, c.ccw);
  }
  ComputeArcParameters(state, Feed(0, 0, 0), Feed(1, 1, 0), Feed(2, 2, 0));
  EXPECT_FLOAT_EQ(state.ArcRadius, 9999.99f);
  EXPECT_EQ(state.ArcSweep, 0.0f);
}

TEST_F(ArcFitBuffer, NothingIsSentOnceMachineStatusIsSet) {
  const auto moves = MillingRun(ArcPoints(0, 0, 5.0, 0.0, 0.2, 30));
  OpenArcFitState(state);
  state.ArcTolerance = 0.01f;
  recorder = TRecorder();
  recorder.failAfter = 2;  // the plunge fails
  const TArcFitProfile profile = ProfileFor(TKind::kType5, recorder);
  for (const TVectorRecord& m : moves) AddPathPoint(state, profile, m);
  FlushPathBuffer(state, profile);
  EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(ArcFitBuffer, PointsThatAreNotNumbersAreNeverSent) {
  std::vector<TVectorRecord> moves = MillingRun(ArcPoints(0, 0, 5.0, 0.0, 0.1, 8));
  moves.insert(moves.begin() + 4, Feed(NAN, 1, 1));
  moves.insert(moves.begin() + 6, Feed(1, INFINITY, 1));
  const auto calls = Send(TKind::kVhf, 0.01f, moves);
  for (const TCall& c : calls) {
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
    if (c.arc) {
      EXPECT_TRUE(std::isfinite(c.sweep) && std::isfinite(c.centreX) && std::isfinite(c.centreY));
    }
  }
  moves.erase(moves.begin() + 6);
  moves.erase(moves.begin() + 4);
  EXPECT_TRUE(PassesEveryPoint(moves, calls, 0.01 + 1e-4));
}

// Random runs: gentle curves of changing radius, circles with noise below
// the tolerance, polygons with corners, at several Z levels, through both
// profiles.
TEST_F(ArcFitBuffer, EveryPointIsPassedInOrderWithinTheTolerance) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 120; ++trial) {
    const TKind kind = trial % 2 == 0 ? TKind::kType5 : TKind::kVhf;
    const double tol = 0.005 + 0.05 * unit(random);
    std::vector<TVectorRecord> moves;
    double x = 200 * unit(random) - 100, y = 200 * unit(random) - 100, z = 0.5;
    moves.push_back(Rapid(x, y, 0));
    moves.push_back(Feed(x, y, z));
    double heading = 2 * kPi * unit(random);
    const int pieces = 3 + int(5 * unit(random));
    for (int piece = 0; piece < pieces; ++piece) {
      const int shape = int(3 * unit(random));
      const int n = 5 + int(300 * unit(random));
      if (shape == 0) {  // a gentle curve whose radius drifts
        double curvature = (unit(random) - 0.5) * 0.2;
        const double step = 0.05 + 2 * unit(random);
        for (int i = 0; i < n; ++i) {
          curvature += (unit(random) - 0.5) * 0.002;
          heading += curvature * step;
          x += step * std::cos(heading);
          y += step * std::sin(heading);
          moves.push_back(Feed(x, y, z));
        }
      } else if (shape == 1) {  // a circle with noise
        const double r = 1 + 60 * unit(random);
        const double noise = tol * 0.4 * unit(random);
        const double cx = x - r * std::cos(heading), cy = y - r * std::sin(heading);
        const double dir = unit(random) < 0.5 ? 1 : -1;
        const double step = dir * (0.01 + 0.1 * unit(random));
        for (int i = 1; i < n; ++i) {
          const double rr = r + noise * (2 * unit(random) - 1);
          x = cx + rr * std::cos(heading + i * step);
          y = cy + rr * std::sin(heading + i * step);
          moves.push_back(Feed(x, y, z));
        }
        heading += n * step;
      } else {  // corners
        for (int i = 0; i < n / 10 + 2; ++i) {
          heading += (unit(random) - 0.5) * 3;
          const double length = 0.2 + 10 * unit(random);
          x += length * std::cos(heading);
          y += length * std::sin(heading);
          moves.push_back(Feed(x, y, z));
        }
      }
      if (unit(random) < 0.3) {
        z += 0.5;
        moves.push_back(Feed(x, y, z));
      }
      if (unit(random) < 0.2) {
        moves.push_back(Rapid(x, y, 0));
        moves.push_back(Feed(x, y, z));
      }
    }
    const auto calls = Send(kind, float(tol), moves);
    ASSERT_TRUE(PassesEveryPoint(moves, calls, tol + 1e-3)) << "trial " << trial;
    // Every arc ends exactly at a point handed in (checked above) and the
    // last call at the last point.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().x, float(moves.back().x)) << trial;
    EXPECT_EQ(calls.back().y, float(moves.back().y)) << trial;
  }
}

}  // namespace

}  // namespace arc_fit_buffer_test
