// The record forms of arcs, circles and ellipses against their line forms:
// the records of a record-form construction, turned back into line points by
// the curve conversion, run from the same start to the same end, in the same
// sense, on the same curve as what the line form writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/construction_screen.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "view/curves_to_lines.h"
#include "support/arc_sampler_settings.h"

namespace record_forms_test {

namespace {
using namespace cadtest;

// Distance of a point from the ellipse with centre (cx, cy) and radii rx, ry,
// measured along the ray from the centre (exact for circles, close enough
// for the gentle ellipses below).
double OffEllipse(const TVectorRecord& p, double cx, double cy, double rx, double ry) {
  const double dx = p.x - cx, dy = p.y - cy;
  const double t = std::atan2(dy / ry, dx / rx);
  return std::hypot(dx, dy) - std::hypot(rx * std::cos(t), ry * std::sin(t));
}

struct TRecordFormCase {
  int lineCode, recordCode;
  std::vector<TVectorRecord> before;  // the layer before the command
  std::string (*script)();
  double cx, cy, rx, ry;
  bool closed;
  double onCurve = 0.001;  // distance of every point from the curve
};

std::vector<TVectorRecord> RunOn(const TRecordFormCase& c, int code) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), c.before);
  screen.UseScript(c.script());
  screen.Run(code);
  std::vector<TVectorRecord> layer = screen.Layer();
  if (code == c.recordCode) {
    screen.Write("REC.LG1", layer);
    ConvertCurvesToLines("REC.LG1", "LINES.TMP", 7, 0);
    layer = screen.Read("LINES.TMP");
  }
  return layer;
}

// The arc settings of a new parameter file, kept for the test's time.
class RecordForms : public testing::Test {
 protected:
  void SetUp() override { arcs_.Set(20, kStartArcPointsPerRadian, 80.0f); }
  void TearDown() override { arcs_.Restore(); }

 private:
  TArcSamplerSettings arcs_;
};

TEST_F(RecordForms, ConvertedRecordsFollowTheLineForm) {
  const TRecordFormCase cases[] = {
      {100, 227, {}, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("10"); }, 0, 0, 10, 10, true},
      {97, 235, {}, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("20 10"); }, 10, 5, 10, 5, true},
      {96, 234, {}, [] { return TLineScreen::Typed("50 50") + TLineScreen::Typed("-8 4"); }, 50, 50, 8, 4, true},
      {101, 228, {}, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("0 20"); }, 0, 10, 10, 10, true},
      {125, 221, {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)},
       [] { return TLineScreen::Typed("10 0 90"); }, 0, 0, 10, 10, false},
      {126, 222, {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)},
       [] { return TLineScreen::Typed("10 0 -120"); }, 0, 0, 10, 10, false},
      {98, 219, {Rec(kRecContourStart, 50, 0), Rec(kRecLinePoint, 60, 10)},
       [] { return TLineScreen::Typed("70 20") + TLineScreen::Typed("80 10"); }, 70, 10, 10, 10, false,
       // The circle through three points is found to within 0.001 when its start and end lie level.
       0.002},
  };
  for (const TRecordFormCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "codes " << c.lineCode << " / " << c.recordCode);
    const std::vector<TVectorRecord> line = RunOn(c, c.lineCode);
    const std::vector<TVectorRecord> converted = RunOn(c, c.recordCode);
    const size_t skip = c.before.size();  // the records that were there before stay as they were
    ASSERT_GT(line.size(), skip + 2);
    ASSERT_GT(converted.size(), skip + 2);
    const std::vector<TVectorRecord> a(line.begin() + long(skip), line.end());
    const std::vector<TVectorRecord> b(converted.begin() + long(skip), converted.end());
    EXPECT_NEAR(a.front().x, b.front().x, 0.001);
    EXPECT_NEAR(a.front().y, b.front().y, 0.001);
    EXPECT_NEAR(a.back().x, b.back().x, 0.001);
    EXPECT_NEAR(a.back().y, b.back().y, 0.001);
    if (c.closed) {
      EXPECT_EQ(a.front().type, kRecContourStart);
      EXPECT_EQ(b.front().type, kRecContourStart);
      EXPECT_EQ(float(b.back().x), float(b.front().x));
      EXPECT_EQ(float(b.back().y), float(b.front().y));
    }
    for (const auto* pts : {&a, &b})
      for (size_t i = 0; i < pts->size(); ++i) {
        EXPECT_EQ((*pts)[i].type, i == 0 && c.closed ? kRecContourStart : kRecLinePoint) << i;
        EXPECT_LT(std::fabs(OffEllipse((*pts)[i], c.cx, c.cy, c.rx, c.ry)), c.onCurve) << i;
      }
    // The same sense and, within the chord error of either sampling, the same
    // area (an open arc closed by its chord).
    const double areaLine = SignedArea(a), areaConverted = SignedArea(b);
    EXPECT_GT(areaLine * areaConverted, 0.0);
    EXPECT_NEAR(areaConverted, areaLine, 0.02 * std::fabs(areaLine));
  }
}

}  // namespace

}  // namespace record_forms_test
