// The linear Z course: heights along the path length, the inserted start
// point, refused selections, arcs turned into points first, and the heights
// offered again from block 28.
#include "paths/linear_z_course.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "../support/arc_sampler.h"
#include "frame/param_file.h"
#include "model/vector_store.h"
#include "paths/milling_dispatch.h"
#include "frame/program_state.h"
#include "platform/files.h"

namespace linear_z_course_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Builds one record; z is 0 when left out. In these tests 11 starts a contour, 10 is a line point,
// 12 a point with its own height and 13 an arc, whose three floats are not a position.
TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

// Reads the whole block, patches the two floats at their offsets and writes it back, so the other
// stored bytes survive. Tests call it with 0, 0 so that heights found later come from their own
// script and not from an earlier store.
void PutHeights(float start, float end) {
  uint8_t block[kLinearZBlockBytes] = {};
  GetParamBlock(kLinearZBlock, block, sizeof block);
  std::memcpy(block + kLinearZStartOffset, &start, sizeof start);
  std::memcpy(block + kLinearZEndOffset, &end, sizeof end);
  PutParamBlock(kLinearZBlock, block, sizeof block);
}

// The path is 100 long and climbs from 0 to 5, so the point at 50 gets 0 + 5 * 50 / 100 = 2.5. The
// start mark gets no height of its own; a type 12 record inserted after it carries the start
// height, which makes four records out of three.
TEST(LinearZCourse, HeightsGrowWithThePathLength) {
  std::vector<TVectorRecord> path = {Rec(11, 0, 0, -3), Rec(10, 50, 0), Rec(10, 100, 0)};
  ASSERT_TRUE(ComputeLinearZCourse(path, 0, 5));
  ASSERT_EQ(path.size(), 4u) << "a 3D point on the start carries the start height";
  EXPECT_EQ(int(path[0].type), 11);
  EXPECT_EQ(float(path[0].z), -3.0f) << "the start keeps its mark";
  const float want[3] = {0, 2.5f, 5};
  // Index 0 is the start mark, so the expected heights are shifted by one.
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(int(path[i].type), 12) << i;
    EXPECT_NEAR(path[i].z, want[i - 1], 1e-5) << i;
  }
}

TEST(LinearZCourse, CasesOfThePathShape) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> path;
    float start, end;
    bool done;
    // Number of records after the call: one more than given when a start point is inserted,
    // unchanged when the path is refused or its second record is already a 3D point on the start.
    size_t count;
    // Height of the last record; not checked for refused paths.
    float lastZ;
  } cases[] = {
      {"a 3D point second: no record inserted", {Rec(11, 0, 0), Rec(12, 0, 0, 9), Rec(10, 30, 40)}, 1, 3, true, 3, 3},
      {"equal heights", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)}, 2, 2, true, 4, 2},
      {"descending", {Rec(11, 0, 0), Rec(10, 0, 20)}, 4, 0, true, 3, 0},
      {"two contours", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 20, 0), Rec(10, 30, 0)}, 0, 5, false, 4, 0},
      {"a single point", {Rec(11, 5, 5), Rec(10, 5, 5)}, 0, 5, false, 2, 0},
      {"headers stay as they are", {Rec(150, 7, 8, 9), Rec(11, 0, 0), Rec(10, 10, 0)}, 0, 1, true, 4, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The call changes the vector in place, so it works on a copy of the const case.
    std::vector<TVectorRecord> path = c.path;
    EXPECT_EQ(ComputeLinearZCourse(path, c.start, c.end), c.done);
    ASSERT_EQ(path.size(), c.count);
    if (!c.done) continue;
    EXPECT_NEAR(path.back().z, c.lastZ, 1e-5);
    // Records of type 150 and up take no height: the header in the last case must still hold its z
    // of 9.
    for (const TVectorRecord& r : path) {
      if (r.type < 150) continue;
      EXPECT_EQ(float(r.z), 9.0f);
    }
  }
}

class LinearZCourseFile : public pathstest::DialogScreenTest {
 protected:
  // Boxes that refused the selection so far.
  size_t Boxes() const {
    // The count runs over the whole transcript, which keeps the boxes of earlier scripts in the
    // same test, so callers compare the counts before and after a run.
    const std::string t = screen_->ReadFile("transcript.txt");
    size_t count = 0;
    for (size_t at = t.find("Auswahl passt nicht"); at != std::string::npos; at = t.find("Auswahl passt nicht", at + 1))
      ++count;
    return count;
  }
};

TEST_F(LinearZCourseFile, TheFormsHeightsAreStoredAndOfferedAgain) {
  Put(kVectorStoreName, {Rec(11, 0, 0), Rec(10, 100, 0)});
  PutHeights(0, 0);
  uitest::NewScript(*screen_, "text 1\nkey Enter\ntext 6\nkey F1\n");
  EXPECT_EQ(ApplyLinearZCourse(kVectorStoreName), 1);
  std::vector<TVectorRecord> out = Get(kVectorStoreName);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1].z, 1, 1e-5);
  EXPECT_NEAR(out[2].z, 6, 1e-5);
  // Offered again: the form taken as it is gives the same heights.
  Put(kVectorStoreName, {Rec(11, 0, 0), Rec(10, 0, 50)});
  // Nothing is typed this time, so 1 and 6 can only come from what the first run stored. The new
  // path runs along y and is half as long, which shows that the heights belong to the ends and not
  // to a distance.
  uitest::NewScript(*screen_, "key F1\n");
  EXPECT_EQ(ApplyLinearZCourse(kVectorStoreName), 1);
  out = Get(kVectorStoreName);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1].z, 1, 1e-5);
  EXPECT_NEAR(out[2].z, 6, 1e-5);
}

TEST_F(LinearZCourseFile, RefusedSelectionsAndCancelLeaveTheFile) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    std::string script;
    bool message;
  } cases[] = {
      {"two contours", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 20, 0), Rec(10, 30, 0)}, "key Enter\n", true},
      {"a single point", {Rec(11, 5, 5), Rec(10, 5, 5)}, "key Enter\n", true},
      {"the heights cancelled", {Rec(11, 0, 0), Rec(10, 10, 0)}, "key Esc\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(kVectorStoreName, c.records);
    const size_t before = Boxes();
    uitest::NewScript(*screen_, c.script);
    EXPECT_EQ(ApplyLinearZCourse(kVectorStoreName), 0);
    const std::vector<TVectorRecord> out = Get(kVectorStoreName);
    ASSERT_EQ(out.size(), c.records.size());
    // Compared byte by byte, so a changed type or height is noticed as well as a moved point.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(std::memcmp(&out[i], &c.records[i], sizeof out[i]), 0) << i;
    EXPECT_EQ(Boxes() - before, c.message ? 1u : 0u) << screen_->ReadFile("transcript.txt");
  }
}

// Before the heights are asked the path shows where it starts (a square)
// and where it ends (a triangle), so the user sees which end gets which height.
TEST_F(LinearZCourseFile, ThePathsStartAndEndAreMarkedBeforeTheHeights) {
  // The view must hold the whole path, x 0 to 100 on y = 0, with a margin, or the marks at its
  // ends could fall outside the pixels read below.
  FitViewToExtent(TExtentsPair{{1, -10, -60}, {5, 110, 60}});
  Put(kVectorStoreName, {Rec(11, 0, 0), Rec(10, 50, 0), Rec(10, 100, 0)});
  PutHeights(0, 0);
  // Reads a square of 9 by 9 pixels centred on a world point, enough to catch a mark drawn around
  // it.
  auto pixelsAround = [](float x, float y) {
    int32_t sx, sy;
    WorldToScreenLong(x, y, sx, sy);
    std::vector<uint32_t> around;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) around.push_back(uitest::TScreen::PixelAt(sx + dx, sy + dy));
    return around;
  };
  const std::vector<uint32_t> startBefore = pixelsAround(0, 0), middleBefore = pixelsAround(50, 0),
                              endBefore = pixelsAround(100, 0);
  // Esc leaves the heights form, yet the marks are still on the screen when the call returns, so
  // they can be compared afterwards.
  uitest::NewScript(*screen_, "key Esc\n");
  EXPECT_EQ(ApplyLinearZCourse(kVectorStoreName), 0);
  EXPECT_NE(pixelsAround(0, 0), startBefore) << "the start is marked";
  EXPECT_NE(pixelsAround(100, 0), endBefore) << "the end is marked";
  EXPECT_EQ(pixelsAround(50, 0), middleBefore) << "the points between are not";
}

// The path is written whole or not at all, and nothing is left beside it:
// a disk that fills keeps the old path, and the copy an
// arc is turned into points in goes when the heights are cancelled or set.
TEST_F(LinearZCourseFile, NoFileIsLeftBesideThePathAndAFullDiskKeepsIt) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    std::string script;
    int64_t diskBytes;  // -1: no limit
    int result;
  };
  const std::vector<TVectorRecord> line = {Rec(11, 0, 0), Rec(10, 100, 0)};
  // The arc has radius 5, start angle -90 degrees and a sweep of 180 degrees. From (10, 0) that
  // puts the centre at (10, 5) and the end at (10, 10). The sweep sits in z, where a height would
  // overwrite it.
  const std::vector<TVectorRecord> arc = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, float(-kPi / 2), float(kPi))};
  const TCase cases[] = {
      {"a full disk", line, "text 1\nkey Enter\ntext 6\nkey F1\nkey Enter\n", 20, 0},
      {"an arc, the heights cancelled", arc, "key Esc\n", -1, 0},
      {"an arc, the heights set", arc, "text 0\nkey Enter\ntext 10\nkey F1\n", -1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(kVectorStoreName, c.records);
    PutHeights(0, 0);
    uitest::NewScript(*screen_, c.script);
    // Set only after the path and the heights are stored, so the limit hits the write under test
    // alone. The result has three records of 13 bytes, 39 in all, and 20 bytes cannot hold them.
    // The limit is lifted again before the next case stores its path.
    plat::gDiskBytesLeft = c.diskBytes;
    EXPECT_EQ(ApplyLinearZCourse(kVectorStoreName), c.result);
    plat::gDiskBytesLeft = -1;
    // Cleared so that an error from the full disk does not carry over into the next case.
    ErrorCode = 0;
    if (c.result == 0) {
      const std::vector<TVectorRecord> out = Get(kVectorStoreName);
      ASSERT_EQ(out.size(), c.records.size()) << "the old path stays";
      for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(std::memcmp(&out[i], &c.records[i], sizeof out[i]), 0) << i;
    }
    for (const auto& entry : std::filesystem::directory_iterator(screen_->Dir())) {
      const std::string file = entry.path().filename().string();
      EXPECT_EQ(file.find(".BAK"), std::string::npos) << file;
      EXPECT_EQ(file.find(".$$$"), std::string::npos) << file;
    }
  }
}

// An arc record would be corrupted by a height: it becomes line points
// first, and every point on it gets its height along the path.
TEST_F(LinearZCourseFile, AnArcGetsHeightsAlongItsLinePoints) {
  const TFreshArcSampler sampler;
  // (0, 0) - (10, 0), then a half circle of radius 5 about (10, 5) to (10, 10).
  Put(kVectorStoreName, {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, float(-kPi / 2), float(kPi))});
  PutHeights(0, 0);
  uitest::NewScript(*screen_, "text 0\nkey Enter\ntext 10\nkey F1\n");
  ASSERT_EQ(ApplyLinearZCourse(kVectorStoreName), 1);
  const std::vector<TVectorRecord> out = Get(kVectorStoreName);
  // Start mark, inserted start point and (10, 0) make three records, so the half circle must add
  // at least four.
  ASSERT_GT(out.size(), 6u);
  // About 25.71, so the point at (10, 0), 10 along the path, should get a height near 3.89.
  const double length = 10 + 5 * kPi;
  double along = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_TRUE(out[i].type == 12) << i << " type " << int(out[i].type);
    // Sums the straight steps between points. The first step is 0, because the inserted point lies
    // on the start mark. Chords are slightly shorter than the arc, which the tolerance of 0.05
    // below allows for.
    along += std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y);
    EXPECT_NEAR(out[i].z, 10 * along / length, 0.05) << i;
    // From index 3 on the points come from the arc, so each must lie 5 from the centre (10, 5).
    if (i >= 3) {
      EXPECT_NEAR(std::hypot(out[i].x - 10, out[i].y - 5), 5.0, 1e-3) << i;
    }
  }
  // The last point must reach the end height closely, without the slack given to the points along
  // the way.
  EXPECT_NEAR(out.back().z, 10, 1e-4);
  EXPECT_NEAR(out.back().x, 10, 1e-3);
  EXPECT_NEAR(out.back().y, 10, 1e-3);
}

}  // namespace

}  // namespace linear_z_course_test
