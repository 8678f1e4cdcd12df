// The cross-section relief along paths: its property line, the crossing
// search through the cell grid against every pair, the height path (lifts
// over and under at crossings, in the middle, at a position, as steps,
// run-outs and their limits, the limits of the lift and of the events),
// the plain sweep it stamps outside the lifts, and failures shown without
// anything combined or kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <random>

#include "model/record_files.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/relief_along_path.h"
#include "relief/textures/cross_section_relief.h"
#include "relief/textures/height_paths.h"
#include "relief_textures/texture_test_support.h"

namespace cross_section_relief_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

constexpr double kH0 = 5;  // the centre height of the fixture's profile LIN.PLI

// A figure eight: (0,0) (10,10) (10,0) (0,10) (0,0); segments 1 and 3 cross
// at (5, 5).
const TRecs kEight = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 10), Rec(kRecLinePoint, 10, 0),
                      Rec(kRecLinePoint, 0, 10), Rec(kRecLinePoint, 0, 0)};
// A line crossed twice by a zigzag: segment 1 is crossed by segment 3 at
// (25, 0), then by segment 4 at (15, 0).
const TRecs kZigzag = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 30, 0), Rec(kRecLinePoint, 30, 5),
                       Rec(kRecLinePoint, 20, -5), Rec(kRecLinePoint, 10, 5)};
const TRecs kLine = {Rec(kRecContourStart, 5, 15), Rec(kRecLinePoint, 35, 15)};

TCrossSectionParams Params(int16_t form, int16_t order, int16_t ends = 0) {
  TCrossSectionParams p;
  p.crossForm = form;
  p.crossOrder = order;
  p.runOutEnds = ends;
  p.width = 4;
  p.innerWidth = 1;
  return p;
}

TRecs Build(TRecs contours, const TCrossSectionParams& p, int16_t* error = nullptr, double h0 = kH0) {
  TRecs path;
  const int16_t e = BuildCrossingHeightPath(contours, path, p, h0);
  if (error != nullptr) *error = e;
  return path;
}

bool Near(double a, double b, double tol = 1e-4) { return std::fabs(a - b) <= tol; }

// Every pair of a brute force, as the reference of the grid search.
std::vector<TPathEvent> AllPairs(const TRecs& r, bool over, bool alternate) {
  std::vector<TPathEvent> events;
  for (size_t i = 1; i + 2 < r.size(); ++i)
    for (size_t j = i + 2; j < r.size(); ++j) {
      if (IsHeightPathStart(r[i].type) || IsHeightPathStart(r[j].type)) continue;
      const double d1x = double(r[i].x) - r[i - 1].x, d1y = double(r[i].y) - r[i - 1].y;
      const double d2x = double(r[j - 1].x) - r[j].x, d2y = double(r[j - 1].y) - r[j].y;
      const double det = d1x * d2y - d1y * d2x;
      if (det == 0) continue;
      const double ex = double(r[j - 1].x) - r[i - 1].x, ey = double(r[j - 1].y) - r[i - 1].y;
      const double w = (ex * d2y - ey * d2x) / det, a = (d1x * ey - d1y * ex) / det;
      if (w < 0 || w > 1 || a < 0 || a > 1 || (w == 0 && a == 1)) continue;
      events.push_back({uint8_t(over ? 1 : 2), r[i - 1].z + w * std::hypot(d1x, d1y)});
      events.push_back({uint8_t(over ? 2 : 1), r[j - 1].z + a * std::hypot(d2x, d2y)});
      if (alternate) over = !over;
    }
  return events;
}

class CrossSection : public texturetest::TextureWindow {
 protected:
  int ChangedCells() const {
    const std::string a = Get("RELAR0.TMR"), b = Get("BEFORE.TMR");
    int n = 0;
    for (size_t i = 128; i + 1 < a.size() && i + 1 < b.size(); i += 2) n += a.compare(i, 2, b, i, 2) != 0;
    return n;
  }
};

TEST_F(CrossSection, PropertyLineReadsBackAndDefaultsWithoutIt) {
  PutRecords(kVectorStoreName, kLine);
  TCrossSectionParams p;
  p.profileName = "K.PLI";
  p.positionX = 12.5f;
  ASSERT_TRUE(WriteCrossSectionParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "RWEAVE \"K.PLI\" 2 5 1 12.5 0 1.7 20 1 15 5 3 0 1");
  Put(kPropertyStoreName, "#000001\r\nRWEAVE \"A B.PLI\" 3 129 2 1 2 2.5 8 0.5 4 0 1 0.25 5\r\n#000002\r\n");
  TCrossSectionParams r;
  ReadCrossSectionParams(1, r);
  EXPECT_EQ(r.profileName, "A B.PLI");
  EXPECT_EQ(r.crossForm, 3);
  EXPECT_EQ(r.crossProfile, 129);
  EXPECT_EQ(r.crossOrder, 2);
  EXPECT_EQ(r.positionX, 1);
  EXPECT_EQ(r.positionY, 2);
  EXPECT_EQ(r.heightFactor, 2.5f);
  EXPECT_EQ(r.width, 8);
  EXPECT_EQ(r.innerWidth, 0.5f);
  EXPECT_EQ(r.runOutLength, 4);
  EXPECT_EQ(r.runOutProfile, 0);
  EXPECT_EQ(r.runOutEnds, 1);
  EXPECT_EQ(r.lowerLimit, 0.25f);
  EXPECT_EQ(r.mode, 5);
  ReadCrossSectionParams(2, r);  // no line: the defaults
  EXPECT_EQ(r.crossForm, 2);
  EXPECT_EQ(r.crossOrder, 1);
  EXPECT_EQ(r.heightFactor, 1.7f);
  EXPECT_EQ(r.mode, 1);
}

TEST_F(CrossSection, GridSearchFindsTheCrossingsOfEveryPairInTheirOrder) {
  std::mt19937 random(141);
  std::uniform_real_distribution<float> coordinate(0, 50);
  for (int round = 0; round < 20; ++round) {
    TRecs r;
    const int n = 4 + int(random() % 300);
    for (int i = 0; i < n; ++i)
      r.push_back(Rec(i == 0 || random() % 40 == 0 ? kRecContourStart : kRecLinePoint, coordinate(random),
                      coordinate(random)));
    if (round % 4 == 0) r.push_back(r[1]), r.push_back(r[1]);  // coinciding segments
    bool several = false;
    AccumulatePathDistances(r, several);
    for (const bool alternate : {false, true}) {
      std::vector<TPathEvent> events;
      bool over = true;
      ASSERT_EQ(FindPathCrossings(r, events, over, alternate), 0);
      const std::vector<TPathEvent> expected = AllPairs(r, true, alternate);
      ASSERT_EQ(events.size(), expected.size()) << round;
      for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k].kind, expected[k].kind) << round << " " << k;
        EXPECT_NEAR(events[k].position, expected[k].position, 1e-6) << round << " " << k;
      }
    }
  }
}

TEST_F(CrossSection, PathsWithoutLiftAreThePlainSweep) {
  // No crossing: a straight line, a closed square (its closing point is no
  // crossing), any cross form -1; form 1 without a segment ending in a line
  // point.
  const TRecs square = texturetest::TRecs{Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                          Rec(kRecLinePoint, 10, 10), Rec(kRecLinePoint, 0, 10),
                                          Rec(kRecLinePoint, 0, 0)};
  const TRecs threeD = {Rec(kRecContourStart, 0, 0), Rec(kRec3DPoint, 10, 0), Rec(kRec3DPoint, 20, 0)};
  const struct {
    const char* what;
    TRecs contour;
    int16_t form;
  } cases[] = {
      {"line", kLine, 2}, {"square", square, 2}, {"square joined", square, 3}, {"eight, no lift", kEight, -1},
      {"no line point", threeD, 1},
  };
  for (const auto& c : cases) {
    int16_t error = -1;
    const TRecs path = Build(c.contour, Params(c.form, 2), &error);
    EXPECT_EQ(error, 0) << c.what;
    ASSERT_GE(path.size(), c.contour.size()) << c.what;
    for (const TVectorRecord& r : path) EXPECT_EQ(float(r.z), 0.0f) << c.what;
    EXPECT_EQ(float(path.back().x), float(c.contour.back().x)) << c.what;
    EXPECT_EQ(float(path.back().y), float(c.contour.back().y)) << c.what;
  }
}

TEST_F(CrossSection, FigureEightRunsOverAndUnderByTheOrder) {
  const double lift = 1.7 * kH0 - kH0;
  // order, the strand over: segment 1 (x = y) or segment 3 (x + y = 10).
  const struct {
    int16_t order;
    bool firstOver;
  } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}};
  for (const auto& c : cases) {
    const TRecs path = Build(kEight, Params(2, c.order));
    int over = 0, under = 0;
    for (const TVectorRecord& r : path) {
      if (!Near(std::fabs(r.z), lift)) continue;
      EXPECT_LE(std::hypot(r.x - 5.0, r.y - 5.0), 0.5 + 1e-4) << "the flat top is the inner width";
      const bool onFirst = Near(r.x, r.y);
      if (r.z > 0) {
        ++over;
        EXPECT_EQ(onFirst, c.firstOver) << c.order;
      } else {
        ++under;
        EXPECT_EQ(onFirst, !c.firstOver) << c.order;
      }
    }
    EXPECT_GE(over, 2) << c.order;
    EXPECT_GE(under, 2) << c.order;
    // The flanks: between 0 and the lift, nothing beyond.
    for (const TVectorRecord& r : path) EXPECT_LE(std::fabs(r.z), lift + 1e-4);
  }
}

TEST_F(CrossSection, TwoCrossingsAlternateOnlyWhenTheOrderSaysSo) {
  const double lift = 1.7 * kH0 - kH0;
  // The sign on the line (y = 0) at x = 15 and x = 25, and on the zigzag there.
  auto signAt = [&](const TRecs& path, double x, bool line) {
    for (const TVectorRecord& r : path)
      if (Near(std::fabs(r.z), lift) && std::fabs(r.x - x) < 0.6 && (std::fabs(r.y) < 1e-5) == line)
        return r.z > 0 ? 1 : -1;
    return 0;
  };
  const struct {
    int16_t order;
    int line15, line25;
  } cases[] = {{0, 1, 1}, {1, -1, -1}, {2, -1, 1}, {3, 1, -1}};
  for (const auto& c : cases) {
    const TRecs path = Build(kZigzag, Params(2, c.order));
    EXPECT_EQ(signAt(path, 25, true), c.line25) << c.order;
    EXPECT_EQ(signAt(path, 15, true), c.line15) << c.order;
    EXPECT_EQ(signAt(path, 25, false), -c.line25) << c.order;
    EXPECT_EQ(signAt(path, 15, false), -c.line15) << c.order;
  }
}

TEST_F(CrossSection, JoinedZonesMeetHalfwayAndIgnoreTheWidth) {
  // Form 3 on the zigzag, order 0: the line is over at 15 and 25; the
  // falling flank of the first and the rising flank of the second meet at
  // 20, whatever the width.
  std::vector<TRecs> paths;
  for (const float width : {4.0f, 40.0f}) {
    TCrossSectionParams p = Params(3, 0);
    p.width = width;
    paths.push_back(Build(kZigzag, p));
  }
  ASSERT_EQ(paths[0].size(), paths[1].size());
  for (size_t k = 0; k < paths[0].size(); ++k) {
    EXPECT_EQ(float(paths[0][k].x), float(paths[1][k].x)) << k;
    EXPECT_EQ(float(paths[0][k].z), float(paths[1][k].z)) << k;
  }
  bool halfway = false;
  for (const TVectorRecord& r : paths[0]) {
    if (std::fabs(r.y) > 1e-5 || r.x < 15.5f || r.x > 24.5f) continue;
    if (std::fabs(r.x - 20.0) < 1e-4) {
      halfway = true;
      EXPECT_NEAR(r.z, 0, 1e-4) << "the flanks meet at 20";
    } else {
      EXPECT_GT(float(r.z), 0.0f) << "raised between the crossings, x " << r.x;
    }
  }
  EXPECT_TRUE(halfway);
}

TEST_F(CrossSection, MiddlePositionAndStepLifts) {
  const double lift = 1.7 * kH0 - kH0;
  // Form 0: the lift at L / 2 = 15 mm (x = 20) of the line.
  TRecs path = Build(kLine, Params(0, 0));
  for (const TVectorRecord& r : path)
    if (r.z != 0) {
      EXPECT_LE(std::fabs(r.x - 20.0), 2 + 1e-4);
    }
  EXPECT_TRUE(std::any_of(path.begin(), path.end(), [&](const TVectorRecord& r) { return Near(r.z, lift); }));
  // Form 1: at the point of the path nearest to the position (x = 11).
  TCrossSectionParams p = Params(1, 1);
  p.positionX = 11;
  p.positionY = 40;
  path = Build(kLine, p);
  for (const TVectorRecord& r : path)
    if (Near(r.z, -lift)) {
      EXPECT_LE(std::fabs(r.x - 11.0), 0.5 + 1e-4);
    }
  // Crossing profile 0, and a width not above the inner width: vertical
  // steps at c -+ width / 2 (the inner width plays no part).
  for (const auto& [shape, width, inner] : {std::tuple{0, 4.0f, 1.0f}, std::tuple{5, 2.0f, 3.0f}}) {
    p = Params(0, 0);
    p.crossProfile = int16_t(shape);
    p.width = width;
    p.innerWidth = inner;
    path = Build(kLine, p);
    std::vector<float> stepsAt;
    for (size_t i = 0; i + 1 < path.size(); ++i)
      if (path[i].type == kRecContourStart && i > 0) stepsAt.push_back(path[i].x);
    ASSERT_EQ(stepsAt.size(), 2u) << shape;
    EXPECT_NEAR(stepsAt[0], 20 - width / 2, 1e-4);
    EXPECT_NEAR(stepsAt[1], 20 + width / 2, 1e-4);
    for (const TVectorRecord& r : path)
      if (r.type == kRec3DPoint && r.x > stepsAt[0] + 1e-3 && r.x < stepsAt[1] - 1e-3) {
        EXPECT_NEAR(r.z, lift, 1e-4);
      }
  }
  // A height factor below the profile lifts by 0.001.
  p = Params(0, 0);
  p.heightFactor = 0.5f;
  path = Build(kLine, p);
  float highest = 0;
  for (const TVectorRecord& r : path) highest = std::max(highest, float(r.z));
  EXPECT_NEAR(highest, 0.001, 1e-5);
}

TEST_F(CrossSection, RunOutsDiveAtTheEndsAndKeepTheirLimits) {
  // The line (30 mm) with run-outs at both ends.
  const struct {
    const char* what;
    float length;
    int16_t profile;
    bool sunkenStart;      // the type-27 start at -h0
    double flatFrom, flatTo;  // x where the strand lies at 0
  } cases[] = {
      {"15 mm: each run-out to the middle", 15, 5, true, 20, 20},
      {"40 mm shortened to half the contour", 40, 5, true, 20, 20},
      {"5 mm", 5, 129, true, 10, 30},
      {"below 0.01: none, the strand kept", 0.005f, 5, true, 5, 35},
  };
  for (const auto& c : cases) {
    TCrossSectionParams p = Params(-1, 0, 3);
    p.runOutLength = c.length;
    p.runOutProfile = c.profile;
    const TRecs path = Build(kLine, p);
    ASSERT_GE(path.size(), 2u) << c.what;
    EXPECT_EQ(path[1].type == kRecAltContourStart && path[1].z == float(-kH0), c.sunkenStart) << c.what;
    for (size_t i = 2; i < path.size(); ++i) {
      const TVectorRecord& r = path[i];
      EXPECT_LE(float(r.z), 1e-6) << c.what;
      EXPECT_GE(float(r.z), -kH0 - 1e-4) << c.what;
      if (r.x > c.flatFrom + 1e-3 && r.x < c.flatTo - 1e-3) {
        EXPECT_NEAR(r.z, 0, 1e-6) << c.what << " x " << r.x;
      }
    }
    EXPECT_EQ(float(path.back().x), 35.0f) << c.what << ": the whole line";
    if (c.length >= 0.01f) {
      EXPECT_NEAR(path.back().z, -kH0, 1e-3) << c.what << ": sunk at the end";
    } else {
      EXPECT_EQ(float(path.back().z), 0.0f) << c.what;
    }
  }
  // Run-out profile 0 from a stored line: no sunken start record; over the
  // run-out the strand stays sunk, then steps back.
  TCrossSectionParams p = Params(-1, 0, 1);
  p.runOutProfile = 0;
  p.runOutLength = 5;
  const TRecs path = Build(kLine, p);
  ASSERT_GE(path.size(), 3u);
  EXPECT_NE(path[1].type, kRecAltContourStart);
  for (const TVectorRecord& r : path)
    if (r.x > 5.5f && r.x < 9.5f) {
      EXPECT_NEAR(r.z, -kH0, 1e-4) << r.x;
    }
  EXPECT_EQ(float(path.back().z), 0.0f);
}

TEST_F(CrossSection, BuilderFailuresAndEventLimit) {
  const TRecs two = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecContourStart, 0, 5),
                     Rec(kRecLinePoint, 10, 5)};
  const TRecs dot = {Rec(kRecContourStart, 1, 1), Rec(kRecLinePoint, 1, 1)};
  const struct {
    const char* what;
    TRecs contour;
    TCrossSectionParams p;
    double h0;
    int16_t error;
  } cases[] = {
      {"one record", {Rec(kRecContourStart, 0, 0)}, Params(2, 0, 3), kH0, kHeightPathTooFewRecords},
      {"middle of two contours", two, Params(0, 0, 3), kH0, kHeightPathBadContours},
      {"no events", dot, Params(-1, 0, 3), kH0, kHeightPathNoEvents},
      {"flat profile", kLine, Params(2, 0, 3), 0.0001, kHeightPathFlatProfile},
  };
  for (const auto& c : cases) {
    int16_t error = 0;
    Build(c.contour, c.p, &error, c.h0);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_NE(HeightPathErrorMessage(error), 0) << c.what;
  }
  // Events at 100000 mm or beyond are never processed: the path stops
  // before the far end.
  const TRecs far = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 50000, 0), Rec(kRecLinePoint, 150000, 0)};
  int16_t error = -1;
  const TRecs path = Build(far, Params(-1, 0, 3), &error);
  EXPECT_EQ(error, 0);
  for (const TVectorRecord& r : path) EXPECT_LT(float(r.x), 100000.0f);
}

TEST_F(CrossSection, EscInTheCrossingSearchBuildsAndCombinesNothing) {
  TRecs zigzag = {Rec(kRecContourStart, 1, 1)};
  for (int i = 1; i < 700; ++i) zigzag.push_back(Rec(kRecLinePoint, 1 + 0.05f * i, i % 2 == 0 ? 1.0f : 3.0f));
  PutRecords(kVectorStoreName, zigzag);
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  TCrossSectionParams p = Params(2, 2, 3);
  p.profileName = Project("LIN.PLI");
  EXPECT_FALSE(ComputeCrossSectionRelief(p, false));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_EQ(HeightPathErrorMessage(kHeightPathEsc), 0) << "the user's own stop is not reported";
}

TEST_F(CrossSection, StampsThePlainSweepOutsideTheLift) {
  // A straight line without run-outs is the sweep of the relief along a
  // path (round ends); a lift in the middle changes only cells near it.
  PutFlatRelief();
  PutRecords(kVectorStoreName, kLine);
  ApplyZProfileToPaths16(Project("LIN.PLI"), 0, 1, kRelMax, 0, 0, 0);
  ASSERT_EQ(ErrorCode, 0);
  const std::string sweep = Get("RELAR0.TMR");
  for (const int16_t form : {-1, 0}) {
    Put("RELAR0.TMR", before_);
    TCrossSectionParams p = Params(form, 0, form == -1 ? 0 : 0);
    if (form == -1) p.crossForm = 2;  // no crossings on a line
    p.profileName = Project("LIN.PLI");
    p.mode = kRelMax;
    ASSERT_TRUE(ComputeCrossSectionRelief(p, false)) << form;
    const std::string after = Get("RELAR0.TMR");
    ASSERT_EQ(after.size(), sweep.size());
    int differ = 0;
    for (int r = 0; r < replaytest::kRows; ++r)
      for (int col = 0; col < replaytest::kCols; ++col) {
        const size_t at = 128 + 2 * (size_t(r) * replaytest::kCols + col);
        int16_t a = 0, s = 0;
        std::memcpy(&a, after.data() + at, 2);
        std::memcpy(&s, sweep.data() + at, 2);
        if (a == s) continue;
        ++differ;
        EXPECT_LE(std::abs(col - 20), 2 + 5) << "form " << form << ": a change away from the lift at col " << col;
        EXPECT_GT(a, s) << "the lift raises";
      }
    if (form == -1) {
      EXPECT_EQ(differ, 0);
    }
    else EXPECT_GT(differ, 5);
  }
}

TEST_F(CrossSection, FailureIsShownAndNothingIsCombinedOrKept) {
  const TRecs two = {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 30, 5), Rec(kRecContourStart, 5, 20),
                     Rec(kRecLinePoint, 30, 20)};
  PutRecords(kVectorStoreName, two);
  Script("key Enter\n");
  TCrossSectionParams p = Params(0, 0, 3);
  p.profileName = Project("LIN.PLI");
  EXPECT_FALSE(ComputeCrossSectionRelief(p, false));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_TRUE(Shows(HeightPathErrorMessage(kHeightPathBadContours))) << Transcript();
  // A profile that starts at height 0 (16-bit) stops the same way.
  Put("PROJECT/FLAT.PLI", PointBytes({{11, 0, 0}, {10, 5, 0}}));
  PutRecords(kVectorStoreName, kLine);
  Script("key Enter\n");
  p = Params(2, 0, 3);
  p.profileName = Project("FLAT.PLI");
  EXPECT_FALSE(ComputeCrossSectionRelief(p, false));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_TRUE(Shows(HeightPathErrorMessage(kHeightPathFlatProfile)));
}

// A new braid through its dialog: without lift and run-out it cannot be
// started (message 9489, the dialog stays); with run-outs at the starts it
// is stored, and its replay without the copy gives the same relief.
TEST_F(CrossSection, ANewBraidThroughItsDialogEqualsItsReplay) {
  PutFlatRelief();
  PutRecords(kScratchStoreName, kLine);
  auto row = [](int r) { return ClickKindRow(CrossSectionKind, CrossSectionSteps, r, TCrossSectionParams{}); };
  Script(ClickWorld(20, 15) + row(kCrossProfileRow) + EditorOk() + row(kCrossFormRow) + row(kCrossFormRow) +
         row(kCrossEndsRow) + row(20) + "key Enter\n" + row(kCrossEndsRow) + row(20));
  ReliefOperationEntry("RWEAVE", 1, 0);
  EXPECT_TRUE(Shows(kMsgNoLiftNoRunOut)) << Transcript();
  EXPECT_EQ(LineOf(1), "RWEAVE \"LINE0001.PLI\" -1 5 1 0 0 1.7 20 1 15 5 1 0 1") << Transcript();
  ExpectReplayRemakes(ReplayCrossSectionOperation, [] { return CopyListObjectToStore(0); });
}

// A flank's height by its table: a distance that is no number (a contour of
// damaged points) is the flank's start, an infinite one over an infinite
// step lies beyond the table; never a cast of NaN to an index.
TEST(FlankHeights, DistancesThatAreNoNumberTakeTheFlanksStart) {
  auto table = std::make_unique<TProfileTable>();
  table->length = 10;
  table->step = 1;
  table->endHeight = 0;
  for (int k = 0; k < kProfileTableHeights; ++k) table->heights[k] = float(k);
  const double last = kProfileTableHeights - 1;
  const double nan = std::nan("");
  EXPECT_EQ(FlankHeight(*table, 2.5, false), 2.0);
  EXPECT_EQ(FlankHeight(*table, 2.5, true), last - 2);
  EXPECT_EQ(FlankHeight(*table, 12, true), 0.0);
  EXPECT_EQ(FlankHeight(*table, -3, false), 0.0);
  EXPECT_EQ(FlankHeight(*table, nan, false), 0.0);
  EXPECT_EQ(FlankHeight(*table, nan, true), last);
  table->step = INFINITY;
  EXPECT_EQ(FlankHeight(*table, INFINITY, false), last);
  table->length = NAN;
  EXPECT_EQ(FlankHeight(*table, INFINITY, true), 0.0);
}

// A contour record whose distance is no number is taken once and ends the
// flank, as the flat copy does: the walk never stays on it.
TEST(FlankHeights, AFlankPassesARecordWhoseDistanceIsNoNumber) {
  auto table = std::make_unique<TProfileTable>();
  table->length = 10;
  table->step = 1;
  for (int k = 0; k < kProfileTableHeights; ++k) table->heights[k] = 1;
  const std::vector<TVectorRecord> contour = {{kRecContourStart, 0, 0, 0},
                                              {kRecLinePoint, 1, 0, NAN},
                                              {kRecLinePoint, 2, 0, 2}};
  std::vector<TVectorRecord> out;
  THeightPathWalk w;
  StartHeightPathWalk(w, contour, out);
  FlankTo(w, 0, 1.5, 1, *table, false, 0.1);
  EXPECT_EQ(w.next, 2u);
  EXPECT_LE(out.size(), 3u);
}

}  // namespace

}  // namespace cross_section_relief_test
