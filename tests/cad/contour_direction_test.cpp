// Contour direction in files: nesting by the strict and the loose rule,
// reversing, dropped records, long contours, Esc, and the orientation and
// area of random nested sets checked with Clipper.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

#include "cad/contour_direction.h"
#include "frame/main_window.h"
#include "geometry_test_support.h"
#include "frame/quiet_files.h"
#include "support/arc_sampler_settings.h"
#include "support/work_folder.h"
#include "support/escape_answer.h"

namespace contour_direction_test {

using geomtest::Closed;
using geomtest::Rec;

namespace {

using TContour = std::vector<TVectorRecord>;

std::vector<std::pair<float, float>> Square(float x, float y, float size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

bool IsPointTypeForTest(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

TContour Join(std::initializer_list<TContour> parts) {
  TContour out;
  for (const TContour& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Appends the records (as "SRC.TMP") to an empty "DST.TMP" and gives the
// contours written.
std::vector<TContour> Append(const std::string& folder, const TContour& records, bool strict, bool marks = false) {
  geomtest::WriteRaw(folder + "/SRC.TMP", records);
  geomtest::WriteRaw(folder + "/DST.TMP", {});
  AppendContoursOriented("SRC.TMP", "DST.TMP", marks, false, strict);
  return geomtest::Contours(geomtest::ReadRaw(folder + "/DST.TMP"));
}

// Shoelace area of a contour, positive counter-clockwise (our own check;
// Clipper gives the outside one).
double Area(const TContour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

class ContourFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Entered()); }
  const std::string& Dir() const { return folder_.Path(); }
  torvtest::TWorkFolder folder_;
};

TEST_F(ContourFiles, NestedSquaresAlternateDirection) {
  for (bool strict : {true, false}) {
    // Given with the wrong senses: outer clockwise, hole and island counter.
    const auto out = Append(Dir(), Join({Closed(Square(0, 0, 30), true), Closed(Square(5, 5, 20)),
                                         Closed(Square(10, 10, 10), true)}),
                            strict);
    ASSERT_EQ(out.size(), 3u) << strict;
    EXPECT_GT(Area(out[0]), 0) << strict;
    EXPECT_LT(Area(out[1]), 0) << strict;
    EXPECT_GT(Area(out[2]), 0) << strict;
    EXPECT_NEAR(std::fabs(Area(out[0])), 900, 1e-3);
    for (const TContour& c : out) {
      EXPECT_EQ(c.front().type, kRecContourStart);
      EXPECT_EQ(c.size(), 5u);
    }
  }
}

TEST_F(ContourFiles, StartMarksAndShortContours) {
  const TContour three = {Rec(11, 0, 0, 7), Rec(10, 1, 0), Rec(10, 1, 1)};
  const TContour four = {Rec(11, 5, 5, 7), Rec(10, 6, 5), Rec(10, 6, 6), Rec(10, 5, 5)};
  const auto out = Append(Dir(), Join({three, four, Closed(Square(20, 20, 1), true)}), true, true);
  ASSERT_EQ(out.size(), 2u);  // the start with two points is dropped
  EXPECT_EQ(out[0].size(), 4u);
  EXPECT_EQ(float(out[0][0].z), kOuterStartMark);
  EXPECT_EQ(float(out[1][0].z), kOuterStartMark);
  EXPECT_GT(Area(out[1]), 0);
}

TEST_F(ContourFiles, TouchingSquaresByTheTwoRules) {
  const TContour pair = Join({Closed(Square(0, 0, 1)), Closed(Square(1, 0, 1))});
  const auto strict = Append(Dir(), pair, true);
  ASSERT_EQ(strict.size(), 2u);
  EXPECT_GT(Area(strict[0]), 0);
  EXPECT_LT(Area(strict[1]), 0);  // its left side lies on the first square's right side
  const auto loose = Append(Dir(), pair, false);
  ASSERT_EQ(loose.size(), 2u);
  EXPECT_GT(Area(loose[0]), 0);
  EXPECT_GT(Area(loose[1]), 0);
  // A hole sharing its outer square's left side.
  const TContour shared = Join({Closed(Square(0, 0, 10)), Closed({{0, 2}, {5, 2}, {5, 8}, {0, 8}})});
  const auto strictShared = Append(Dir(), shared, true);
  EXPECT_GT(Area(strictShared[0]), 0);
  EXPECT_GT(Area(strictShared[1]), 0);
  const auto looseShared = Append(Dir(), shared, false);
  EXPECT_LT(Area(looseShared[0]), 0);
  EXPECT_LT(Area(looseShared[1]), 0);
}

TEST_F(ContourFiles, HeadersKeptAndLeadingPointsStartAtTheFirstPoint) {
  TContour records = {Rec(10, 3, 3), Rec(10, 6, 3), Rec(10, 6, 6), Rec(10, 3, 6), Rec(10, 3, 3)};
  records.push_back(Rec(1, 0, 0));
  const TContour square = Closed(Square(10, 10, 2));
  records.insert(records.end(), square.begin(), square.end());
  records.push_back(Rec(128, 3, 0));
  geomtest::WriteRaw(Dir() + "/SRC.TMP", records);
  geomtest::WriteRaw(Dir() + "/DST.TMP", {});
  AppendContoursOriented("SRC.TMP", "DST.TMP", false, false, true);
  const TContour all = geomtest::ReadRaw(Dir() + "/DST.TMP");
  // Two contours of 5 records; the extents record stays between them and
  // the layer record at the end.
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0].type, kRecContourStart);
  EXPECT_EQ(all[5].type, kRecMinCorner);
  EXPECT_EQ(all[6].type, kRecContourStart);
  EXPECT_EQ(all[11].type, kRecLayer);
  EXPECT_EQ(float(all[11].x), 3.0f);
  for (size_t i : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}) {
    EXPECT_TRUE(all[i].type == kRecContourStart || all[i].type == kRecLinePoint) << i;
    EXPECT_FALSE(all[i].x == 0 && all[i].y == 0) << i;  // no extra start at the origin
  }
}

// A circle kept as two clockwise half arcs, with a tool record ahead of it:
// oriented counter-clockwise as the points along it (not dropped, which left
// a start alone), the tool record kept at its head, the work file removed;
// reversed, it runs counter-clockwise along the same points.
TEST_F(ContourFiles, ArcsAreOrientedAsThePointsAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  const TContour circle = {Rec(150, 1.5f, 0.25f, 60), Rec(11, 5, 0), Rec(13, 5, 0, -pi), Rec(13, 5, -pi, -pi)};
  const std::vector<TContour> got = Append(Dir(), circle, true);
  ASSERT_EQ(got.size(), 2u) << "the tool record, then the circle";
  ASSERT_EQ(got[0].size(), 1u);
  EXPECT_EQ(got[0][0].type, 150);
  ASSERT_GT(got[1].size(), 12u);
  EXPECT_NEAR(Area(got[1]), 25 * pi, 0.05 * 25 * pi);
  for (const TVectorRecord& r : got[1]) EXPECT_NEAR(std::hypot(r.x, r.y), 5, 0.01);
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/VekCvLn.TMP"));
  // Reversed, the same circle runs the other way along its points.
  geomtest::WriteRaw(Dir() + "/R.TMP", circle);
  ReverseFileContours("R.TMP", -1);
  const std::vector<TContour> reversed = geomtest::Contours(geomtest::ReadRaw(Dir() + "/R.TMP"));
  ASSERT_EQ(reversed.size(), 2u);
  ASSERT_GT(reversed[1].size(), 12u);
  EXPECT_NEAR(Area(reversed[1]), 25 * pi, 0.05 * 25 * pi) << "the clockwise halves, reversed";
  for (const TVectorRecord& r : reversed[1]) EXPECT_NEAR(std::hypot(r.x, r.y), 5, 0.01);
}

// Layer records, tool blocks and path ends by their place: before a contour
// and between contours they stay, inside a contour they go to its head; a
// contour too short to keep leaves them behind. Both rewrites keep them so.
TEST_F(ContourFiles, AttachedRecordsKeepTheirPlaceThroughReversalAndOrientedAppend) {
  const TContour a = Closed(Square(0, 0, 4), true);  // clockwise: the append turns it
  const TContour b = Closed(Square(10, 0, 4));
  TContour records = {Rec(128, 1, 0), a[0], a[1], Rec(128, 2, 0), Rec(150, 0.5f, 0.1f), a[2], a[3], a[4],
                      Rec(128, 3, 0), b[0], b[1], b[2], b[3],          b[4],                 Rec(9, 0, 0),
                      Rec(11, 20, 20), Rec(10, 21, 20), Rec(128, 4, 0)};
  // The order of the kept non-point records, each tagged by type and x.
  auto attached = [](const TContour& r) {
    std::vector<std::pair<int, float>> out;
    for (const TVectorRecord& x : r)
      if (!IsPointTypeForTest(x.type)) out.emplace_back(int(x.type), float(x.x));
    return out;
  };
  const std::vector<std::pair<int, float>> headsFirst = {{128, 1}, {128, 2}, {150, 0.5f}, {11, 0},
                                                         {128, 3}, {11, 0},  {9, 0}};
  struct TCase {
    const char* what;
    bool reverse;
  };
  for (const TCase& c : {TCase{"reversal", true}, TCase{"oriented append", false}}) {
    geomtest::WriteRaw(Dir() + "/SRC.TMP", records);
    geomtest::WriteRaw(Dir() + "/DST.TMP", {});
    if (c.reverse) ReverseFileContours("SRC.TMP", -1);
    else AppendContoursOriented("SRC.TMP", "DST.TMP", false, false, true);
    const TContour out = geomtest::ReadRaw(Dir() + (c.reverse ? "/SRC.TMP" : "/DST.TMP"));
    auto kept = attached(out);
    // Starts are tagged 0 in x: only their place matters here.
    for (auto& k : kept)
      if (k.first == kRecContourStart) k.second = 0;
    auto expected = headsFirst;
    if (c.reverse) {
      // The short path stays (reversed) with its layer record behind it.
      expected.push_back({11, 0});
    }
    expected.push_back({128, 4});
    EXPECT_EQ(kept, expected) << c.what;
    // Every point of both squares is still there, once each, none from the
    // tool record.
    size_t points = 0;
    for (const TVectorRecord& r : out) {
      if (IsPointTypeForTest(r.type)) ++points;
      EXPECT_FALSE(r.x == 0.5f && r.y == 0.1f && r.type != 150) << c.what;
    }
    EXPECT_EQ(points, c.reverse ? 9u : 8u) << c.what;
  }
}

TEST_F(ContourFiles, FlatContourAndVertexOnTheLevel) {
  // All points at one height: no crossing, ascending; alone it is outer, so
  // it is written reversed.
  const TContour flat = {Rec(11, 0, 1), Rec(10, 1, 1), Rec(10, 2, 1), Rec(10, 3, 1)};
  const auto out = Append(Dir(), flat, true);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(float(out[0][0].x), 3.0f);
  // A diamond has vertices on its mid-height line; the level moves past them.
  const auto diamond = Append(Dir(), Closed({{0, 0}, {1, -1}, {2, 0}, {1, 1}}, true), true);
  ASSERT_EQ(diamond.size(), 1u);
  EXPECT_GT(Area(diamond[0]), 0);
}

TEST_F(ContourFiles, ReverseFileContoursTwiceGivesTheSamePoints) {
  TContour records = {Rec(11, 0, 0, 42), Rec(12, 1, 0, 3), Rec(10, 1, 1), Rec(10, 0, 0),
                      Rec(150, 9, 9),    Rec(11, 5, 5, 43), Rec(10, 6, 5), Rec(10, 6, 6)};
  geomtest::WriteRaw(Dir() + "/R.TMP", records);
  ReverseFileContours("R.TMP", -1);
  const auto once = geomtest::ReadRaw(Dir() + "/R.TMP");
  ASSERT_EQ(once.size(), 8u);  // the tool record stays between the contours
  EXPECT_EQ(once[4].type, kRecTool1);
  EXPECT_EQ(once[0].type, kRecContourStart);
  EXPECT_EQ(float(once[0].z), 42.0f);  // the mark stays on the start
  EXPECT_EQ(float(once[1].x), 1.0f);
  EXPECT_EQ(float(once[1].y), 1.0f);
  ReverseFileContours("R.TMP", -1);
  const auto twice = geomtest::ReadRaw(Dir() + "/R.TMP");
  ASSERT_EQ(twice.size(), 8u);
  const TContour expected = {Rec(11, 0, 0, 42), Rec(10, 1, 0, 3), Rec(10, 1, 1), Rec(10, 0, 0, 42), Rec(150, 9, 9),
                             Rec(11, 5, 5, 43), Rec(10, 6, 5),    Rec(10, 6, 6, 43)};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(twice[i].type, expected[i].type) << i;
    EXPECT_EQ(float(twice[i].x), float(expected[i].x)) << i;
    EXPECT_EQ(float(twice[i].y), float(expected[i].y)) << i;
    EXPECT_EQ(float(twice[i].z), float(expected[i].z)) << i;
  }
}

TEST_F(ContourFiles, ReverseWholeFileKeepsEveryRecordAsPoints) {
  geomtest::WriteRaw(Dir() + "/W.TMP", {Rec(1, 0, 0), Rec(11, 1, 1, 5), Rec(10, 2, 2), Rec(150, 3, 3)});
  ReverseWholeVectorFile("W.TMP");
  const auto out = geomtest::ReadRaw(Dir() + "/W.TMP");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].type, kRecContourStart);
  EXPECT_EQ(float(out[0].x), 3.0f);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(out[i].type, kRecLinePoint);
  EXPECT_EQ(float(out[2].z), 5.0f);
}

TEST_F(ContourFiles, LongContoursAreHandledWhole) {
  // A circle of 150,000 points, clockwise.
  const int n = 150000;
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * std::numbers::pi * i / n;
    points.push_back({float(100 * std::cos(a)), float(100 * std::sin(a))});
  }
  const TContour circle = Closed(points);
  const auto out = Append(Dir(), circle, true);
  QuietFileError = 0;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), circle.size());
  EXPECT_GT(Area(out[0]), 0);
  geomtest::WriteRaw(Dir() + "/L.TMP", circle);
  ReverseFileContours("L.TMP", -1);
  EXPECT_EQ(QuietFileError, 0);
  const auto reversed = geomtest::ReadRaw(Dir() + "/L.TMP");
  ASSERT_EQ(reversed.size(), circle.size());
  EXPECT_EQ(float(reversed[1].x), float(circle[circle.size() - 2].x));
  EXPECT_EQ(float(reversed[1].y), float(circle[circle.size() - 2].y));
}

TEST_F(ContourFiles, EscapeStopsAfterTheContourInHand) {
  torvtest::AnswerEscapeQuestionYes(Dir());
  ClearKeyBuffer();
  PushKeyCode(27);
  const auto out = Append(Dir(), Join({Closed(Square(0, 0, 1)), Closed(Square(5, 0, 1)), Closed(Square(9, 0, 1))}),
                          true);
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_EQ(out.size(), 1u);
  ClearKeyBuffer();
}

TEST_F(ContourFiles, BrokenFilesAreLeftAlone) {
  const std::string broken(40, '\x0a');  // three records and a piece
  std::ofstream(Dir() + "/B.TMP", std::ios::binary) << broken;
  ReverseFileContours("B.TMP", -1);
  ReverseWholeVectorFile("B.TMP");
  EXPECT_EQ(std::filesystem::file_size(Dir() + "/B.TMP"), 40u);
  geomtest::WriteRaw(Dir() + "/DST.TMP", {Rec(1, 7, 7)});
  AppendContoursOriented("B.TMP", "DST.TMP", false, false, true);
  EXPECT_EQ(geomtest::ReadRaw(Dir() + "/DST.TMP").size(), 1u);
}

TEST_F(ContourFiles, AppendKeepsWhatTheTargetHeld) {
  geomtest::WriteRaw(Dir() + "/SRC.TMP", Closed(Square(0, 0, 1)));
  geomtest::WriteRaw(Dir() + "/DST.TMP", {Rec(1, 7, 7)});
  AppendContoursOriented("SRC.TMP", "DST.TMP", false, false, true);
  const auto out = geomtest::ReadRaw(Dir() + "/DST.TMP");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].type, 1);
}

// Random sets of non-overlapping discs, each with rings nested inside, given
// in random senses: every contour comes out counter-clockwise at even depth
// and clockwise at odd depth, by Clipper, with its area unchanged.
TEST_F(ContourFiles, RandomNestingAgreesWithClipper) {
  REQUIRE_CLIPPER();
#ifdef TORV_HAVE_CLIPPER
  std::mt19937 random(99);
  std::uniform_int_distribution<int> corners(5, 30), depthOf(1, 4), coin(0, 1);
  std::uniform_real_distribution<double> wobble(0.9, 1.0);
  for (int round = 0; round < 20; ++round) {
    TContour records;
    std::vector<int> depths;
    std::vector<double> areas;
    for (int gx = 0; gx < 4; ++gx)
      for (int gy = 0; gy < 3; ++gy) {
        const int depth = depthOf(random);
        for (int d = 0; d < depth; ++d) {
          const double r = 40.0 - 9.0 * d;
          const int n = corners(random);
          std::vector<std::pair<float, float>> points;
          for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            const double rr = r * wobble(random);
            points.push_back({float(100 * gx + rr * std::cos(a)), float(100 * gy + rr * std::sin(a))});
          }
          const TContour ring = Closed(points, coin(random) == 1);
          records.insert(records.end(), ring.begin(), ring.end());
          depths.push_back(d);
          areas.push_back(std::fabs(geomtest::ClipperArea(ring)));
        }
      }
    const auto out = Append(Dir(), records, round % 2 == 0);
    ASSERT_EQ(out.size(), depths.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(geomtest::ClipperCounterClockwise(out[i]), depths[i] % 2 == 0) << round << " " << i;
      EXPECT_NEAR(std::fabs(geomtest::ClipperArea(out[i])), areas[i], 1e-3) << round << " " << i;
    }
  }
#endif
}

}  // namespace

}  // namespace contour_direction_test
