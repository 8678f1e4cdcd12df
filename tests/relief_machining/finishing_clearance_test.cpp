// The finishing ball keeps off every cell of the relief, between grid nodes
// too. Two reliefs whose walls rise within one cell (a bar with rounded top
// and straight ends, and vertical ridges 4 mm high) are finished with every
// strategy letter and direction, alone and after roughing; at every 3D
// point of the path the ball is measured against each cell within its
// radius (each cell taken as its node, as the compensation takes it) and
// the tip against the relief read bilinear between cells. Nothing of the
// engine is used for the measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ball_clearance_reference.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "relief/machining/relief_clearing.h"
#include "relief/machining/relief_draping.h"
#include "relief/machining/relief_layer_milling.h"
#include "relief_machining_support.h"

namespace finishing_clearance_test {

namespace {

using reliefmachiningtest::BallClearingRun;
using reliefmachiningtest::BallCutter;
using reliefmachiningtest::ReliefScreenTest;
constexpr size_t kHeader = 12;
constexpr int kCells = 201;
constexpr double kZUnit = 0.001;
constexpr float kBall = 0.5f;
// How far the ball's surface may stand inside a cell: float rounding.
constexpr double kInside = 0.002;

// A half cylinder of radius 8 mm along X from 10 to 40 mm at Y 25, standing
// 2 mm over the ground, its ends cut off straight.
double Bar(double x, double y) {
  const double r = 8.0, dy = y - 25.0;
  if (x < 10.0 || x > 40.0 || std::fabs(dy) >= r) return 0.0;
  return 2.0 + std::sqrt(r * r - dy * dy);
}

// Ridges 4 mm high with vertical sides: four along Y, 1.2 mm wide, and one
// along X across them.
double Ridges(double x, double y) {
  const bool inY = y >= 5 && y <= 45, inX = x >= 5 && x <= 45;
  for (double left : {9.9, 19.9, 29.9, 39.9})
    if (inY && x >= left && x <= left + 1.2) return 4.0;
  if (inX && y >= 24.9 && y <= 26.1) return 4.0;
  return 0.0;
}

using ballclearanceref::TMiss;

class FinishingClearance : public ReliefScreenTest {
 protected:
  void TearDown() override {
    ClearingZeroPlaneFlag = false;
    ReliefScreenTest::TearDown();
  }
  // The relief on kCells x kCells cells of the step (mm), 16-bit cells of
  // 0.001 mm or float cells.
  void MakeRelief(const std::function<double(double, double)>& height, double step, bool isFloat = false) {
    step_ = step;
    heights_.assign(size_t(kCells) * kCells, 0);
    std::vector<int16_t> cells(heights_.size());
    std::vector<float> floats(heights_.size());
    int16_t top = 0;
    top_ = 0;
    for (int r = 0; r < kCells; ++r)
      for (int c = 0; c < kCells; ++c) {
        const size_t at = size_t(r) * kCells + size_t(c);
        const double v = height(c * step_, (kCells - 1 - r) * step_);
        cells[at] = int16_t(std::lround(v / kZUnit));
        floats[at] = float(v);
        heights_[at] = isFloat ? double(floats[at]) : cells[at] * kZUnit;
        top = std::max(top, cells[at]);
        top_ = std::max(top_, heights_[at]);
      }
    TReliefHeader h;
    if (isFloat) {
      BuildFloatReliefHeader(h, kCells, kCells, float(step_), float(step_), 0, 0, "fixture");
      h.lowestHeight = 0;
      h.highestHeight = float(top_);
    } else {
      BuildReliefHeader(h, kCells, kCells, 0, top, float(step_), float(step_), float(kZUnit), 0, 0, 0, "fixture");
    }
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    if (isFloat) bytes.append(reinterpret_cast<const char*>(floats.data()), floats.size() * 4);
    else bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
    Put("RELAR0.TMR", bytes);
    const std::vector<TVectorRecord> box = {{kRecContourStart, 6, 4, 0}, {kRecLinePoint, 44, 4, 0},
                                            {kRecLinePoint, 44, 46, 0},  {kRecLinePoint, 6, 46, 0},
                                            {kRecLinePoint, 6, 4, 0}};
    Put(kBoundaryContoursName, reliefmachiningtest::RecordBytes(box));
  }
  // The ball of radius kBall with its tip at each 3D point of the finishing
  // path layer: how far it stands inside the cells within its radius, and
  // how far its tip lies below the relief read bilinear.
  void Measure(TMiss& cells, TMiss& surface) const {
    const std::vector<TVectorRecord> r = ReadAllVectorRecords(
        (screen_->Dir() / ("PLayer" + std::to_string(kSlotPathLayers[kFinishingSlot]) + ".TMP")).string());
    const ballclearanceref::TReliefHeights relief{&heights_, kCells, step_, top_};
    points_ = ballclearanceref::MeasureBallClearance(r, kHeader, relief, kBall, kInside, cells, surface);
  }
  // Every letter (or those given) and direction, after roughing (one
  // layer) and alone (two layers and the outline pass), or the one of
  // these given.
  void FinishEveryWay(const char* relief, bool smoothing = false, std::string letters = "",
                      std::vector<bool> ways = {false, true}) {
    const std::string name = (screen_->Dir() / "RELAR0.TMR").string();
    if (letters.empty()) letters = std::string(kRegionStrategyLetters) + kContourStrategyLetters;
    for (bool alone : ways)
      for (char direction : {'A', 'I'})
        for (char letter : letters) {
          SCOPED_TRACE(std::string(relief) + " " + letter + direction + (alone ? " alone" : ""));
          QuietFileError = 0;
          ErrorCode = 0;
          const TClearingRun run = BallClearingRun(letter, direction, kBall, alone ? 2 : 1);
          ASSERT_EQ(RunFinishingPass(name, kBoundaryContoursName, BallCutter(kBall), run, 30, alone,
                                     kLayerMillingMethod, false, smoothing),
                    0);
          TMiss cells, surface;
          Measure(cells, surface);
          EXPECT_GT(points_, 0);
          EXPECT_EQ(cells.count, 0) << "the ball " << cells.worst << " mm inside a cell at " << cells.x << " "
                                    << cells.y << " (" << points_ << " points)";
          EXPECT_EQ(surface.count, 0) << "the tip " << surface.worst << " mm below the relief at " << surface.x
                                      << " " << surface.y;
        }
  }
  double step_ = 0.25, top_ = 0;
  std::vector<double> heights_;  // mm, as the cells hold them
  mutable int points_ = 0;
};

// Cells of half the ball's radius and of the ball's radius, finished after
// roughing and alone: one case each, as for the ridges below.
struct TBarCells {
  const char* name;
  double step;
  bool alone;
};

class FinishingClearanceBar : public FinishingClearance, public ::testing::WithParamInterface<TBarCells> {};

TEST_P(FinishingClearanceBar, TheBallKeepsOffTheBarsWalls) {
  MakeRelief(Bar, GetParam().step);
  FinishEveryWay(GetParam().name, false, "", {GetParam().alone});
}

INSTANTIATE_TEST_SUITE_P(Cells, FinishingClearanceBar,
                         ::testing::Values(TBarCells{"bar", 0.25, false}, TBarCells{"bar", 0.25, true},
                                           TBarCells{"bar, 0.5 mm cells", 0.5, false},
                                           TBarCells{"bar, 0.5 mm cells", 0.5, true}),
                         [](const ::testing::TestParamInfo<TBarCells>& info) {
                           const TBarCells& c = info.param;
                           return std::string(c.step < 0.5 ? "Quarter" : "Half") + (c.alone ? "Alone" : "AfterRoughing");
                         });

// The ridges' cells, one case each: every strategy over them takes long
// enough under the sanitizers that one case for all would hold a shard.
struct TRidgeCells {
  const char* name;
  double step;
  bool isFloat;
};

class FinishingClearanceRidges : public FinishingClearance, public ::testing::WithParamInterface<TRidgeCells> {};

TEST_P(FinishingClearanceRidges, TheBallKeepsOffVerticalRidges) {
  MakeRelief(Ridges, GetParam().step, GetParam().isFloat);
  FinishEveryWay(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cells, FinishingClearanceRidges,
                         ::testing::Values(TRidgeCells{"ridges", 0.25, false},
                                           TRidgeCells{"ridges, 0.5 mm cells", 0.5, false},
                                           TRidgeCells{"ridges, float cells", 0.25, true}),
                         [](const ::testing::TestParamInfo<TRidgeCells>& info) {
                           const TRidgeCells& c = info.param;
                           return std::string(c.isFloat ? "Float" : "Int16") + (c.step < 0.5 ? "Quarter" : "Half");
                         });

// The smoothed compensated relief lies lower over ridges and edges than
// the tool needs: the clearance keeps the ball off the cells there too.
TEST_F(FinishingClearance, SmoothingDoesNotLowerTheBallIntoTheCells) {
  MakeRelief(Bar, 0.25);
  FinishEveryWay("bar, smoothed", true, "RKBC");
}

}  // namespace

}  // namespace finishing_clearance_test
