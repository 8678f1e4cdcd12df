// Sideways offset of open paths: lines, corners, closed paths, point squares,
// the stepped offset, point dropping and the removal of parts near a
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/messages.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "paths/contour_outlines.h"
#include "paths/milling_dispatch.h"
#include "paths/sideways_offset.h"
#include "paths_test_support.h"
#include "support/arc_sampler.h"
#include "support/arc_sampler_settings.h"

namespace sideways_offset_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;

class SidewaysOffsetTest : public PathsTest {};

struct TPt {
  uint8_t type;
  double x, y;
};

std::vector<TVectorRecord> Offset(const std::vector<TVectorRecord>& records, int flags, double d) {
  TVectorArray input, output;
  EXPECT_TRUE(AllocRecordArray(input, static_cast<int32_t>(records.size())));
  std::copy(records.begin(), records.end(), input.records);
  OffsetOpenPaths(input, output, flags, d);
  std::vector<TVectorRecord> out(output.records, output.records + output.count);
  FreeRecordArray(input);
  FreeRecordArray(output);
  return out;
}

void ExpectPoints(const std::vector<TVectorRecord>& out, const std::vector<TPt>& want) {
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].type, want[i].type);
    EXPECT_NEAR(out[i].x, want[i].x, 1e-5);
    EXPECT_NEAR(out[i].y, want[i].y, 1e-5);
    EXPECT_EQ(float(out[i].z), 0.0f);
  }
}

TEST_F(SidewaysOffsetTest, RoundCornersAreArcsOnTheOuterSideOnly) {
  // Past the vertex (10, 0) every point lies on the arc of radius |d|, and
  // the arc passes through the point of the case.
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> input;
    double d;
    size_t leastPoints;
    double reachX, reachY;
  } cases[] = {
      // Right turn, offset to the left: the outer side, a quarter arc about (10, 0).
      {"outer corner", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, -10)}, 1.0, 10, 10 + std::sqrt(0.5), std::sqrt(0.5)},
      // A path turned back on itself: a half circle round its far end.
      {"turn back", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 0, 0)}, 1.0, 20, 11, 0},
      {"turn back, other side", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 0, 0)}, -1.0, 20, 11, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TVectorRecord> out = Offset(c.input, kSidewaysRoundCorners, c.d);
    ASSERT_GE(out.size(), c.leastPoints);
    double nearest = 1e30;
    for (const TVectorRecord& r : out) {
      const double dx = r.x - 10.0, dy = double(r.y);
      if (dx > 0.0 && std::fabs(dy) <= 1.0 + 1e-6) {
        EXPECT_NEAR(std::hypot(dx, dy), std::fabs(c.d), 1e-5) << "on the arc";
      }
      nearest = std::min(nearest, std::hypot(r.x - c.reachX, r.y - c.reachY));
    }
    EXPECT_LT(nearest, 0.05) << "the arc passes round the vertex";
  }
  // On the inner side of a turn the corner stays mitred.
  ExpectPoints(Offset({Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, kSidewaysRoundCorners, 1.0),
               {{11, 0, 1}, {10, 9, 1}, {10, 9, 10}});
}

TEST_F(SidewaysOffsetTest, PathsMoveToTheSideOfTheirSign) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> input;
    int flags;
    double d;
    std::vector<TPt> want;
  } cases[] = {
      {"line to the left", {Rec(11, 0, 0, 7), Rec(10, 10, 0, 7)}, 0, 1.0, {{11, 0, 1}, {10, 10, 1}}},
      {"line to the right", {Rec(11, 0, 0), Rec(10, 10, 0)}, 0, -1.0, {{11, 0, -1}, {10, 10, -1}}},
      {"L path: the corner", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 0, -1.0,
       {{11, 0, -1}, {10, 11, -1}, {10, 11, 10}}},
      {"a path begun by a line point, repeats ignored",
       {Rec(10, 0, 0), Rec(10, 0, 0), Rec(10, 5, 0), Rec(10, 5, 0), Rec(10, 10, 0)}, 0, 2.0,
       {{11, 0, 2}, {10, 5, 2}, {10, 10, 2}}},
      {"closed square outwards starts at its closing corner",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)}, 0, -1.0,
       {{11, -1, -1}, {10, 11, -1}, {10, 11, 11}, {10, -1, 11}, {10, -1, -1}}},
      {"a point becomes a square", {Rec(11, 3, 4), Rec(10, 3, 4)}, kSidewaysPointSquares, 0.5,
       {{11, 2.5, 3.5}, {10, 3.5, 3.5}, {10, 3.5, 4.5}, {10, 2.5, 4.5}, {10, 2.5, 3.5}}},
      {"a point without the flag gives nothing", {Rec(11, 3, 4), Rec(10, 3, 4)}, 0, 0.5, {}},
      {"other records take no part",
       {Rec(128, 1, 0), Rec(11, 0, 0), Rec(12, 50, 50, 3), Rec(10, 10, 0), Rec(9, 0, 0)}, 0, 1.0,
       {{11, 0, 1}, {10, 10, 1}}},
      {"two paths", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 0, 5), Rec(10, 0, 10)}, 0, 1.0,
       {{11, 0, 1}, {10, 10, 1}, {11, -1, 5}, {10, -1, 10}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPoints(Offset(c.input, c.flags, c.d), c.want);
  }
}

TEST_F(SidewaysOffsetTest, AHairpinRejectsItsCornerAndCleaningRemovesTheNearPart) {
  // A hairpin 1 wide offset by 1 inwards: the second corner cannot be built
  // and every offset segment comes closer than |d| / 1.01 to the input.
  const std::vector<TVectorRecord> hairpin = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 1), Rec(10, 0, 1)};
  ExpectPoints(Offset(hairpin, 0, 1.0), {{11, 0, 1}, {10, 19, 1}, {10, 0, 0}});
  const size_t before = TranscriptLines().size();
  EXPECT_TRUE(Offset(hairpin, kSidewaysClean | kSidewaysQuietClean, 1.0).empty());
  EXPECT_EQ(TranscriptLines().size(), before);  // quiet: no report
  // Without the quiet flag the count is reported.
  EXPECT_TRUE(Offset(hairpin, kSidewaysClean, 1.0).empty());
  const std::vector<std::string> lines = TranscriptLines();
  ASSERT_GT(lines.size(), before);
  EXPECT_NE(lines.back().find("Ecken nicht erzeugbar"), std::string::npos) << lines.back();
  // A corner that is kept leaves the far part: a U 4 wide offset by 1 inwards.
  const std::vector<TVectorRecord> u = {Rec(11, 0, 10), Rec(10, 0, 0), Rec(10, 4, 0), Rec(10, 4, 10)};
  ExpectPoints(Offset(u, kSidewaysClean, 1.0), {{11, 1, 10}, {10, 1, 1}, {10, 3, 1}, {10, 3, 10}});
}

TEST_F(SidewaysOffsetTest, SteppedOffsetReachesTheFullDistance) {
  TVectorArray input, output;
  ASSERT_TRUE(AllocRecordArray(input, 3));
  input.records[0] = Rec(11, 0, 0);
  input.records[1] = Rec(10, 10, 0);
  input.records[2] = Rec(10, 10, 10);
  OffsetPathsInSteps(input, output, 0, -1.0);
  std::vector<TVectorRecord> out(output.records, output.records + output.count);
  ExpectPoints(out, {{11, 0, -1}, {10, 11, -1}, {10, 11, 10}});
  FreeRecordArray(input);
  FreeRecordArray(output);
}

TEST_F(SidewaysOffsetTest, DropClosePointsKeepsStartsAndPathEnds) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> input;
    std::vector<TPt> want;
  } cases[] = {
      {"close points dropped, the end kept",
       {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5.0005f, 0), Rec(10, 5.0009f, 0)},
       {{11, 0, 0}, {10, 5.0009, 0}}},
      {"the first point after a start stays", {Rec(11, 0, 0), Rec(10, 0, 0), Rec(10, 0.0002f, 0)},
       {{11, 0, 0}, {10, 0.0002, 0}}},
      {"other types go, a start on the last end stays",
       {Rec(11, 0, 0), Rec(10, 5, 0), Rec(150, 1, 1), Rec(11, 5, 0), Rec(10, 9, 0)},
       {{11, 0, 0}, {10, 5, 0}, {11, 5, 0}, {10, 9, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TVectorArray array;
    ASSERT_TRUE(AllocRecordArray(array, static_cast<int32_t>(c.input.size())));
    std::copy(c.input.begin(), c.input.end(), array.records);
    DropClosePoints(array, 0.001);
    std::vector<TVectorRecord> out(array.records, array.records + array.count);
    ASSERT_EQ(out.size(), c.want.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].type, c.want[i].type);
      EXPECT_NEAR(out[i].x, c.want[i].x, 1e-6);
    }
    FreeRecordArray(array);
  }
}

TEST_F(SidewaysOffsetTest, NearPartsAreFoundAcrossAWideReference) {
  // A reference spread over 1000 mm: one long diagonal crossing the whole
  // grid and many short pieces; short test segments scattered over it. A
  // segment is kept exactly when its midpoint keeps 0.5 from every
  // reference segment, measured here over all of them.
  std::vector<TVectorRecord> reference = {Rec(11, 0, 0), Rec(10, 1000, 1000)};
  std::vector<TVectorRecord> lines;
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24) * 1000.0f;
  };
  for (int i = 0; i < 400; ++i) {
    const float x = next(), y = next();
    reference.push_back(Rec(11, x, y));
    reference.push_back(Rec(10, x + 3, y + 1));
  }
  for (int i = 0; i < 2000; ++i) {
    const float x = next(), y = next();
    lines.push_back(Rec(11, x, y));
    lines.push_back(Rec(10, x + 0.3f, y));
  }
  for (int i = 0; i < 50; ++i) {  // some right beside the diagonal
    const float t = next();
    lines.push_back(Rec(11, t, t + 0.4f));
    lines.push_back(Rec(10, t + 0.2f, t + 0.6f));
  }
  auto distance = [](double px, double py, const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
    const double t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
  };
  size_t expectedKept = 0;
  for (size_t i = 0; i < lines.size(); i += 2) {
    const double mx = (double(lines[i].x) + lines[i + 1].x) / 2, my = (double(lines[i].y) + lines[i + 1].y) / 2;
    double least = 1e30;
    for (size_t k = 0; k < reference.size(); k += 2)
      least = std::min(least, distance(mx, my, reference[k], reference[k + 1]));
    expectedKept += least >= 0.5;
  }
  ASSERT_GT(expectedKept, 1000u);
  ASSERT_LT(expectedKept, 2040u);
  WriteVectors("LINES.TMP", lines);
  WriteVectors("REF.TMP", reference);
  RemovePathPartsNearReference("LINES.TMP", "KEPT.TMP", "REF.TMP", 0.5);
  const std::vector<TVectorRecord> kept = ReadVectors("KEPT.TMP");
  size_t keptLines = 0;
  for (size_t i = 0; i + 1 < kept.size(); ++i) keptLines += kept[i].type == 11 && kept[i + 1].type == 10;
  EXPECT_EQ(keptLines, expectedKept);
}

TEST_F(SidewaysOffsetTest, FilesAreOffsetAndCleanedAgainstAReference) {
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)});
  OffsetPathsSideways("SRC.TMP", "OUT.TMP", 0, -1.0);
  const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(float(out[1].x), 11.0f);
  EXPECT_FLOAT_EQ(float(out[1].y), -1.0f);

  // A line from x 0 to 30; the reference covers x 10..20 just below it:
  // the middle part goes and the rest falls into two paths.
  WriteVectors("LINE.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 20, 0), Rec(10, 30, 0)});
  WriteVectors("REF.TMP", {Rec(11, 10, -0.5f), Rec(10, 20, -0.5f)});
  RemovePathPartsNearReference("LINE.TMP", "PART.TMP", "REF.TMP", 1.0);
  const std::vector<TVectorRecord> part = ReadVectors("PART.TMP");
  ASSERT_EQ(part.size(), 4u);
  EXPECT_EQ(part[0].type, 11);
  EXPECT_EQ(float(part[1].x), 10.0f);
  EXPECT_EQ(part[2].type, 11);
  EXPECT_EQ(float(part[2].x), 20.0f);
  EXPECT_EQ(float(part[3].x), 30.0f);
  WriteVectors("EMPTY.TMP", {});
  RemovePathPartsNearReference("EMPTY.TMP", "PART.TMP", "REF.TMP", 1.0);
  EXPECT_TRUE(ReadVectors("PART.TMP").empty());
}

// A reference holding an arc is measured along the arc: a path beside the
// arc goes, a path where the chord from the point before the arc to the
// point after it would run stays.
TEST_F(SidewaysOffsetTest, PartsNearAReferenceArcAreMeasuredAlongTheArc) {
  TFreshArcSampler sampler;
  constexpr double kPi = 3.14159265358979323846;
  // Bottom line to (10, 0), a half circle about (10, 5) to (10, 10), the top
  // line back to x 0.
  WriteVectors("REF.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, float(-kPi / 2), float(kPi)), Rec(10, 0, 10)});
  struct TCase {
    const char* name;
    float x1, y1, x2, y2;
    bool kept;
  };
  const TCase cases[] = {
      {"on the chord, 5 from every part of the slot", 4, 5, 6, 5, true},
      {"half a millimetre outside the arc", 15.5f, 4, 15.5f, 6, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteVectors("LINE.TMP", {Rec(11, c.x1, c.y1), Rec(10, c.x2, c.y2)});
    RemovePathPartsNearReference("LINE.TMP", "PART.TMP", "REF.TMP", 1.0);
    EXPECT_EQ(ReadVectors("PART.TMP").size(), c.kept ? 2u : 0u);
  }
}

// Curves in the file are offset along their shape: an arc between two lines
// (a slot's round end) comes back as points on the arc's circle widened by
// the distance, not as a chord from the point before the arc to the point
// after it, nor as nothing when the file holds only the arc.
TEST_F(SidewaysOffsetTest, CurvesAreOffsetAlongTheirShape) {
  TFreshArcSampler sampler;
  constexpr double kPi = 3.14159265358979323846;
  struct TCase {
    const char* name;
    std::vector<TVectorRecord> source;
  };
  // Bottom line to (10, 0), a half circle about (10, 5) counter-clockwise up
  // to (10, 10), the top line back to x 0; offset by -1 (right of travel):
  // y -1 below, radius 6 round the end, y 11 above.
  const std::vector<TCase> cases = {
      {"slot", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, float(-kPi / 2), float(kPi)), Rec(10, 0, 10)}},
      {"arc alone", {Rec(11, 10, 0), Rec(13, 5, float(-kPi / 2), float(kPi))}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteVectors("SRC.TMP", c.source);
    OffsetPathsSideways("SRC.TMP", "OUT.TMP", 0, -1.0);
    const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
    ASSERT_GE(out.size(), 4u);
    bool roundEnd = false;
    for (const TVectorRecord& r : out) {
      SCOPED_TRACE(testing::Message() << int(r.type) << " " << r.x << " " << r.y);
      ASSERT_TRUE(r.type == 10 || r.type == 11);
      if (r.x > 10.01f) {
        // Right of the arc: on the widened circle.
        EXPECT_NEAR(std::hypot(r.x - 10.0, r.y - 5.0), 6.0, 0.02);
        roundEnd = roundEnd || r.x > 15.9f;
      } else {
        EXPECT_TRUE(std::fabs(r.y + 1.0) < 1e-3 || std::fabs(r.y - 11.0) < 1e-3);
      }
    }
    EXPECT_TRUE(roundEnd);
  }
}

// A line of 5000 records, one whole block of the curve conversion, and a
// half circle after it: the conversion asks for Esc once, after that block.
std::vector<TVectorRecord> LongLineWithAnArc() {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<TVectorRecord> records{Rec(11, 0, 0)};
  for (int i = 1; i < 5000; ++i) records.push_back(Rec(10, float(i) * 0.01f, 0));
  records.push_back(Rec(13, 5, float(-kPi / 2), float(kPi)));
  return records;
}

int EscapeQuestions = 0;

class SidewaysOffsetEscape : public SidewaysOffsetTest {
 protected:
  void SetUp() override {
    SidewaysOffsetTest::SetUp();
    kept_ = ModelUiDoor.checkEscape;
    EscapeQuestions = 0;
  }
  void TearDown() override {
    ModelUiDoor.checkEscape = kept_;
    SidewaysOffsetTest::TearDown();
  }
  // Esc confirmed at the first question, as the abort question leaves it.
  static void AnswerEscWithYes() {
    ModelUiDoor.checkEscape = [] {
      ++EscapeQuestions;
      ErrorCode = 1;
      return uint8_t(1);
    };
  }
  static void CountQuestions() {
    ModelUiDoor.checkEscape = [] {
      ++EscapeQuestions;
      return uint8_t(0);
    };
  }
  uint8_t (*kept_)() = nullptr;
};

// Esc during the conversion of the curves: the part converted is no offset.
// The target holds nothing (not the partial offset, nor what an earlier
// offset left there), the error code says Esc, and the command appends
// nothing to the layer.
TEST_F(SidewaysOffsetEscape, EscInTheCurveConversionWritesNoOffset) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  WriteVectors("SRC.TMP", LongLineWithAnArc());
  WriteVectors("OUT.TMP", {Rec(11, 1, 1), Rec(10, 2, 2)});
  AnswerEscWithYes();
  OffsetPathsSideways("SRC.TMP", "OUT.TMP", 0, -1.0);
  EXPECT_EQ(EscapeQuestions, 1);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(ReadVectors("OUT.TMP").empty());

  ErrorCode = 0;
  const std::vector<TVectorRecord> layer = {Rec(11, 50, 50), Rec(10, 60, 50)};
  WriteLayer(layer);
  WriteVectors(kVectorStoreName, LongLineWithAnArc());
  EXPECT_FALSE(AppendSidewaysOffsetToLayer(1.0f));
  const std::vector<TVectorRecord> after = ReadLayer();
  ASSERT_EQ(after.size(), layer.size());
  EXPECT_EQ(after[1].x, 60.0f);
}

// Both sides of a band are offset from one conversion of the source's curves.
TEST_F(SidewaysOffsetEscape, TheBandConvertsItsSourceOnce) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  WriteVectors("SRC.TMP", LongLineWithAnArc());
  CountQuestions();
  OutlineBand("SRC.TMP", "BAND.TMP", 2.0f);
  EXPECT_EQ(EscapeQuestions, 1);
  EXPECT_FALSE(ReadVectors("BAND.TMP").empty());
}

// 3D points are not for the sideways offset: a path of them alone gives no
// offset, and the operator is told instead of finding nothing.
TEST_F(SidewaysOffsetTest, ThreeDPointsAreLeftOutWithAMessage) {
  const std::string told = pathstest::AsciiPart(GetMessageText(5064, -39));
  ASSERT_FALSE(told.empty());
  auto toldCount = [&] {
    int n = 0;
    for (const std::string& line : TranscriptLines()) n += line.find(told) != std::string::npos;
    return n;
  };
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(12, 0, 0, -1), Rec(12, 10, 0, -1), Rec(12, 10, 10, -2)});
  OffsetPathsSideways("SRC.TMP", "OUT.TMP", 0, -1.0);
  EXPECT_TRUE(ReadVectors("OUT.TMP").empty());
  EXPECT_EQ(toldCount(), 1);
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 10, 0)});
  OffsetPathsSideways("SRC.TMP", "OUT.TMP", 0, -1.0);
  EXPECT_EQ(ReadVectors("OUT.TMP").size(), 2u);
  EXPECT_EQ(toldCount(), 1);
}

}  // namespace

}  // namespace sideways_offset_test
