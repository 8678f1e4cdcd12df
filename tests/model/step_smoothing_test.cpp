// Smoothing of stair-step contours traced from netpbm bitmaps: corners kept,
// steps turned into curves, areas against potrace's, and the stops.
#include "model/step_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "frame/messages.h"
#include "model/model_hooks.h"
#include "support/data_file_folder.h"
#include "support/pixel_outlines.h"

namespace step_smoothing_test {

namespace {

using torvtest::TBitmap;

constexpr double kStep = 0.1;  // mm per pixel: 254 dpi

class StepSmoothingTest : public torvtest::DataFileFolderTest {
 protected:
  void TearDown() override {
    ModelUiDoor.checkEscape = savedEscape_;
    DataFileFolderTest::TearDown();
  }
  TBitmap Bitmap(const std::string& pipeline) {
    TBitmap b;
    EXPECT_TRUE(torvtest::MakeNetpbmBitmap(pipeline, Host("in.pbm"))) << pipeline;
    EXPECT_TRUE(torvtest::ReadPbm(Host("in.pbm"), b)) << pipeline;
    return b;
  }
  std::vector<TVectorRecord> Smooth(const std::vector<TVectorRecord>& in, int mode,
                                    TStepSmoothingResult expected = kStepSmoothingDone) {
    WriteVectors("SRC.TMP", in);
    EXPECT_EQ(SmoothStaircaseContours("SRC.TMP", "OUT.TMP", mode, 2, kStep), expected) << "mode " << mode;
    return ReadVectors("OUT.TMP");
  }
  bool Shown(int16_t number) const { return Transcript().find(MessageNumberText(number)) != std::string::npos; }

  uint8_t (*savedEscape_)() = ModelUiDoor.checkEscape;
};

TVectorRecord Rec(uint8_t type, double x, double y, double z = 0.0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

int Contours(const std::vector<TVectorRecord>& r) {
  int n = 0;
  for (const TVectorRecord& q : r) n += q.type == kRecContourStart;
  return n;
}

// The largest turn (degrees) between successive segments of a closed
// contour, the closing point included.
double LargestTurn(const std::vector<TVectorRecord>& r) {
  std::vector<std::pair<double, double>> p;
  for (const TVectorRecord& q : r) p.push_back({double(q.x), double(q.y)});
  p.pop_back();  // the closing point repeats the start
  double largest = 0;
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = p[(i + n - 1) % n];
    const auto& b = p[i];
    const auto& c = p[(i + 1) % n];
    const double a1 = std::atan2(b.second - a.second, b.first - a.first);
    const double a2 = std::atan2(c.second - b.second, c.first - b.first);
    double turn = std::fabs(std::remainder(a2 - a1, 2 * std::numbers::pi));
    largest = std::max(largest, turn * 180 / std::numbers::pi);
  }
  return largest;
}

// The smoothed area of the bitmap agrees with potrace's within one pixel
// width times the outline's length.
void ExpectPotraceArea(const TBitmap& bitmap, const std::vector<TVectorRecord>& out, int mode) {
  double area = 0, length = 0;
  torvtest::MeasureContours(out, area, length);
  const double reference = torvtest::PotraceArea(bitmap) * kStep * kStep;
  ASSERT_GT(reference, 0.0);
  EXPECT_NEAR(area, reference, kStep * length) << "mode " << mode;
}

TEST_F(StepSmoothingTest, ATracedSquareKeepsItsFourCornersAndStraightSides) {
  const TBitmap square = Bitmap("pbmmake -black 100 100 | pnmpad -white -left 10 -right 10 -top 10 -bottom 10");
  ASSERT_EQ(square.width, 120);
  const std::vector<TVectorRecord> in = torvtest::TraceBitmapOutlines(square, kStep);
  for (int mode = 0; mode <= 3; ++mode) {
    const std::vector<TVectorRecord> out = Smooth(in, mode);
    ASSERT_EQ(Contours(out), 1) << mode;
    int corners = 0;
    for (const TVectorRecord& r : out) {
      const bool onX = std::fabs(r.x - 1) < 1e-4 || std::fabs(r.x - 11) < 1e-4;
      const bool onY = std::fabs(r.y - 1) < 1e-4 || std::fabs(r.y - 11) < 1e-4;
      EXPECT_TRUE(onX || onY) << "off the sides: " << r.x << " " << r.y << " mode " << mode;
      corners += onX && onY;
    }
    // Four corners, the start one twice (start and closing point).
    EXPECT_EQ(corners, 5) << mode;
    EXPECT_EQ(+out.front().x, +out.back().x);
    EXPECT_EQ(+out.front().y, +out.back().y);
    ExpectPotraceArea(square, out, mode);
  }
}

TEST_F(StepSmoothingTest, ATracedCircleBecomesASmoothChain) {
  // A disc of radius 100 / sqrt(2) pixels round (100, 100).
  const TBitmap disc = Bitmap("pgmramp -ellipse 200 200 | pgmtopbm -threshold -value 0.5 | pnminvert");
  ASSERT_EQ(disc.width, 200);
  const std::vector<TVectorRecord> in = torvtest::TraceBitmapOutlines(disc, kStep);
  ASSERT_EQ(Contours(in), 1);
  ASSERT_GT(LargestTurn(in), 80.0);  // the steps
  const double radius = 100 / std::sqrt(2.0) * kStep;
  for (int mode = 0; mode <= 3; ++mode) {
    const std::vector<TVectorRecord> out = Smooth(in, mode);
    ASSERT_EQ(Contours(out), 1) << mode;
    ASSERT_GT(out.size(), 40u) << mode;
    ExpectPotraceArea(disc, out, mode);
    // Mode 3 keeps a corner wherever two steps of two pixels meet at a
    // sharp turn; the others keep none here.
    if (mode == 3) continue;
    EXPECT_LT(LargestTurn(out), 45.0) << "a corner was kept, mode " << mode;
    for (const TVectorRecord& r : out)
      EXPECT_NEAR(std::hypot(r.x - 10.0, r.y - 10.0), radius, 1.5 * kStep) << "mode " << mode;
  }
}

TEST_F(StepSmoothingTest, AStairRunKeepsItsRealCornersOnly) {
  // A right triangle whose slanted side is a staircase of 2 x 1 pixel steps
  // (a slope of 1/2): the three real corners stay, the steps go.
  TBitmap b;
  b.width = 60;
  b.height = 30;
  b.black.assign(60 * 30, 0);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 60; ++c) b.black[size_t(r) * 60 + size_t(c)] = c < 2 * (r + 1);
  const std::vector<TVectorRecord> in = torvtest::TraceBitmapOutlines(b, kStep);
  ASSERT_EQ(Contours(in), 1);
  ASSERT_GT(in.size(), 50u);
  for (int mode = 1; mode <= 3; ++mode) {
    const std::vector<TVectorRecord> out = Smooth(in, mode);
    ASSERT_EQ(Contours(out), 1);
    // The right-angle corner of the triangle is written exactly.
    auto holds = [&](double x, double y) {
      for (const TVectorRecord& r : out)
        if (std::fabs(r.x - x) < 1e-4 && std::fabs(r.y - y) < 1e-4) return true;
      return false;
    };
    EXPECT_TRUE(holds(0, 0)) << mode;
    // The slanted side lies within a pixel of the line through the middle
    // of the steps, y = 3.05 - x / 2.
    for (const TVectorRecord& r : out) {
      if (r.x < 0.5 || r.x > 5.5 || r.y < 0.3) continue;
      EXPECT_NEAR(r.y, 3.05 - r.x / 2.0, kStep) << r.x << " mode " << mode;
    }
    ExpectPotraceArea(b, out, mode);
  }
}

TEST_F(StepSmoothingTest, StopsWithTheirMessagesKeepWhatWasDone) {
  const std::vector<TVectorRecord> good = {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 5), Rec(10, 0, 0)};
  // A 3D point in the second contour: the first one is written.
  std::vector<TVectorRecord> in = good;
  for (const TVectorRecord& r : {Rec(11, 10, 10), Rec(10, 12, 10), Rec(12, 12, 12, -1), Rec(10, 10, 10)})
    in.push_back(r);
  EXPECT_EQ(Contours(Smooth(in, 0, kStepSmoothingFailed)), 1);
  EXPECT_TRUE(Shown(kMsgSmooth3DPoint));
  // A 3D point before any start.
  in = good;
  in.insert(in.begin(), Rec(12, 12, 12, -1));
  EXPECT_EQ(Contours(Smooth(in, 0, kStepSmoothingFailed)), 0);
  // A line point before any start.
  Smooth({Rec(10, 1, 1), Rec(11, 0, 0), Rec(10, 5, 0)}, 0, kStepSmoothingFailed);
  EXPECT_TRUE(Shown(kMsgSmoothBadContour));
}

TEST_F(StepSmoothingTest, AContourOfTooManyPointsStops) {
  std::vector<TVectorRecord> in = {Rec(11, 0, 0)};
  for (int i = 1; i <= kSmoothMaxContourPoints; ++i) in.push_back(Rec(10, i * kStep, (i % 2) * kStep));
  Smooth(in, 0, kStepSmoothingFailed);
  EXPECT_TRUE(Transcript().find(MessageNumberText(kMsgSmoothBadContour) + " 3") != std::string::npos);
}

TEST_F(StepSmoothingTest, NumbersThatAreNoNumbersEndTheRunSilently) {
  const std::vector<TVectorRecord> in = {Rec(11, 0, 0), Rec(10, std::nan(""), 0), Rec(10, 5, 5)};
  Smooth(in, 0, kStepSmoothingNumeric);
  EXPECT_EQ(Transcript().find("msgbox"), std::string::npos);
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5)});
  EXPECT_EQ(SmoothStaircaseContours("SRC.TMP", "OUT.TMP", 0, 2, 0.0), kStepSmoothingNumeric);
  EXPECT_EQ(SmoothStaircaseContours("SRC.TMP", "OUT.TMP", 0, 2, std::numeric_limits<double>::infinity()),
            kStepSmoothingNumeric);
}

TEST_F(StepSmoothingTest, ShortContoursAreLeftOutAndEscEndsBetweenContours) {
  const std::vector<TVectorRecord> in = {Rec(11, 0, 0),   Rec(10, 5, 0),   Rec(10, 5, 5),  Rec(10, 0, 0),
                                         Rec(11, 20, 20), Rec(11, 30, 30), Rec(10, 35, 30), Rec(10, 35, 35),
                                         Rec(10, 30, 30)};
  WriteVectors("SRC.TMP", in);
  EXPECT_EQ(SmoothStaircaseContours("SRC.TMP", "OUT.TMP", 1, 2, kStep), kStepSmoothingDone);
  EXPECT_EQ(Contours(ReadVectors("OUT.TMP")), 2);  // the lone start is left out
  ModelUiDoor.checkEscape = []() -> uint8_t { return 1; };
  EXPECT_EQ(SmoothStaircaseContours("SRC.TMP", "OUT.TMP", 1, 2, kStep), kStepSmoothingAborted);
  EXPECT_EQ(Contours(ReadVectors("OUT.TMP")), 1);
}

}  // namespace

}  // namespace step_smoothing_test
