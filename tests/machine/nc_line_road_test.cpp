// The direct road of line points in the record loop: it must write exactly
// what the general way writes, in every dialect and numbering mode, and give
// way (changing nothing) wherever it does not apply.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/nc/nc_job_fixture.h"
#include "machine/nc_blocks.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_test_support.h"
#include "tests/ui/ui_screen.h"

namespace nc_line_road_test {

namespace {

using ncfixture::Rec;

// A job with what the road must tell apart: points on and off the output
// grid, halves that round to even, negative values and zeros of both signs,
// standing points, moves in X or Y only, a depth change, a feed change, a
// spindle change, a tool life that runs out, a second contour, and numbers too wide for the narrow
// field (written by the general way).
std::vector<TVectorRecord> RoadJob() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return {
      Rec(157, 12000.0f, 0.0f, 3.0f), Rec(155, 0.0f, 0.0f, 0.4f), Rec(156, 1.2f, 2.0f, 5.0f),
      Rec(11, 1.0f, 2.0f, 0.0f),
      Rec(10, 1.5f, 2.0f, 0.0f),            // X only
      Rec(10, 1.5f, 2.0f, 0.0f),            // standing
      Rec(10, 1.5f, 2.25f, 0.0f),           // Y only
      Rec(10, 0.1f, 0.2f, 0.0f),            // off the grid in binary
      Rec(10, 1.2345678f, -7.0004999f, 0.0f),
      Rec(10, 0.0005f, -0.0005f, 0.0f),     // halves of a step
      Rec(10, 0.0015f, -0.0025f, 0.0f),
      Rec(10, -0.0f, 0.0f, 0.0f),           // zeros of both signs
      Rec(10, 0.0f, -0.0f, 0.0f),
      Rec(10, -12.5f, -100.125f, 0.0f),
      Rec(10, 9999.999f, -999.99f, 0.0f),   // the widest that fits
      Rec(10, 123456.7f, 3.0f, 0.0f),       // too wide
      Rec(10, 3.0f, -1.0e9f, 0.0f),         // far too wide
      Rec(10, 4.0f, 4.0f, 0.0f),
      Rec(10, nan, 5.0f, 0.0f),             // a broken coordinate
      Rec(10, 6.0f, 6.0f, 0.0f),
      Rec(156, 0.9f, 3.0f, 5.0f),           // new feed and depth for what follows
      Rec(10, 7.0f, 6.0f, 0.0f),
      Rec(10, 7.0f, 8.0f, 0.0f),
      Rec(157, 15000.0f, 20.0f, 3.0f),      // new spindle speed, a tool life of 20 mm: the sister tool follows
      Rec(10, 8.0f, 8.0f, 0.0f),
      Rec(10, 9.0f, 8.5f, 0.0f),
      Rec(11, 20.0f, 20.0f, 0.0f),          // a second contour
      Rec(10, 20.0f, 20.0f, 0.0f),          // on its start
      Rec(10, 21.0f, 20.0f, 0.0f),
      Rec(10, 21.0f, 22.5f, 0.0f),
      Rec(10, 0.33333334f, 0.6666667f, 0.0f),
  };
}

struct TRunResult {
  std::string text;
  TVectorRecord last;
  double pathLength;
  int32_t blockNumber;
  int32_t outTotal;
};

// The job through HandleNcRecord as the record loop starts it, with the
// road prepared or left off; the buffer may start partly filled.
TRunResult RunJob(int dialect, int16_t numbering, bool road, uint16_t filled) {
  auto st = nctest::MakeState(dialect, numbering);
  InitNcWriterState(*st);
  st->LastPos = Rec(0, 0.0f, 0.0f, 0.0f);
  st->NeedApproach = 1;
  st->ApproachDepth = st->SurfaceDepth;
  st->ToolHeaderCount = -1;
  std::memset(st->OutBuffer, '#', filled);
  st->OutCount = filled;
  TNcLoopState loop;
  if (road) PrepareNcLineRoad(*st, loop.road);
  for (const TVectorRecord& r : RoadJob()) HandleNcRecord(*st, loop, r);
  return {nctest::Buffered(*st), st->LastPos, st->PathLength, st->BlockNumber, st->OutTotal};
}

void ExpectSameRun(int dialect, int16_t numbering, uint16_t filled) {
  const TRunResult general = RunJob(dialect, numbering, false, filled);
  const TRunResult direct = RunJob(dialect, numbering, true, filled);
  const std::string where = "dialect " + std::to_string(dialect) + " numbering " + std::to_string(numbering);
  EXPECT_EQ(direct.text, general.text) << where;
  EXPECT_EQ(std::memcmp(&direct.last, &general.last, sizeof direct.last), 0) << where;
  EXPECT_EQ(direct.pathLength, general.pathLength) << where;
  EXPECT_EQ(direct.blockNumber, general.blockNumber) << where;
  EXPECT_EQ(direct.outTotal, general.outTotal) << where;
}

TEST(NcLineRoad, WritesWhatTheGeneralWayWritesInEveryDialect) {
  uitest::TScreen screen;
  for (int dialect = 0; dialect <= 100; ++dialect) {
    for (int16_t numbering : {0, 1, 2, 4}) ExpectSameRun(dialect, numbering, 0);
  }
}

TEST(NcLineRoad, ANearlyFullBufferTakesTheBlockAside) {
  uitest::TScreen screen;
  // The job's output (well under 1000 bytes in dialect 0) then ends close to
  // the buffer's end without a flush.
  for (uint16_t filled : {3900, 4000, 4100}) ExpectSameRun(0, 0, filled);
}

TEST(NcLineRoad, CoversThePlainPointAndGivesWayUntouchedElsewhere) {
  uitest::TScreen screen;
  auto st = nctest::MakeState(0);
  InitNcWriterState(*st);
  TNcLineRoad road;
  PrepareNcLineRoad(*st, road);
  ASSERT_TRUE(road.On);
  st->LastPos = Rec(0, 1.0f, 2.0f, -3.0f);
  st->CutDepth = -3.0f;
  st->LastFeed = st->FeedXY = 1.2f;
  st->LastSpindleSpeed = st->SpindleSpeed;
  st->CoolantPending = 0;
  ASSERT_TRUE(WriteNcLinePoint(*st, road, 4.0f, 2.0f));
  EXPECT_EQ(nctest::Lines(*st), "G1 X4|");
  EXPECT_DOUBLE_EQ(st->PathLength, 3.0);

  struct TCase {
    const char* name;
    void (*change)(TNcWriterState&);
    float x;
  };
  const TCase cases[] = {
      {"too wide", [](TNcWriterState&) {}, 1234567.0f},
      {"depth change", [](TNcWriterState& s) { s.CutDepth = -4.0f; }, 5.0f},
      {"feed due", [](TNcWriterState& s) { s.FeedXY = 2.0f; }, 5.0f},
      {"spindle due", [](TNcWriterState& s) { s.SpindleSpeed += 1.0f; }, 5.0f},
      {"coolant due", [](TNcWriterState& s) { s.CoolantPending = 1; }, 5.0f},
      {"numbered", [](TNcWriterState& s) { s.Machine.BlockNumbering = 1; }, 5.0f},
      {"rotary", [](TNcWriterState& s) { s.RotaryActive = 1; }, 5.0f},
  };
  for (const TCase& c : cases) {
    auto s = std::make_unique<TNcWriterState>(*st);
    c.change(*s);
    const TNcWriterState before = *s;
    EXPECT_FALSE(WriteNcLinePoint(*s, road, c.x, 2.0f)) << c.name;
    EXPECT_EQ(s->OutCount, before.OutCount) << c.name;
    EXPECT_EQ(s->PathLength, before.PathLength) << c.name;
    const float lastX = s->LastPos.x, lastXBefore = before.LastPos.x;
    EXPECT_EQ(lastX, lastXBefore) << c.name;
    EXPECT_EQ(s->BlockNumber, before.BlockNumber) << c.name;
  }
}

}  // namespace

}  // namespace nc_line_road_test
