// Joining open pieces into closed chains, and thinning contour points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "support/arc_sampler_settings.h"
#include "paths/contour_chaining.h"
#include "support/record_folder.h"

namespace contour_chaining_test {

namespace {

// Runs the joining and thinning of contours on small hand-made or seeded drawings and checks the
// records that come out. Most tests build records with this helper, write them to IN.TMP, call a
// function that writes OUT.TMP and read that file back. The joining tests also read the global
// ErrorCode, which outlives a call, so a test that makes several calls sets it to 0 between them.
// Two tests run the same records through memory as well and hold the result to that of the file.
TVectorRecord R(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

class ContourChainingTest : public torvtest::RecordFolderTest {};

// The fatal size check keeps the loop from indexing past the shorter list, but it leaves only this
// helper: the calling test goes on. z is held to 0 whatever expected says, so the z passed in an
// expected record is not compared.
void ExpectPoints(const std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& expected) {
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, expected[i].type) << i;
    EXPECT_FLOAT_EQ(float(out[i].x), float(expected[i].x)) << i;
    EXPECT_FLOAT_EQ(float(out[i].y), float(expected[i].y)) << i;
    EXPECT_EQ(float(out[i].z), 0.0f) << i;
  }
}

TEST_F(ContourChainingTest, PiecesThatMeetChainWithoutAClosingRecord) {
  // Pieces in the order A, C, B: B is found as the nearest start after A.
  Write("IN.TMP", {R(11, 0, 0, -1), R(10, 10, 0), R(11, 10, 10), R(10, 0, 0), R(11, 10, 0), R(10, 10, 10)});
  ChainContoursIntoFile("IN.TMP", "OUT.TMP", 1.0f);
  EXPECT_EQ(ErrorCode, 0);
  // Six records become four: the starts of B and C lie on the ends before them and are left out. C
  // already ends on (0, 0), so nothing is added there.
  ExpectPoints(Read("OUT.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)});
}

TEST_F(ContourChainingTest, GapsWithinTheLimitCloseWithARecordBackToTheStart) {
  Write("IN.TMP", {R(11, 0, 0), R(10, 10, 0), R(11, 10, 0.5f), R(10, 10, 10), R(11, 10, 10.5f), R(10, 0.5f, 0)});
  ChainContoursIntoFile("IN.TMP", "OUT.TMP", 1.0f);
  EXPECT_EQ(ErrorCode, 0);
  // Each gap is 0.5 against a limit of 1. At the joints the end of the earlier piece stays and the
  // start of the next one goes, so (10, 0.5) is absent; at the last gap (0.5, 0) stays and (0, 0)
  // is added after it.
  ExpectPoints(Read("OUT.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0.5f, 0), R(10, 0, 0)});
}

TEST_F(ContourChainingTest, ALoneOpenPieceIsClosedInTheSecondPass) {
  Write("IN.TMP", {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 5, 12)});
  ChainContoursIntoFile("IN.TMP", "OUT.TMP", 0.1f);
  EXPECT_EQ(ErrorCode, 0);
  // The end (5, 12) lies 13 from the start, far beyond the limit of 0.1, and the closing record is
  // still expected: the limit does not hold back this closing.
  ExpectPoints(Read("OUT.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 5, 12), R(10, 0, 0)});
}

TEST_F(ContourChainingTest, AClosedSquareIsCopiedWithZeroZ) {
  Write("IN.TMP", {R(11, 0, 0, -2), R(10, 10, 0, 3), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)});
  JoinPiecesIntoContours("IN.TMP", "OUT.TMP", 0.5f, 1);
  EXPECT_EQ(ErrorCode, 0);
  ExpectPoints(Read("OUT.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)});
}

TEST_F(ContourChainingTest, ErrorsForTooLittleInputOrTooManyPieces) {
  Write("IN.TMP", {R(11, 0, 0), R(10, 1, 0), R(10, 1, 1)});
  ChainContoursIntoFile("IN.TMP", "OUT.TMP", 1.0f);
  EXPECT_EQ(ErrorCode, 100);
  // Cleared so that the next 100 must come from the next call and not from this one.
  ErrorCode = 0;
  ChainContoursIntoFile("MISSING.TMP", "OUT.TMP", 1.0f);
  EXPECT_EQ(ErrorCode, 100);
  ErrorCode = 0;
  // Start records alone are no pieces: only two records of lines are left.
  Write("IN.TMP", {R(11, 0, 0), R(11, 1, 0), R(11, 2, 0), R(10, 3, 0), R(11, 4, 4)});
  ChainContoursIntoFile("IN.TMP", "OUT.TMP", 1.0f);
  EXPECT_EQ(ErrorCode, 100);
  ErrorCode = 0;
  std::vector<TVectorRecord> many;
  // The <= makes one piece more than kMaxChainContours, the smallest count over the limit. Each
  // piece has a line point, so none drops out as a lone start.
  for (int i = 0; i <= kMaxChainContours; ++i) {
    many.push_back(R(11, float(i), 0));
    many.push_back(R(10, float(i), 1));
  }
  Write("IN.TMP", many);
  ChainContoursIntoFile("IN.TMP", "OUT.TMP", 1.0f);
  EXPECT_EQ(ErrorCode, 101);
}

// The joiner on records in memory writes the bytes and sets the codes that
// it writes and sets on the file holding them, and gives the records back
// as they were.
TEST_F(ContourChainingTest, RecordsInMemoryJoinAsTheFileOfThemJoins) {
  // Forty pieces of three points scattered over a 50 by 50 square, 120 records. The fixed seed
  // repeats the same drawing from run to run, and z carries the piece number, so the input also
  // holds z values other than 0.
  std::vector<TVectorRecord> random;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(0.0f, 50.0f);
  for (int piece = 0; piece < 40; ++piece)
    for (int k = 0; k < 3; ++k) random.push_back(R(k == 0 ? 11 : 10, at(rng), at(rng), float(piece)));
  const std::vector<std::vector<TVectorRecord>> cases = {
      {R(11, 0, 0, -1), R(10, 10, 0), R(11, 10, 10), R(10, 0, 0), R(11, 10, 0), R(10, 10, 10)},
      {R(11, 0, 0, -2), R(10, 10, 0, 3), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)},
      {R(11, 0, 0), R(10, 1, 0), R(10, 1, 1)},                          // too few: 100
      {R(11, 0, 0), R(11, 1, 0), R(11, 2, 0), R(10, 3, 0), R(11, 4, 4)},  // too few lines: 100
      {},
      random};
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    Write("IN.TMP", cases[c]);
    ErrorCode = 0;
    JoinPiecesIntoContours("IN.TMP", "FILE.TMP", 0.5f);
    const TErrorCode fromFile = ErrorCode;
    ErrorCode = 0;
    // The joiner gets a copy, so that cases[c] stays as the untouched original for the comparison
    // below.
    std::vector<TVectorRecord> records = cases[c];
    JoinPieceRecordsIntoContours(records, "MEMORY.TMP", 0.5f);
    EXPECT_EQ(ErrorCode, fromFile);
    EXPECT_EQ(Bytes("MEMORY.TMP"), Bytes("FILE.TMP"));
    // The first two cases give four and five points, so two empty files cannot pass as equal
    // there. This relies on their place at the head of the list; a new case belongs after them.
    if (c < 2) {
      EXPECT_GE(Bytes("FILE.TMP").size(), 4 * sizeof(TVectorRecord));
    }
    ASSERT_EQ(records.size(), cases[c].size());
    // An empty vector may give a null data pointer, which memcmp must not be handed even for zero
    // bytes.
    if (!records.empty()) {
      EXPECT_EQ(std::memcmp(records.data(), cases[c].data(), records.size() * sizeof(TVectorRecord)), 0);
    }
  }
  ErrorCode = 0;
}

// The first two results are 3.333 times the value before, although the factor passed is 2.0; the
// third is 0.011108889 x 1.5, the factor passed. t is changed in place, so each step builds on the
// one before and their order matters.
TEST(ThinningTolerance, GrowsFastWhileSmall) {
  double t = 0.001;
  GrowThinningTolerance(t, 2.0);
  EXPECT_NEAR(t, 0.003333, 1e-9);
  GrowThinningTolerance(t, 2.0);
  EXPECT_NEAR(t, 0.011108889, 1e-9);
  GrowThinningTolerance(t, 1.5);
  EXPECT_NEAR(t, 0.016663333, 1e-9);
}

TEST_F(ContourChainingTest, SquareKeepsItsCornersAndIsClosed) {
  Write("IN.TMP", {R(11, 0, 0), R(10, 5, 0), R(10, 10, 0), R(10, 10, 5), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)});
  ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -5.0f, 1.0f, 0.0001f);
  // Only (5, 0) and (10, 5), which lie in the middle of straight sides, go; seven records become
  // five, the last again on the start.
  ExpectPoints(Read("OUT.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)});
}

TEST_F(ContourChainingTest, StraightLineThinsAwayAndShortContoursAreDropped) {
  std::vector<TVectorRecord> in{R(11, 0, 0)};
  for (int i = 1; i < 100; ++i) in.push_back(R(10, float(i), 0));
  in.push_back(R(11, 5, 5));
  in.push_back(R(10, 6, 5));
  Write("IN.TMP", in);
  ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -5.0f, 1.0f, 0.0001f);
  // The file must exist even though nothing is left to write, which tells dropped contours from a
  // run that made no output.
  EXPECT_TRUE(plat::FileExists("OUT.TMP"));
  EXPECT_TRUE(Read("OUT.TMP").empty());
}

// A circle drawn as two arcs is thinned as its points, also when an earlier
// operation left the quiet error word set: its contour is not lost.
TEST_F(ContourChainingTest, ArcsAreThinnedAsTheirPointsWhateverTheQuietErrorWord) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(std::acos(-1.0));
  // An arc record holds radius, start angle and sweep in x, y and z: the first arc turns by pi
  // from angle 0, the second by pi from angle pi, back to (10, 0).
  const std::vector<TVectorRecord> circle = {R(11, 10, 0), R(13, 10, 0, pi), R(13, 10, pi, pi)};
  Write("IN.TMP", circle);
  for (const int16_t before : {int16_t(0), int16_t(1), int16_t(1011)}) {
    SCOPED_TRACE(before);
    QuietFileError = before;
    ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -5.0f, 1.0f, 0.0001f);
    // Put back before the output is read, so that the word set for this round reaches only the
    // thinning.
    QuietFileError = 0;
    const std::vector<TVectorRecord> out = Read("OUT.TMP");
    ASSERT_GT(out.size(), 8u);
    EXPECT_EQ(out.front().type, kRecContourStart);
    float top = 0, bottom = 0;
    for (const TVectorRecord& r : out) {
      EXPECT_NEAR(std::hypot(r.x, r.y), 10.0, 1e-3);
      top = std::max(top, float(r.y));
      bottom = std::min(bottom, float(r.y));
    }
    // Both extremes began at 0, so a lost half circle would leave one of them near 0, far outside
    // the 0.05 allowed.
    EXPECT_NEAR(top, 10.0f, 0.05f);
    EXPECT_NEAR(bottom, -10.0f, 0.05f);
  }
  // Records handed over in memory are thinned the same way, arcs and all.
  std::vector<TVectorRecord> inMemory;
  ThinContourRecords(circle, inMemory, 0, -5.0f, 1.0f, 0.0001f);
  // OUT.TMP still holds the result of the last round of the loop above.
  ExpectPoints(inMemory, Read("OUT.TMP"));
}

TEST_F(ContourChainingTest, ModeMinusSixCopiesByteForByte) {
  Write("IN.TMP", {R(128, 3, 0), R(11, 0, 0), R(10, 1, 1), R(9, 0, 0)});
  ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -6.0f, 1.0f, 0.01f);
  // Whole bytes are compared, so the records of types 128 and 9 around the contour must come
  // through as well.
  EXPECT_EQ(Bytes("OUT.TMP"), Bytes("IN.TMP"));
}

// Without reduction (mode -6, the choice "999999") a circle drawn as two
// arcs still reaches the offset as the points along it, unthinned, in the
// file and in memory; the engine reads no arc records.
TEST_F(ContourChainingTest, ModeMinusSixGivesArcsAsTheirPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(std::acos(-1.0));
  const std::vector<TVectorRecord> circle = {R(11, 10, 0), R(13, 10, 0, pi), R(13, 10, pi, pi)};
  Write("IN.TMP", circle);
  ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -6.0f, 1.0f, 0.01f);
  std::vector<TVectorRecord> inMemory;
  ThinContourRecords(circle, inMemory, 0, -6.0f, 1.0f, 0.01f);
  for (const std::vector<TVectorRecord>& out : {Read("OUT.TMP"), inMemory}) {
    ASSERT_GT(out.size(), 20u);
    EXPECT_EQ(out.front().type, kRecContourStart);
    float bottom = 0;
    for (const TVectorRecord& r : out) {
      EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint) << int(r.type);
      EXPECT_NEAR(std::hypot(r.x, r.y), 10.0, 1e-3);
      bottom = std::min(bottom, float(r.y));
    }
    EXPECT_NEAR(bottom, -10.0f, 0.05f);
  }
}

// Divided by their factors, the steps for modes -1 to -4 are 4, 2, 1 and 0.8, which is the width
// of 200 over 50, 100, 200 and 250. Mode -4 with factor 0.5 thus gives 200 / 250 x 0.5 = 0.4.
TEST_F(ContourChainingTest, StepFollowsTheExtentAndTheFactor) {
  Write("IN.TMP", {R(11, 0, 0), R(10, 200, 0), R(10, 200, 50), R(12, 0, 80)});
  EXPECT_DOUBLE_EQ(ComputeThinningStep("IN.TMP", -2.0f, 1.0f), 2.0);
  EXPECT_DOUBLE_EQ(ComputeThinningStep("IN.TMP", -1.0f, 1.0f), 4.0);
  EXPECT_DOUBLE_EQ(ComputeThinningStep("IN.TMP", -4.0f, 0.5f), 0.4);
  EXPECT_DOUBLE_EQ(ComputeThinningStep("IN.TMP", -3.0f, 2.0f), 2.0);
  EXPECT_DOUBLE_EQ(ComputeThinningStep("IN.TMP", -5.0f, 3.0f), 1.0);
  EXPECT_DOUBLE_EQ(ComputeThinningStep("IN.TMP", 0.0f, 3.0f), 3.0);
}

// Seeded random wobbly closed contours: the thinned polyline stays within a
// small distance of every input point, and it is closed.
TEST_F(ContourChainingTest, ThinnedContourStaysNearEveryInputPoint) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.0002, 0.0002);
  for (int round = 0; round < 5; ++round) {
    std::vector<TVectorRecord> in;
    const int n = 3000 + 1000 * round;
    for (int i = 0; i <= n; ++i) {
      // i % n brings the last point back to angle 0, and noise is left out where i % n is 0, so
      // first and last point are equal to the bit.
      const double a = 2 * M_PI * (i % n) / n;
      const double r = 30 + 5 * std::sin(5 * a + round);
      in.push_back(R(uint8_t(i == 0 ? 11 : 10), float(100 + r * std::cos(a) + (i % n ? noise(rng) : 0)),
                     float(100 + r * std::sin(a) + (i % n ? noise(rng) : 0))));
    }
    Write("IN.TMP", in);
    ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -5.0f, 1.0f, 0.001f);
    const auto out = Read("OUT.TMP");
    ASSERT_GE(out.size(), 4u);
    EXPECT_LT(out.size(), in.size() / 2);
    EXPECT_EQ(float(out.back().x), float(out.front().x));
    EXPECT_EQ(float(out.back().y), float(out.front().y));
    double worst = 0;
    for (const auto& p : in) {
      double best = 1e9;
      for (size_t k = 1; k < out.size(); ++k) {
        const double ax = out[k - 1].x, ay = out[k - 1].y, bx = out[k].x, by = out[k].y;
        const double ux = bx - ax, uy = by - ay, l2 = ux * ux + uy * uy;
        // Foot of the perpendicular from p as a fraction of the segment; a segment of no length
        // uses its start. Without the clamp the distance would be to the endless line: for (0, 0)
        // to (10, 0) and p = (12, 3), t = 1.2 becomes 1 and the distance is hypot(2, 3), not 3.
        double t = l2 > 0 ? ((p.x - ax) * ux + (p.y - ay) * uy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - (ax + t * ux), p.y - (ay + t * uy)));
      }
      worst = std::max(worst, best);
    }
    // The largest of the nearest distances counts, so a single input point cut off by the thinning
    // fails the round.
    EXPECT_LT(worst, 0.01) << round;
  }
}

// A contour longer than the in-memory buffer goes through the coarse
// pre-pass and still comes out closed and near the input.
TEST_F(ContourChainingTest, VeryLongContourIsThinnedToo) {
  std::vector<TVectorRecord> in;
  const int n = 60000;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n;
    in.push_back(R(uint8_t(i == 0 ? 11 : 10), float(50 * std::cos(a)), float(50 * std::sin(a))));
  }
  Write("IN.TMP", in);
  ThinContoursInFile("IN.TMP", "OUT.TMP", 0, -5.0f, 1.0f, 0.0001f);
  const auto out = Read("OUT.TMP");
  ASSERT_GE(out.size(), 4u);
  EXPECT_LE(out.size(), size_t(kMaxThinnedPoints));
  // This holds the kept points to the circle; the chords between them are not measured.
  for (const auto& r : out) EXPECT_NEAR(std::hypot(r.x, r.y), 50.0, 1e-3);
  EXPECT_EQ(float(out.back().x), float(out.front().x));
}

}  // namespace

}  // namespace contour_chaining_test
