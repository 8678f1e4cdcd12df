// A relief file placed into a float relief held in memory: a cell 3 mm
// above the file's lowest height at scale (1, 1, 2) and base 5 gives
// 11 mm, cells at the lowest height leave the relief as it was, the
// base-height rule adds the lowest height x 2, a picture placed by its
// centre, a placement turned by 90 degrees covers the turned rectangle
// only, 16-bit and float files alike;
// files with lying headers or too few cells place nothing; the placement
// committed into "SRELAR0.TMR".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_insertion.h"
#include "replay_test_support.h"

namespace float_insertion_test {

namespace {

constexpr int kGridRows = 60, kGridCols = 60;
constexpr float kGridStep = 0.5f, kBefore = 0.25f;

// A float relief in memory of 0.5 mm cells from (0, 0), every cell 1 mm.
TReliefGrid Target() {
  TReliefGrid g;
  BuildFloatReliefHeader(g.header, kGridRows, kGridCols, kGridStep, kGridStep, 0, 0, "TARGET");
  g.rowsFloat.assign(kGridRows, std::vector<float>(kGridCols, kBefore));
  return g;
}

float CellAtWorld(const TReliefGrid& g, double x, double y) {
  return g.rowsFloat[size_t(std::lround(y / kGridStep))][size_t(std::lround(x / kGridStep))];
}

// A 5 x 5 file of 1 mm cells, all at 2 mm but its middle cell at 5 mm,
// as float or as 16-bit cells (Z unit 0.01).
std::string PeakFile(bool floatCells) {
  std::vector<float> heights(25, 2.0f);
  heights[12] = 5.0f;
  if (floatCells) {
    TReliefHeader h;
    BuildFloatReliefHeader(h, 5, 5, 1, 1, 0, 0, "PEAK");
    h.lowestHeight = 2;
    h.highestHeight = 5;
    return relieftest::Bytes(h, heights);
  }
  return replaytest::ReliefBytes([&](int r, int c) { return int16_t(std::lround(heights[size_t(5 * r + c)] * 100)); },
                                 0.01f, 5, 5);
}

class FloatInsertion : public replaytest::ReliefOperationWindow {
 protected:
  // The placement of the file's size box at position, scale and angle.
  TReliefGrid Place(const std::string& name, TVectorRecord position, TVectorRecord scale, double angle,
                    bool addLowest) {
    TReliefGrid g = Target();
    TVectorRecord low{}, high{};
    GetReliefFileSizeBox(name, low, high);
    InsertReliefFileAtPoint(g, position, scale, low, high, addLowest, name, angle);
    return g;
  }
};

TEST_F(FloatInsertion, APeakThreeMillimetresUpAtScaleTwoAndBaseFive) {
  const struct {
    bool floatCells, addLowest;
    float peak;
  } cases[] = {{true, false, 11}, {false, false, 11}, {true, true, 15}, {false, true, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.floatCells) + " " + std::to_string(c.addLowest));
    Put("PEAK.HRL", PeakFile(c.floatCells));
    const TReliefGrid g = Place("PEAK.HRL", {kRecLinePoint, 10, 10, 5}, {kRecLinePoint, 1, 1, 2}, 0, c.addLowest);
    EXPECT_NEAR(CellAtWorld(g, 12, 12), c.peak, 1e-4) << "the middle cell, (2, 2) in the file";
    EXPECT_NEAR(CellAtWorld(g, 12.5, 12), (c.peak + 5 + (c.addLowest ? 4 : 0)) / 2, 1e-4) << "half-way down";
    for (const double at : {10.5, 11.0, 13.0, 13.5})
      EXPECT_EQ(CellAtWorld(g, at, 10.5), kBefore) << at << ": the lowest height leaves the relief";
    EXPECT_EQ(CellAtWorld(g, 20, 20), kBefore) << "beside the placement";
  }
}

// A picture placed by its centre: the peak in the file's middle lands on
// the position, turned or not.
TEST_F(FloatInsertion, APicturePlacedByItsCentre) {
  Put("PEAK.HRL", PeakFile(true));
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox("PEAK.HRL", low, high);
  for (const double angle : {0.0, M_PI / 2, 0.3}) {
    SCOPED_TRACE(angle);
    TReliefGrid g = Target();
    PlaceReliefPictureFloat(g, {kRecLinePoint, 12, 12, 5}, {kRecLinePoint, 1, 1, 2}, low, high, false, "PEAK.HRL",
                            angle);
    EXPECT_NEAR(CellAtWorld(g, 12, 12), 11.0f, 1e-3);
    EXPECT_EQ(CellAtWorld(g, 16, 16), kBefore);
  }
}

// An insert 8 x 4 mm at 1 mm cells, every cell 1 mm above its lowest but
// one corner cell; turned by 90 degrees about (20, 10) it covers x 16..20,
// y 10..18 and nothing else.
TEST_F(FloatInsertion, ATurnedPlacementCoversTheTurnedRectangleOnly) {
  std::vector<float> heights(45, 3.0f);
  heights[0] = 2.0f;  // the lowest: the top-left corner cell
  TReliefHeader h;
  BuildFloatReliefHeader(h, 5, 9, 1, 1, 0, 0, "BAR");
  Put("BAR.HRL", relieftest::Bytes(h, heights));
  const TReliefGrid g = Place("BAR.HRL", {kRecLinePoint, 20, 10, 0}, {kRecLinePoint, 1, 1, 1}, M_PI / 2, false);
  int inside = 0;
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < kGridCols; ++c) {
      const double x = c * kGridStep, y = r * kGridStep;
      const double u = y - 10, v = 20 - x;  // the cell in the insert's frame
      const float cell = g.rowsFloat[size_t(r)][size_t(c)];
      if (u > 1.1 && u < 7.9 && v > 0.1 && v < 3.9) {
        EXPECT_NEAR(cell, 1.0f, 1e-4) << x << " " << y;
        ++inside;
      } else if (u < -0.1 || u > 8.1 || v < -0.1 || v > 4.1) {
        EXPECT_EQ(cell, kBefore) << x << " " << y << " lies outside the turned rectangle";
      }
    }
  EXPECT_GT(inside, 80);
}

// Files that cannot be read or lie about their size, and cells without a
// height or not numbers, place nothing.
TEST_F(FloatInsertion, FilesWithLyingHeadersOrNoHeightsPlaceNothing) {
  TReliefHeader big;
  BuildFloatReliefHeader(big, 5000, 5000, 1, 1, 0, 0, "BIG");
  TReliefHeader one;
  BuildFloatReliefHeader(one, 1, 4, 1, 1, 0, 0, "ONE");
  TReliefHeader five;
  BuildFloatReliefHeader(five, 5, 5, 1, 1, 0, 0, "FIVE");
  std::vector<float> holes(25, kNoHeightFloat);
  holes[12] = NAN;
  holes[6] = 1e30f;
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"more rows than the file holds", relieftest::Bytes(big, std::vector<float>(25, 3.0f)), false},
      {"one row", relieftest::Bytes(one, std::vector<float>{2, 3, 4, 5}), false},
      {"a header cut short", std::string(60, '\x01'), false},
      {"no heights, a NaN and one huge cell", relieftest::Bytes(five, holes), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("LIE.HRL", c.bytes);
    TFloatInsert insert;
    EXPECT_EQ(LoadFloatInsert("LIE.HRL", insert), c.loads);
    TReliefGrid g = Target();
    EXPECT_EQ(InsertReliefFileIntoRelief(g, {kRecLinePoint, 1, 1, 0}, {kRecLinePoint, 1, 1, 1}, 0, "LIE.HRL", false,
                                         false, {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 29, 29, 0}}),
              c.loads);
    EXPECT_EQ(g.rowsFloat, Target().rowsFloat);
  }
  TFloatInsert gone;
  EXPECT_FALSE(LoadFloatInsert("GONE.HRL", gone));
}

// The float road and the 16-bit road place the same 16-bit file (a dome of
// 0.01 mm units over a rim at its lowest height) within one Z unit of each
// other, moved, scaled and turned, with and without the lowest height
// added; both reliefs start at the base height the placement adds.
TEST_F(FloatInsertion, TheFloatAndThe16BitRoadsAgreeWithinOneZUnit) {
  constexpr float kZ = 0.01f;
  constexpr int kSide = 9;
  std::vector<int16_t> dome;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      const double d2 = (r - 4.0) * (r - 4.0) + (c - 3.0) * (c - 3.0);
      dome.push_back(int16_t(std::lround(200 + 300 * std::max(0.0, 1 - d2 / 12))));
    }
  TReliefHeader dh;
  BuildReliefHeader(dh, kSide, kSide, 200, 500, 1, 1, kZ, 0, 0, 0, "DOME");
  dh.lowestHeight = 2;  // the 16-bit road adds the header's lowest height
  Put("DOME.HRL", relieftest::Bytes(dh, dome));
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox("DOME.HRL", low, high);
  const struct {
    const char* what;
    TVectorRecord position, scale;
    double angle;
    bool addLowest;
  } cases[] = {
      {"moved", {kRecLinePoint, 10, 10, 0.5f}, {kRecLinePoint, 1, 1, 1}, 0, false},
      {"scaled and turned", {kRecLinePoint, 12, 8, 0}, {kRecLinePoint, 1.5f, 0.8f, 2}, 0.5, false},
      {"turned back, lowest added", {kRecLinePoint, 20, 20, 0.3f}, {kRecLinePoint, 1, 1.25f, 0.5f}, -2.3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double base = c.position.z + (c.addLowest ? 2.0 * c.scale.z : 0.0);
    TReliefGrid work;
    BuildReliefHeader(work.header, kGridRows, kGridCols, 0, 0, kGridStep, kGridStep, kZ, 0, 0, 0, "WORK");
    ASSERT_TRUE(AllocateRelief16Rows(work));
    FillRelief16(work, int16_t(std::lround(base / kZ)));
    std::vector<TVectorRecord> outline16;
    BuildReliefPlacementOutline(c.position, c.scale, low, high, c.angle, 0, {}, outline16);
    int rowIndex = 0;
    ASSERT_TRUE(InsertReliefIntoWorkBuffer(work, rowIndex, c.position, outline16.data(), false, false, c.addLowest,
                                           "DOME.HRL", c.scale, c.angle));
    TReliefGrid g = Target();
    for (std::vector<float>& row : g.rowsFloat) row.assign(row.size(), float(base));
    std::vector<TVectorRecord> outline;
    BuildInsertOutline(c.position, c.scale, low, high, c.angle, outline);
    ASSERT_TRUE(InsertReliefFileIntoRelief(g, c.position, c.scale, c.angle, "DOME.HRL", c.addLowest, false, outline));
    int raised = 0;
    for (int r = 0; r < kGridRows; ++r)
      for (int col = 0; col < kGridCols; ++col) {
        const double cell16 = work.rows16[size_t(r)][size_t(col)] * double(kZ);
        const double cellFloat = g.rowsFloat[size_t(r)][size_t(col)];
        EXPECT_NEAR(cellFloat, cell16, kZ * 1.001) << "row " << r << " column " << col;
        raised += cellFloat > base + 0.5 * c.scale.z;
      }
    EXPECT_GT(raised, 10) << "the dome was placed";
  }
}

// The placement committed into the float work relief by maximum.
TEST_F(FloatInsertion, APlacementIsCommittedIntoTheFloatWorkRelief) {
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  fh.lowestHeight = fh.highestHeight = 0.5f;
  Put("SRELAR0.TMR", relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.5f)));
  Put("PEAK.HRL", PeakFile(true));
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox("PEAK.HRL", low, high);
  const TVectorRecord position{kRecLinePoint, 10, 10, 5}, scale{kRecLinePoint, 1, 1, 2};
  std::vector<TVectorRecord> outline;
  BuildInsertOutline(position, scale, low, high, 0, outline);
  InsertFloatReliefPlacement(position, scale, kRelMax, outline, false, "PEAK.HRL", 0);
  ASSERT_EQ(ErrorCode, 0);
  const std::string bytes = Get("SRELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 4u * replaytest::kRows * replaytest::kCols);
  const auto at = [&](int x, int y) {
    float v = 0;
    std::memcpy(&v, bytes.data() + 128 + 4 * ((replaytest::kRows - 1 - y) * replaytest::kCols + x), 4);
    return v;
  };
  EXPECT_NEAR(at(12, 12), 11.0f, 1e-4);
  EXPECT_EQ(at(11, 11), 0.5f) << "the lowest height placed nothing";
  EXPECT_EQ(at(30, 20), 0.5f);
}

}  // namespace

}  // namespace float_insertion_test
