// The walk of records with their curves as points: each rule in which its
// readers differ, on and off, on the records that tell them apart; what the
// sink sees; and the arc from the current point as the machine reads it.
#include "model/record_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "support/arc_sampler_settings.h"
#include "support/record_bytes.h"

namespace record_walk_test {

namespace {

using torvtest::Rec;
constexpr float kPi = std::numbers::pi_v<float>;

// What a walk handed on: points along curves marked, records as they stand.
struct TSeen {
  std::vector<TVectorRecord> points, records;
  std::vector<bool> generated;  // per entry of all, in order
  std::vector<TVectorRecord> all;
};

struct TWalked {
  TSeen seen;
  TVectorRecord end{};
  int64_t points = 0;
};

TWalked Walk(const std::vector<TVectorRecord>& records, const TRecordWalkRules& rules) {
  TWalked out;
  TRecordWalk w;
  w.rules = rules;
  w.sink.context = &out.seen;
  w.sink.point = [](void* context, const TVectorRecord& p) {
    TSeen& s = *static_cast<TSeen*>(context);
    s.points.push_back(p);
    s.all.push_back(p);
    s.generated.push_back(true);
  };
  w.sink.record = [](void* context, const TVectorRecord& r) {
    TSeen& s = *static_cast<TSeen*>(context);
    s.records.push_back(r);
    s.all.push_back(r);
    s.generated.push_back(false);
  };
  for (const TVectorRecord& r : records) WalkRecord(w, r);
  FinishRecordWalk(w);
  out.end = w.ends.walker.current;
  out.points = w.ends.points;
  return out;
}

// The walks of records with one rule on and with it off, the others as they are by default.
std::pair<TWalked, TWalked> WalkOnAndOff(const std::vector<TVectorRecord>& records, bool TRecordWalkRules::*rule) {
  TRecordWalkRules on, off;
  on.*rule = true;
  off.*rule = false;
  return {Walk(records, on), Walk(records, off)};
}

std::string Types(const std::vector<TVectorRecord>& records) {
  std::string s;
  for (const TVectorRecord& r : records) s += std::to_string(int(r.type)) + " ";
  return s;
}

bool At(const TVectorRecord& r, float x, float y) { return std::fabs(r.x - x) < 1e-4f && std::fabs(r.y - y) < 1e-4f; }

// The default rules are TrackRecordEnd's: the same end and count.
TEST(RecordWalk, DefaultRulesAreTheEndWalk) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> records = {
      Rec(11, 10, 0), Rec(13, 10, 0, kPi),        Rec(9, 0, 0),   Rec(13, 10, 0, kPi), Rec(27, 3, 4),
      Rec(10, 5, 5),  Rec(19, 0, 0, 1),           Rec(10, -5, 5), Rec(14, 0, 9),       Rec(15, 9, 9),
      Rec(16, 9, 0),  Rec(17, 9, 9),              Rec(18, 0, 9),  Rec(18, 0, 0)};
  for (size_t n = 0; n <= records.size(); ++n) {
    int64_t points = 0;
    const TVectorRecord end = WalkedEndPoint(records.data(), n, &points);
    const TWalked walked = Walk(std::vector<TVectorRecord>(records.begin(), records.begin() + std::ptrdiff_t(n)), {});
    EXPECT_EQ(walked.end.type, end.type) << n;
    EXPECT_TRUE(At(walked.end, end.x, end.y)) << n;
    EXPECT_EQ(walked.points, points) << n;
    EXPECT_EQ(int64_t(walked.seen.points.size()), points - int64_t(std::count_if(walked.seen.records.begin(),
              walked.seen.records.end(), [](const TVectorRecord& r) {
                return r.type == 10 || r.type == 11 || r.type == 12 || r.type == 27;
              }))) << n;
  }
}

TEST(RecordWalk, EachRuleOnAndOff) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  TRecordWalkRules on, off;
  // A frame record ends the walk: the half circle after it has no start.
  {
    const std::vector<TVectorRecord> records = {Rec(11, 10, 0), Rec(9, 0, 0), Rec(13, 10, 0, kPi)};
    on.frameEndsWalk = true;
    off.frameEndsWalk = false;
    const TWalked a = Walk(records, on), b = Walk(records, off);
    EXPECT_EQ(Types(a.seen.records), "11 9 ");
    EXPECT_TRUE(a.seen.points.empty());
    EXPECT_EQ(a.end.type, kRecEmpty);
    EXPECT_EQ(a.points, 1);
    EXPECT_EQ(Types(b.seen.records), "11 9 ");
    ASSERT_GT(b.seen.points.size(), 4u);
    EXPECT_TRUE(At(b.end, -10, 0)) << b.end.x << " " << b.end.y;
    EXPECT_EQ(b.points, 1 + int64_t(b.seen.points.size()));
    // Either way the frame record ends an arc centre's wait.
    const std::vector<TVectorRecord> centre = {Rec(11, 10, 0), Rec(19, 0, 0, 1), Rec(9, 0, 0), Rec(10, -10, 0)};
    EXPECT_TRUE(Walk(centre, on).seen.points.empty());
    EXPECT_TRUE(Walk(centre, off).seen.points.empty());
  }
  on = off = TRecordWalkRules{};
  // 27 is a point reached, or passed over.
  {
    const std::vector<TVectorRecord> records = {Rec(27, 3, 4), Rec(13, 1, 0, kPi)};
    on.altStartIsPoint = true;
    off.altStartIsPoint = false;
    const TWalked a = Walk(records, on), b = Walk(records, off);
    EXPECT_EQ(Types(a.seen.records), "27 ");
    EXPECT_GT(a.seen.points.size(), 2u) << "the half circle leaves the 27";
    EXPECT_TRUE(At(a.end, 1, 4)) << a.end.x << " " << a.end.y;
    EXPECT_EQ(Types(b.seen.records), "27 ");
    EXPECT_TRUE(b.seen.points.empty()) << "no start: the half circle is no part of the drawing";
    EXPECT_EQ(b.end.type, kRecEmpty);
    EXPECT_EQ(b.points, 0);
  }
  on = off = TRecordWalkRules{};
  // A Bezier end without its control points before it is a plain point;
  // with them it is a curve under either rule.
  {
    const std::vector<TVectorRecord> bare = {Rec(11, 0, 0), Rec(16, 4, 0), Rec(10, 4, 4)};
    const std::vector<TVectorRecord> curve = {Rec(11, 0, 0), Rec(14, 0, 4), Rec(15, 4, 4), Rec(16, 4, 0)};
    on.bareBezierEndIsPoint = true;
    off.bareBezierEndIsPoint = false;
    const TWalked a = Walk(bare, on), b = Walk(bare, off);
    EXPECT_EQ(Types(a.seen.all), "11 16 10 ");
    EXPECT_EQ(a.points, 3);
    EXPECT_EQ(Types(b.seen.records), "11 10 ");
    EXPECT_FALSE(b.seen.points.empty());
    EXPECT_TRUE(At(b.seen.points.back(), 4, 0));
    for (const TRecordWalkRules& rules : {on, off}) {
      const TWalked c = Walk(curve, rules);
      EXPECT_EQ(Types(c.seen.records), "11 ") << rules.bareBezierEndIsPoint;
      ASSERT_GT(c.seen.points.size(), 2u) << rules.bareBezierEndIsPoint;
      EXPECT_GT(c.seen.points[c.seen.points.size() / 2].y, 1.0f) << "bent by the control points";
      EXPECT_TRUE(At(c.end, 4, 0));
    }
  }
  on = off = TRecordWalkRules{};
  // After a 3D point the points along a curve keep its depth.
  {
    const std::vector<TVectorRecord> records = {Rec(11, 5, 0), Rec(12, 5, 0, -2), Rec(13, 5, 0, kPi / 2)};
    on.curvesKeep3DDepth = true;
    off.curvesKeep3DDepth = false;
    const TWalked a = Walk(records, on), b = Walk(records, off);
    ASSERT_FALSE(a.seen.points.empty());
    ASSERT_EQ(a.seen.points.size(), b.seen.points.size());
    for (size_t i = 0; i < a.seen.points.size(); ++i) {
      EXPECT_EQ(a.seen.points[i].type, kRec3DPoint) << i;
      EXPECT_FLOAT_EQ(a.seen.points[i].z, -2.0f) << i;
      EXPECT_EQ(b.seen.points[i].type, kRecLinePoint) << i;
      EXPECT_TRUE(At(a.seen.points[i], b.seen.points[i].x, b.seen.points[i].y)) << i;
    }
  }
  // A contour start after the first point waits for the reader: unsettled,
  // the quarter arc after it leaves the point before. The first start is
  // current at once.
  {
    const std::vector<TVectorRecord> records = {Rec(11, 0, 0), Rec(10, 4, 0), Rec(11, 8, 0),
                                                Rec(13, 2, -kPi / 2, kPi / 2)};
    const auto [a, b] = WalkOnAndOff(records, &TRecordWalkRules::startWaitsForReader);
    EXPECT_TRUE(At(a.end, 6, 2)) << a.end.x << " " << a.end.y;
    EXPECT_TRUE(At(b.end, 10, 2)) << b.end.x << " " << b.end.y;
    EXPECT_EQ(Types(a.seen.records), "11 10 11 ");
    const TWalked first = WalkOnAndOff({Rec(11, 3, 0), Rec(13, 1, -kPi / 2, kPi / 2)},
                                       &TRecordWalkRules::startWaitsForReader).first;
    EXPECT_TRUE(At(first.end, 4, 1)) << first.end.x << " " << first.end.y;
  }
  // An arc centre stays a record and the point after it a plain point, or
  // they are the arc's points.
  {
    const std::vector<TVectorRecord> records = {Rec(11, 5, 0), Rec(19, 0, 0, 1), Rec(10, -5, 0)};
    const auto [a, b] = WalkOnAndOff(records, &TRecordWalkRules::arcCentresStay);
    EXPECT_EQ(Types(a.seen.all), "11 19 10 ");
    EXPECT_EQ(a.points, 2);
    EXPECT_EQ(Types(b.seen.records), "11 10 ");
    ASSERT_GT(b.seen.points.size(), 4u);
    EXPECT_GT(b.seen.points[b.seen.points.size() / 2].y, 4.0f) << "counter-clockwise over the top";
    for (const TWalked& w : {a, b}) EXPECT_TRUE(At(w.end, -5, 0));
  }
}

// The reader's hooks: before a curve leaves, the reader settles its held
// start (told the end record of a Bezier segment, none for an arc) and may
// make it current; an arc's end goes where the reader places it, and is
// current there.
TEST(RecordWalk, TheReaderSettlesStartsAndPlacesArcEnds) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  struct TReader {
    TRecordWalk* walk = nullptr;
    TVectorRecord held{};
    std::vector<float> settledWith;  // the end's z, or NaN without one
    std::vector<TVectorRecord> points;
  } reader;
  TRecordWalk w;
  reader.walk = &w;
  w.rules.startWaitsForReader = true;
  w.sink.context = &reader;
  w.sink.record = [](void* context, const TVectorRecord& r) {
    if (r.type == kRecContourStart) static_cast<TReader*>(context)->held = r;
  };
  w.sink.point = [](void* context, const TVectorRecord& p) { static_cast<TReader*>(context)->points.push_back(p); };
  w.sink.settleStart = [](void* context, const TVectorRecord* end) {
    TReader& r = *static_cast<TReader*>(context);
    r.settledWith.push_back(end != nullptr ? float(end->z) : std::nanf(""));
    r.walk->ends.walker.current = r.held;
  };
  w.sink.placeArcEnd = [](void*, TVectorRecord& end) { end.x = 100, end.y = 100; };
  for (const TVectorRecord& r : {Rec(11, 0, 0), Rec(10, 4, 0), Rec(11, 8, 0), Rec(14, 8, 4), Rec(15, 12, 4),
                                 Rec(16, 12, 0, 3), Rec(11, 20, 0), Rec(13, 2, -kPi / 2, kPi / 2)})
    WalkRecord(w, r);
  FinishRecordWalk(w);
  ASSERT_EQ(reader.settledWith.size(), 2u);
  EXPECT_FLOAT_EQ(reader.settledWith[0], 3.0f);
  EXPECT_TRUE(std::isnan(reader.settledWith[1]));
  ASSERT_GT(reader.points.size(), 4u);
  const auto bezierEnd = std::find_if(reader.points.begin(), reader.points.end(),
                                      [](const TVectorRecord& p) { return At(p, 12, 0); });
  ASSERT_NE(bezierEnd, reader.points.end());
  EXPECT_GT(reader.points.front().y, 0.0f) << "the Bezier segment leaves the settled start (8, 0) upwards";
  EXPECT_LT(reader.points.front().x, 9.0f);
  // The arc leaves (20, 0) about (20, 2); its end (22, 2) is placed at (100, 100).
  const TVectorRecord beforeEnd = reader.points[reader.points.size() - 2];
  EXPECT_NEAR(std::hypot(beforeEnd.x - 20, beforeEnd.y - 2), 2.0, 1e-3);
  EXPECT_TRUE(At(reader.points.back(), 100, 100));
  EXPECT_TRUE(At(w.ends.walker.current, 100, 100));
}

// The copy of records keeps every other record in its place among the
// points; an open curve through points ends at the end of the records.
TEST(RecordWalk, CopyKeepsRecordsInPlaceAndEndsAnOpenCurve) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> records = {Rec(132, 1, 2, 3), Rec(11, 0, 0),  Rec(17, -1, 0), Rec(18, 5, 5),
                                              Rec(22, 7, 7, 7),   Rec(18, 10, 0), Rec(18, 15, 5)};
  TRecordWalkRules rules;
  rules.frameEndsWalk = false;
  const std::vector<TVectorRecord> out = RecordsWithCurvesAsPoints(records, rules);
  ASSERT_GT(out.size(), 4u);
  EXPECT_EQ(out[0].type, 132);
  EXPECT_EQ(out[1].type, 11);
  const auto pass = std::find_if(out.begin(), out.end(), [](const TVectorRecord& r) { return r.type == 22; });
  ASSERT_NE(pass, out.end());
  EXPECT_FLOAT_EQ(pass->z, 7.0f);
  for (size_t i = 2; i < out.size(); ++i) {
    if (out[i].type != 22) {
      EXPECT_EQ(out[i].type, kRecLinePoint) << i;
    }
  }
  EXPECT_TRUE(At(out.back(), 15, 5)) << out.back().x << " " << out.back().y;
}

TEST(RecordWalk, ArcFromPointAsTheMachineReadsIt) {
  const struct { TVectorRecord arc; bool read; double cx, cy; float ex, ey, length; } cases[] = {
      {Rec(13, 10, 0, kPi / 2), true, 0, 0, 0, 10, 5 * kPi},
      {Rec(13, -10, 0, kPi / 2), true, 0, 0, 0, 10, 5 * kPi},  // a negative radius reads as its size
      {Rec(13, 10, kPi, -kPi), true, 20, 0, 30, 0, 10 * kPi},
      {Rec(13, 10, 0, 2 * kPi), true, 0, 0, 10, 0, 20 * kPi},
      {Rec(13, NAN, 0, 1), false, 0, 0, 0, 0, 0},
      {Rec(13, 10, INFINITY, 1), false, 0, 0, 0, 0, 0},
      {Rec(13, 10, 0, NAN), false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TArcFromPoint a;
    ASSERT_EQ(ReadArcFromPoint(10, 0, c.arc, a), c.read) << c.arc.x << " " << c.arc.y << " " << c.arc.z;
    if (!c.read) continue;
    EXPECT_NEAR(a.cx, c.cx, 1e-4) << c.arc.x << " " << c.arc.y;
    EXPECT_NEAR(a.cy, c.cy, 1e-4) << c.arc.x << " " << c.arc.y;
    EXPECT_NEAR(a.endX, c.ex, 1e-4) << c.arc.x << " " << c.arc.y;
    EXPECT_NEAR(a.endY, c.ey, 1e-4) << c.arc.x << " " << c.arc.y;
    EXPECT_NEAR(std::fabs(a.radius * a.sweep), c.length, 1e-3) << c.arc.x << " " << c.arc.y;
  }
}

}  // namespace

}  // namespace record_walk_test
