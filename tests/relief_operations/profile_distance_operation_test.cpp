// The whole heights-by-distance operation on the current relief: the
// profile "SPVERL.TMP" scaled in height and distance, every second column
// computed and the gaps filled, merged by COPY; cells beside the contour
// keep the relief.
#include <gtest/gtest.h>

#include <cstring>

#include "model/record_files.h"
#include "relief/operations/profile_distance_relief.h"
#include "replay_test_support.h"

namespace profile_distance_operation_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

class ProfileDistanceOperation : public replaytest::ReliefOperationWindow {
 protected:
  static int16_t BeforeAt(int x, int y) { return int16_t(((replaytest::kRows - 1 - y) * 7 + x * 3) % 50); }
};

TEST_F(ProfileDistanceOperation, TheProfileScaledTheGapsFilledAndMergedByCopy) {
  // 0.5 mm up per mm over 4 mm, then 2 mm.
  PutRecords(kDistanceProfileName, {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 4, 2)});
  PutRecords(kVectorStoreName, replaytest::Square(5, 5, 20));
  TDistanceReliefParams p;
  p.mode = kRelCopy;
  p.columnStep = 2;
  p.heightScale = 2;     // 1 mm per mm, 4 mm beyond
  p.distanceScale = 1.5f;  // over 6 mm
  BuildProfileDistanceRelief(p, false);
  EXPECT_EQ(ErrorCode, 0);
  const double perMm = 2.0 * 0.5 / 1.5;  // height per mm of distance after both scales
  EXPECT_NEAR(CellAt(15, 15), 400, 1) << "10 mm from every side: the end height, doubled";
  EXPECT_NEAR(CellAt(8, 15), perMm * 3 / 0.01, 2);  // an even column: computed
  EXPECT_NEAR(CellAt(9, 15), perMm * 4 / 0.01, 2);  // an odd one: filled between its neighbours
  EXPECT_EQ(CellAt(2, 2), BeforeAt(2, 2)) << "beside the contour the relief stays";
  EXPECT_EQ(CellAt(28, 20), BeforeAt(28, 20));
}

// The float operation on "SRELAR0.TMR" (the fixture's heights in mm) with
// the same values: every cell equals the 16-bit result within one Z unit
// (the 16-bit gap filling rounds), the cells beside the contour kept.
TEST_F(ProfileDistanceOperation, TheFloatOperationEqualsTheSixteenBitOne) {
  PutRecords(kDistanceProfileName, {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 4, 2)});
  PutRecords(kVectorStoreName, replaytest::Square(5, 5, 20));
  const std::string floatBefore = replaytest::FloatReliefOf(Get("RELAR0.TMR"));
  Put("SRELAR0.TMR", floatBefore);
  TDistanceReliefParams p;
  p.mode = kRelCopy;
  p.columnStep = 2;
  p.heightScale = 2;
  p.distanceScale = 1.5f;
  BuildProfileDistanceRelief(p, false);
  ASSERT_EQ(ErrorCode, 0);
  GenerateProfileContourReliefFloat(p, false);
  ASSERT_EQ(ErrorCode, 0);
  const replaytest::TFloatComparison r =
      replaytest::CompareFloatWith16(Get("RELAR0.TMR"), Get("SRELAR0.TMR"), floatBefore, replaytest::kZUnit + 1e-4f);
  EXPECT_EQ(r.apart, 0);
  EXPECT_GT(r.changed, 300);
}

// The smoothing passes act on a float relief as on a 16-bit one: the float
// result follows the smoothed 16-bit one (within the rounding of its cells,
// a few units over the passes) and is not the unsmoothed result.
TEST_F(ProfileDistanceOperation, TheFloatOperationIsSmoothedAsTheSixteenBitOne) {
  PutRecords(kDistanceProfileName, {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 4, 2)});
  PutRecords(kVectorStoreName, replaytest::Square(5, 5, 20));
  const std::string relief16 = Get("RELAR0.TMR");
  const std::string floatBefore = replaytest::FloatReliefOf(relief16);
  TDistanceReliefParams p;
  p.mode = kRelCopy;
  p.heightScale = 2;
  p.distanceScale = 1.5f;
  Put("SRELAR0.TMR", floatBefore);
  GenerateProfileContourReliefFloat(p, false);
  ASSERT_EQ(ErrorCode, 0);
  const std::string unsmoothed = Get("SRELAR0.TMR");
  p.smoothing = 3;
  BuildProfileDistanceRelief(p, false);
  ASSERT_EQ(ErrorCode, 0);
  Put("SRELAR0.TMR", floatBefore);
  GenerateProfileContourReliefFloat(p, false);
  ASSERT_EQ(ErrorCode, 0);
  const replaytest::TFloatComparison r =
      replaytest::CompareFloatWith16(Get("RELAR0.TMR"), Get("SRELAR0.TMR"), floatBefore, 4 * replaytest::kZUnit);
  EXPECT_EQ(r.apart, 0);
  const replaytest::TFloatComparison same =
      replaytest::CompareFloatWith16(Get("RELAR0.TMR"), unsmoothed, floatBefore, 4 * replaytest::kZUnit);
  EXPECT_GT(same.apart, 20) << "the unsmoothed float result is not the smoothed one";
}

TEST_F(ProfileDistanceOperation, TheReplayComputesKeepsItsCopyOrNamesAMissingProfile) {
  PutRecords("PROJECT/RAMPE.TMP", {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 4, 2)});
  PutRecords(kVectorStoreName, replaytest::Square(5, 5, 20));
  const std::string before = Get("RELAR0.TMR");
  TDistanceReliefParams p;
  p.mode = kRelAdd;
  // A missing profile: named, nothing built, nothing kept.
  Script("key Enter\n");
  ReplayProfileDistanceOperation(3, "FEHLT.TMP", p);
  EXPECT_TRUE(Shows(1704) && Shows(8720)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), before);
  // Inactive: nothing at all.
  p.mode = kRelAdd | kRelInactive;
  ReplayProfileDistanceOperation(3, "RAMPE.TMP", p);
  EXPECT_EQ(Get("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists("RO000003.TMR"));
  // Computed as the operation itself computes it, and its copy kept.
  p.mode = kRelAdd;
  ReplayProfileDistanceOperation(3, "RAMPE.TMP", p);
  EXPECT_EQ(ErrorCode, 0);
  const std::string replayed = Get("RELAR0.TMR");
  EXPECT_NE(replayed, before);
  EXPECT_TRUE(Exists("RO000003.TMR"));
  Put("RELAR0.TMR", before);
  CopyOrAppendRecordFile(Project("RAMPE.TMP"), kDistanceProfileName, kCopyNew, 0);
  BuildProfileDistanceRelief(p, false);
  EXPECT_EQ(Get("RELAR0.TMR"), replayed);
}

}  // namespace

}  // namespace profile_distance_operation_test
