// Tiled hatching: the order of the groups, holes and islands in a group,
// the tile size of a small drawing, the angle per group, the contours after
// their lines, and the fallback to one hatching for too many contours.
#include "paths/tiled_hatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "dialog_test_support.h"
#include "frame/quiet_files.h"

namespace tiled_hatching_test {

namespace {

struct TBox {
  double x1, y1, x2, y2;
};
using TPoints = std::vector<TPointRecord>;

void AddBox(TPoints& out, const TBox& b) {
  const double xs[5] = {b.x1, b.x2, b.x2, b.x1, b.x1}, ys[5] = {b.y1, b.y1, b.y2, b.y2, b.y1};
  for (int i = 0; i < 5; ++i) out.push_back(TPointRecord{uint8_t(i == 0 ? 11 : 10), float(xs[i]), float(ys[i])});
}

struct TLine {
  double x1, y1, x2, y2;
  double MidX() const { return (x1 + x2) / 2; }
  double MidY() const { return (y1 + y2) / 2; }
};

class TiledHatchingTest : public pathstest::DialogScreenTest {
 protected:
  void WritePoints(const std::string& name, const TPoints& records) const {
    std::ofstream(screen_->Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TPointRecord)));
  }
  TPoints ReadPoints(const std::string& name) const {
    const std::string bytes = screen_->ReadFile(name);
    TPoints out(bytes.size() / sizeof(TPointRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TPointRecord));
    return out;
  }
  // Hatches the boxes with spacing d and safety d / 4; the result byte.
  uint8_t Hatch(const std::vector<TBox>& boxes, double d, uint8_t flags, TPoints* out = nullptr) {
    TPoints src;
    for (const TBox& b : boxes) AddBox(src, b);
    WritePoints("SRC.H2R", src);
    THatchParams params;
    params.spacing = float(d);
    params.safety = float(d / 4);
    params.inside = 1;
    uint8_t result = 99;
    HatchContoursTiled("SRC.H2R", "OUT.H2R", -1, params, flags, result);
    if (out != nullptr) *out = ReadPoints("OUT.H2R");
    return result;
  }
  // The unjoined lines of an output (type 11 followed by type 10).
  static std::vector<TLine> Lines(const TPoints& out) {
    std::vector<TLine> lines;
    for (size_t i = 0; i + 1 < out.size(); ++i)
      if (out[i].type == 11 && out[i + 1].type == 10)
        lines.push_back({out[i].x, out[i].y, out[i + 1].x, out[i + 1].y});
    return lines;
  }
};

bool Inside(const TLine& l, const TBox& b) {
  return l.MidX() > b.x1 && l.MidX() < b.x2 && l.MidY() > b.y1 && l.MidY() < b.y2;
}

TEST_F(TiledHatchingTest, GroupsFollowTheTilesFromTheTopLeft) {
  // Two squares in one tile row, the right one first in the file: the left
  // one's lines come first, then the right one's, never mixed.
  const TBox left{0, 0, 10, 10}, right{30, 0, 40, 10};
  TPoints out;
  ASSERT_EQ(Hatch({right, left}, 1.0, 0, &out), kHatchOk);
  const std::vector<TLine> lines = Lines(out);
  ASSERT_EQ(lines.size(), 22u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(Inside(lines[i], i < 11 ? left : right)) << i;
  EXPECT_EQ(QuietFileError, 0);
}

TEST_F(TiledHatchingTest, AHoleStaysEmptyAndAnIslandInItIsHatchedAgain) {
  const TBox outer{0, 0, 30, 30}, hole{10, 10, 20, 20}, island{13, 13, 17, 17};
  struct TCase {
    bool withIsland;
  } cases[] = {{false}, {true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.withIsland);
    std::vector<TBox> boxes = {outer, hole};
    if (c.withIsland) boxes.push_back(island);
    TPoints out;
    ASSERT_EQ(Hatch(boxes, 1.0, 0, &out), kHatchOk);
    int inIsland = 0, inRing = 0;
    for (const TLine& l : Lines(out)) {
      // A line crossing the hole is split at it: no piece lies over the hole's ring part.
      for (double t = 0.05; t < 1.0; t += 0.1) {
        const double x = l.x1 + t * (l.x2 - l.x1), y = l.y1 + t * (l.y2 - l.y1);
        const bool overHole = x > 10 && x < 20 && y > 10 && y < 20;
        const bool overIsland = x > 13 && x < 17 && y > 13 && y < 17;
        EXPECT_FALSE(overHole && !(c.withIsland && overIsland)) << x << " " << y;
      }
      if (Inside(l, island)) ++inIsland;
      else ++inRing;
    }
    EXPECT_GT(inRing, 30);
    EXPECT_EQ(inIsland > 0, c.withIsland);
  }
}

TEST_F(TiledHatchingTest, ADrawingTenWideGetsTilesTwoWide) {
  // With 2 mm tiles the small square below the top row's tile band (top at
  // 8.9) is in the first tile and comes first; with tiles of a twentieth
  // (0.5) the strip at the top right would come first.
  const TBox small{1.5, 8.5, 1.9, 8.9}, strip{3, 9.6, 10, 10}, corner{0, 0, 0.4, 0.4};
  TPoints out;
  ASSERT_EQ(Hatch({strip, corner, small}, 0.1, 0, &out), kHatchOk);
  const std::vector<TLine> lines = Lines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Inside(lines.front(), small)) << lines.front().MidX() << " " << lines.front().MidY();
  EXPECT_TRUE(Inside(lines.back(), corner));
}

TEST_F(TiledHatchingTest, FlagsAppendTheContoursAndChooseTheAnglePerGroup) {
  const TBox tall{0, 0, 4, 30}, wide{20, 0, 50, 4};
  struct TCase {
    uint8_t flags;
    bool vertical;
  } cases[] = {{kTiledAppendContours | kTiledAnglePerGroup, true}, {kTiledAppendContours, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.flags));
    TPoints out;
    ASSERT_EQ(Hatch({tall, wide}, 1.0, c.flags, &out), kHatchOk);
    // Each group: its lines, then its five contour records.
    size_t i = 0;
    for (const bool isTall : {true, false}) {
      const TBox& b = isTall ? tall : wide;
      size_t lines = 0;
      for (; i + 1 < out.size() && out[i].type == 11 && out[i + 1].type == 10 &&
             !(out[i].x == float(b.x1) && out[i].y == float(b.y1));
           i += 2) {
        const TLine l{out[i].x, out[i].y, out[i + 1].x, out[i + 1].y};
        EXPECT_TRUE(Inside(l, b));
        const bool isVertical = std::fabs(l.x1 - l.x2) < 1e-3;
        // With the angle per group the tall one is hatched upright, the wide one flat.
        EXPECT_EQ(isVertical, c.vertical && isTall) << l.x1 << " " << l.y1 << " " << l.x2 << " " << l.y2;
        ++lines;
      }
      EXPECT_GT(lines, 2u);
      ASSERT_LE(i + 5, out.size());
      EXPECT_EQ(+out[i].x, float(b.x1));
      EXPECT_EQ(+out[i].y, float(b.y1));
      EXPECT_EQ(+out[i + 2].x, float(b.x2));
      EXPECT_EQ(+out[i + 2].y, float(b.y2));
      i += 5;
    }
    EXPECT_EQ(i, out.size());
  }
}

TEST_F(TiledHatchingTest, JoinedLinesTakeTheContourOnWhenTheMoveCrossesNothing) {
  TPoints src;
  AddBox(src, {0, 0, 10, 10});
  WritePoints("SRC.H2R", src);
  THatchParams params;
  params.spacing = 1.0f;
  params.safety = 0.5f;
  params.join = 1;
  uint8_t result = 99;
  HatchContoursTiled("SRC.H2R", "OUT.H2R", -1, params, kTiledAppendContours, result);
  ASSERT_EQ(result, kHatchOk);
  const TPoints out = ReadPoints("OUT.H2R");
  ASSERT_GT(out.size(), 5u);
  // The last line ends inside the square: the move to its corner crosses
  // nothing, so the contour continues the chain.
  EXPECT_EQ(+out[out.size() - 5].type, 10);
  EXPECT_EQ(+out[out.size() - 5].x, 0.0f);
  EXPECT_EQ(+out[out.size() - 5].y, 0.0f);
}

TEST_F(TiledHatchingTest, TooManyContoursFallBackToOneHatching) {
  // Tiny squares on a grid: 45001 fit the table and are tiled, one more
  // falls back to hatching the whole file at once.
  for (const int n : {kMaxTiledContours, kMaxTiledContours + 1}) {
    SCOPED_TRACE(n);
    TPoints src;
    for (int k = 0; k < n; ++k) AddBox(src, {(k % 300) * 2.0, (k / 300) * 2.0, (k % 300) * 2.0 + 1, (k / 300) * 2.0 + 1});
    WritePoints("SRC.H2R", src);
    THatchParams params;
    params.spacing = 0.75f;
    params.safety = 0.1f;
    uint8_t result = 99;
    HatchContoursTiled("SRC.H2R", "OUT.H2R", -1, params, 0, result);
    EXPECT_EQ(result, kHatchOk);
    EXPECT_EQ(QuietFileError, n > kMaxTiledContours ? kTiledTooManyContours : 0);
    const std::vector<TLine> lines = Lines(ReadPoints("OUT.H2R"));
    EXPECT_GE(lines.size(), size_t(n)) << "every square hatched";
    for (const TLine& l : lines) EXPECT_LT(std::fabs(l.x2 - l.x1), 1.0) << "no line across the gaps";
  }
}

TEST_F(TiledHatchingTest, AFileTooSmallLeavesTheTargetEmpty) {
  WritePoints("OUT.H2R", TPoints(3, TPointRecord{10, 1, 1}));
  WritePoints("SRC.H2R", {{11, 0, 0}, {10, 1, 0}, {10, 1, 1}});
  THatchParams params;
  uint8_t result = 99;
  HatchContoursTiled("SRC.H2R", "OUT.H2R", -1, params, 0, result);
  EXPECT_EQ(result, kHatchOk);
  EXPECT_EQ(QuietFileError, 1011);
  EXPECT_TRUE(ReadPoints("OUT.H2R").empty());
}

}  // namespace

}  // namespace tiled_hatching_test
