// The chain: its property line, the pair count of the length compensation
// (with one pair at least for a short contour), the link size for a fitted
// pitch, the links along a contour (alternating, the first flat, the rest
// of an uncompensated contour), the relief raised only near the contour,
// link shape 0 flat at g + W, refused values, the link lists' limit
// (message 1097) and the replay from the copy against a computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/textures/chain_texture.h"
#include "relief_textures/texture_test_support.h"
#include "support/property_line.h"

namespace chain_texture_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// A closed polygon of n corners round (cx, cy).
TRecs Circle(float cx, float cy, float radius, int n = 72) {
  TRecs out;
  // Runs to n inclusive, so n + 1 records are written. The i % n makes the last point repeat the
  // first bit for bit, which cos and sin of the full 2 * M_PI might miss by rounding.
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n;
    out.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(cx + radius * std::cos(a)),
                      float(cy + radius * std::sin(a))));
  }
  return out;
}

// The two int arguments are narrowed to the 16-bit fields here so that the tests can pass plain
// literals. Fields not named here keep their defaults, so a test sets mode or lowerLimit itself.
TChainParams Params(float r, float s, float w, int compensation, int shape = 2, float stud = 0.5f) {
  TChainParams p;
  p.linkRadius = r;
  p.linkLength = s;
  p.linkStrength = w;
  p.equalising = int16_t(compensation);
  p.linkJoining = int16_t(shape);
  p.middlePart = stud;
  return p;
}

class Chain : public texturetest::TextureWindow {
 protected:
  // Reads the relief file back as 16-bit cells in hundredths of a unit: a height of 1.25 is the
  // cell value 125. A file without cells gives -32767.
  int16_t HighestCell() const {
    const std::string after = Get("RELAR0.TMR");
    int16_t high = -32767;
    // Cells begin after 128 bytes; the i + 1 test keeps the copy inside the string if a single
    // byte is left over.
    for (size_t i = 128; i + 1 < after.size(); i += 2) {
      int16_t c = 0;
      std::memcpy(&c, after.data() + i, 2);
      high = std::max(high, c);
    }
    return high;
  }
};

TEST_F(Chain, PropertyLineHasThreeDecimalsAndReadsBack) {
  PutRecords(kVectorStoreName, replaytest::Square(5, 5, 20));
  ASSERT_TRUE(WriteChainParams(kVectorStoreName, TChainParams{}));
  EXPECT_EQ(LineOf(1), "RKETTE 3.000 2.000 0.500 0.500 2.000 1.000 0.000 1.000 3.000");
  // Nine different values, so a swap of two fields would show: the fifth is linkJoining, the sixth
  // equalising, the seventh lowerLimit, then mode and chainType.
  TChainParams p = torvtest::ReadObjectLine<TChainParams>("RKETTE 4 1 0.7 0.2 3 2 -1 4 129", ReadChainParams);
  EXPECT_EQ(p.linkRadius, 4);
  EXPECT_EQ(p.linkJoining, 3);
  EXPECT_EQ(p.equalising, 2);
  EXPECT_EQ(p.lowerLimit, -1);
  EXPECT_EQ(p.mode, 4);
  EXPECT_EQ(p.chainType, 129);
  // Object 1 exists but has no RKETTE line, the case in which the reader has to leave usable
  // defaults.
  Put(kPropertyStoreName, "#000001\r\n");
  TChainParams none;
  ReadChainParams(1, none);
  EXPECT_EQ(none.mode, 1) << "without a line: maximum";
}

TEST_F(Chain, PairsOfTheLengthCompensation) {
  const struct {
    double q;
    int compensation, pairs;
  } cases[] = {
      {5, 1, 5},     {4.5, 1, 4},  {5.5, 1, 6},  {4.7, 2, 4},  {4.03, 3, 4}, {4.06, 3, 5},
      {4.0, 3, 4},   {0.2, 1, 1},  {0.4, 2, 1},  {0, 1, 1},    {0.01, 3, 1},  // never 0 pairs
  };
  // A pair covers two pitches, so with pitch 3 a length of q * 6 holds exactly q pairs.
  for (const auto& c : cases) EXPECT_EQ(FitChainPairs(c.q * 2 * 3.0, 3.0, c.compensation), c.pairs) << c.q;
}

// The nominal pitch is 6 with straight part 2 and radius 3. The difference goes to the straight
// part first: fitted 5 leaves 2 - 1 = 1. At fitted 3 it would be -1, so it stops at 0 and half the
// missing 1 comes off the radius, 2.5.
TEST_F(Chain, ALinkShortensItsStraightPartBeforeItsRadius) {
  const struct {
    double fitted, a, r;
  } cases[] = {{7, 3, 3}, {5, 1, 3}, {4, 0, 3}, {3, 0, 2.5}, {6, 2, 3}};
  for (const auto& c : cases) {
    // -1 is no possible result, so an output left unset fails the comparison.
    double a = -1, r = -1;
    AdjustChainLinkToPitch(c.fitted, 6, 2, 3, a, r);
    EXPECT_DOUBLE_EQ(a, c.a) << c.fitted;
    EXPECT_DOUBLE_EQ(r, c.r) << c.fitted;
  }
}

// Along a line of ten pitches: ten links, flat first, centred every pitch.
TEST_F(Chain, TenPitchesGiveTenLinksTheFirstFlat) {
  const TChainParams p = Params(3, 2, 0.5f, 1);
  const double pitch = 2 * (3 - 0.5) + 2;  // 7
  // 70 units are exactly five pairs of pitch 7, so every compensation, and none at all, must agree
  // on ten links.
  for (int compensation : {0, 1, 2, 3}) {
    TChainParams q = p;
    q.equalising = int16_t(compensation);
    const TRecs line = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, float(10 * pitch), 0)};
    TChainLinks links;
    LayChainLinks(line.data(), int32_t(line.size()), q, false, links);
    EXPECT_EQ(links.links, 10) << compensation;
    ASSERT_FALSE(links.flat.empty());
    // The first outline record: (-a/2, r) about the first centre (P/2, 0).
    EXPECT_NEAR(links.flat[0].x, pitch / 2 - 1, 1e-3);
    EXPECT_NEAR(links.flat[0].y, 3, 1e-3);
    EXPECT_EQ(links.flat[0].type, kRecContourStart);
    // Each outline opens with one contour start, so counting the starts counts the outlines: ten
    // links split into five flat and five upright, with five studs.
    int flatStarts = 0, uprightStarts = 0, studs = 0;
    for (const auto& r : links.flat) flatStarts += r.type == kRecContourStart;
    for (const auto& r : links.upright) uprightStarts += r.type == kRecContourStart;
    for (const auto& r : links.studs) studs += r.type == kRecContourStart;
    EXPECT_EQ(flatStarts, 5);
    EXPECT_EQ(uprightStarts, 5);
    EXPECT_EQ(studs, 5);
  }
  // A closed circle of ten pitches with compensation 1: ten links too.
  const TRecs circle = Circle(0, 0, float(10 * pitch / (2 * M_PI)), 360);
  TChainLinks links;
  // The 360-sided polygon is a trace shorter than 70, but rounding to the nearest pair still gives
  // five pairs.
  LayChainLinks(circle.data(), int32_t(circle.size()), p, false, links);
  EXPECT_EQ(links.links, 10);
}

TEST_F(Chain, ShortContoursAndTheRestOfAnUncompensatedOne) {
  const TChainParams p = Params(3, 2, 0.5f, 1);  // pitch 7
  const TRecs shortLine = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 3, 0)};
  TChainLinks links;
  // 3 / 14 of a pair rounds to 0; the minimum of one pair turns that into two links.
  LayChainLinks(shortLine.data(), 2, p, false, links);
  EXPECT_EQ(links.links, 2) << "one pair, no division by zero";
  TChainParams plain = p;
  plain.equalising = 0;
  const struct {
    double length;
    int links;
  } rests[] = {{7 * 3 + 6.8, 4}, {7 * 3 + 6.7, 3}, {7 * 3 + 0.1, 3}};
  // The bound is 7 - 0.25 = 6.75: a rest of 6.8 gets a fourth link, 6.7 does not. The same links
  // object is passed again each time, so a call has to replace the earlier result, not add to it.
  for (const auto& c : rests) {
    const TRecs line = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, float(c.length), 0)};
    LayChainLinks(line.data(), 2, plain, false, links);
    EXPECT_EQ(links.links, c.links) << c.length << ": the last link only beyond p' - W/2";
  }
  // The first link of every contour is flat.
  const TRecs two = replaytest::Join({{Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 14, 0)},
                                      {Rec(kRecContourStart, 0, 10), Rec(kRecLinePoint, 14, 10)}});
  // Each line of 14 holds one pair, one flat and one upright link.
  LayChainLinks(two.data(), int32_t(two.size()), p, false, links);
  EXPECT_EQ(links.links, 4);
  int flatStarts = 0;
  for (const auto& r : links.flat) flatStarts += r.type == kRecContourStart;
  EXPECT_EQ(flatStarts, 2);
}

// The circle of the program session: raised cells only within R + W.
TEST_F(Chain, TheReliefRisesOnlyNearTheContour) {
  PutFlatRelief();
  const TRecs circle = Circle(20, 15, 10);
  PutRecords(kVectorStoreName, circle);
  TChainParams p = Params(3, 2, 0.5f, 1);
  p.mode = kRelAdd;
  ComputeChain(p, false);
  ASSERT_EQ(ErrorCode, 0);
  std::vector<std::string> lines;
  // 3.5 is R + W = 3 + 0.5, the farthest a changed cell may lie from the contour.
  EXPECT_TRUE(Check({"near", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(kVectorStoreName), "3.5"}, &lines));
  EXPECT_GT(NumberAfter(lines, "changed"), 100);
  EXPECT_LE(HighestCell(), 100) << "the upright links' top: 2W";
  EXPECT_GE(HighestCell(), 90);
}

TEST_F(Chain, LinkShapeZeroLiesFlatOneWireAboveTheLowerLimit) {
  const TRecs line = {Rec(kRecContourStart, 3, 15), Rec(kRecLinePoint, 38, 15)};
  for (int shape : {0, 1, 2, 3}) {
    // Laid anew for each shape, so that no height from the previous pass can count as the highest
    // cell.
    PutFlatRelief();
    PutRecords(kVectorStoreName, line);
    TChainParams p = Params(3, 2, 0.5f, 1, shape, 0);
    p.lowerLimit = 0.25f;
    p.mode = kRelCopy;
    ComputeChain(p, false);
    ASSERT_EQ(ErrorCode, 0);
    // 0.25 + 2 * 0.5 = 1.25, the cell value 125, expected for all four shapes.
    EXPECT_NEAR(HighestCell(), 125, 1) << "shape " << shape << ": the top at g + 2W";
  }
}

TEST_F(Chain, RefusedValuesAndTheListLimitComputeNothing) {
  const TRecs line = {Rec(kRecContourStart, 3, 15), Rec(kRecLinePoint, 38, 15)};
  PutRecords(kVectorStoreName, line);
  // Strength 1.1 is more than a third of radius 3; the others have a strength below 0.05. The run
  // further down, with 0.05 at radius 0.15, passes these checks and reaches the list limit.
  const TChainParams refused[] = {Params(3, 2, 1.1f, 1), Params(0.09f, 2, 0.03f, 1), Params(3, 2, 0.04f, 1)};
  for (const TChainParams& p : refused) {
    ComputeChain(p, false);
    EXPECT_EQ(ErrorCode, 1);
    EXPECT_EQ(Get("RELAR0.TMR"), before_);
  }
  // The pitch is 2 * (0.15 - 0.05) + 0 = 0.2, so 60000 units ask for about 300000 links.
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 0, 15), Rec(kRecLinePoint, 60000, 15)});
  // The key is queued before the computation, because the message is answered while it runs.
  Script("key Enter\n");
  ComputeChain(Params(0.15f, 0, 0.05f, 1), false);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Shows(kMsgTooManyRecords)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

TEST_F(Chain, ReplayFromTheCopyAgreesWithTheComputation) {
  ExpectReplayAgreesWithItself(Circle(20, 15, 9),
                               "RKETTE 3.000 2.000 0.500 0.500 2.000 1.000 0.000 4.000 3.000", ReplayChain);
}

}  // namespace

}  // namespace chain_texture_test

namespace chain_texture_test {

namespace {

class ChainDialog : public texturetest::TextureWindow {
 protected:
  // Builds the popup from default parameters only to find where the row lies, and returns the
  // click as script text. The dialog must show the same rows, or the click lands on another one.
  static std::string ClickChainRow(int row) {
    TGeneratorRun run;
    run.mode = kRelMax;
    TPopupList list;
    BuildGeneratorPopup(ChainKind, ChainSteps, run, TChainParams{}, list);
    return ClickPopupRow(list, row);
  }
};

// A new chain through its dialog: the defaults stored, the chain computed
// and numbered in the list.
TEST_F(ChainDialog, NewChainThroughTheDialog) {
  PutFlatRelief();
  const TRecs line = {Rec(kRecContourStart, 3, 15), Rec(kRecLinePoint, 38, 15)};
  PutRecords(kScratchStoreName, line);
  // The first click picks the line, which runs through (20, 15); the second goes to the chain's
  // popup. Both must be scripted before the entry call, which consumes them.
  Script(ClickWorld(20, 15) + ClickChainRow(16));
  ReliefOperationEntry("RKETTE", 1, 0);
  EXPECT_EQ(LineOf(1), "RKETTE 3.000 2.000 0.500 0.500 2.000 1.000 0.000 1.000 3.000") << Transcript();
  EXPECT_TRUE(Exists("RO000001.TMR"));
  EXPECT_NE(Get("RELAR0.TMR"), before_);
  // The list holds as many records as the picked line, so the contour was stored once.
  EXPECT_EQ(Records(replaytest::kListName).size(), line.size());
}

}  // namespace

}  // namespace chain_texture_test
