// Arc fitting: point chains become arcs within the tolerance.
#include "cad/arc_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "support/param_image.h"
#include "support/work_folder.h"
#include "tests/ui/ui_screen.h"

namespace arc_fitting_test {

namespace {

using TRecs = std::vector<TVectorRecord>;
// The output unpacked, so that checks can bind its fields.
struct TOut {
  uint8_t type;
  double x, y, z;
};
using TOuts = std::vector<TOut>;

TVectorRecord P(uint8_t type, double x, double y, double z = 0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

// A contour start and n points along an arc about (cx, cy), ccw from a0.
TRecs ArcChain(double cx, double cy, double r, double a0, double sweep, int n, bool closeStart = false) {
  TRecs recs{P(kRecContourStart, cx + r * std::cos(a0), cy + r * std::sin(a0))};
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    recs.push_back(P(kRecLinePoint, cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  if (closeStart) recs.back() = P(kRecLinePoint, recs.front().x, recs.front().y);
  return recs;
}

TOuts Fit(const TRecs& in, int mode, double largestSweep = 2 * kPi, double tolerance = 0.01,
          double largestRadius = 10000, const TArcFeedSettings* feeds = nullptr) {
  TArcFeedSettings none{};
  TRecs out;
  FitArcsInRecords(in.data(), int32_t(in.size()), out, mode, largestSweep, tolerance, largestRadius,
                   feeds ? *feeds : none);
  TOuts result;
  for (const TVectorRecord& r : out) result.push_back(TOut{r.type, r.x, r.y, r.z});
  return result;
}

int CountType(const TOuts& recs, uint8_t type) {
  int n = 0;
  for (const auto& r : recs) n += r.type == type;
  return n;
}

class ArcFittingTest : public ::testing::Test {
 protected:
  void SetUp() override { ErrorCode = 0; }
  torvtest::TWorkFolder work_;
};

// Walks the output as a pen would and checks every arc record: it starts at
// the current point and its end lies within `slack` of the point after it.
void ExpectArcsJoinTheirEndPoints(const TOuts& out, double slack) {
  double x = 0, y = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const TOut& r = out[i];
    if (r.type == kRecArc) {
      const double cx = x - r.x * std::cos(r.y), cy = y - r.x * std::sin(r.y);
      const double ex = cx + r.x * std::cos(r.y + r.z), ey = cy + r.x * std::sin(r.y + r.z);
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ(out[i + 1].type, kRecLinePoint) << i;
      EXPECT_NEAR(ex, out[i + 1].x, slack) << i;
      EXPECT_NEAR(ey, out[i + 1].y, slack) << i;
    } else if (r.type == kRecLinePoint || r.type == kRecContourStart) {
      x = r.x;
      y = r.y;
    }
  }
}

// A closed circle: a window ends once the chain turns back toward its start,
// so at least two arcs come out, each followed by its end point. (72 points:
// the chords of 36 points sag 0.038 mm, beyond the midpoint test at 0.01.)
TEST_F(ArcFittingTest, ClosedCircleGivesSeveralArcsEachFollowedByItsEnd) {
  const TRecs in = ArcChain(5, 5, 10, 0, 2 * kPi, 72, true);
  const TOuts out = Fit(in, 0);
  EXPECT_GE(CountType(out, kRecArc), 2);
  ExpectArcsJoinTheirEndPoints(out, 0.01);
  double total = 0;
  for (const auto& r : out)
    if (r.type == kRecArc) {
      EXPECT_NEAR(r.x, 10.0, 0.01);
      EXPECT_GT(r.z, 0.0);  // counter-clockwise
      total += r.z;
    }
  EXPECT_GT(total, 2 * kPi * 0.75);  // the circle is mostly arcs
  EXPECT_EQ(float(out.back().x), float(in.back().x));
  EXPECT_EQ(float(out.back().y), float(in.back().y));
}

// Sharp corners and straight lines stay points; nothing is lost.
// An error code left by earlier work (a menu closed with Esc sets 1) does
// not cut the fitting short at its first Esc check: every point comes out.
TEST_F(ArcFittingTest, AnEarlierErrorCodeDoesNotStopTheFitting) {
  TRecs zigzag{P(kRecContourStart, 0, 0)};
  for (int i = 1; i <= 1000; ++i) zigzag.push_back(P(kRecLinePoint, i, i % 2 == 0 ? 0 : 5));
  ErrorCode = 1;
  const TOuts out = Fit(zigzag, 1);
  EXPECT_EQ(ErrorCode, 1) << "the caller's code stays";
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(CountType(out, kRecLinePoint), 1000);
  EXPECT_EQ(out.back().x, 1000.0);
}

TEST_F(ArcFittingTest, CornersAndStraightRunsStayPoints) {
  struct TCase {
    const char* name;
    TRecs in;
  };
  TRecs square{P(kRecContourStart, 0, 0)};
  for (int side = 0; side < 4; ++side)
    for (int i = 1; i <= 5; ++i) {
      const double t = i / 5.0 * 10;
      const double x[] = {t, 10, 10 - t, 0}, y[] = {0, t, 10, 10 - t};
      square.push_back(P(kRecLinePoint, x[side], y[side]));
    }
  const TCase cases[] = {
      {"square", square},
      {"three collinear", {P(kRecContourStart, 0, 0), P(kRecLinePoint, 1, 1), P(kRecLinePoint, 2, 2)}},
  };
  for (const TCase& c : cases) {
    const TOuts out = Fit(c.in, 0);
    EXPECT_EQ(CountType(out, kRecArc), 0) << c.name;
    for (const auto& corner : {P(0, 10, 0), P(0, 10, 10), P(0, 0, 10), P(0, 2, 2)}) {
      bool found = false;
      for (const auto& r : c.in) found |= r.x == corner.x && r.y == corner.y;
      if (!found) continue;
      bool kept = false;
      for (const auto& r : out) kept |= r.x == corner.x && r.y == corner.y;
      EXPECT_TRUE(kept) << c.name << " " << corner.x << "," << corner.y;
    }
  }
}

// Form 1 splits a half circle at the largest sweep: two centre records with
// the point between them; form 2 gives one centre record with the sweep.
TEST_F(ArcFittingTest, CentreFormsSplitAtTheLargestSweep) {
  const TRecs in = ArcChain(0, 0, 20, 0, kPi, 60);
  const TOuts split = Fit(in, 1, kPi / 2);
  ASSERT_EQ(CountType(split, kRecArcCentre), 2);
  size_t first = 0;
  while (split[first].type != kRecArcCentre) ++first;
  EXPECT_NEAR(split[first].x, 0, 0.01);
  EXPECT_NEAR(split[first].y, 0, 0.01);
  EXPECT_EQ(float(split[first].z), 1.0f);
  ASSERT_EQ(split[first + 1].type, kRecLinePoint);
  EXPECT_NEAR(split[first + 1].x, 0, 0.01);  // the quarter point (0, 20)
  EXPECT_NEAR(split[first + 1].y, 20, 0.01);
  EXPECT_EQ(split[first + 2].type, kRecArcCentre);
  EXPECT_EQ(float(split[first + 3].x), float(in.back().x));

  const TOuts whole = Fit(in, 2);
  ASSERT_EQ(CountType(whole, kRecArcCentre), 1);
  for (const auto& r : whole) {
    if (r.type == kRecArcCentre) {
      EXPECT_NEAR(r.z, kPi, 0.01);
    }
  }

  // Clockwise: direction 0.
  const TOuts cw = Fit(ArcChain(0, 0, 20, kPi, -kPi, 60), 1, kPi / 2);
  for (const auto& r : cw) {
    if (r.type == kRecArcCentre) {
      EXPECT_EQ(r.z, 0.0);
    }
  }
}

// Form 7 gives points on the circle; 3D chains stay 3D.
TEST_F(ArcFittingTest, PolygonFormKeepsPointsOnTheCircle) {
  TRecs in = ArcChain(0, 0, 15, 0, kPi / 2, 12);
  for (size_t i = 1; i < in.size(); ++i) in[i] = P(kRec3DPoint, in[i].x, in[i].y, -2);
  const TOuts out = Fit(in, 7);
  EXPECT_GT(out.size(), 4u);
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, kRec3DPoint) << i;
    EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 15.0, 0.02) << i;
  }
}

// Feed records: off adds none; on puts the programmed feed before the first
// point; the feed form sets the window's feed from its radius.
TEST_F(ArcFittingTest, FeedRecords) {
  const TRecs in = ArcChain(0, 0, 30, 0, kPi / 2, 60);
  EXPECT_EQ(CountType(Fit(in, 0), kRecToolFeed), 0);

  TArcFeedSettings feeds{};
  feeds.baseFeed = 1000;
  for (int i = 0; i < 14; ++i) {
    feeds.radii[i] = float(10 * (i + 1));  // 10, 20, ... 140 mm
    feeds.percentages[i] = float(20 + 5 * i);
  }
  feeds.feedRecordsOn = 1;
  const TOuts withFeed = Fit(in, 0, 2 * kPi, 0.01, 10000, &feeds);
  // The first line point comes right after the programmed feed.
  size_t firstPoint = 1;
  while (firstPoint < withFeed.size() && withFeed[firstPoint].type != kRecLinePoint) ++firstPoint;
  ASSERT_LT(firstPoint, withFeed.size());
  EXPECT_EQ(withFeed[firstPoint - 1].type, kRecToolFeed);
  EXPECT_EQ(withFeed[firstPoint - 1].x, 1000.0);
  EXPECT_EQ(CountType(withFeed, kRecToolFeed), 1);

  // Radius 30: between R2 = 30 ... at R2 exactly: P2 = 30 percent.
  const TOuts byRadius = Fit(in, 8, 2 * kPi, 0.01, 10000, &feeds);
  bool found = false;
  for (const auto& r : byRadius)
    if (r.type == kRecToolFeed && std::fabs(r.x - 300.0) < 6.0) found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(CountType(byRadius, kRecArc), 0);
  // The feed form keeps every point.
  EXPECT_EQ(int(byRadius.size()) - CountType(byRadius, kRecToolFeed), int(in.size()));
}

// Esc during the fit of a file, confirmed with yes, leaves the target as it
// was (it may be the caller's own glyph or job) and says so by false and
// error code 1; the same fit run through replaces it.
TEST(ArcFittingFile, EscConfirmedLeavesTheTargetAsItWas) {
  uitest::TScreen screen;
  torvtest::TZeroedParamImage params;
  params.Install();
  const TRecs in = ArcChain(0, 0, 10, 0, 8 * kPi, 1000);
  const TRecs old = {P(kRecContourStart, 1, 2), P(kRecLinePoint, 3, 4)};
  auto write = [](const char* name, const TRecs& recs) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(recs.data()),
                                                std::streamsize(recs.size() * sizeof(TVectorRecord)));
  };
  write("JOB.TMP", in);
  write("FIT.TMP", old);
  uitest::Script(screen, "answer y\n");
  PushKeyCode(27);
  EXPECT_FALSE(FitArcsInVectorFile("JOB.TMP", "FIT.TMP", 0, 2 * kPi, 0.01, 10000));
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(screen.ReadFile("FIT.TMP"), std::string(reinterpret_cast<const char*>(old.data()), 2 * sizeof(TVectorRecord)));
  ErrorCode = 0;
  uitest::Script(screen, "");
  EXPECT_TRUE(FitArcsInVectorFile("JOB.TMP", "FIT.TMP", 0, 2 * kPi, 0.01, 10000));
  EXPECT_GT(screen.ReadFile("FIT.TMP").size(), 2 * sizeof(TVectorRecord));
  params.Restore();
}

// Headers pass unchanged and split the windows; empty input gives nothing.
TEST_F(ArcFittingTest, OtherRecordsPassAndEmptyInputGivesNothing) {
  TRecs in = ArcChain(0, 0, 10, 0, kPi / 2, 10);
  in.insert(in.begin(), P(kRecLayer, 3, 0));
  in.push_back(P(kRecToolFeed, 500, 2, 3));
  const TOuts out = Fit(in, 0);
  EXPECT_EQ(out.front().type, kRecLayer);
  EXPECT_EQ(out.back().type, kRecToolFeed);
  EXPECT_EQ(float(out.back().x), 500.0f);
  EXPECT_TRUE(Fit({}, 0).empty());
}

// The feeds the gradation writes for a chain that starts with the programmed
// feed record (x = programmed).
std::vector<double> GradedFeeds(const TRecs& chain, double programmed, const TArcFeedSettings& feeds) {
  TRecs in = chain;
  in.insert(in.begin(), P(kRecToolFeed, programmed, 2, 3));
  std::vector<double> result;
  for (const TOut& r : Fit(in, 8, 2 * kPi, 0.1, 10000, &feeds))
    if (r.type == kRecToolFeed) result.push_back(r.x);
  return result;
}

// The gradation never stops the cutter nor adds feeds when switched off: the
// layer list stores the switch as 'J'/'N', and an unset base feed or table
// must not turn into F0. Above the last threshold the widest curves' share holds.
TEST_F(ArcFittingTest, FeedGradationSwitchAndUnsetValues) {
  const TRecs chain = ArcChain(0, 0, 30, 0, kPi / 2, 60);
  auto table = [](float base, uint8_t on, float radiusStep, float firstPercent, float percentStep) {
    TArcFeedSettings f{};
    f.baseFeed = base;
    f.feedRecordsOn = on;
    for (int i = 0; i < 14; ++i) {
      f.radii[i] = radiusStep * float(i + 1);
      f.percentages[i] = firstPercent + percentStep * float(i);
    }
    return f;
  };
  struct TCase {
    const char* what;
    TArcFeedSettings feeds;
    std::vector<double> expected;  // every feed record written, the input's first
  } cases[] = {
      {"switch 'N' adds nothing", table(5, 'N', 10, 20, 5), {10}},
      {"switch 0 adds nothing", table(5, 0, 10, 20, 5), {10}},
      {"unset base feed limits nothing", table(0, 'J', 10, 100, 0), {10}},
      {"base feed NaN limits nothing", table(std::nanf(""), 'J', 10, 100, 0), {10}},
      // R13 = 14 mm, P13 = 75 %; base 100 below the programmed 1000 (P0 would give 10).
      {"radius above R13 takes P13", table(100, 'J', 1, 10, 5), {1000, 75}},
  };
  for (const TCase& c : cases) {
    const double programmed = c.expected.front();
    std::vector<double> got = GradedFeeds(chain, programmed, c.feeds);
    EXPECT_EQ(got, c.expected) << c.what;
  }

  // A table never filled in (radii and shares 0) still moves the cutter.
  TArcFeedSettings untouched{};
  untouched.baseFeed = 20;
  untouched.feedRecordsOn = 'J';
  for (double feed : GradedFeeds(chain, 10, untouched)) EXPECT_GT(feed, 0.0);
}

// A fresh parameter file with the gradation switched on runs every curve,
// the tightest compensation corners included, at the tool's full feed.
TEST_F(ArcFittingTest, FreshGradationSettingsKeepTheFullFeed) {
  torvtest::TZeroedParamImage image;
  image.Install();
  FillParamDefaults();
  TArcFeedSettings feeds{};
  GetParamBlock(kArcFeedBlock, &feeds, sizeof feeds);
  image.Restore();
  EXPECT_FALSE(ArcFeedRecordsOn(feeds.feedRecordsOn)) << "off until the user switches it on";
  for (int i = 1; i < 14; ++i) EXPECT_LT(feeds.radii[i - 1], feeds.radii[i]) << "the table's fixed labels ascend";
  feeds.feedRecordsOn = 'J';
  for (double radius : {0.5, 1.5, 30.0, 2000.0}) {
    for (double programmed : {2.5, 10.0, 20.0}) {
      const std::vector<double> got = GradedFeeds(ArcChain(0, 0, radius, 0, kPi / 2, 40), programmed, feeds);
      ASSERT_FALSE(got.empty());
      for (double feed : got) EXPECT_FLOAT_EQ(feed, programmed) << "radius " << radius;
    }
  }
}

// Every record the pen meets lies on the circle of radius 10 about the
// origin: points, and the centres of arc records taken from the pen's place.
void ExpectPenStaysOnTheCircle(const TOuts& out, const char* name) {
  double x = 0, y = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const TOut& r = out[i];
    if (r.type == kRecArc) {
      const double cx = x - r.x * std::cos(r.y), cy = y - r.x * std::sin(r.y);
      EXPECT_NEAR(cx, 0.0, 0.05) << name << " arc " << i;
      EXPECT_NEAR(cy, 0.0, 0.05) << name << " arc " << i;
      EXPECT_NEAR(r.x, 10.0, 0.05) << name << " arc " << i;
      x = cx + r.x * std::cos(r.y + r.z);
      y = cy + r.x * std::sin(r.y + r.z);
    } else if (r.type == kRecArcCentre) {
      EXPECT_NEAR(std::hypot(r.x, r.y), 0.0, 0.05) << name << " centre " << i;
    } else if (r.type == kRecLinePoint || r.type == kRecContourStart) {
      EXPECT_NEAR(std::hypot(r.x, r.y), 10.0, 0.05) << name << " point " << i;
      x = r.x;
      y = r.y;
    }
  }
}

// A record that carries no point (an arc, a centre, a feed change) inside a
// chain: the points after it are fitted from the pen's place, never from the
// record's own numbers (a radius and an angle, a centre, a feed).
TEST_F(ArcFittingTest, PointsAfterACurveOrFeedRecordFitFromThePensPlace) {
  auto on = [](double a) { return P(kRecLinePoint, 10 * std::cos(a), 10 * std::sin(a)); };
  auto chain = [&](TRecs recs, double from, double to) {
    for (int i = 0; i <= 60; ++i) recs.push_back(on(from + (to - from) * i / 60));
    return recs;
  };
  const TVectorRecord start = P(kRecContourStart, 10, 0);
  TRecs withFeed = chain({start}, 0.05, kPi / 4);
  withFeed.push_back(P(kRecToolFeed, 500, 2, 3));
  const struct {
    const char* name;
    TRecs in;
    int fittedArcs;  // at least this many arcs besides those of the input
  } cases[] = {
      {"arc record", chain({start, P(kRecArc, 10, 0, kPi / 4)}, kPi / 4 + 0.05, 0.9 * kPi), 1},
      {"centre record", chain({start, P(kRecArcCentre, 0, 0, 1), on(kPi / 4)}, kPi / 4 + 0.05, 0.9 * kPi), 1},
      {"feed record", chain(withFeed, kPi / 4 + 0.05, 0.9 * kPi), 2},
  };
  for (const auto& c : cases) {
    const TOuts out = Fit(c.in, 0);
    EXPECT_GE(CountType(out, kRecArc), CountType(Fit(c.in, 3), kRecArc) + c.fittedArcs) << c.name;
    ExpectPenStaysOnTheCircle(out, c.name);
  }
}

}  // namespace

}  // namespace arc_fitting_test
