// Profile curves loaded from their files (record size by extension, the
// editor's parameter records dropped, 2000 records at most), resampled into
// profile tables (the empty table, the end height floor, heights 0 and 1,
// curves without length), the band-rule query at the table's end, and the
// densifier.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frame/quiet_files.h"
#include "profile_test_support.h"
#include "support/arc_sampler_settings.h"
#include "relief/operations/profile_densifier.h"
#include "relief/operations/profile_tables.h"

namespace profile_tables_test {

namespace {

using profiletest::CurveBytes;
using profiletest::TRec;

// Writes curves into the test's folder in either record size and loads them back through
// LoadContourPoints. The densifier's fixture builds on it.
class ProfileFiles : public relieftest::ReliefFolderTest {
 protected:
  void Write(const std::string& name, const std::vector<TRec>& recs, int recordSize) {
    Put(name, CurveBytes(recs, recordSize));
  }
  // The list lives on the heap for the length of the call, so its first count points are copied
  // out before it is freed.
  std::vector<TPointRecord> Load(const std::string& name) {
    auto list = std::make_unique<TProfilePointList>();
    LoadContourPoints(name, *list);
    return std::vector<TPointRecord>(list->points, list->points + list->count);
  }
};

// The four parameter record types that loading is expected to drop. Their values are arbitrary
// here; the type decides.
const std::vector<TRec> kParams = {{135, 7, 1, 0}, {136, 2, 5, 0}, {137, 0, 45, 0}, {139, 0, 0, 0}};
// Length 3 and end height 2, with a bend at distance 1; the expected numbers of several tests
// below come from these points.
const std::vector<TRec> kCurve = {{11, 0, 0, 0}, {10, 1, 1, 0}, {10, 3, 2, 0}};

TEST_F(ProfileFiles, PointFilesDropTheirLeadingParameterRecords) {
  std::vector<TRec> recs = kParams;
  recs.insert(recs.end(), kCurve.begin(), kCurve.end());
  recs.push_back({136, 9, 9, 0});  // past the leading run: a curve record like any other
  Write("A.PLI", recs, 9);
  const auto points = Load("A.PLI");
  // Eight records go in and the four leading parameter records are dropped. The 136 at the end
  // survives because dropping stops at the first curve record.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].type, 11);
  EXPECT_FLOAT_EQ(points[2].x, 3);
  EXPECT_EQ(points[3].type, 136);
  EXPECT_EQ(QuietFileError, 0);
}

// Unlike the 9-byte point files, a 13-byte file is filtered throughout: three of the six records
// go, and what is left matches kCurve.
TEST_F(ProfileFiles, VectorFilesLoseTheirParameterRecordsWhereverTheyStand) {
  const std::vector<TRec> recs = {{135, 7, 1, 0}, {11, 0, 0, 5},   {136, 2, 5, 0},
                                  {10, 1, 1, 5},  {139, 0, 0, 0},  {10, 3, 2, 5}};
  Write("B.LG1", recs, 13);
  const auto points = Load("B.LG1");
  ASSERT_EQ(points.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].type, kCurve[i].type) << i;
    EXPECT_FLOAT_EQ(points[i].x, kCurve[i].x) << i;
    EXPECT_FLOAT_EQ(points[i].y, kCurve[i].y) << i;
  }
}

// A profile drawn as a quarter circle (an arc record, or an arc about its
// centre) is the circle's heights: not a ramp to the arc's angle taken as a
// height.
TEST_F(ProfileFiles, AProfileDrawnWithAnArcFollowsTheArc) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  // From (0, 0) clockwise about (5, 0) up to (5, 5).
  const std::vector<TRec> forms[] = {
      {{11, 0, 0, 0}, {13, 5, pi, -pi / 2}},
      {{11, 0, 0, 0}, {19, 5, 0, 0}, {10, 5, 5, 0}},
  };
  // Both forms describe the same arc. The first gives radius 5, start angle pi and a sweep of
  // -pi/2; the second gives the centre (5, 0) and then the end point (5, 5).
  for (const std::vector<TRec>& form : forms) {
    SCOPED_TRACE(form.size());
    Write("ARC.LG1", form, 13);
    auto table = std::make_unique<TProfileTable>();
    LoadScaledProfileTable("ARC.LG1", *table, 1, 1);
    EXPECT_NEAR(table->length, 5, 1e-3);
    for (const double d : {1.0, 2.5, 4.0}) {
      // The table spreads its heights evenly from distance 0 to the length, both ends included,
      // hence the - 1. Distance 2.5 of 5 falls on 4999.5 and rounds to index 5000.
      const int at = int(std::lround(d / 5 * (kProfileTableHeights - 1)));
      // At distance 1 the circle is sqrt(25 - 16) = 3 high, where a straight ramp to (5, 5) would
      // give 1. The tolerance leaves room for the chords between arc samples.
      EXPECT_NEAR(table->heights[at], std::sqrt(25 - (5 - d) * (5 - d)), 0.05) << d;
    }
  }
}

TEST_F(ProfileFiles, TheExtensionDecidesTheRecordSizeWithoutRegardToCase) {
  struct TCase {
    const char* name;
    int recordSize;
    size_t expected;
  } cases[] = {
      {"c.pli", 9, 3}, {"C.h2r", 9, 3}, {"C.Lg1", 13, 3}, {"C.TMP", 13, 3},
      {"C.DAT", 9, 0}, {"C", 13, 0},
  };
  for (const TCase& c : cases) {
    // The last two names also get a complete curve, so their empty result comes from the extension
    // and not from the content.
    Write(c.name, kCurve, c.recordSize);
    const auto points = Load(c.name);
    EXPECT_EQ(points.size(), c.expected) << c.name;
    // Two cases expect no points, and back() on an empty vector is undefined.
    if (!points.empty()) {
      EXPECT_FLOAT_EQ(points.back().y, 2) << c.name;
    }
  }
}

TEST_F(ProfileFiles, OnlyTheFirst2000RecordsAreRead) {
  std::vector<TRec> recs;
  // Each x is the record's own index, so the last x loaded shows exactly where reading stopped:
  // 1999 is the 2000th record.
  for (int i = 0; i < 2500; ++i) recs.push_back({i == 0 ? 11 : 10, float(i), float(i % 7), 0});
  for (const char* name : {"LONG.PLI", "LONG.LG1"}) {
    Write(name, recs, std::string(name).find("PLI") != std::string::npos ? 9 : 13);
    const auto points = Load(name);
    ASSERT_EQ(points.size(), 2000u) << name;
    EXPECT_FLOAT_EQ(points.back().x, 1999) << name;
  }
}

TEST_F(ProfileFiles, AMissingFileIsAnEmptyCurveWithTheOpenError) {
  EXPECT_TRUE(Load("FEHLT.PLI").empty());
  EXPECT_EQ(QuietFileError, 1001);
  auto table = std::make_unique<TProfileTable>();
  // Height scale 3 would turn the end height into 0.003 if the empty table were scaled.
  LoadScaledProfileTable("FEHLT.LG1", *table, 2, 3);
  EXPECT_EQ(table->length, 0);
  EXPECT_EQ(table->step, 1);
  EXPECT_FLOAT_EQ(table->endHeight, 0.001f) << "the empty table is not scaled";
}

TEST_F(ProfileFiles, LoadProfileTableGivesTheUnscaledTable) {
  Write("T.PLI", kCurve, 9);
  // Static keeps the 10,000 floats, about 40 KB, off the stack.
  static float heights[kProfileTableHeights];
  float length = 0, step = 0, endHeight = 0;
  LoadProfileTable("T.PLI", heights, length, step, endHeight);
  EXPECT_FLOAT_EQ(length, 3);
  // 10,000 heights leave 9999 gaps, so index 3333 is at distance 1 and index 6666 at distance 2.
  EXPECT_FLOAT_EQ(step, 3.0f / 9999);
  EXPECT_FLOAT_EQ(endHeight, 2);
  EXPECT_NEAR(heights[3333], 1.0, 1e-3) << "distance 1: the second point";
  EXPECT_NEAR(heights[6666], 1.5, 1e-3) << "distance 2: half way up the second segment";
  EXPECT_FLOAT_EQ(heights[9999], 2);
}

// --- resampling -----------------------------------------------------------------------------

std::unique_ptr<TProfileTable> Resample(const std::vector<TPointRecord>& points, float ls = 1, float hs = 1) {
  auto table = std::make_unique<TProfileTable>();
  // A value no test curve produces: any height the resampler fails to write stays 77 and shows up,
  // also where the empty table's zeros are expected.
  std::fill(std::begin(table->heights), std::end(table->heights), 77.0f);
  ResampleProfileTable(points.data(), int32_t(points.size()), *table, ls, hs);
  return table;
}

// Exact comparisons are fine because these are fixed values, not results of arithmetic.
bool IsEmptyTable(const TProfileTable& t) {
  return t.length == 0 && t.step == 1 && t.endHeight == 0.001f &&
         std::all_of(std::begin(t.heights), std::end(t.heights), [](float h) { return h == 0; });
}

TEST(ProfileResampling, CurvesWithoutLengthGiveTheEmptyTable) {
  const float nan = std::nanf("");
  // The two step cases rely on float underflow. 1e-42 / 9999 is about 1e-46, less than half the
  // smallest float above 0 (about 1.4e-45), and rounds to 0 although the length itself is
  // positive. In the other case the step 2 / 9999 vanishes only once it is multiplied by the
  // length scale.
  struct TCase {
    const char* what;
    std::vector<TPointRecord> points;
    float lengthScale;
  } cases[] = {
      {"no points", {}, 1},
      {"last x 0", {{11, 0, 1}, {10, 0, 3}}, 1},
      {"last x below 0", {{11, 0, 1}, {10, -2, 3}}, 1},
      {"a length scale of 0", {{11, 0, 1}, {10, 2, 3}}, 0},
      {"a negative length scale", {{11, 0, 1}, {10, 2, 3}}, -1},
      {"a length whose step is 0", {{11, 0, 1}, {10, 1e-42f, 3}}, 1},
      {"a length scale that makes the step 0", {{11, 0, 1}, {10, 2, 3}}, 1e-42f},
      {"a height that is no number", {{11, 0, nan}, {10, 2, 3}}, 1},
      {"a distance that is no number", {{11, 0, 1}, {10, nan, 3}, {10, 2, 3}}, 1},
  };
  for (const TCase& c : cases) {
    // Height scale 2 shows that the empty table's end height stays 0.001 in these cases too.
    const auto table = Resample(c.points, c.lengthScale, 2);
    EXPECT_TRUE(IsEmptyTable(*table)) << c.what;
    // With length 0, distance 0.5 already lies past the end, so the query answers with the end
    // height and not with a height of 0.
    EXPECT_FLOAT_EQ(ProfileHeightAt(*table, 0.5f), table->endHeight) << c.what;
  }
}

TEST(ProfileResampling, ACurveEndingAtZeroGetsTheEndHeightFloorTimesTheScale) {
  const auto table = Resample({{11, 0, 1}, {10, 2, 0}}, 1, 3);
  // The curve ends at 0, so the floor of 0.001 takes its place and is then scaled by 3.
  EXPECT_FLOAT_EQ(table->endHeight, 0.003f);
  // The floor belongs to the end height alone. One step before the end the curve is 1 / 9999 high,
  // times 3 about 0.0003, well below 0.003, and is stored as it is.
  EXPECT_NEAR(table->heights[9998], 3.0 / 9999, 1e-6);
}

TEST(ProfileResampling, HeightsZeroAndOneAreEqualWhateverTheFirstPoint) {
  // The first point is higher than the curve after it: height 0 is height
  // 1's value, not the first point's.
  const auto table = Resample({{11, 0, 9}, {10, 1, 1}, {10, 2, 1}});
  EXPECT_EQ(table->heights[0], table->heights[1]);
  EXPECT_LT(table->heights[0], 9);
  // Index 1 is at distance 2 / 9999 on a slope of -8, which gives about 8.9984 for both entries.
  EXPECT_NEAR(table->heights[0], 9 - 8 * 2.0 / 9999, 1e-4);
}

TEST(ProfileResampling, ScalesAndAZeroLengthSegment) {
  // A vertical step at distance 1 from 1 to 4: distances past it read 4.
  const auto table = Resample({{11, 0, 0}, {10, 1, 1}, {10, 1, 4}, {10, 2, 4}}, 10, 0.5f);
  // Both length and step carry the length scale of 10, so a scaled distance divided by the step
  // still gives the right index.
  EXPECT_FLOAT_EQ(table->length, 20);
  EXPECT_FLOAT_EQ(table->step, 2.0f / 9999 * 10);
  EXPECT_FLOAT_EQ(table->endHeight, 2);
  // Index 4999 is at unscaled distance 0.9999, just before the step, and index 5001 at 1.0003,
  // just after it. The segment between the two points at x 1 has no length to interpolate over.
  EXPECT_NEAR(table->heights[4999], 0.5 * 0.9998, 1e-3);
  EXPECT_FLOAT_EQ(table->heights[5001], 2) << "just past the step: the later point's height";
  // Scaled distance 5 is 0.5 on the curve, height 0.5, halved by the height scale.
  EXPECT_NEAR(ProfileHeightAt(*table, 5), 0.25, 1e-3);
}

TEST(ProfileTableQueries, TheBandRuleStaysInsideTheTableAtItsEnd) {
  // Length and step scaled apart: the largest distance below the length
  // gives d / step = 9999.00006, so k is 9999 and k + 1 would read past the
  // table (ASan sees it: the table is the end of its allocation).
  const auto table = Resample({{11, 0, 0}, {10, 3, 3}}, 10.1f, 1);
  const float d = std::nextafter(table->length, 0.0f);
  // Guards the test itself: if the quotient came out below 9999, the checks would pass without
  // ever reaching the table's last entry.
  ASSERT_GE(double(d) / table->step, 9999.0);
  EXPECT_FLOAT_EQ(ProfileHeightAt(*table, d), 3);
  EXPECT_FLOAT_EQ(ProfileHeightAt(*table, table->length), table->endHeight);
  // 1e30 over the step is far outside the int32_t range, so the distance has to be compared with
  // the length before the quotient can serve as an index.
  EXPECT_FLOAT_EQ(ProfileHeightAt(*table, 1e30f), table->endHeight);
  // Distances before the start read the first height instead of a negative index.
  EXPECT_FLOAT_EQ(ProfileHeightAt(*table, -3), table->heights[0]);
  EXPECT_NEAR(ProfileHeightAt(*table, 15.15f), 1.5, 1e-3);
}

TEST(ProfileTableQueries, InvertMaximumAndRise) {
  auto table = Resample({{11, 0, 1}, {10, 1, 3}, {10, 2, 2}});
  EXPECT_NEAR(MaxOfProfileTable(*table), 3, 1e-3);
  // The peak of 3 in the middle counts, even though the curve ends lower than that.
  EXPECT_EQ(ProfileRisesAboveStart(*table), 1);
  auto flat = Resample({{11, 0, 1}, {10, 2, 1.0015f}});
  EXPECT_EQ(ProfileRisesAboveStart(*flat), 0) << "within 0.002 of the start";
  // Changes the table in place, so the maximum and the rise are checked first.
  InvertProfileTable(*table);
  // Heights are subtracted from the end height 2, not from the maximum 3: the start becomes about
  // 1 and the end 0. With the maximum they would be 2 and 1.
  EXPECT_NEAR(table->heights[0], 2 - 1.0002, 1e-3);
  EXPECT_NEAR(table->heights[9999], 0, 1e-6);
}

// --- the densifier --------------------------------------------------------------------------

class Densifier : public ProfileFiles {
 protected:
  // The densifier's blocks belong to the test, so they are freed here up to blockIndex_, before
  // the base class cleans up.
  void TearDown() override {
    FreeBlockArray(blockIndex_, blocks_);
    ProfileFiles::TearDown();
  }
  // Points are numbered through all blocks. With 10,000 to a block, point 12345 is entry 2345 of
  // block 1.
  TDensePoint At(int32_t i) const { return blocks_.blocks[i / kDensePointsPerBlock][i % kDensePointsPerBlock]; }
  TPointBlockArray blocks_;
  // The starting state means no block yet: index -1 and a block position that already counts as
  // full, so the first point makes the densifier begin block 0.
  int32_t blockIndex_ = -1, inBlock_ = kDensePointsPerBlock, total_ = 0;
};

TEST_F(Densifier, ASegmentOfLengthOneInStepsOfPointThree) {
  const TVectorRecord recs[2] = {{11, 0, 0, 0}, {10, 1, 0, 0}};
  // 1 / 0.3 = 3.33 is rounded up to 4 equal steps of 0.25, so the spacing never exceeds the one
  // asked for. The segment's start is not written, its end is.
  DensifyRecordsIntoBlocks(recs, 2, blockIndex_, inBlock_, blocks_, total_, 0.3f, 7.5f);
  EXPECT_EQ(QuietFileError, 0);
  ASSERT_EQ(total_, 4);
  EXPECT_EQ(blockIndex_, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(At(i).x, 0.25f * float(i + 1)) << i;
    EXPECT_FLOAT_EQ(At(i).y, 0) << i;
    EXPECT_FLOAT_EQ(At(i).value, 7.5f) << i;
  }
}

TEST_F(Densifier, PenUpMovesAndArcRecordsEndNoSegment) {
  // From a file: a pen-up move (z -10000) and an arc record end no segment,
  // a line point and a 3D point do, each from the record before; a step
  // below 0.01 counts as 0.01.
  Put("D.TMP", CurveBytes({{11, 0, 0, 0}, {10, 5, 0, -10000}, {10, 5, 0.055f, 0}, {13, 9, 9, 9},
                           {12, 9, 9.025f, 3}},
                          13));
  DensifyFileIntoBlocks("D.TMP", blockIndex_, inBlock_, blocks_, total_, 0.0f, 1);
  EXPECT_EQ(QuietFileError, 0);
  // With the step raised to 0.01, the length 0.055 needs 5.5, so 6 points, and 0.025 needs 2.5, so
  // 3 points.
  ASSERT_EQ(total_, 6 + 3);
  // The pen-up move writes no points but still sets the start: the next segment runs from (5, 0),
  // not from (0, 0).
  EXPECT_FLOAT_EQ(At(0).x, 5);
  EXPECT_NEAR(At(0).y, 0.055 / 6, 1e-6);
  EXPECT_NEAR(At(6).y, 9 + 0.025 / 3, 1e-5) << "the 3D point's segment starts at the arc record";
}

TEST_F(Densifier, PastTheLastBlockTheRunEndsWithErrorFour) {
  // 1001 blocks hold 10,010,000 points; this segment needs 20,000,001.
  const TVectorRecord recs[3] = {{11, 0, 0, 0}, {10, 200000, 0, 0}, {10, 0, 0, 0}};
  // 0.01f is slightly below 0.01, so 200000 / 0.01f comes to a little over 20,000,000 and rounds
  // up to 20,000,001. The space runs out about half way along the first segment.
  DensifyRecordsIntoBlocks(recs, 3, blockIndex_, inBlock_, blocks_, total_, 0.01f, 0);
  EXPECT_EQ(QuietFileError, 4);
  EXPECT_EQ(blockIndex_, kDenseBlockMax - 1);
  // The total stops exactly at the capacity, so the second segment back to x 0 has added nothing
  // either.
  EXPECT_EQ(total_, kDenseBlockMax * kDensePointsPerBlock);
  // The written points keep the spacing of the full segment and aren't stretched to its end: the
  // last one is near x 100,100.
  EXPECT_NEAR(At(total_ - 1).x, 200000.0 * total_ / 20000001.0, 0.05) << "the points so far stay valid";
}

}  // namespace

}  // namespace profile_tables_test
