// Hatching inside the last offset, unjoined paths, corner stops and depth
// paths: each on a small chain fixture, and the commands on a real offset.
#include "paths/offset_variants.h"

#include <algorithm>
#include <cmath>

#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "paths_test_support.h"
#include "support/arc_sampler_settings.h"

namespace offset_variants_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;

// Fills a chain record by position. The last field decides what the corner stop path treats as a
// near point and is what the depth points scale, so the tables below vary it on purpose.
TOffsetRecord Chain(uint8_t type, double x, double y, double value) { return TOffsetRecord{type, x, y, value}; }

// A closed chain around the axis-parallel rectangle, counter-clockwise, in
// the layout of "VekAR6.TMP" (first point repeated, then the end marker).
std::vector<TOffsetRecord> RectangleChain(double x1, double y1, double x2, double y2, double value = 1.0) {
  // Four corners, the start repeated to close the outline, then a type-11 end marker whose value
  // is 0: six records in total.
  return {Chain(11, x1, y1, value), Chain(10, x2, y1, value), Chain(10, x2, y2, value), Chain(10, x1, y2, value),
          Chain(10, x1, y1, value), Chain(11, x1, y1, 0)};
}

struct TSegment {
  float x1, y1, x2, y2;
};

// The hatch lines of a vector file: each type-11 record with its type-10 successor.
std::vector<TSegment> Segments(const std::vector<TVectorRecord>& records) {
  std::vector<TSegment> out;
  // Writing the bound as i + 1 < size keeps an empty file from wrapping the unsigned count. In a
  // joined zig-zag just the first line would be found, because later points have no type-11 record
  // before them.
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    if (records[i].type == 11 && records[i + 1].type == 10) {
      out.push_back({records[i].x, records[i].y, records[i + 1].x, records[i + 1].y});
    }
  }
  return out;
}

// Fixture for chains and vector files passed by name. ErrorCode, the disk limit and the files
// outlast a loop pass, so tests with several cases reset or delete what the previous case left
// behind.
class OffsetVariantsTest : public PathsTest {
 protected:
  void WriteSquare(const std::string& name, float x, float y, float size) {
    // Start, three corners and the start again: five closed records, the count the depth engraving
    // test expects back in the layer.
    WriteVectors(name, {Rec(11, x, y), Rec(10, x + size, y), Rec(10, x + size, y + size), Rec(10, x, y + size),
                        Rec(10, x, y)});
  }
  // Both corners lie at (5, 5), so these extents have zero width and height.
  const TExtentsPair tiny_ = {{1, 5, 5}, {5, 5, 5}};
};

TEST_F(OffsetVariantsTest, HatchesInsideTheLastOffset) {
  ASSERT_TRUE(SaveOffsetRecordFile(kOffsetChainFile, RectangleChain(0, 0, 10, 10)));
  HatchInsideLastOffset("HATCH.TMP", "", 1, -1, tiny_, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(ErrorCode, 0);
  // Joined into one zig-zag chain: lines at 9.885, 8.885 ... 0.885 and 0.115,
  // each from x 0.5 to 9.5, linked at their ends.
  const std::vector<TVectorRecord> out = ReadVectors("HATCH.TMP");
  // Eleven hatch lines with two ends each give 22 records.
  ASSERT_EQ(out.size(), 22u);
  EXPECT_EQ(out[0].type, 11);
  for (size_t i = 0; i < out.size(); ++i) {
    // Coordinates are copied to locals before they are checked: the records are packed to 13
    // bytes, and the test macros take their arguments by reference, which a packed float does not
    // allow.
    const float x = out[i].x, y = out[i].y;
    if (i > 0) {
      EXPECT_EQ(out[i].type, 10) << i;
    }
    // i / 2 is the line's number: records 0 and 1 lie at 9.885, records 18 and 19 at 0.885. The
    // last line, records 20 and 21, lies at 0.115, closer than the spacing of 1.
    const float level = i / 2 < 10 ? 9.885f - float(i / 2) : 0.115f;
    EXPECT_NEAR(y, level, 1e-4) << i;
    // Even lines run left to right and odd ones back, so record 1 ends at x 9.5 and record 2
    // starts there; that is what joins the lines into one chain.
    const bool left = (i / 2) % 2 == 0 ? i % 2 == 0 : i % 2 == 1;
    EXPECT_NEAR(x, left ? 0.5f : 9.5f, 1e-4) << i;
  }
  // The two work files of the hatching must be gone once it returns.
  EXPECT_FALSE(plat::FileExists("VekH2R0.H2R"));
  EXPECT_FALSE(plat::FileExists("VekH2R1.H2R"));
}

// The engine's last chain, still in memory only, is the one hatched: it is
// written over an older chain file first. Where it cannot be written (a
// full disk) nothing is hatched and the short write's error 4 is set.
TEST_F(OffsetVariantsTest, HatchesTheEnginesLastChainOverAnOlderFile) {
  WriteSquare("IN.TMP", 0, 0, 10);
  // -1 sets no limit on the disk; 100 bytes are too few for the chain.
  for (const int64_t disk : {int64_t(-1), int64_t(100)}) {
    SCOPED_TRACE(disk);
    // The older chain lies around 100 to 110, far from the square at 0 to 10, so the coordinate
    // bounds at the end tell which of the two was hatched.
    ASSERT_TRUE(SaveOffsetRecordFile(kOffsetChainFile, RectangleChain(100, 100, 110, 110)));
    ErrorCode = 0;
    OffsetContourFile("IN.TMP", 1, 0.5f, 0.35f, 3.1415927f);
    ASSERT_EQ(ErrorCode, 0);
    // Precondition of the test: the new chain is still waiting to be written when the hatching is
    // called.
    ASSERT_TRUE(OffsetWorkCopy.unwritten);
    // The unlimited case leaves a hatch file behind; without this the check that the full disk
    // produces none would fail.
    plat::DeleteFileByName("HATCH.TMP");
    plat::gDiskBytesLeft = disk;
    HatchInsideLastOffset("HATCH.TMP", "", 1, -1, tiny_, 0.0f, 0.0f, 1.0f);
    // Lifted right after the call, so the limit touches nothing but the hatching.
    plat::gDiskBytesLeft = -1;
    if (disk >= 0) {
      EXPECT_EQ(ErrorCode, 4);
      EXPECT_FALSE(plat::FileExists("HATCH.TMP"));
      continue;
    }
    EXPECT_EQ(ErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadVectors("HATCH.TMP");
    ASSERT_GE(out.size(), 20u);
    for (const TVectorRecord& r : out) {
      const float x = r.x, y = r.y;
      EXPECT_TRUE(x > -0.6f && x < 10.6f && y > -0.6f && y < 10.6f) << x << ", " << y;
    }
  }
}

TEST_F(OffsetVariantsTest, FrameWithInsideFlagZeroHatchesTheRing) {
  ASSERT_TRUE(SaveOffsetRecordFile(kOffsetChainFile, RectangleChain(5, 5, 15, 15)));
  WriteSquare("FRAME.TMP", 0, 0, 20);
  HatchInsideLastOffsetToLayer("LAYER.TMP", "FRAME.TMP", 0, -1, tiny_, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TSegment> lines = Segments(ReadVectors("LAYER.TMP"));
  // The hole splits the lines at its height in two: about 10 lines above and below it plus 10
  // times 2 beside it make about 30. Unsplit lines would number only about 20 and miss this bound.
  ASSERT_GE(lines.size(), 25u);
  int besideTheHole = 0;
  for (const TSegment& s : lines) {
    // Each line here is a separate segment running left to right, unlike the joined zig-zag of the
    // first test.
    EXPECT_LT(s.x1, s.x2) << "one way";
    EXPECT_GE(s.x1, 0.5f - 1e-4f);
    EXPECT_LE(s.x2, 19.5f + 1e-4f);
    // Nothing crosses into the offset contour.
    const bool throughHole = s.y1 > 5 && s.y1 < 15 && s.x1 < 10 && s.x2 > 10;
    // The hole spans 5 to 15 both ways, so a line at that height with ends on either side of x 10
    // would have to run through it.
    EXPECT_FALSE(throughHole) << s.x1 << ".." << s.x2 << " at " << s.y1;
    // Counts the lines at the hole's height; if there were none, the check above would pass
    // without proving anything.
    besideTheHole += s.y1 > 5.5f && s.y1 < 14.5f;
  }
  EXPECT_GT(besideTheHole, 0);
}

// A frame drawn as a circle in record form (start, radii, the full turn,
// the start again): the ring between it and the offset contour is hatched
// along the circle, above and below the hole, and no line leaves it, also
// where the turned hatch takes the frame along.
TEST_F(OffsetVariantsTest, ACircleFrameIsHatchedAlongItsCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const struct {
    bool toLayer;
    float angle;  // radians
  } cases[] = {{true, 0.0f}, {false, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toLayer ? "to the layer" : "turned, the frame taken along");
    ASSERT_TRUE(SaveOffsetRecordFile(kOffsetChainFile, RectangleChain(7, 7, 13, 13)));
    // The turn begins at angle 0 in (20, 10) with radius 10, which puts the centre at (10, 10),
    // the point the distance check below measures from.
    WriteVectors("FRAME.TMP", {Rec(11, 20, 10), Rec(kRecEllipseRadii, 10, 10, -1),
                               Rec(kRecEllipticArc, 0, float(2 * M_PI)), Rec(10, 20, 10)});
    // Removes the first case's lines, which could otherwise satisfy the checks of the second.
    plat::DeleteFileByName("LAYER.TMP");
    ErrorCode = 0;
    if (c.toLayer) HatchInsideLastOffsetToLayer("LAYER.TMP", "FRAME.TMP", 0, -1, tiny_, c.angle, 0.0f, 1.0f);
    else HatchInsideLastOffset("LAYER.TMP", "FRAME.TMP", 0, -1, tiny_, c.angle, 0.0f, 1.0f);
    EXPECT_EQ(ErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadVectors("LAYER.TMP");
    ASSERT_GE(out.size(), 20u);
    bool above = false, below = false;
    for (const TVectorRecord& r : out) {
      const float x = r.x, y = r.y;
      EXPECT_LE(std::hypot(x - 10.0f, y - 10.0f), 10.0f + 0.01f) << x << ", " << y;
      // The hole ends at 7 and 13 and the circle at 0 and 20, so y above 15 or below 5 lies well
      // inside the ring. Asking for type 10 makes sure a line was drawn there, not merely started.
      above = above || (y > 15.0f && r.type == 10);
      below = below || (y < 5.0f && r.type == 10);
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
  }
}

TEST_F(OffsetVariantsTest, HatchRefusesTinyChainsAndSpacing) {
  // A chain that is too short is passed over silently with code 0, while too small a spacing sets
  // 43. The spacing rows use the rectangle that hatches well at spacing 1, so the spacing alone
  // causes the refusal.
  const struct {
    const char* what;
    std::vector<TOffsetRecord> chain;
    float spacing;
    int32_t code;
  } cases[] = {
      {"no chain", {}, 1.0f, 0},
      {"three records", {Chain(11, 0, 0, 1), Chain(10, 10, 0, 1), Chain(10, 10, 10, 1)}, 1.0f, 0},
      {"spacing 0", RectangleChain(0, 0, 10, 10), 0.0f, 43},
      {"spacing below 0.001", RectangleChain(0, 0, 10, 10), 0.0009f, 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the chain of the previous row; the row without a chain then runs with no chain file
    // at all.
    plat::DeleteFileByName(kOffsetChainFile);
    if (!c.chain.empty()) {
      ASSERT_TRUE(SaveOffsetRecordFile(kOffsetChainFile, c.chain));
    }
    ErrorCode = 0;
    HatchInsideLastOffset("HATCH.TMP", "", 1, -1, tiny_, 0.0f, 0.0f, c.spacing);
    EXPECT_EQ(ErrorCode, c.code);
    EXPECT_FALSE(plat::FileExists("HATCH.TMP"));
  }
}

TEST_F(OffsetVariantsTest, UnjoinedPointsDropRepeatsAndDepth) {
  // The type-12 point becomes type 10. The third record is within 0.0001 of it and is dropped, and
  // so is the type-13 record. The point at y 1.0002 stays, being 0.0002 from the one before; the
  // type-11 record on the same spot stays as a start, and the last point repeats it and goes.
  WriteVectors("SRC.TMP", {Rec(11, 1, 1, 7), Rec(12, 2, 1, 5), Rec(10, 2.00005f, 1.00005f, 0), Rec(13, 4, 4, 4),
                           Rec(10, 3, 1, 2), Rec(12, 3, 1.0002f, 1), Rec(11, 3, 1.0002f, 9), Rec(10, 3, 1.0002f)});
  // A record already in the target shows that the points are appended and the file is not started
  // anew.
  WriteVectors("DST.TMP", {Rec(11, 0, 0)});
  ASSERT_TRUE(AppendPointsWithoutRepeats("SRC.TMP", "DST.TMP", -1));
  const std::vector<TVectorRecord> out = ReadVectors("DST.TMP");
  const float expected[][3] = {{11, 0, 0}, {11, 1, 1}, {10, 2, 1}, {10, 3, 1}, {10, 3, 1.0002f}, {11, 3, 1.0002f}};
  ASSERT_EQ(out.size(), 6u);
  for (size_t i = 0; i < out.size(); ++i) {
    const float x = out[i].x, y = out[i].y, z = out[i].z;
    EXPECT_EQ(float(out[i].type), expected[i][0]) << i;
    EXPECT_EQ(x, expected[i][1]) << i;
    EXPECT_EQ(y, expected[i][2]) << i;
    EXPECT_EQ(z, 0.0f) << i;
  }
}

TEST_F(OffsetVariantsTest, UnjoinedCompensationAppendsTracedPoints) {
  WriteSquare("VekAR1.TMP", 0, 0, 10);
  WriteLayer({});
  // A 20 by 20 area is too small to raise the computing distance, which stays 1.05 for a wanted
  // distance of 1.
  LayoutArea = {{1, 0, 0}, {5, 20, 20}};
  ASSERT_TRUE(CompensateSelectionUnjoined(1.0f)) << ErrorCode;
  const std::vector<TVectorRecord> layer = ReadLayer();
  ASSERT_GE(layer.size(), 5u);
  for (size_t i = 0; i < layer.size(); ++i) {
    const TVectorRecord r = layer[i];
    const float x = r.x, y = r.y, z = r.z;
    EXPECT_TRUE(r.type == 10 || r.type == 11);
    EXPECT_EQ(z, 0.0f);
      // dx and dy tell how far the point lies outside the square, 0 within its span. Outside, d is
      // the distance to the square: (-1, 5) gives 1. Inside, it is the distance to the nearest
      // side: (5, 2) gives 2. Points on either side of the outline are thus measured alike.
      const double dx = std::max({0.0 - x, 0.0, x - 10.0}), dy = std::max({0.0 - y, 0.0, y - 10.0});
    const double d = dx > 0 || dy > 0 ? std::hypot(dx, dy) : std::min({double(x), 10.0 - x, double(y), 10.0 - y});
    // Traced points lie between the wanted and the computing distance.
    EXPECT_GE(d, 0.99) << x << " " << y;
    EXPECT_LE(d, ComputeOffsetTolerance(LayoutArea, 1.0f) + 0.01) << x << " " << y;
    // A contour start may repeat the point before it, so just the type-10 points are compared.
    if (i > 0 && r.type == 10) {
      const float px = layer[i - 1].x, py = layer[i - 1].y;
      EXPECT_FALSE(std::fabs(px - x) <= 0.0001f && std::fabs(py - y) <= 0.0001f) << "repeat at " << i;
    }
  }
}

TEST_F(OffsetVariantsTest, CornerStopPathStopsShortOfNearPoints) {
  // With a stop distance of 1, the side from (10, 0) to the near corner (10, 10) ends at (10, 9),
  // and the path goes on to the next far point. A length of 1.005 would leave 0.005, too little to
  // write. In the last row the piece between two near points, (5, 0) and (9, 0), adds nothing
  // either.
  const struct {
    const char* what;
    std::vector<TOffsetRecord> chain;
    std::vector<std::vector<float>> expected;  // type, x, y
  } cases[] = {
      {"near corner cut",
       {Chain(11, 0, 0, 1), Chain(10, 10, 0, 1), Chain(10, 10, 10, 0.01), Chain(10, 0, 10, 1), Chain(10, 0, 0, 1)},
       {{11, 0, 0}, {10, 10, 0}, {10, 10, 9}, {10, 0, 10}, {10, 0, 0}}},
      {"segment of 1.005 to a near point writes nothing",
       {Chain(11, 0, 0, 1), Chain(10, 5, 0, 1), Chain(10, 6.005, 0, 0.01), Chain(10, 6.005, 5, 1)},
       {{11, 0, 0}, {10, 5, 0}, {10, 6.005f, 5}}},
      {"near start begins at the first far point",
       {Chain(11, 0, 0, 0.01), Chain(10, 10, 0, 1), Chain(10, 10, 10, 1), Chain(10, 10, 10, 1)},
       {{11, 10, 0}, {10, 10, 10}}},
      {"first piece ending at a near point gets its start",
       {Chain(11, 0, 0, 1), Chain(10, 5, 0, 0.0), Chain(10, 9, 0, 0.02)},
       {{11, 0, 0}, {10, 4, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SaveOffsetRecordFile("CHAIN.TMP", c.chain));
    ASSERT_TRUE(WriteCornerStopPath("CHAIN.TMP", "STOPS.TMP", 1.0f, -1));
    const std::vector<TVectorRecord> out = ReadVectors("STOPS.TMP");
    // The size has to match before the loop, which indexes the expected points by the output's
    // count.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
      const float x = out[i].x, y = out[i].y;
      EXPECT_EQ(float(out[i].type), c.expected[i][0]) << i;
      EXPECT_NEAR(x, c.expected[i][1], 1e-5) << i;
      EXPECT_NEAR(y, c.expected[i][2], 1e-5) << i;
    }
  }
}

TEST_F(OffsetVariantsTest, CornerStopCommandAsksBeforeAppending) {
  WriteSquare("VekAR1.TMP", 0, 0, 10);
  WriteLayer({});
  // The script has no answer: the question counts as no.
  EXPECT_FALSE(CompensateWithCornerStops(1.0f));
  // Declining is not an error: the command returns false with the code still 0 and the layer still
  // empty.
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(ReadLayer().empty());
  const std::vector<std::string> lines = TranscriptLines();
  ASSERT_EQ(lines.size(), 1u);
  // The transcript is UTF-8, so the message text is converted from the Windows code page before it
  // is searched for.
  EXPECT_NE(lines[0].find(plat::wnd::Utf8FromWin(GetMessageText(44, -39))), std::string::npos) << lines[0];
  // The path goes to this file before the question is asked, so it exists even after a no.
  EXPECT_GE(ReadVectors("VekAR2.TMP").size(), 2u) << "the path was built";
}

TEST_F(OffsetVariantsTest, DepthPointsFollowTheValueScaledToOne) {
  // Values are divided by the largest, 0.5: 0.1 becomes 0.2 and 0.25 becomes 0.5. A type-11 record
  // gives two records, the start and a type-12 point on the same spot, and so does the end marker.
  // The point at 4.00005 is dropped as a repeat, which makes 2 + 1 + 0 + 1 + 1 + 2 = 7.
  ASSERT_TRUE(SaveOffsetRecordFile(
      "CHAIN.TMP", {Chain(11, 0, 0, 0.1), Chain(10, 4, 0, 0.5), Chain(10, 4.00005, 0, 0.4), Chain(12, 4, 3, 0.25),
                    Chain(10, 0, 0, 0.1), Chain(11, 0, 0, 0)}));
  double largest = 0;
  ASSERT_TRUE(WriteDepthPoints("CHAIN.TMP", "DEPTH.TMP", -1, largest));
  EXPECT_DOUBLE_EQ(largest, 0.5);
  const std::vector<TVectorRecord> out = ReadVectors("DEPTH.TMP");
  const float expected[][4] = {{11, 0, 0, 0.2f}, {12, 0, 0, 0.2f}, {12, 4, 0, 1.0f}, {12, 4, 3, 0.5f},
                               {12, 0, 0, 0.2f}, {11, 0, 0, 0.0f}, {12, 0, 0, 0.0f}};
  ASSERT_EQ(out.size(), 7u);
  for (size_t i = 0; i < out.size(); ++i) {
    const float x = out[i].x, y = out[i].y, z = out[i].z;
    EXPECT_EQ(float(out[i].type), expected[i][0]) << i;
    EXPECT_EQ(x, expected[i][1]) << i;
    EXPECT_EQ(y, expected[i][2]) << i;
    EXPECT_NEAR(z, expected[i][3], 1e-6) << i;
  }
}

TEST_F(OffsetVariantsTest, DepthEngravingReplacesTheSelection) {
  WriteSquare("VekAR1.TMP", 0, 0, 10);
  WriteLayer({});
  LayoutArea = {{1, 0, 0}, {5, 20, 20}};
  // Marks the store as holding the square written above; the flag must still be 1 afterwards,
  // because the depth points take the square's place there.
  StoreHoldsData = 1;
  EngraveDepthFromOffset(1, 2.0f, 3.1415927f);
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ReadLayer().size(), 5u) << "the marked square is back in the layer";
  const std::vector<TVectorRecord> store = ReadVectors("VekAR1.TMP");
  ASSERT_GE(store.size(), 5u);
  EXPECT_EQ(store[0].type, 11);
  float deepest = 0;
  for (const TVectorRecord& r : store) {
    const float z = r.z;
    EXPECT_TRUE(r.type == 11 || r.type == 12);
    EXPECT_GE(z, 0.0f);
    EXPECT_LE(z, 1.0f + 1e-5f);
    deepest = std::max(deepest, z);
  }
  // Rules out a path whose depths are all 0, which the range checks in the loop would accept.
  EXPECT_GT(deepest, 0.0f);
  // A width below the least does nothing.
  const std::vector<TVectorRecord> before = ReadVectors("VekAR1.TMP");
  EngraveDepthFromOffset(1, 0.0009f, 3.1415927f);
  EXPECT_EQ(ReadVectors("VekAR1.TMP").size(), before.size());
  EXPECT_TRUE(TranscriptLines().empty());
}

}  // namespace

}  // namespace offset_variants_test
