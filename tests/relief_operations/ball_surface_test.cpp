// The ball surface: its property line and parameter block 62 (a block never
// written, a height too small to divide by), the edge width table, the
// fitted base ellipse of a circle, the dome against numpy
// (check_surfaces.py ball) for edge profiles, a moved centre and a base,
// heights too small to compute, the dialog reached through the kind table
// (the fitted radii stored, a height typed below 0.01) and the replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/ball_surface.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/profile_shapes.h"
#include "replay_test_support.h"
#include "support/param_image.h"
#include "support/property_line.h"

namespace ball_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// A circle of radius r about (cx, cy) as a closed polygon of n points.
TRecs Circle(float cx, float cy, float r, int n = 120) {
  // Puts n + 1 records in the chain: the index wraps through i % n, so the last point repeats the
  // first bit for bit and the contour closes without a rounding gap.
  TRecs c;
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * M_PI * double(i % n) / n;
    c.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(cx + r * std::cos(t)),
                    float(cy + r * std::sin(t))));
  }
  return c;
}

// Radius 10 with the default 120 sides, a corner every 3 degrees. The expected numbers below
// (centre 20, 15 and radius 50.5 at height 1) follow from this contour.
const TRecs kCircle = Circle(20, 15, 10);

// Fixture shared by the dome tests: DomeMatches hands the relief before and after an operation to
// the numpy checker with the same parameters, and ClickBallRow scripts the dialog. A test must
// leave the contour in a store file of its choice before it asks for the check.
class BallSurface : public replaytest::KeptReliefWindow<replaytest::ZeroedImageOperationWindow> {
 protected:
  ::testing::AssertionResult DomeMatches(const std::string& store, const TBallSurfaceParams& p, int mode,
                                         const std::string& before = "BEFORE.TMR") {
    // The checker takes the edge shape from EDGE.TMP, so the file is written anew for the profile
    // code of this call before the checker starts.
    WriteShapeProfileFile(p.profileCode, (dir_ / "EDGE.TMP").string(), 1, 0);
    // The order is fixed by the checker's command line. A relief named "0" is passed on as it is
    // instead of being turned into a host path.
    const std::vector<std::string> args = {
        "ball", HostOf("RELAR0.TMR"), before == "0" ? "0" : HostOf(before), HostOf(store), std::to_string(mode),
        std::to_string(p.height), std::to_string(p.edgeWidth), std::to_string(p.base), std::to_string(p.centreX),
        std::to_string(p.centreY), std::to_string(p.radiusX), std::to_string(p.radiusY), HostOf("EDGE.TMP")};
    return replaytest::CheckerPasses("check_surfaces.py", args);
  }
  // A click on row (1-based) of the ball's popup for a new operation over kCircle.
  static std::string ClickBallRow(int row) {
    // The popup is rebuilt here only to find where a row lies, so it is filled with the values the
    // dialog should show for kCircle: its centre, the fitted radii 50.5 and the edge width 3.
    TBallSurfaceParams p;
    p.radiusX = p.radiusY = 50.5f;
    p.centreX = 20;
    p.centreY = 15;
    p.edgeWidth = 3;
    TPopupList list;
    BuildBallSurfacePopup(p, false, list);
    return ClickPopupRow(list, row);
  }
  static constexpr int kOkRow = 15;

};

TEST_F(BallSurface, PropertyLineRoundTripAndReaderCases) {
  PutRecords(kVectorStoreName, kCircle);
  TBallSurfaceParams p;
  p.height = 1.5f;
  p.profileCode = 7;
  p.spare = 3;
  p.edgeWidth = 0.8f;
  p.base = -0.25f;
  p.centreX = 20;
  p.centreY = 15.125f;
  p.radiusX = 50.5f;
  p.radiusY = 40;
  p.mode = 133;
  ASSERT_TRUE(WriteBallSurfaceParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "BALLFL 1.5 7 3 0.8 -0.25 20 15.125 50.5 40 133");
  // The line is read back into a fresh object, so a field the reader skipped would show its
  // default. Height is compared by its four bytes, which demands the very same float.
  TBallSurfaceParams q;
  ReadBallSurfaceParams(1, q);
  EXPECT_EQ(std::memcmp(&q.height, &p.height, 4), 0);
  EXPECT_EQ(q.profileCode, 7);
  EXPECT_EQ(q.radiusX, 50.5f);
  EXPECT_EQ(q.mode, 133);
  // An absent line and a short line differ: without a line the mode is the default 4, while a line
  // that ends early gives mode 0. The value 300 does not fit the byte of the profile code and
  // gives 0 without disturbing the fields after it.
  const struct {
    const char* line;
    float height, edge;
    int code, mode;
  } cases[] = {
      {"", 1, 1, 2, 4},                                        // no line: the defaults
      {"BALLFL 2 300 1 0.5 0 1 2 3 4 5", 2, 0.5f, 0, 5},       // a byte beyond 255 reads 0
      {"BALLFL 2 3 1 0.5", 2, 0.5f, 3, 0},                     // shape 3 kept, the rest 0
  };
  for (const auto& c : cases) {
    const TBallSurfaceParams r = torvtest::ReadObjectLine<TBallSurfaceParams>(c.line, ReadBallSurfaceParams);
    // The messages name the line that failed. The unary plus below turns byte fields into int, so
    // that a failure prints a number and not a character.
    EXPECT_EQ(r.height, c.height) << c.line;
    EXPECT_EQ(r.edgeWidth, c.edge) << c.line;
    EXPECT_EQ(+r.profileCode, c.code) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
}

TEST_F(BallSurface, ParameterBlock62) {
  TBallSurfaceParams p;
  // A value unlike the default, so the test sees that taking an unwritten block overwrites the
  // caller's object.
  p.height = 7;
  TakeBallParamBlock(p);  // never written: the defaults
  EXPECT_EQ(p.height, 1.0f);
  EXPECT_EQ(p.profileCode, 2);
  EXPECT_EQ(p.spare, 1);
  EXPECT_EQ(p.mode, 4);
  // The limit itself, 0.01, is kept; anything below it, zero, a negative height and NaN come back
  // as 1. The other fields must survive even when the height is replaced.
  const struct {
    float height, taken;
  } cases[] = {{2.5f, 2.5f}, {0.01f, 0.01f}, {0.005f, 1}, {0, 1}, {-3, 1}, {NAN, 1}};
  for (const auto& c : cases) {
    TBallSurfaceParams s;
    s.height = c.height;
    s.base = 0.5f;
    s.profileCode = 5;
    s.mode = 1;
    StoreBallParamBlock(s);
    TBallSurfaceParams t;
    TakeBallParamBlock(t);
    EXPECT_EQ(t.height, c.taken) << c.height;
    EXPECT_EQ(t.base, 0.5f);
    EXPECT_EQ(t.profileCode, 5);
    EXPECT_EQ(t.mode, 1);
  }
}

TEST_F(BallSurface, DefaultEdgeWidths) {
  // Samples of a stepped table. The last two straddle a step: a radius of 50 still gives 2, while
  // 50.5, the radius fitted to kCircle, gives 3.
  const struct {
    float r, width;
  } cases[] = {{0.5f, 0.2f}, {1, 0.2f}, {1.5f, 0.3f}, {5, 0.5f}, {10, 0.8f}, {20, 1.3f}, {50, 2}, {50.5f, 3}};
  for (const auto& c : cases) EXPECT_EQ(DefaultBallEdgeWidth(c.r), c.width) << c.r;
}

TEST_F(BallSurface, FittedBaseOfACircle) {
  std::vector<TVectorRecord> records = kCircle;
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), int32_t(records.size()), box);
  float cx = 0, cy = 0, a = 0, b = 0;
  FitBallBaseEllipse(records, int32_t(records.size()), box, cx, cy, a, b);
  EXPECT_NEAR(cx, 20, 1e-3);
  EXPECT_NEAR(cy, 15, 1e-3);
  EXPECT_GE(a, 10.0f - 1e-3f);
  // The ellipse may be the circle through the corners or one slightly larger. The upper bound is
  // 10 / cos(1.5 degrees), about 10.0034, where 1.5 degrees is half the angle of one side.
  EXPECT_LE(a, 10.0f / std::cos(1.5 * M_PI / 180) + 1e-3);
  EXPECT_NEAR(a, b, 1e-3);
  float rx = 0, ry = 0;
  BallRadiiFromBase(a, b, 1, rx, ry);
  // A sphere cap of base radius a and height h has the radius (a * a + h * h) / (2 * h), here (100
  // + 1) / 2 = 50.5.
  EXPECT_NEAR(ry, 50.5, 0.1);
  EXPECT_NEAR(rx, ry, 1e-3);
  // A box twice as wide as high: an ellipse of that aspect around every point.
  std::vector<TVectorRecord> wide = replaytest::Square(0, 0, 10);
  for (TVectorRecord& r : wide) r.x = r.x * 2;
  ComputeRecordsBoundingBox(wide.data(), int32_t(wide.size()), box);
  FitBallBaseEllipse(wide, int32_t(wide.size()), box, cx, cy, a, b);
  EXPECT_NEAR(b / a, 0.5, 1e-6);
  for (const TVectorRecord& r : wide) {
    // Puts the corner into the ellipse's own units: a sum of squares up to 1 means on or inside
    // it. The small allowance is for corners lying on the ellipse itself.
    const double u = (r.x - cx) / a, v = (r.y - cy) / b;
    EXPECT_LE(u * u + v * v, 1.0 + 1e-4) << "corner inside";
  }
}

TEST_F(BallSurface, DomeMatchesNumpy) {
  TBallSurfaceParams fitted;
  fitted.height = 1;
  fitted.centreX = 20;
  fitted.centreY = 15;
  fitted.radiusX = fitted.radiusY = 50.5f;
  fitted.edgeWidth = 3;
  const struct {
    uint8_t code;
    float base, centreX, radiusX;
    int mode;
  } cases[] = {
      {2, 0, 20, 50.5f, kRelAdd},
      {0, 0, 20, 50.5f, kRelCopy},   // no fade: a step at the contour
      {1, 0.5f, 20, 50.5f, kRelMax},
      {5, 0, 26, 20, kRelCopy},       // the centre moved, x shrunk: outside the ellipse the base only
      {7, 0.25f, 14, 50.5f, kRelCopy},  // edge width larger than the way to the centre
  };
  PutRecords(kVectorStoreName, kCircle);
  for (const auto& c : cases) {
    TBallSurfaceParams p = fitted;
    p.profileCode = c.code;
    p.base = c.base;
    p.centreX = c.centreX;
    p.radiusX = c.radiusX;
    // The circle's radius is 10, so with a width of 12 every cell inside it is nearer to the
    // contour than the edge width and the fade has no flat part.
    if (c.code == 7) p.edgeWidth = 12;
    // Each case starts from the kept relief, because the checker compares against BEFORE.TMR;
    // without this the cases would pile up on each other.
    Put("RELAR0.TMR", before_);
    ComputeBallSurfaceRelief(p, uint8_t(c.mode), false);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(DomeMatches(kVectorStoreName, p, c.mode)) << "code " << +c.code;
  }
}

TEST_F(BallSurface, TooSmallToComputeLeavesTheRelief) {
  PutRecords(kVectorStoreName, kCircle);
  TBallSurfaceParams p;
  p.centreX = 20;
  p.centreY = 15;
  p.radiusX = p.radiusY = 50;
  for (int field = 0; field < 3; ++field) {
    // One field at a time goes to 0.0009 while the others stay usable, so each of the three is
    // shown to stop the computation alone. That is no error: ErrorCode stays 0, and neither a
    // safety copy nor a message box appears.
    TBallSurfaceParams q = p;
    (field == 0 ? q.height : field == 1 ? q.radiusX : q.radiusY) = 0.0009f;
    ComputeBallSurfaceRelief(q, kRelAdd, false);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << field;
    EXPECT_FALSE(Exists("ROSICH.TMR")) << field;
  }
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

TEST_F(BallSurface, NewOperationThroughTheKindTable) {
  PutRecords(kScratchStoreName, kCircle);
  // The script has to be queued before the operation runs, since the dialog takes its input from
  // it. The click at (30, 15) hits the contour's rightmost point, 20 + 10.
  Script(ClickWorld(30, 15) + ClickBallRow(kOkRow));
  ReliefOperationEntry(kBallSurfaceKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  TBallSurfaceParams p;
  ReadBallSurfaceParams(1, p);
  EXPECT_NEAR(p.radiusY, 50.5, 0.1) << LineOf(1);
  EXPECT_NEAR(p.radiusX, p.radiusY, 1e-3);
  EXPECT_NEAR(p.centreX, 20, 1e-3);
  EXPECT_EQ(p.height, 1.0f);
  EXPECT_EQ(p.edgeWidth, 3.0f) << "the default width of a radius above 50";
  EXPECT_EQ(p.profileCode, 2);
  EXPECT_TRUE(Exists("RO000001.TMR"));
  TBallSurfaceParams block;
  TakeBallParamBlock(block);
  EXPECT_EQ(block.profileCode, 2);
  EXPECT_EQ(block.height, 1.0f) << "the block written";
  // The checker gets the contour from a file written here, so the check does not depend on what
  // the operation left in its stores.
  PutRecords("CHAIN.TMP", kCircle);
  EXPECT_TRUE(DomeMatches("CHAIN.TMP", p, kRelAdd));
  // A height typed below 0.01 becomes 0.01; the base ellipse stays.
  PutRecords(kScratchStoreName, kCircle);
  Put("RELAR0.TMR", before_);
  Script(ClickWorld(30, 15) + ClickBallRow(kBallHeightRow) + "text 0.005\nkey Enter\n" + ClickBallRow(kOkRow));
  ReliefOperationEntry(kBallSurfaceKeyword, 1, 0);
  TBallSurfaceParams small;
  ReadBallSurfaceParams(2, small);
  EXPECT_EQ(small.height, 0.01f) << LineOf(2);
  // With h = 0.01 the radius becomes about 5000.005, and the root of 2 * ry * h - h * h gives back
  // the base radius 10. Doubles are needed: the squares are near 25 million, where neighbouring
  // floats lie 2 apart.
  const double ry = small.radiusY, h = small.height;
  EXPECT_NEAR(std::sqrt(ry * ry - (ry - h) * (ry - h)), 10.0, 0.05) << "the base ellipse kept";
}

TEST_F(BallSurface, ReplayComputesThenCombinesTheCopy) {
  TRecs chain = kCircle;
  // The first record's z carries the object number and pairs the chain with the property line
  // stored under #000001.
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nBALLFL 1 2 1 3 0 20 15 50.5 50.5 4\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayBallSurfaceOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string computed = Get("RELAR0.TMR");
  TBallSurfaceParams p;
  ReadBallSurfaceParams(1, p);
  PutRecords("CHAIN.TMP", kCircle);
  EXPECT_TRUE(DomeMatches("CHAIN.TMP", p, kRelAdd));
  // Second pass with the copy RO000001.TMR now present: the relief and the store are set up again,
  // and combining the copy must give the same bytes as computing did.
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayBallSurfaceOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), computed);
}

// The blocked edge distance against the plain least over every segment, on
// random contours (with a point, a repeated point and ends that are no
// numbers) at random places in and between blocks: equal, or both at least
// the profile length.
TEST(BallEdgeDistances, EqualTheLeastOverEverySegment) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> place(-2.0, 12.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 40; ++round) {
    std::vector<TGridSegment> segments;
    const int n = 1 + int(random() % 80);
    double x = place(random), y = place(random);
    for (int k = 0; k < n; ++k) {
      // About one segment in nine keeps its x and runs vertically. Steps lie between -1/3 and 2,
      // so the chain wanders off towards larger coordinates and spreads over many blocks.
      const double nx = random() % 9 == 0 ? x : x + place(random) / 6, ny = y + place(random) / 6;
      segments.push_back({x, y, nx, ny});
      x = nx, y = ny;
    }
    // Of these two, the first still counts through its valid end (3, 4), while the second yields
    // NaN and must not change the result.
    segments.push_back({nan, 1, 3, 4});
    segments.push_back({2, 2, nan, 5});
    const double length = 0.2 + (random() % 20) * 0.1, reach = length + 1;
    const auto plain = [&](double qx, double qy) {
      double best = reach;
      for (const TGridSegment& s : segments) {
        const double dx = s.bx - s.ax, dy = s.by - s.ay, squared = dx * dx + dy * dy;
        // The foot of the perpendicular as a fraction of the segment. A segment without length or
        // with a NaN gets -1, which avoids the division and leads to the distance from its end.
        // Starts need no test of their own where the previous segment ends there.
        const double t = squared > 0 ? ((qx - s.ax) * dx + (qy - s.ay) * dy) / squared : -1;
        const double d = t >= 0 && t <= 1 ? std::fabs((qx - s.ax) * dy - (qy - s.ay) * dx) / std::sqrt(squared)
                                          : std::hypot(qx - s.bx, qy - s.by);
        // The order of the arguments matters: std::min returns its first one when the comparison
        // with NaN is false, so best survives a NaN distance.
        best = std::min(best, d);
      }
      return best;
    };
    TBallEdgeDistances blocked(segments, reach, length, -3, -3, 0.05 * (1 + round % 8));
    for (int q = 0; q < 400; ++q) {
      // qy never falls within a round: it climbs by 0.00125 a query, half a unit a round, from -3
      // up to about 17 over all rounds, while qx jumps at random.
      const double qx = place(random), qy = -3 + 0.01 * (round * 400 + q) / 8;
      const double expected = plain(qx, qy), got = blocked.Distance(qx, qy);
      // Beyond the profile length only the bound is promised, not the value. Below it the
      // distances must be exactly equal, with no tolerance.
      if (expected >= length) EXPECT_GE(got, length) << qx << " " << qy;
      else EXPECT_EQ(got, expected) << qx << " " << qy;
    }
  }
}

}  // namespace

}  // namespace ball_surface_test
