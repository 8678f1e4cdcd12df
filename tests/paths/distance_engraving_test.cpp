// Distance-sampled engraving: the grid search equals the plain scan on
// random contour sets; the depth rule at and below the profile length;
// the sampling walk (zero-length and short segments, starts written twice,
// runs of one depth reduced to their ends); the store's repeated points
// and lone starts; and a source too small to hatch writes nothing.
#include "relief/operations/distance_engraving.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "model/vector_store.h"
#include "paths/hatching.h"
#include "paths_test_support.h"

namespace distance_engraving_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

// A table of depths k x 0.1 for distance k x s (s = 0.1, L = 2, E = 5).
std::unique_ptr<TProfileTable> Steps() {
  auto t = std::make_unique<TProfileTable>();
  t->length = 2;
  t->step = 0.1f;
  t->endHeight = 5;
  for (int k = 0; k < kProfileTableHeights; ++k) t->heights[k] = 0.1f * float(k);
  return t;
}

TSegmentStore Store(const TRecords& contours, float reach) {
  TSegmentStore s;
  EXPECT_TRUE(FillSegmentStore(contours, s));
  IndexSegmentStore(s, reach);
  return s;
}

TEST(DistanceEngraving, TheGridGivesThePlainScansDistanceOnRandomSets) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-30, 30), jitter(-2, 2);
  for (int set = 0; set < 12; ++set) {
    TRecords c;
    for (int k = 0; k < 5 + set * 10; ++k) {
      float x = at(rng), y = at(rng);
      c.push_back(Rec(kRecContourStart, x, y));
      for (int i = 0; i < 6; ++i) c.push_back(Rec(kRecLinePoint, x += jitter(rng), y += jitter(rng)));
    }
    const float reach = set % 2 ? 0.5f : 6.0f;
    const TSegmentStore s = Store(c, reach);
    for (int q = 0; q < 500; ++q) {
      const double x = at(rng) * 1.2, y = at(rng) * 1.2;
      ASSERT_EQ(MeasureDistanceToStore(s, x, y), ScanDistanceToStore(s, x, y)) << set << " " << x << "," << y;
    }
  }
}

TEST(DistanceEngraving, DepthAtAndBelowTheProfileLength) {
  const auto t = Steps();
  EXPECT_FLOAT_EQ(DistanceDepth(*t, 2.0), 5) << "d = L takes E";
  EXPECT_FLOAT_EQ(DistanceDepth(*t, 1.999), t->heights[19]);
  EXPECT_FLOAT_EQ(DistanceDepth(*t, 0.25), t->heights[2]);
  // The search never reports more than L: far points take E too.
  const TSegmentStore s = Store({Rec(11, 0, 0), Rec(10, 10, 0)}, t->length);
  EXPECT_DOUBLE_EQ(MeasureDistanceToStore(s, 5, 7), 2.0);
  EXPECT_FLOAT_EQ(DistanceDepth(*t, MeasureDistanceToStore(s, 5, 7)), 5);
}

TEST(DistanceEngraving, TheStoreKeepsStartsWithAPointAndDropsRepeats) {
  TSegmentStore s;
  ASSERT_TRUE(FillSegmentStore({Rec(11, 0, 0), Rec(11, 1, 1), Rec(10, 2, 1), Rec(10, 2, 1), Rec(12, 2, 1, 3),
                                Rec(10, 3, 1), Rec(9, 0, 0), Rec(11, 5, 5)},
                               s));
  ASSERT_EQ(s.records.size(), 3u) << "a lone start is dropped, a repeated point stored once";
  EXPECT_EQ(+s.records[0].type, kRecContourStart);
  EXPECT_EQ(float(s.records[0].x), 1);
  EXPECT_EQ(float(s.records[2].x), 3);
}

// The walk over a line 1 above a contour along y = 0 (depth 0.1 x k at
// distance 0.1 k): w = 0.1 gives steps of 0.101.
struct TWalk {
  std::unique_ptr<TProfileTable> table = Steps();
  TSegmentStore store = Store({Rec(11, -100, 0), Rec(10, 100, 0)}, 2);
  TRecords Run(const TRecords& lines, float w = 0.1f, float m = 1) {
    TRecords out;
    SampleLinesIntoRecords(lines, store, *table, w, m, out);
    return out;
  }
};

TEST(DistanceEngraving, StartsAreWrittenTwiceAndSegmentsSampledByTheirSteps) {
  TWalk w;
  // A zero-length segment writes nothing beyond its start's two records.
  TRecords out = w.Run({Rec(11, 0, 1), Rec(10, 0, 1)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(+out[0].type, kRecContourStart);
  EXPECT_EQ(float(out[0].z), 0);
  EXPECT_EQ(+out[1].type, kRec3DPoint);
  EXPECT_EQ(float(out[1].x), 0);
  EXPECT_FLOAT_EQ(float(out[1].z), DistanceDepth(*w.table, 1.0));
  // A segment shorter than the step: one sample, at its end.
  out = w.Run({Rec(11, 0, 1), Rec(10, 0.05f, 1.05f)});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(float(out[2].x), 0.05f);
  EXPECT_FLOAT_EQ(float(out[2].y), 1.05f);
  // Both ends at one z: steps of S x m = 0.202, three samples, each at a
  // depth of its own; ends at different z: steps of S / 2 = 0.0505, ten.
  out = w.Run({Rec(11, 0, 0.05f), Rec(10, 0, 0.505f)}, 0.1f, 2);
  EXPECT_EQ(out.size(), 2u + 3u);
  out = w.Run({Rec(11, 0, 0.05f, 0), Rec(12, 0, 0.505f, 1)}, 0.1f, 2);
  EXPECT_GT(out.size(), 2u + 5u);
  EXPECT_FLOAT_EQ(float(out.back().y), 0.505f) << "the last sample is the segment's end";
}

TEST(DistanceEngraving, ARunOfOneDepthKeepsItsEndsAndTheChangeIsAStep) {
  TWalk w;
  // Along x at y = 0.55: every sample at depth heights[5]; then down to
  // y = 0.45 (heights[4]).
  const TRecords out = w.Run({Rec(11, 0, 0.55f), Rec(10, 0.3f, 0.55f), Rec(10, 0.3f, 0.45f)});
  // start, its depth; segment 1: samples at 0.1, 0.2, 0.3 (one depth):
  // first and last; segment 2: one sample at the new depth.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_FLOAT_EQ(float(out[2].x), 0.1f);
  EXPECT_FLOAT_EQ(float(out[2].z), w.table->heights[5]);
  EXPECT_FLOAT_EQ(float(out[3].x), 0.3f);
  EXPECT_FLOAT_EQ(float(out[3].z), w.table->heights[5]);
  EXPECT_FLOAT_EQ(float(out[4].y), 0.45f);
  EXPECT_FLOAT_EQ(float(out[4].z), w.table->heights[4]);
  // Three samples at one depth, then a deeper one (the contour ends at
  // x = 0.31): the first and the third at the old depth, the fourth at the
  // new one.
  TWalk ending;
  ending.store = Store({Rec(11, -100, 0), Rec(10, 0.31f, 0)}, 2);
  const TRecords slope = ending.Run({Rec(11, 0, 0.598f), Rec(10, 0.4f, 0.598f)});
  ASSERT_EQ(slope.size(), 5u);
  EXPECT_FLOAT_EQ(float(slope[2].x), 0.1f);
  EXPECT_FLOAT_EQ(float(slope[2].z), w.table->heights[5]);
  EXPECT_FLOAT_EQ(float(slope[3].x), 0.3f);
  EXPECT_FLOAT_EQ(float(slope[3].z), w.table->heights[5]);
  EXPECT_FLOAT_EQ(float(slope[4].x), 0.4f);
  EXPECT_FLOAT_EQ(float(slope[4].z), w.table->heights[6]);
}

class DistanceEngravingFiles : public PathsTest {};

TEST_F(DistanceEngravingFiles, ASourceTooSmallToHatchWritesNothing) {
  // An earlier run's hatch lines are not sampled for a source of 3 records.
  const TRecords old = {Rec(11, 0, 0.5f), Rec(10, 9, 0.5f)};
  WriteVectors("OLD.TMP", old);
  ConvertVectorFileToPointFile("OLD.TMP", kHatchLinesFile, false);
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1)});
  WriteVectors("OUT.TMP", {});
  EngraveByDistanceSampling("SRC.TMP", "", "OUT.TMP", 0.5f, 1);
  EXPECT_EQ(ErrorCode, 100);
  EXPECT_TRUE(ReadVectors("OUT.TMP").empty());
}

TEST_F(DistanceEngravingFiles, ASquareIsHatchedAndEngravedByDistance) {
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)});
  // The profile: depth x at distance x up to 2, then 2.
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 2, 2)});
  WriteVectors("OUT.TMP", {Rec(1, 0, 0)});
  EngraveByDistanceSampling("SRC.TMP", "", "OUT.TMP", 0.5f, 1);
  ASSERT_EQ(ErrorCode, 0);
  const TRecords out = ReadVectors("OUT.TMP");
  ASSERT_GT(out.size(), 20u);
  EXPECT_EQ(+out[0].type, 1) << "appended";
  TProfileTable t{};
  LoadProfileTable("VekAR12.TMP", t.heights, t.length, t.step, t.endHeight);
  for (const TVectorRecord& r : out) {
    if (r.type != kRec3DPoint) continue;
    const double d = std::min({double(r.x), double(r.y), 10.0 - r.x, 10.0 - r.y});
    EXPECT_FLOAT_EQ(float(r.z), DistanceDepth(t, d)) << r.x << "," << r.y;
  }
}

}  // namespace

}  // namespace distance_engraving_test
