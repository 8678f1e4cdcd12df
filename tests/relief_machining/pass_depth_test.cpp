// No point of a relief milling pass lies below the relief as the pass's
// tool sees it. A bar with rounded top and steep ends on 201 x 201 cells is
// milled by a roughing ball and a finishing ball with every strategy letter
// the dialogs offer; every 3D point of the path layer is compared with the
// ball's compensated relief computed here by brute force on doubles (every
// cell within the ball's reach, no kernel of the engine), bilinear between
// cells as the drape samples it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "relief/machining/relief_clearing.h"
#include "relief/machining/relief_draping.h"
#include "relief/machining/relief_layer_milling.h"
#include "relief/machining/tool_compensation.h"
#include "relief_machining_support.h"

namespace pass_depth_test {

namespace {

using reliefmachiningtest::BallClearingRun;
using reliefmachiningtest::BallCutter;
using reliefmachiningtest::ReliefScreenTest;
constexpr size_t kHeader = 12;
constexpr int kCells = 201;
constexpr float kStep = 0.25f, kZUnit = 0.001f;
constexpr float kRoughBall = 1.5f, kFineBall = 0.5f;
// What the check allows beyond the pass's path tolerance: float rounding.
constexpr double kSlack = 0.002;

// The bar: a half cylinder of radius 8 mm along X from 10 to 40 mm at Y 25,
// standing 2 mm over the ground, its ends cut off straight.
double BarHeight(double x, double y) {
  const double r = 8.0, dy = y - 25.0;
  if (x < 10.0 || x > 40.0 || std::fabs(dy) >= r) return 0.0;
  return 2.0 + std::sqrt(r * r - dy * dy);
}

struct TFault {
  int count = 0;
  double worst = 0;
  float x = 0, y = 0;
};

class PassDepthTest : public ReliefScreenTest {
 protected:
  void SetUp() override {
    ReliefScreenTest::SetUp();
    TReliefHeader h;
    cells_.assign(size_t(kCells) * kCells, 0);
    int16_t top = 0;
    for (int r = 0; r < kCells; ++r)
      for (int c = 0; c < kCells; ++c) {
        const double x = c * double(kStep), y = (kCells - 1 - r) * double(kStep);
        const int16_t v = int16_t(std::lround(BarHeight(x, y) / kZUnit));
        cells_[size_t(r) * kCells + size_t(c)] = v;
        top = std::max(top, v);
      }
    BuildReliefHeader(h, kCells, kCells, 0, top, kStep, kStep, kZUnit, 0, 0, 0, "bar");
    header_ = h;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(reinterpret_cast<const char*>(cells_.data()), cells_.size() * 2);
    Put("RELAR0.TMR", bytes);
    // A rectangle round the bar as the boundary of the contour letters.
    const std::vector<TVectorRecord> box = {{kRecContourStart, 6, 14, 0}, {kRecLinePoint, 44, 14, 0},
                                            {kRecLinePoint, 44, 36, 0},   {kRecLinePoint, 6, 36, 0},
                                            {kRecLinePoint, 6, 14, 0}};
    Put(kBoundaryContoursName, reliefmachiningtest::RecordBytes(box));
  }
  void TearDown() override {
    ClearingZeroPlaneFlag = false;
    ReliefScreenTest::TearDown();
  }
  // Heights in mm of the relief compensated for a ball of radius ball
  // (tip 0): the highest tip position over each cell at which no point of
  // the ball lies below the relief's cells.
  std::vector<double> Compensated(double ball) const {
    const int reach = int(std::ceil(ball / kStep));
    std::vector<double> out(cells_.size());
    for (int r = 0; r < kCells; ++r)
      for (int c = 0; c < kCells; ++c) {
        double best = -1e9;
        for (int dr = -reach; dr <= reach; ++dr)
          for (int dc = -reach; dc <= reach; ++dc) {
            const int rr = r + dr, cc = c + dc;
            if (rr < 0 || rr >= kCells || cc < 0 || cc >= kCells) continue;
            const double d2 = (dr * dr + dc * dc) * double(kStep) * kStep;
            if (d2 > ball * ball) continue;
            const double lift = ball - std::sqrt(ball * ball - d2);
            best = std::max(best, cells_[size_t(rr) * kCells + size_t(cc)] * double(kZUnit) - lift);
          }
        out[size_t(r) * kCells + size_t(c)] = best;
      }
    return out;
  }
  // Bilinear between the four cells round (x, y); rows from the top.
  static double Under(const std::vector<double>& g, double x, double y) {
    const double u = std::clamp(x / kStep, 0.0, kCells - 1.0), w = std::clamp((kCells - 1) - y / kStep, 0.0, kCells - 1.0);
    const int c = std::min(int(u), kCells - 2), r = std::min(int(w), kCells - 2);
    const double fx = u - c, fy = w - r;
    auto at = [&](int rr, int cc) { return g[size_t(rr) * kCells + size_t(cc)]; };
    return at(r, c) * (1 - fx) * (1 - fy) + at(r, c + 1) * fx * (1 - fy) + at(r + 1, c) * (1 - fx) * fy +
           at(r + 1, c + 1) * fx * fy;
  }
  // The 3D points of path layer n that lie below the compensated relief
  // (raised by the allowance) by more than the tolerance; the depths count
  // from the relief's top.
  TFault Below(int layer, const std::vector<double>& comp, const TClearingRun& run) const {
    const std::vector<TVectorRecord> r =
        ReadAllVectorRecords((screen_->Dir() / ("PLayer" + std::to_string(layer) + ".TMP")).string());
    TFault f;
    const double top = header_.highestCell * double(kZUnit);
    for (size_t i = kHeader; i < r.size(); ++i) {
      if (r[i].type != kRec3DPoint) continue;
      const double tip = top - r[i].z;
      const double under = Under(comp, r[i].x, r[i].y) + run.allowance;
      const double miss = under - tip;
      if (miss > run.tolerance + kSlack) {
        ++f.count;
        if (miss > f.worst) {
          f.worst = miss;
          f.x = r[i].x;
          f.y = r[i].y;
        }
      }
    }
    points_ = int(r.size());
    return f;
  }
  std::string Relief() const { return (screen_->Dir() / "RELAR0.TMR").string(); }
  TReliefHeader header_{};
  std::vector<int16_t> cells_;
  mutable int points_ = 0;
};

std::string Letters() { return std::string(kRegionStrategyLetters) + kContourStrategyLetters; }
// The per-group clearing is the last tool's alone: as roughing letters
// they write the tool header only.
bool LastToolOnly(char letter) { return IsLetterInSet(letter, "GQqUu"); }

TEST_F(PassDepthTest, RoughingPointsStayOnTheRoughingBallsRelief) {
  const std::vector<double> comp = Compensated(kRoughBall);
  for (bool reduction : {false, true})
    for (char direction : {'A', 'I'})
      for (char letter : Letters()) {
        QuietFileError = 0;
        ErrorCode = 0;
        const TClearingRun run = BallClearingRun(letter, direction, kRoughBall, 2);
        ASSERT_EQ(RunRoughingPass(Relief(), kBoundaryContoursName, BallCutter(kRoughBall), run, 30, kLayerMillingMethod,
                                  false, reduction),
                  0)
            << letter;
        const TFault f = Below(kSlotPathLayers[kRoughingSlot], comp, run);
        EXPECT_EQ(f.count, 0) << letter << direction << (reduction ? " reduced" : "") << ": " << f.worst
                              << " mm below at " << f.x << " " << f.y << " of " << points_;
        if (!LastToolOnly(letter)) {
          EXPECT_GT(points_, int(kHeader)) << letter << direction;
        }
      }
}

// After roughing (one layer) and alone (its own two layers and the
// outline pass); the last tool drapes without allowance.
TEST_F(PassDepthTest, FinishingPointsStayOnTheFinishingBallsRelief) {
  const std::vector<double> comp = Compensated(kFineBall);
  for (bool alone : {false, true})
    for (char direction : {'A', 'I'})
      for (char letter : Letters()) {
        QuietFileError = 0;
        ErrorCode = 0;
        TClearingRun run = BallClearingRun(letter, direction, kFineBall, alone ? 2 : 1);
        ASSERT_EQ(RunFinishingPass(Relief(), kBoundaryContoursName, BallCutter(kFineBall), run, 30, alone,
                                   kLayerMillingMethod, false, false),
                  0)
            << letter;
        run.allowance = 0;
        const TFault f = Below(kSlotPathLayers[kFinishingSlot], comp, run);
        EXPECT_EQ(f.count, 0) << letter << direction << (alone ? " alone" : "") << ": " << f.worst
                              << " mm below at " << f.x << " " << f.y << " of " << points_;
        EXPECT_GT(points_, int(kHeader)) << letter << direction;
      }
}

}  // namespace

}  // namespace pass_depth_test
