// Splitting contours at their crossings: the figure eight, crossing
// rectangles, closed contours, cleaning, the crossing limit and Esc (the
// target stays as it was), command 59, and random sets that must come out
// without any crossing left and with their length unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "cad/contour_split.h"
#include "frame/main_window.h"
#include "app/program_start.h"
#include "geometry_test_support.h"
#include "frame/quiet_files.h"
#include "support/work_folder.h"
#include "support/escape_answer.h"
#include "support/arc_sampler_settings.h"

namespace contour_split_test {

using geomtest::Closed;
using geomtest::Rec;

namespace {

using TRecords = std::vector<TVectorRecord>;

// Each test runs inside its own working folder. The code under test gets bare names such as
// IN.TMP, which resolve against the current directory, while the helpers write and read through
// the full path. Both reach the same file only once the folder has been entered, so SetUp ends the
// test at once if that failed.
class SplitFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Entered()); }
  // Reads OUT.TMP back whatever the status is. After a refused run the result is therefore what
  // the target held before, which the tests for the limit and for Esc rely on.
  TRecords Split(const TRecords& in, uint8_t& status) {
    geomtest::WriteRaw(folder_.Path() + "/IN.TMP", in);
    SplitContoursAtCrossingsWithStatus("IN.TMP", "OUT.TMP", status);
    return geomtest::ReadRaw(folder_.Path() + "/OUT.TMP");
  }
  const std::string& Dir() const { return folder_.Path(); }
  torvtest::TWorkFolder folder_;
};

// Counts contour starts at one place. A crossing that cuts two strands gives two starts there, one
// for each strand that continues.
int StartsAt(const TRecords& records, float x, float y) {
  int n = 0;
  for (const TVectorRecord& r : records)
    if (r.type == kRecContourStart && std::fabs(r.x - x) < 1e-4 && std::fabs(r.y - y) < 1e-4) ++n;
  return n;
}

struct TSegment {
  double x1, y1, x2, y2;
};

// A segment runs from the previous record to a point record. A start record adds none, so the jump
// between two contours is not counted as drawn. Arc records add none either, so lengths and
// crossings are only complete once arcs have become points.
std::vector<TSegment> Segments(const TRecords& records) {
  std::vector<TSegment> out;
  for (size_t i = 1; i < records.size(); ++i)
    if (records[i].type == kRecLinePoint || records[i].type == kRec3DPoint)
      out.push_back({records[i - 1].x, records[i - 1].y, records[i].x, records[i].y});
  return out;
}

double Length(const TRecords& records) {
  double total = 0;
  for (const TSegment& s : Segments(records)) total += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
  return total;
}

// Pairs of segments that still cross away from their ends (more than 0.001
// from every end point), found by brute force.
int InteriorCrossings(const TRecords& records) {
  // Solves for the position t on the first segment and u on the second. For (0,0)-(2,2) and
  // (2,0)-(0,2) den is 8, and t and u are both 4/8 = 0.5, a crossing at (1,1).
  const std::vector<TSegment> s = Segments(records);
  int found = 0;
  for (size_t i = 0; i < s.size(); ++i)
    for (size_t j = i + 1; j < s.size(); ++j) {
      const double d1x = s[i].x2 - s[i].x1, d1y = s[i].y2 - s[i].y1;
      const double d2x = s[j].x2 - s[j].x1, d2y = s[j].y2 - s[j].y1;
      const double den = d1x * d2y - d1y * d2x;
      // Parallel segments and those of zero length have no single crossing point, so overlaps on
      // one line are not counted.
      if (den == 0) continue;
      const double ex = s[j].x1 - s[i].x1, ey = s[j].y1 - s[i].y1;
      const double t = (ex * d2y - ey * d2x) / den, u = (ex * d1y - ey * d1x) / den;
      if (t <= 0 || t >= 1 || u <= 0 || u >= 1) continue;
      const double cx = s[i].x1 + t * d1x, cy = s[i].y1 + t * d1y;
      // Cut points are stored as floats, so two pieces that meet at a cut can still cross a tiny
      // distance from it. Taking the nearest of the four ends lets such a meeting pass.
      const double ends = std::min({std::hypot(cx - s[i].x1, cy - s[i].y1), std::hypot(cx - s[i].x2, cy - s[i].y2),
                                    std::hypot(cx - s[j].x1, cy - s[j].y1), std::hypot(cx - s[j].x2, cy - s[j].y2)});
      if (ends > 0.001) ++found;
    }
  return found;
}

TEST_F(SplitFiles, FigureEightBecomesTwoLoopsMeetingAtTheCrossing) {
  // The 9 is a value no test expects, so a status the call never sets cannot pass for success.
  uint8_t status = 9;
  const TRecords out = Split(Closed({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_EQ(StartsAt(out, 1, 1), 2);
  const auto contours = geomtest::Contours(out);
  // The old start at (0,0) stays a start: (0,0) to (1,1), then (1,1) over (2,2) and (2,0) back to
  // (1,1), then (1,1) over (0,2) to (0,0). That makes three contours with two starts at the
  // crossing.
  ASSERT_EQ(contours.size(), 3u);
  // The right loop is closed at the crossing; the left one runs from the
  // crossing through the old start back to it.
  EXPECT_FLOAT_EQ(contours[1].back().x, 1.0f);
  EXPECT_FLOAT_EQ(contours[1].back().y, 1.0f);
  EXPECT_FLOAT_EQ(contours[0].back().x, 1.0f);
  EXPECT_FLOAT_EQ(contours[2].back().x, 0.0f);
  EXPECT_EQ(InteriorCrossings(out), 0);
  // Two diagonals of 2 * sqrt(2) and two sides of 2, about 9.657 in all.
  EXPECT_NEAR(Length(out), 4 * 2 * std::sqrt(2.0) / 2 + 4, 1e-4);
}

TEST_F(SplitFiles, CrossingRectanglesBecomeEightPieces) {
  uint8_t status = 9;
  // A 4 by 2 and a 2 by 4 rectangle about the origin cross at the four points (±1, ±1). Each
  // crossing cuts both outlines, hence two starts at each and eight in total; the starts at the
  // old corners are not among them.
  TRecords in = Closed({{-2, -1}, {2, -1}, {2, 1}, {-2, 1}});
  const TRecords tall = Closed({{-1, -2}, {1, -2}, {1, 2}, {-1, 2}});
  in.insert(in.end(), tall.begin(), tall.end());
  const TRecords out = Split(in, status);
  EXPECT_EQ(status, 0);
  int atCrossings = 0;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      EXPECT_EQ(StartsAt(out, x, y), 2) << x << " " << y;
      atCrossings += StartsAt(out, x, y);
    }
  EXPECT_EQ(atCrossings, 8);
  EXPECT_EQ(InteriorCrossings(out), 0);
  EXPECT_NEAR(Length(out), Length(in), 1e-4);
}

TEST_F(SplitFiles, ClosedContourAndSmallFilesAreOnlyCleaned) {
  uint8_t status = 9;
  const TRecords square = Closed({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  TRecords out = Split(square, status);
  EXPECT_EQ(status, 0);
  // The closing point lies on the start, yet that meeting is no crossing and the point is no
  // duplicate to clean away.
  ASSERT_EQ(out.size(), square.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].type, square[i].type);
  // A point 0.001 after its predecessor goes; so do stray records and a
  // start without points.
  out = Split({Rec(1, 9, 9), Rec(11, 0, 0), Rec(10, 0.001f, 0), Rec(10, 5, 0), Rec(11, 7, 7), Rec(11, 8, 8),
               Rec(150, 1, 1), Rec(10, 8, 9)},
              status);
  // What stays is (0,0) to (5,0) and (8,8) to (8,9). The lone start at (7,7) and the record of
  // type 150 are gone, and the second contour still holds together across the removed record.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FLOAT_EQ(out[1].x, 5.0f);
  EXPECT_FLOAT_EQ(out[2].x, 8.0f);
  out = Split({Rec(11, 0, 0), Rec(10, 1, 1), Rec(10, 2, 0)}, status);  // three records: written back
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(status, 0);
}

// A circle drawn as an arc record (from its start, or about its centre)
// crossed by a line: the circle stays, as the points along it, and is cut
// where the line crosses it; nothing of it is dropped.
TEST_F(SplitFiles, ArcsAreCutAlongTheirShapeAndKept) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const TRecords line = {Rec(11, -1, 5), Rec(10, 11, 5)};
  // Both cases describe the same circle of radius 5 about (5,5), beginning at (5,0), so the same
  // checks serve for both.
  const struct {
    const char* what;
    TRecords circle;
  } cases[] = {
      {"an arc from its start", {Rec(11, 5, 0), TVectorRecord{13, 5, -pi / 2, 2 * pi}}},
      {"an arc about its centre", {Rec(11, 5, 0), TVectorRecord{19, 5, 5, 1}, Rec(10, 5, 0)}},
  };
  for (const auto& c : cases) {
    TRecords in = c.circle;
    in.insert(in.end(), line.begin(), line.end());
    uint8_t status = 9;
    const TRecords out = Split(in, status);
    EXPECT_EQ(status, 0) << c.what;
    int onCircle = 0;
    for (const TVectorRecord& r : out) {
      EXPECT_TRUE(r.type == kRecLinePoint || r.type == kRecContourStart) << c.what << ": type " << int(r.type);
      // Near y = 5 a point may belong to the line, so only points further away are tested against
      // the radius. More than ten of them must remain, which a circle reduced to a few chords
      // would not give.
      if (std::fabs(r.y - 5) > 0.5f) {
        ++onCircle;
        EXPECT_NEAR(std::hypot(r.x - 5.0, r.y - 5.0), 5, 0.01) << c.what;
      }
    }
    EXPECT_GT(onCircle, 10) << c.what;
    // The line is 12 long and the circle 10 * pi. Chords are slightly shorter than their arc,
    // which the tolerance allows for.
    EXPECT_NEAR(Length(out), 12 + 10 * M_PI, 0.05) << c.what;
    // The line meets the circle at (0,5) and (10,5), with two starts at each. The line's own start
    // at (-1,5) lies outside the tolerance and is not counted.
    int startsAtCrossings = 0;
    for (const TVectorRecord& r : out)
      if (r.type == kRecContourStart && std::fabs(r.y - 5) < 0.01 &&
          (std::fabs(r.x) < 0.01 || std::fabs(r.x - 10) < 0.01))
        ++startsAtCrossings;
    EXPECT_EQ(startsAtCrossings, 4) << c.what << ": both the circle and the line cut at both crossings";
    EXPECT_EQ(InteriorCrossings(out), 0) << c.what;
  }
}

TEST_F(SplitFiles, TooManyCrossingsLeavesTheTargetAsItWas) {
  TRecords grid;
  // 150 horizontal and 150 vertical lines at half-unit offsets. The lines end at 0 and 150, so
  // each horizontal crosses each vertical away from its ends.
  for (int i = 0; i < 150; ++i) {
    grid.push_back(Rec(11, 0, float(i) + 0.5f));
    grid.push_back(Rec(10, 150, float(i) + 0.5f));
    grid.push_back(Rec(11, float(i) + 0.5f, 0));
    grid.push_back(Rec(10, float(i) + 0.5f, 150));
  }
  // A marker record: finding its z of 3 again shows that the target was not rewritten.
  geomtest::WriteRaw(Dir() + "/OUT.TMP", {Rec(11, 1, 2, 3)});
  uint8_t status = 0;
  const TRecords out = Split(grid, status);  // 22500 crossings
  EXPECT_EQ(status, 3);
  // The status is 3 for the limit and for Esc alike; the error number tells them apart, 1101 here
  // and 1 after Esc.
  EXPECT_EQ(QuietFileError, 1101);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].z, 3.0f);
  // In place, the file keeps its records.
  geomtest::WriteRaw(Dir() + "/GRID.TMP", grid);
  SplitContoursAtCrossingsWithStatus("GRID.TMP", "GRID.TMP", status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(geomtest::ReadRaw(Dir() + "/GRID.TMP").size(), grid.size());
}

TEST_F(SplitFiles, EscapeLeavesTheTargetAsItWas) {
  geomtest::WriteRaw(Dir() + "/OUT.TMP", {Rec(11, 1, 2, 3)});
  // The answer to the question is prepared first, then the buffer is emptied so that the Esc code
  // 27 is the only key waiting when the split begins.
  torvtest::AnswerEscapeQuestionYes(Dir());
  ClearKeyBuffer();
  PushKeyCode(27);
  uint8_t status = 0;
  const TRecords out = Split(Closed({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), status);
  // The key buffer outlives the test, so a key left in it could reach the next one.
  ClearKeyBuffer();
  EXPECT_EQ(status, 3);
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(SplitFiles, CommandStoppedEarlyKeepsTheStore) {
  TRecords grid;
  for (int i = 0; i < 150; ++i) {
    grid.push_back(Rec(11, 0, float(i)));
    grid.push_back(Rec(10, 150, float(i) + 0.25f));
    grid.push_back(Rec(11, float(i), 0));
    grid.push_back(Rec(10, float(i) + 0.25f, 150));
  }
  // The command takes no file names. It works on VekAR1.TMP in the current folder, as source and
  // target in one, so a stopped run must not have touched it.
  geomtest::WriteRaw(Dir() + "/VekAR1.TMP", grid);
  CommandWord = 59;
  RunSplitAtCrossingsCommand();
  EXPECT_EQ(QuietFileError, 1101);
  EXPECT_EQ(geomtest::ReadRaw(Dir() + "/VekAR1.TMP").size(), grid.size());
  EXPECT_EQ(CommandWord, 41);  // mark mode
  // A run that works splits the store in place.
  geomtest::WriteRaw(Dir() + "/VekAR1.TMP", Closed({{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
  RunSplitAtCrossingsCommand();
  // The 1101 of the first run must not linger after a run that works.
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_EQ(StartsAt(geomtest::ReadRaw(Dir() + "/VekAR1.TMP"), 1, 1), 2);
}

TEST_F(SplitFiles, BrokenSourceWritesNothing) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // split opens the file.
  std::ofstream(Dir() + "/IN.TMP", std::ios::binary) << std::string(30, '\x0b');  // not whole records
  geomtest::WriteRaw(Dir() + "/OUT.TMP", {Rec(11, 1, 2, 3)});
  uint8_t status = 0;
  SplitContoursAtCrossingsWithStatus("IN.TMP", "OUT.TMP", status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(geomtest::ReadRaw(Dir() + "/OUT.TMP").size(), 1u);
}

TEST_F(SplitFiles, DamagedCoordinatesDoNotUpsetTheGrid) {
  TRecords in;
  for (int i = 0; i < 200; ++i) {
    in.push_back(Rec(11, float(i), 0));
    in.push_back(Rec(10, float(i) + 0.5f, 10));
    // Every seventh contour gets a NaN x and every eleventh an infinite y; 0, 77 and 154 get both.
    // The run must still succeed, with only finite points in the result.
    in.push_back(Rec(10, i % 7 == 0 ? std::nanf("") : float(i), i % 11 == 0 ? INFINITY : 20.0f));
  }
  uint8_t status = 9;
  const TRecords out = Split(in, status);
  EXPECT_EQ(status, 0);
  for (const TVectorRecord& r : out) EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
}

TEST_F(SplitFiles, OneSegmentWithThousandsOfCrossings) {
  TRecords in = {Rec(11, 0, 0), Rec(10, 6001, 0)};
  // The verticals stand at 1.25 to 6000.25, all within the long line, so that one segment must
  // take 6000 cuts.
  for (int i = 1; i <= 6000; ++i) {
    in.push_back(Rec(11, float(i) + 0.25f, -1));
    in.push_back(Rec(10, float(i) + 0.25f, 1));
  }
  uint8_t status = 9;
  const TRecords out = Split(in, status);
  EXPECT_EQ(status, 0);
  // Each crossing starts a new piece of the line and one of its vertical. The verticals' own
  // starts have y = -1, and x > 0 leaves out the start of the line itself.
  int startsOnTheLine = 0;
  for (const TVectorRecord& r : out)
    if (r.type == kRecContourStart && r.y == 0.0f && r.x > 0.0f) ++startsOnTheLine;
  EXPECT_GE(startsOnTheLine, 12000);  // every crossing on the long line and on its vertical
  EXPECT_NEAR(Length(out), Length(in), 1e-2);
}

TEST_F(SplitFiles, CollinearSetHasNoGridAndFinishes) {
  TRecords in;
  // Each segment overlaps the next by 0.5 on y = 0, so the set has no height. Overlaps are not
  // cut, so as many records come out as went in.
  for (int i = 0; i < 500; ++i) {
    in.push_back(Rec(11, float(i), 0));
    in.push_back(Rec(10, float(i) + 1.5f, 0));
  }
  uint8_t status = 9;
  const TRecords out = Split(in, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.size(), in.size());
}

// Random polylines and polygons, small (one cell) and large (a grid of
// cells): nothing crosses afterwards and the drawn length stays.
TEST_F(SplitFiles, RandomSetsHaveNoCrossingLeft) {
  // The fixed seed repeats the same sets on each run, so a failing round can be reproduced.
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> coordinate(0, 100), step(-4, 4);
  for (int round = 0; round < 6; ++round) {
    const int contours = round < 3 ? 12 : 300;
    TRecords in;
    for (int c = 0; c < contours; ++c) {
      double x = coordinate(random), y = coordinate(random);
      in.push_back(Rec(11, float(x), float(y)));
      for (int p = 0; p < 6; ++p) {
        x += step(random);
        y += step(random);
        in.push_back(Rec(10, float(x), float(y)));
      }
      // Seven records back is this contour's start, before its six points. Taking the stored
      // floats closes every third contour exactly.
      if (c % 3 == 0) in.push_back(Rec(10, in[in.size() - 7].x, in[in.size() - 7].y));  // closed
    }
    uint8_t status = 9;
    const TRecords out = Split(in, status);
    ASSERT_EQ(status, 0) << round;
    EXPECT_EQ(InteriorCrossings(out), 0) << round;
    EXPECT_NEAR(Length(out), Length(in), 1e-3 * Length(in)) << round;
    // More records than before prove that crossings were cut; without this, a set with no
    // crossings would pass the other checks.
    EXPECT_GT(out.size(), in.size()) << round;
  }
}

}  // namespace

}  // namespace contour_split_test
