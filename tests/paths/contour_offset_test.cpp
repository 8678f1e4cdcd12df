// The contour offset engine: corner arcs, inner corners, loop removal in a
// narrow neck, its error codes, and the distance of the traced chain from
// the input on random contours; engine and result writer end to end.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "frame/quiet_files.h"
#include "paths/contour_offset.h"
#include "paths/offset_loops.h"
#include "paths/offset_results.h"
#include "paths_test_support.h"
#include "platform/files.h"

namespace contour_offset_test {

namespace {

using pathstest::Rec;

constexpr float kDeg20 = 0.3490658f;
constexpr float kPiF = 3.14159265f;

struct TPoint {
  double x, y;
};
using TContour = std::vector<TPoint>;

// A closed contour: a start record, the points, the first point again.
void AppendContour(std::vector<TVectorRecord>& out, const TContour& c) {
  out.push_back(Rec(11, float(c[0].x), float(c[0].y)));
  for (size_t i = 1; i < c.size(); ++i) out.push_back(Rec(10, float(c[i].x), float(c[i].y)));
  out.push_back(Rec(10, float(c[0].x), float(c[0].y)));
}

double SegmentDistance(double px, double py, const TPoint& a, const TPoint& b) {
  const double vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? ((px - a.x) * vx + (py - a.y) * vy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * vx - px, a.y + t * vy - py);
}

double ContourDistance(double px, double py, const std::vector<TContour>& contours) {
  double best = 1e300;
  for (const TContour& c : contours)
    for (size_t i = 0; i < c.size(); ++i) best = std::min(best, SegmentDistance(px, py, c[i], c[(i + 1) % c.size()]));
  return best;
}

const TContour kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // counter-clockwise

class ContourOffsetTest : public pathstest::PathsTest {
 protected:
  void ReadStarsForOffset(int seed, int stars, float d, uint8_t side) const;
  void Offset(const std::vector<TContour>& contours, uint8_t side, float d, float rounding = kDeg20,
              float inner = kPiF) {
    std::vector<TVectorRecord> records;
    for (const TContour& c : contours) AppendContour(records, c);
    WriteVectors("IN.TMP", records);
    OffsetContourFile("IN.TMP", side, d, rounding, inner);
    // These tests read the engine's work files: a reader of them asks first.
    EnsureOffsetWorkFiles();
  }
  std::vector<TOffsetRecord> Load(const char* name) {
    EnsureOffsetWorkFiles();
    std::vector<TOffsetRecord> r;
    LoadOffsetRecordFile(name, r);
    return r;
  }
  // Checks the index against the chain and contour files.
  void ExpectConsistentFiles() {
    const std::vector<TOffsetRecord> contours = Load("VekAR7.TMP"), chain = Load("VekAR6.TMP");
    std::vector<int32_t> index;
    ASSERT_TRUE(LoadOffsetIndexFile("VekAR5.TMP", index));
    ASSERT_EQ(index.size(), contours.size());  // one per segment plus the total; the end marker pairs with it
    for (size_t i = 1; i < index.size(); ++i) EXPECT_LE(index[i - 1], index[i]);
    EXPECT_EQ(size_t(index.back()), chain.size());
  }
};

TEST_F(ContourOffsetTest, OutwardSquareGetsSixArcPointsPerCornerAndStaysAtTheDistance) {
  Offset({kSquare}, 1, 1.0f);  // right of a counter-clockwise contour: outward
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<TOffsetRecord> prepared = Load("VekAR7.TMP");
  ASSERT_EQ(prepared.size(), 4u * 6u + 1u);
  EXPECT_EQ(prepared.back().type, kOffsetContourStart);
  // Every corner became 6 points close to it, 18 degrees apart.
  for (int corner = 0; corner < 4; ++corner) {
    const TPoint& v = kSquare[size_t(corner)];
    double lastAngle = 0;
    for (int k = 0; k < 6; ++k) {
      const TOffsetRecord& r = prepared[size_t(corner * 6 + k)];
      EXPECT_LT(std::hypot(r.x - v.x, r.y - v.y), 0.004) << corner << " " << k;
      if (k > 0) {
        const TOffsetRecord& p = prepared[size_t(corner * 6 + k - 1)];
        const double a = std::atan2(r.y - p.y, r.x - p.x);
        if (k > 1) {
          double step = a - lastAngle;
          if (step < -M_PI) step += 2 * M_PI;
          EXPECT_NEAR(step * 180 / M_PI, 18.0, 0.5);
        }
        lastAngle = a;
      }
    }
  }
  ExpectConsistentFiles();
  // A convex contour outward: every chain point lies on the offset, at d
  // along the sides and at most d / cos(9 deg) at the polygon's arc corners.
  const std::vector<TOffsetRecord> chain = Load("VekAR6.TMP");
  ASSERT_GT(chain.size(), 24u);
  for (const TOffsetRecord& r : chain) {
    const double x = r.x, y = r.y, dist = ContourDistance(x, y, {kSquare});
    EXPECT_GE(dist, 1.0 - 0.004) << x << " " << y;
    EXPECT_LE(dist, 1.0 / std::cos(9 * M_PI / 180) + 0.004) << x << " " << y;
    const double value = r.value;
    EXPECT_NEAR(value, 1.0, 0.001);
  }
}

TEST_F(ContourOffsetTest, InwardSquareKeepsSharpCorners) {
  Offset({kSquare}, 0, 1.0f);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_EQ(Load("VekAR7.TMP").size(), 5u);  // no arc points
  ExpectConsistentFiles();
  const std::vector<TOffsetRecord> chain = Load("VekAR6.TMP");
  ASSERT_FALSE(chain.empty());
  for (const TOffsetRecord& r : chain) EXPECT_NEAR(ContourDistance(r.x, r.y, {kSquare}), 1.0, 0.004);
  for (const TPoint corner : {TPoint{1, 1}, TPoint{9, 1}, TPoint{9, 9}, TPoint{1, 9}}) {
    bool found = false;
    for (const TOffsetRecord& r : chain) found |= std::hypot(r.x - corner.x, r.y - corner.y) < 0.003;
    EXPECT_TRUE(found) << corner.x << " " << corner.y;
  }
  // With an inner limit of 36 degrees the right-angled corners are sharp
  // (type 1): the chain runs into every contour vertex, at distance 0.
  Offset({kSquare}, 0, 1.0f, kDeg20, 0.6283185f);
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<TOffsetRecord> stops = Load("VekAR6.TMP");
  for (const TPoint& corner : kSquare) {
    bool found = false;
    for (const TOffsetRecord& r : stops) found |= std::hypot(r.x - corner.x, r.y - corner.y) < 0.003 && r.value < 0.01;
    EXPECT_TRUE(found) << corner.x << " " << corner.y;
  }
}

// A saw tooth of 4000 outer corners with a rounding angle of about 1 degree
// overflows the working table; the arc step grows until the arcs fit.
TEST_F(ContourOffsetTest, CornerArcsThatOverflowAreRetriedCoarser) {
  TContour saw;
  for (int i = 0; i < 4000; ++i) saw.push_back({i * 0.5, (i % 2) * 2.0 + 5.0});
  saw.push_back({2000, 0});
  saw.push_back({0, 0});
  Offset({saw}, 0, 0.1f, 5 * float(M_PI / 180));  // left of this clockwise contour: outward
  ASSERT_EQ(ErrorCode, 0);
  const size_t vertices = Load("VekAR7.TMP").size() - 1;
  EXPECT_LT(vertices, size_t(kMaxContourVertices));
  // 2000 tooth tips turn by about 152 degrees: at 5 degrees they would need
  // 62,000 arc points; the step grows by 5 degrees a try, and the first that
  // fits (15 degrees) gives each tip 12 points.
  EXPECT_GT(vertices, 2000u * 12u) << vertices;
  ExpectConsistentFiles();

  // A circle of 20000 points with a zigzag of 0.0002 mm offset by 50: at a
  // rounding angle of 0.2 degrees, raised to the half degree the chord error
  // at 50 needs, the arcs at the zigzag's 1.5 degree turns overflow, and
  // thinning removes the zigzag.
  TContour noisy;
  for (int i = 0; i < 20000; ++i) {
    const double a = 2 * M_PI * i / 20000, r = 100 + (i % 2 ? 0.0002 : -0.0002);
    noisy.push_back({r * std::cos(a), r * std::sin(a)});
  }
  Offset({noisy}, 1, 50.0f, 0.0035f);  // outward
  ASSERT_EQ(ErrorCode, 0);
  const size_t thinned = Load("VekAR7.TMP").size() - 1;
  EXPECT_LT(thinned, 10000u);
  ExpectConsistentFiles();
}

// Every angle the settings accept (5 to 180 degrees), and the 3 degrees the
// compensation's retries lower 5 to, is the arc step as given; a zero,
// damaged or tiny angle becomes the step whose chord error at the distance
// is kArcChordError, at most about 3 degrees.
TEST_F(ContourOffsetTest, ArcStepIsTheGivenAngleOrWhatTheChordErrorNeeds) {
  for (float degrees : {3.0f, 4.0f, 5.0f, 20.0f, 25.0f, 160.0f, 180.0f}) {
    const float angle = degrees * float(M_PI / 180.0);
    for (double d : {0.01, 1.0, 1000.0}) EXPECT_EQ(EffectiveArcStep(angle, d), double(angle)) << degrees << " " << d;
  }
  for (double angle : {0.0, double(NAN), double(INFINITY), -1.0, 1e-9, 0.001}) {
    for (double d : {0.05, 0.3, 1.0, 10.0, 100.0}) {
      const double a = EffectiveArcStep(angle, d);
      const double chord = d * (1 / std::cos(a / 2) - 1);
      SCOPED_TRACE(testing::Message() << angle << " " << d << " step " << a);
      EXPECT_LE(a, kSaneArcStepFloor);
      if (a < kSaneArcStepFloor) {
        EXPECT_NEAR(chord, kArcChordError, 1e-6);  // not finer than needed
      }
      EXPECT_LE(chord, kArcChordError * 1.0001);
    }
  }
  EXPECT_EQ(EffectiveArcStep(0.0, 1e7), kLeastArcStep);
}

// Two arms joined by a bar 2 high; offset inward by 1.5 the bar vanishes: the
// points at the full distance form two runs, one per arm, and the chain
// crosses the bar only below the full distance.
TEST_F(ContourOffsetTest, NarrowNeckSplitsTheOffsetInTwo) {
  const TContour u = {{0, 0}, {24, 0}, {24, 10}, {14, 10}, {14, 2}, {10, 2}, {10, 10}, {0, 10}};
  Offset({u}, 0, 1.5f);
  ASSERT_EQ(ErrorCode, 0);
  ExpectConsistentFiles();
  std::vector<TOffsetRecord> chain = Load("VekAR6.TMP");
  ASSERT_GT(chain.size(), 3u);
  chain.pop_back();  // end marker
  chain.pop_back();  // closing point
  int runs = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    const bool full = chain[i].value >= 0.99;
    const bool prevFull = chain[(i + chain.size() - 1) % chain.size()].value >= 0.99;
    if (full && !prevFull) ++runs;
    if (full) {
      const double x = chain[i].x, y = chain[i].y;
      EXPECT_GE(ContourDistance(x, y, {u}), 1.5 - 0.005) << x << " " << y;
      EXPECT_TRUE(x < 9.0 || x > 15.0) << x << " " << y;
    }
  }
  EXPECT_EQ(runs, 2);
}

TEST_F(ContourOffsetTest, ErrorsOfTheEngine) {
  // Fewer than 4 records: error 100 and no work files.
  WriteVectors("IN.TMP", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1)});
  OffsetContourFile("IN.TMP", 0, 1.0f, kDeg20, kPiF);
  EXPECT_EQ(ErrorCode, 100);
  EXPECT_FALSE(FileExistsPlain("VekAR7.TMP"));
  EXPECT_FALSE(FileExistsPlain("VekAR6.TMP"));

  // A contour of 32766 points: error 2.
  ErrorCode = 0;
  TContour circle;
  for (int i = 0; i < 32800; ++i) {
    const double a = 2 * M_PI * i / 32800;
    circle.push_back({300 * std::cos(a), 300 * std::sin(a)});
  }
  Offset({circle}, 0, 1.0f);
  EXPECT_EQ(ErrorCode, 2);

  // 20000 contours: error 3.
  ErrorCode = 0;
  std::vector<TContour> many;
  for (int i = 0; i < 20000; ++i) {
    const double x = (i % 200) * 3.0, y = (i / 200) * 3.0;
    many.push_back({{x, y}, {x + 1, y}, {x, y + 1}});
  }
  Offset(many, 1, 0.1f);
  EXPECT_EQ(ErrorCode, 3);

  // A caller's quiet code survives a successful run.
  ErrorCode = -2;
  Offset({kSquare}, 1, 1.0f);
  EXPECT_EQ(ErrorCode, -2);
}

// Seeded random star-shaped contours, some with a hole, offset by up to 3 mm
// so that narrow parts vanish: every chain point at the full distance lies
// at least d from every input contour (within the hair the preparation moves
// the vertices), and the work files agree.
TEST_F(ContourOffsetTest, RandomContoursKeepTheirDistance) {
  for (int seed = 60; seed < 100; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TContour> contours;
    for (int c = 0; c < 1 + seed % 3; ++c) {
      const double cx = 26 * c;
      const int n = 12 + int(unit(rng) * 80);
      TContour star;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / n, r = 3 + 9 * unit(rng);
        star.push_back({cx + r * std::cos(a), r * std::sin(a)});
      }
      contours.push_back(star);
      if (unit(rng) < 0.5) {  // a clockwise hole inside the star
        TContour hole;
        const int m = 3 + int(unit(rng) * 30);
        const double r = 1 + 1.5 * unit(rng);
        for (int i = 0; i < m; ++i) {
          const double a = -2 * M_PI * i / m;
          hole.push_back({cx + r * std::cos(a), r * std::sin(a)});
        }
        contours.push_back(hole);
      }
    }
    const float d = float(0.05 + 3 * unit(rng));
    const float rounding = unit(rng) < 0.5 ? kDeg20 : float(0.05 + unit(rng));
    const float inner = unit(rng) < 0.7 ? kPiF : 0.6283185f;
    ErrorCode = 0;
    Offset(contours, uint8_t(seed & 1), d, rounding, inner);
    ASSERT_EQ(ErrorCode, 0) << "seed " << seed;
    ExpectConsistentFiles();
    for (const TOffsetRecord& r : Load("VekAR6.TMP")) {
      if (r.value < 0.999) continue;
      const double x = r.x, y = r.y;
      EXPECT_GE(ContourDistance(x, y, contours), d - 0.008) << "seed " << seed << " at " << x << " " << y;
    }
  }
}

// Degenerate input never crashes or hangs: the engine ends with a result or
// one of its codes, and a result has consistent work files.
TEST_F(ContourOffsetTest, DegenerateInputEndsWithResultOrCode) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double scales[] = {1e-3, 1.0, 1e4, 1e7};
  for (int run = 0; run < 16; ++run) {
    std::vector<TContour> contours;
    const double scale = scales[run % 4];
    for (int c = 0; c < 1 + run % 3; ++c) {
      TContour p;  // random, self-crossing, with spikes and repeats
      const int n = 3 + int(unit(rng) * 30);
      for (int i = 0; i < n; ++i) {
        p.push_back({scale * unit(rng), scale * unit(rng)});
        if (i % 7 == 3) p.push_back(p.back());
        if (i % 11 == 5) p.push_back(p[p.size() - 2]);  // back along the same line
      }
      contours.push_back(p);
    }
    contours.push_back({{0, 0}, {5, 0}, {5, 5}, {0, 5}});  // two squares sharing an edge
    contours.push_back({{5, 0}, {10, 0}, {10, 5}, {5, 5}});
    contours.push_back({{20, 0}, {20.0005, 0}, {20.0005, 0.0005}});  // below the duplicate gap
    ErrorCode = 0;
    Offset(contours, uint8_t(run % 2), float(0.05 + unit(rng) * scale * 0.05), float(0.05 + unit(rng)));
    const TErrorCode code = ErrorCode;
    EXPECT_TRUE(code == 0 || code == 2 || code == 6 || code == 7 || code == 8 || code == 10 || code == 13)
        << "run " << run << " code " << code;
    if (code == 0) ExpectConsistentFiles();
  }
}

// Engine and result writer: the pieces on the exact offset at b lie at b from
// the contour (within the chord error of the corner arcs).
TEST_F(ContourOffsetTest, EngineAndResultWriterEndToEnd) {
  const TContour u = {{0, 0}, {24, 0}, {24, 10}, {14, 10}, {14, 2}, {10, 2}, {10, 10}, {0, 10}};
  const float b = 1.5f, c = 1.575f;
  Offset({u, {{30, 0}, {40, 0}, {35, 8}}}, 1, c);
  ASSERT_EQ(ErrorCode, 0);
  WriteOffsetResultFiles("SECOND.TMP", "MAIN.TMP", 1, c, b, 0.0f, 1, -1, 1);
  const std::vector<TVectorRecord> out = ReadVectors("MAIN.TMP");
  ASSERT_GT(out.size(), 10u);
  int pieces = 0;
  for (const TVectorRecord& r : out) {
    pieces += r.type == 11;
    const double x = r.x, y = r.y;
    const double dist = ContourDistance(x, y, {u, {{30, 0}, {40, 0}, {35, 8}}});
    EXPECT_GE(dist, b - 0.005) << x << " " << y;
    EXPECT_LE(dist, b / std::cos(9 * M_PI / 180) + 0.005) << x << " " << y;
  }
  EXPECT_GE(pieces, 2);
}

// Random stars with holes as in the test above, for the tests below.
std::vector<TContour> RandomStars(int seed, int stars) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<TContour> contours;
  for (int c = 0; c < stars; ++c) {
    const double cx = 26 * (c % 8), cy = 26 * (c / 8);
    const int n = 12 + int(unit(rng) * 80);
    TContour star;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / n, r = 3 + 9 * unit(rng);
      star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    contours.push_back(star);
    TContour hole;
    const int m = 3 + int(unit(rng) * 30);
    for (int i = 0; i < m; ++i) {
      const double a = -2 * M_PI * i / m;
      hole.push_back({cx + 1.5 * std::cos(a), cy + 1.5 * std::sin(a)});
    }
    contours.push_back(hole);
  }
  return contours;
}

// The corner arcs keep the directions their input vertices came with where
// the next vertex is still the next input vertex: every vertex must carry
// the bits that computing its direction to the next vertex anew gives, with
// arcs at many corners, at none, on either side and at coarse steps.
TEST_F(ContourOffsetTest, CornerArcOutputCarriesTheDirectionsComputedAnew) {
  const struct {
    int seed;
    uint8_t side;
    double arcStep;
  } cases[] = {{1, 1, 0.349}, {2, 0, 0.349}, {3, 1, 0.05}, {4, 0, 1.5}, {5, 1, 7.0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seed);
    OffsetEngine.side = k.side;
    OffsetEngine.innerLimit = kPi;
    size_t arcPoints = 0, copies = 0;
    for (const TContour& contour : RandomStars(k.seed, 4)) {
      std::vector<TOffsetSegment> work(contour.size());
      for (size_t i = 0; i < contour.size(); ++i) {
        work[i].x = contour[i].x;
        work[i].y = contour[i].y;
      }
      const size_t before = work.size();
      ErrorCode = 0;
      InsertCornerArcs(work, k.arcStep);
      ASSERT_EQ(ErrorCode, 0);
      const size_t m = work.size();
      ASSERT_GE(m, before);
      arcPoints += m - before;
      copies += before;
      for (size_t j = 0; j < m; ++j) {
        TOffsetSegment anew = work[j];
        SetLineDirection(anew, work[(j + 1) % m].x, work[(j + 1) % m].y);
        EXPECT_EQ(std::memcmp(&anew.dx, &work[j].dx, sizeof anew.dx), 0) << j;
        EXPECT_EQ(std::memcmp(&anew.dy, &work[j].dy, sizeof anew.dy), 0) << j;
        EXPECT_EQ(std::memcmp(&anew.slope, &work[j].slope, sizeof anew.slope), 0) << j;
        EXPECT_EQ(std::memcmp(&anew.angle, &work[j].angle, sizeof anew.angle), 0) << j;
        EXPECT_EQ(anew.steep, work[j].steep) << j;
      }
    }
    if (k.arcStep < 1.0) {
      EXPECT_GT(arcPoints, copies / 8) << "corners got arcs";
    }
    if (k.arcStep > 6.3) {
      EXPECT_EQ(arcPoints, 0u) << "no corner turns that far";
    }
  }
  ErrorCode = 0;
}

// Random stars read into a fresh offset engine for distance D on SIDE, the
// state OffsetContourFile sets up before its stages; ErrorCode tells.
void ContourOffsetTest::ReadStarsForOffset(int seed, int stars, float d, uint8_t side) const {
  std::vector<TVectorRecord> records;
  for (const TContour& c : RandomStars(seed, stars)) AppendContour(records, c);
  WriteVectors("IN.TMP", records);
  ReleaseOffsetEngine();
  TOffsetEngineState& e = OffsetEngine;
  ErrorCode = 0;
  e.entryCode = 0;
  e.distance = d;
  e.cellSize = 1.1 * d;
  e.side = side;
  e.roundingAngle = kDeg20;
  e.innerLimit = kPiF;
  e.minX = e.minY = 1000000.0;
  e.maxX = e.maxY = -1000000.0;
  e.totalVertices = 0;
  ReadContoursForOffset("IN.TMP");
}

// The work files and outputs are written over the files of the run before:
// a small job after a large one must leave exactly the files it leaves in a
// fresh folder, with nothing of the larger files behind their new end.
TEST_F(ContourOffsetTest, SmallRunAfterALargeRunLeavesTheFilesOfAFreshRun) {
  const char* const files[] = {"VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP", "VekAR2.TMP", "OUT.TMP"};
  auto run = [&](const std::vector<TContour>& contours, float c, float b) {
    ErrorCode = 0;
    Offset(contours, 1, c);
    EXPECT_EQ(ErrorCode, 0);
    WriteJoinedOffsetPath("SECOND.TMP", "OUT.TMP", 1, c, b, 0, -1);
    std::vector<std::string> bytes;
    for (const char* f : files) bytes.push_back(pathstest::ReadHostFile(Folder() + "/" + f));
    return bytes;
  };
  const std::vector<TContour> small = {kSquare};
  run(RandomStars(5, 12), 0.42f, 0.4f);
  const std::vector<std::string> afterLarge = run(small, 1.05f, 1.0f);
  for (const char* f : files) std::filesystem::remove(Folder() + "/" + f);
  const std::vector<std::string> fresh = run(small, 1.05f, 1.0f);
  for (size_t k = 0; k < fresh.size(); ++k) {
    EXPECT_FALSE(fresh[k].empty()) << files[k];
    EXPECT_EQ(afterLarge[k].size(), fresh[k].size()) << files[k];
    EXPECT_TRUE(afterLarge[k] == fresh[k]) << files[k];
  }
}

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The engine's work files are written only when a reader of them asks: the
// engine and the result writer leave the files of an earlier run as they
// were; asked, the three files get the copy's bytes, once; a write that
// fails (a full disk) leaves the copy unwritten, to be written when asked
// again.
TEST_F(ContourOffsetTest, WorkFilesAreWrittenOnlyWhenAReaderAsks) {
  const char* const files[] = {"VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP"};
  for (const char* f : files) WriteVectors(f, {Rec(11, 1, 2)});
  const std::string older = pathstest::ReadHostFile(Folder() + "/VekAR7.TMP");
  std::vector<TVectorRecord> records;
  AppendContour(records, kSquare);
  WriteVectors("IN.TMP", records);
  ErrorCode = 0;
  OffsetContourFile("IN.TMP", 1, 1.05f, kDeg20, kPiF);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_TRUE(OffsetWorkCopy.unwritten);
  WriteJoinedOffsetPath("SECOND.TMP", "OUT.TMP", 1, 1.05f, 1.0f, 0, -1);
  EXPECT_GT(ReadVectors("OUT.TMP").size(), 4u);
  for (const char* f : files) EXPECT_TRUE(pathstest::ReadHostFile(Folder() + "/" + f) == older) << f;

  plat::gDiskBytesLeft = 100;
  QuietIoError = 0;
  EXPECT_FALSE(EnsureOffsetWorkFiles());
  plat::gDiskBytesLeft = -1;
  EXPECT_NE(QuietIoError, 0);
  EXPECT_TRUE(OffsetWorkCopy.unwritten);
  EXPECT_TRUE(OffsetWorkCopyMatchesFiles()) << "the copy still stands for the files";

  ASSERT_TRUE(EnsureOffsetWorkFiles());
  EXPECT_FALSE(OffsetWorkCopy.unwritten);
  EXPECT_TRUE(OffsetWorkCopyMatchesFiles());
  std::vector<TOffsetRecord> contours, chain;
  std::vector<int32_t> index;
  ASSERT_TRUE(LoadOffsetRecordFile("VekAR7.TMP", contours));
  ASSERT_TRUE(LoadOffsetRecordFile("VekAR6.TMP", chain));
  ASSERT_TRUE(LoadOffsetIndexFile("VekAR5.TMP", index));
  EXPECT_TRUE(SameBytes(contours, OffsetWorkCopy.contours));
  EXPECT_TRUE(SameBytes(chain, OffsetWorkCopy.chain));
  EXPECT_EQ(index, OffsetWorkCopy.index);
  // Asked again, nothing is due: a file put in the chain's place stays.
  WriteVectors("VekAR6.TMP", {Rec(11, 3, 4)});
  const std::string other = pathstest::ReadHostFile(Folder() + "/VekAR6.TMP");
  EXPECT_TRUE(EnsureOffsetWorkFiles());
  EXPECT_TRUE(pathstest::ReadHostFile(Folder() + "/VekAR6.TMP") == other);
  EXPECT_FALSE(OffsetWorkCopyMatchesFiles());
}

// The result writer takes the engine's result from memory while it is
// current. Its output must be the bytes it writes from the three files read
// back, with the second output too; and the copy in memory must be what the
// files hold. A work file rewritten by someone else (another size) or saved
// through the loaders' counterpart makes the writer read the files again.
TEST_F(ContourOffsetTest, ResultFromMemoryIsTheResultFromTheFiles) {
  struct TCase {
    int seed, stars;
    float c, b, a;
    uint8_t side;
  };
  const TCase cases[] = {{3, 6, 0.84f, 0.8f, 0.0f, 1}, {8, 10, 2.1f, 2.0f, 0.0f, 0},
                         {11, 4, 1.26f, 1.2f, 0.6f, 1}, {2, 16, 0.315f, 0.3f, 0.1f, 0}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.seed);
    ErrorCode = 0;
    Offset(RandomStars(k.seed, k.stars), k.side, k.c);
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_TRUE(OffsetWorkCopy.current);
    EXPECT_TRUE(OffsetWorkCopyMatchesFiles());
    EXPECT_TRUE(SameBytes(OffsetWorkCopy.contours, Load("VekAR7.TMP")));
    EXPECT_TRUE(SameBytes(OffsetWorkCopy.chain, Load("VekAR6.TMP")));
    std::vector<int32_t> index;
    ASSERT_TRUE(LoadOffsetIndexFile("VekAR5.TMP", index));
    EXPECT_TRUE(OffsetWorkCopy.index == index);
    auto write = [&] {
      WriteOffsetResultFiles("SECOND.TMP", "MAIN.TMP", k.side, k.c, k.b, k.a, 0, -1, 1);
      return std::make_pair(pathstest::ReadHostFile(Folder() + "/MAIN.TMP"),
                            pathstest::ReadHostFile(Folder() + "/SECOND.TMP"));
    };
    const auto fromMemory = write();
    // With a second distance the pieces go to the second output.
    ASSERT_GT((k.a > 0 ? fromMemory.second : fromMemory.first).size(), 100u);
    OffsetWorkCopy.current = false;
    const auto fromFiles = write();
    EXPECT_TRUE(fromMemory == fromFiles);
  }
  // A chain file of another size is read, not the copy: one contour less.
  ErrorCode = 0;
  Offset({kSquare, {{20, 0}, {30, 0}, {25, 8}}}, 1, 1.05f);
  ASSERT_EQ(ErrorCode, 0);
  WriteOffsetResultFiles("SECOND.TMP", "MAIN.TMP", 1, 1.05f, 1.0f, 0.0f, 1, -1, 1);
  const std::vector<TVectorRecord> both = ReadVectors("MAIN.TMP");
  std::vector<TOffsetRecord> chain = OffsetWorkCopy.chain;
  std::vector<int32_t> index = OffsetWorkCopy.index;
  ASSERT_GT(OffsetWorkCopy.contours.size(), 8u);
  // Cut the chain after the square's points: the triangle's segments get none.
  size_t squareEnd = 1;
  while (squareEnd < OffsetWorkCopy.contours.size() && OffsetWorkCopy.contours[squareEnd].type != 11) ++squareEnd;
  const int32_t cut = index[squareEnd];
  chain.resize(size_t(cut));
  for (int32_t& entry : index) entry = std::min(entry, cut);
  {
    std::ofstream f(Folder() + "/VekAR6.TMP", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(chain.data()), std::streamsize(chain.size() * sizeof(TOffsetRecord)));
  }
  {
    std::ofstream f(Folder() + "/VekAR5.TMP", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(index.data()), std::streamsize(index.size() * sizeof(int32_t)));
  }
  EXPECT_FALSE(OffsetWorkCopyMatchesFiles());
  WriteOffsetResultFiles("SECOND.TMP", "MAIN.TMP", 1, 1.05f, 1.0f, 0.0f, 1, -1, 1);
  const std::vector<TVectorRecord> squareOnly = ReadVectors("MAIN.TMP");
  EXPECT_GT(squareOnly.size(), 4u);
  EXPECT_LT(squareOnly.size(), both.size());
  for (const TVectorRecord& r : squareOnly) EXPECT_LT(float(r.x), 15.0f);  // a copy: the record is packed
  // A save through the work file access makes the copy stale as well.
  Offset({kSquare}, 1, 1.05f);
  ASSERT_TRUE(OffsetWorkCopy.current);
  ASSERT_TRUE(SaveOffsetIndexFile("OTHER.TMP", {0}));
  EXPECT_FALSE(OffsetWorkCopy.current);
}

// A chain file that holds as many bytes as the copy but other ones, written
// in place or put in the file's place between the engine and the writer, is
// read, not the copy: the triangle's chain points moved inside the level
// give no pieces. The joined path then takes its pieces from that reading.
// In a fresh process the engine's copies start empty: they are reserved
// ahead (the index exactly, the chain with room for every case here) instead
// of growing by doubling, and still hold the files' bytes where the corner
// arcs pass the estimate for the contours (a square at a 3 degree step).
TEST_F(ContourOffsetTest, FreshCopiesAreReservedAheadAndHoldTheFiles) {
  struct TCase {
    std::vector<TContour> contours;
    float rounding;
  };
  const TCase cases[] = {{{kSquare}, 0.0523599f}, {RandomStars(5, 12), kDeg20}, {RandomStars(9, 3), kDeg20}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.contours.size());
    std::vector<TOffsetRecord>().swap(OffsetWorkCopy.contours);
    std::vector<TOffsetRecord>().swap(OffsetWorkCopy.chain);
    std::vector<int32_t>().swap(OffsetWorkCopy.index);
    ErrorCode = 0;
    Offset(k.contours, 1, 0.5f, k.rounding);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_TRUE(SameBytes(OffsetWorkCopy.contours, Load("VekAR7.TMP")));
    EXPECT_TRUE(SameBytes(OffsetWorkCopy.chain, Load("VekAR6.TMP")));
    std::vector<int32_t> index;
    ASSERT_TRUE(LoadOffsetIndexFile("VekAR5.TMP", index));
    EXPECT_TRUE(OffsetWorkCopy.index == index);
    const size_t segments = index.size() - 1;
    size_t contours = 0;
    for (size_t i = 0; i + 1 < OffsetWorkCopy.contours.size(); ++i)
      contours += OffsetWorkCopy.contours[i].type == kOffsetContourStart;
    EXPECT_EQ(OffsetWorkCopy.index.capacity(), segments + 1);
    EXPECT_LE(OffsetWorkCopy.chain.capacity(), 3 * segments + 2 * contours + 64);
  }
  // The square's arcs outgrow the reserve of four records per input record.
  ErrorCode = 0;
  Offset({kSquare}, 1, 0.5f, 0.0523599f);
  EXPECT_GT(OffsetWorkCopy.contours.size(), 4u * 5u + 1u);
}

// The scratch of one contour is reserved before the first contour for the
// longest one (its vertices; the corner pass's sources for its arcs, twice its
// records and 16), so that no scratch table grows or is copied while the
// contours are prepared, and no copy of a contour is made besides: the shift
// works in place and the corner pass writes to the prepared table, so the
// scratch of InsertCornerArcs stays untouched. A short square first, a 150-gon
// (no corner arcs at 2.4 degrees a turn) last, and records before the first
// contour start. The results are those of the same contours offset with the
// tables already grown.
TEST_F(ContourOffsetTest, ContourScratchIsReservedForTheLongestContourAhead) {
  TContour polygon;
  for (int i = 0; i < 150; ++i)
    polygon.push_back({50 + 20 * std::cos(2 * M_PI * i / 150), 20 * std::sin(2 * M_PI * i / 150)});
  std::vector<TVectorRecord> records = {Rec(10, 1, 1), Rec(10, 2, 1)};
  AppendContour(records, kSquare);
  AppendContour(records, polygon);  // 151 records
  const size_t arcRoom = 2 * 151 + 16;
  WriteVectors("IN.TMP", records);
  std::vector<std::vector<TOffsetRecord>> files;
  for (const bool fresh : {true, false}) {
    SCOPED_TRACE(fresh);
    if (fresh) {
      for (std::vector<TOffsetSegment>* v : {&OffsetEngine.work, &OffsetEngine.scratch})
        std::vector<TOffsetSegment>().swap(*v);
      std::vector<double>().swap(OffsetEngine.normals);
      std::vector<int32_t>().swap(OffsetEngine.arcSource);
    }
    ErrorCode = 0;
    OffsetContourFile("IN.TMP", 1, 0.5f, kDeg20, kPiF);
    ASSERT_EQ(ErrorCode, 0);
    // Kept after the call (small tables keep their memory).
    EXPECT_EQ(OffsetEngine.work.capacity(), 151u);
    EXPECT_EQ(OffsetEngine.scratch.capacity(), 0u);
    EXPECT_EQ(OffsetEngine.arcSource.capacity(), arcRoom);
    EXPECT_EQ(OffsetEngine.normals.capacity(), 2 * 151u);
    files.push_back(Load("VekAR7.TMP"));
    files.push_back(Load("VekAR6.TMP"));
  }
  EXPECT_GT(files[0].size(), 150u);
  EXPECT_TRUE(SameBytes(files[0], files[2]));
  EXPECT_TRUE(SameBytes(files[1], files[3]));
}

TEST_F(ContourOffsetTest, WorkFileOfTheSameSizeWrittenBetweenIsRead) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace);
    ErrorCode = 0;
    Offset({kSquare, {{20, 0}, {30, 0}, {25, 8}}}, 1, 1.05f);
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_TRUE(OffsetWorkCopyMatchesFiles());
    WriteJoinedOffsetPath("SECOND.TMP", "BOTH.TMP", 1, 1.05f, 1.0f, 0, -1);
    const std::vector<TVectorRecord> both = ReadVectors("BOTH.TMP");
    ASSERT_TRUE(OffsetWorkCopyMatchesFiles()) << "the writer leaves the work files alone";
    std::vector<TOffsetRecord> chain = OffsetWorkCopy.chain;
    size_t squareEnd = 1;
    while (squareEnd < OffsetWorkCopy.contours.size() && OffsetWorkCopy.contours[squareEnd].type != 11) ++squareEnd;
    const size_t cut = size_t(OffsetWorkCopy.index[squareEnd]);
    ASSERT_LT(cut, chain.size());
    for (size_t r = cut; r < chain.size(); ++r) chain[r].value = 0.0;
    const std::string host = Folder() + "/VekAR6.TMP";
    struct stat before{};
    ASSERT_EQ(stat(host.c_str(), &before), 0);
    auto writeChain = [&](const std::string& path, std::ios::openmode mode) {
      std::ofstream f(path, std::ios::binary | mode);
      f.write(reinterpret_cast<const char*>(chain.data()), std::streamsize(chain.size() * sizeof(TOffsetRecord)));
    };
    if (inPlace) {
      // Until the file system's clock has moved on: within one tick of it a
      // rewrite of as many bytes cannot be told from the file written.
      struct stat after{};
      for (int k = 0; k < 200; ++k) {
        writeChain(host, std::ios::in | std::ios::out);
        ASSERT_EQ(stat(host.c_str(), &after), 0);
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
        usleep(1000);
      }
      ASSERT_EQ(after.st_ino, before.st_ino);
    } else {
      writeChain(host + ".new", std::ios::trunc);
      ASSERT_EQ(std::rename((host + ".new").c_str(), host.c_str()), 0);
    }
    ASSERT_EQ(pathstest::ReadHostFile(host).size(), size_t(before.st_size));
    EXPECT_TRUE(OffsetWorkCopy.current);
    EXPECT_FALSE(OffsetWorkCopyMatchesFiles());
    WriteJoinedOffsetPath("SECOND.TMP", "OUT.TMP", 1, 1.05f, 1.0f, 0, -1);
    const std::vector<TVectorRecord> squareOnly = ReadVectors("OUT.TMP");
    EXPECT_GT(squareOnly.size(), 4u);
    EXPECT_LT(squareOnly.size(), both.size());
    for (const TVectorRecord& r : squareOnly) EXPECT_LT(float(r.x), 15.0f);
    // The pieces file holds what the joined path was made of.
    EXPECT_FALSE(ReadVectors("VekAR2.TMP").empty());
    for (const TVectorRecord& r : ReadVectors("VekAR2.TMP")) EXPECT_LT(float(r.x), 15.0f);
  }
}

// The joined path's pieces file gets the kept pieces in one write when it
// closes: it holds the bytes the writer's block road gives for the same
// pieces (few, and more than one block of 1024), an earlier longer file is
// cut, and a pieces file that cannot be made leaves the joiner its reading
// (nothing) and the failure in the quiet error word.
TEST_F(ContourOffsetTest, PiecesFileHoldsTheKeptPiecesWrittenWhole) {
  const struct {
    int seed, stars;
  } cases[] = {{3, 1}, {7, 16}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stars);
    ErrorCode = 0;
    Offset(RandomStars(k.seed, k.stars), 1, 0.42f);
    ASSERT_EQ(ErrorCode, 0);
    WriteOffsetResultFiles("SECOND.TMP", "MAIN.TMP", 1, 0.42f, 0.4f, 0.0f, 1, -1, 1);
    const std::vector<TVectorRecord> blocks = ReadVectors("MAIN.TMP");
    if (k.stars > 1) {
      EXPECT_GT(blocks.size(), 1024u);
    }
    WriteVectors("VekAR2.TMP", std::vector<TVectorRecord>(blocks.size() + 700, Rec(10, 1, 2)));
    WriteJoinedOffsetPath("SECOND.TMP", "OUT.TMP", 1, 0.42f, 0.4f, 0, -1);
    EXPECT_EQ(pathstest::ReadHostFile(Folder() + "/VekAR2.TMP"), pathstest::ReadHostFile(Folder() + "/MAIN.TMP"));
    EXPECT_FALSE(ReadVectors("OUT.TMP").empty());
  }
  std::filesystem::remove(Folder() + "/VekAR2.TMP");
  std::filesystem::create_directory(Folder() + "/VekAR2.TMP");
  QuietIoError = 0;
  WriteJoinedOffsetPath("SECOND.TMP", "OUT.TMP", 1, 0.42f, 0.4f, 0, -1);
  EXPECT_NE(QuietIoError, 0);
  EXPECT_TRUE(ReadVectors("OUT.TMP").empty());
  QuietIoError = 0;
  std::filesystem::remove(Folder() + "/VekAR2.TMP");
}

// The grid keeps each band's cells from its first raster; collecting the
// candidates from that record must give the lists that rastering each band
// again gives, for thin and wide bands, on either side.
TEST_F(ContourOffsetTest, RecordedBandCellsGiveTheCandidatesOfRasteredBands) {
  const struct {
    int seed, stars;
    float d;
    uint8_t side;
  } cases[] = {{11, 6, 0.05f, 1}, {12, 3, 2.5f, 0}, {13, 16, 0.3f, 1}, {14, 1, 6.0f, 0}};
  for (const auto& k : cases) {
    ReadStarsForOffset(k.seed, k.stars, k.d, k.side);
    const TOffsetEngineState& e = OffsetEngine;
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    TBandGrid grid;
    BuildBandGrid(grid);
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    const int32_t segments = int32_t(e.prepared.size());
    ASSERT_EQ(grid.bandSpanStart.size(), size_t(segments) + 1) << "seed " << k.seed;
    auto collectAll = [&] {
      std::vector<std::vector<int32_t>> lists;
      OffsetLoops.stamp.assign(size_t(segments), -1);
      for (int32_t g = 0; g < segments; ++g) {
        CollectBandCandidates(grid, g);
        lists.push_back(OffsetLoops.candidates);
      }
      return lists;
    };
    const std::vector<std::vector<int32_t>> recorded = collectAll();
    grid.bandSpanStart.clear();
    grid.bandSpans.clear();
    const std::vector<std::vector<int32_t>> rastered = collectAll();
    ASSERT_EQ(recorded.size(), rastered.size());
    size_t total = 0;
    for (size_t g = 0; g < rastered.size(); ++g) {
      EXPECT_EQ(recorded[g], rastered[g]) << "seed " << k.seed << " segment " << g;
      total += rastered[g].size();
    }
    EXPECT_GT(total, rastered.size()) << "seed " << k.seed;  // the bands do meet others
    ReleaseBandGrid(grid);
    ReleaseOffsetLoops();
    ReleaseOffsetEngine();
  }
}

// The cells of a band by the full edge walk, every edge row by row (the
// raster before the short ways for bands within one row and edges within one
// column): first and last row, then per row its first and last column.
namespace {
std::vector<int32_t> EdgeWalkCells(const TBandGrid& grid, int32_t g) {
  const TOffsetSegment& q = OffsetEngine.prepared[size_t(g)];
  const TOffsetSegment& o = OffsetEngine.offsets[size_t(g)];
  const double eps = 1e-6, c = grid.cellSize;
  auto unit = [&](double v, double origin) {
    const double u = (v - origin) / c;
    if (!(u > -1e9)) return -1e9;
    if (!(u < 1e9)) return 1e9;
    return u;
  };
  auto cell = [](double u, int32_t n) {
    const double r = std::floor(u + 0.5);
    if (!(r >= 0)) return 0;
    if (r > n - 1) return n - 1;
    return int32_t(r);
  };
  const double px[4] = {unit(q.x, grid.originX), unit(q.x + q.dx, grid.originX), unit(o.x + o.dx, grid.originX),
                        unit(o.x, grid.originX)};
  const double py[4] = {unit(q.y, grid.originY), unit(q.y + q.dy, grid.originY), unit(o.y + o.dy, grid.originY),
                        unit(o.y, grid.originY)};
  const double ylo = std::min({py[0], py[1], py[2], py[3]}), yhi = std::max({py[0], py[1], py[2], py[3]});
  const int32_t r0 = cell(ylo - eps, grid.ny), r1 = cell(yhi + eps, grid.ny);
  std::vector<int32_t> rowMin(size_t(grid.ny), INT32_MAX), rowMax(size_t(grid.ny), -1);
  for (int k = 0; k < 4; ++k) {
    const double ax = px[k], ay = py[k], bx = px[(k + 1) % 4], by = py[(k + 1) % 4];
    const double elo = std::min(ay, by), ehi = std::max(ay, by), dy = by - ay;
    for (int32_t r = cell(elo - eps, grid.ny); r <= cell(ehi + eps, grid.ny); ++r) {
      double xa, xb;
      if (std::fabs(dy) < 1e-12) {
        xa = std::min(ax, bx);
        xb = std::max(ax, bx);
      } else {
        const double ya = std::max(elo, r - 0.5), yb = std::min(ehi, r + 0.5);
        const double ta = std::clamp((ya - ay) / dy, 0.0, 1.0), tb = std::clamp((yb - ay) / dy, 0.0, 1.0);
        xa = ax + ta * (bx - ax);
        xb = ax + tb * (bx - ax);
        if (xa > xb) std::swap(xa, xb);
      }
      rowMin[size_t(r)] = std::min(rowMin[size_t(r)], cell(xa - eps, grid.nx));
      rowMax[size_t(r)] = std::max(rowMax[size_t(r)], cell(xb + eps, grid.nx));
    }
  }
  std::vector<int32_t> out = {r0, r1};
  for (int32_t r = r0; r <= r1; ++r) {
    out.push_back(rowMin[size_t(r)]);
    out.push_back(rowMax[size_t(r)]);
  }
  return out;
}
}  // namespace

// The short ways (bands within one row, bands and edges within one column)
// must give the cells of the full edge walk, also where a band's corner lies
// on a cell border to within rounding: every band is moved (by the grid's
// origin) so that each corner in turn sits on a border, a hair either side.
TEST_F(ContourOffsetTest, BandsWithinOneRowGetTheCellsOfTheEdgeWalk) {
  const struct {
    int seed, stars;
    float d;
    uint8_t side;
  } cases[] = {{21, 6, 0.05f, 1}, {22, 3, 2.5f, 0}, {23, 12, 0.3f, 0}};
  for (const auto& k : cases) {
    ReadStarsForOffset(k.seed, k.stars, k.d, k.side);
    const TOffsetEngineState& e = OffsetEngine;
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    TBandGrid grid;
    BuildBandGrid(grid);
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    auto spans = [&](int32_t g, bool quick) {
      int32_t r0 = 0, r1 = 0;
      RasterBandCells(grid, g, quick, r0, r1);
      std::vector<int32_t> out = {r0, r1};
      for (int32_t r = r0; r <= r1; ++r) {
        out.push_back(OffsetLoops.rowMin[size_t(r)]);
        out.push_back(OffsetLoops.rowMax[size_t(r)]);
      }
      return out;
    };
    const double originX = grid.originX;
    int oneRow = 0, manyRows = 0, oneColumnManyRows = 0, compared = 0;
    for (int32_t g = 0; g < int32_t(e.prepared.size()); ++g) {
      const TOffsetSegment& q = e.prepared[size_t(g)];
      const TOffsetSegment& o = e.offsets[size_t(g)];
      const double xs[4] = {q.x, q.x + q.dx, o.x, o.x + o.dx};
      grid.originX = originX;
      const std::vector<int32_t> plain = spans(g, false);
      EXPECT_EQ(plain, EdgeWalkCells(grid, g)) << "seed " << k.seed << " band " << g;
      EXPECT_EQ(spans(g, true), plain) << "seed " << k.seed << " band " << g;
      oneRow += plain[0] == plain[1];
      manyRows += plain[0] != plain[1];
      bool oneColumn = true;
      for (size_t k = 2; k < plain.size(); ++k) oneColumn = oneColumn && plain[k] == plain[2];
      oneColumnManyRows += plain[0] != plain[1] && oneColumn;
      // Corners on a border: x - origin = (n + 0.5) cells, shifted by a few
      // units of rounding and of the widening either way.
      for (const double edge : xs)
        for (const double hair : {-3e-6, -2e-6, -1e-6, -1e-12, 0.0, 1e-12, 1e-6, 2e-6, 3e-6}) {
          grid.originX = edge - (8.5 + hair) * grid.cellSize;
          const std::vector<int32_t> walk = EdgeWalkCells(grid, g);
          EXPECT_EQ(spans(g, true), walk) << "seed " << k.seed << " band " << g << " hair " << hair;
          EXPECT_EQ(spans(g, false), walk) << "seed " << k.seed << " band " << g << " hair " << hair;
          ++compared;
        }
    }
    EXPECT_GT(oneRow, 0) << "seed " << k.seed;  // the short way was taken
    EXPECT_GT(manyRows, 0) << "seed " << k.seed;  // and the edge walk
    EXPECT_GT(oneColumnManyRows, 0) << "seed " << k.seed;  // and the short way of one column
    EXPECT_GT(compared, 0);
    ReleaseBandGrid(grid);
    ReleaseOffsetLoops();
    ReleaseOffsetEngine();
  }
}

// The tracing keeps a band's candidate list for the next band in the same
// cells and gives each chain point's nearest-segment search only the
// candidates near the segment's points. Band by band with a fresh list and
// every candidate in every search, each list and each written value must be
// the same, bit for bit, for thin and wide bands on either side.
TEST_F(ContourOffsetTest, KeptListsAndNarrowedSearchesGiveTheValuesOfTheFullSearch) {
  const struct {
    int seed, stars;
    float d;
    uint8_t side;
  } cases[] = {{31, 6, 0.05f, 1}, {32, 4, 1.5f, 0}, {33, 12, 0.3f, 1}, {34, 2, 4.0f, 0}, {35, 9, 0.8f, 0}};
  for (const auto& k : cases) {
    ReadStarsForOffset(k.seed, k.stars, k.d, k.side);
    const TOffsetEngineState& e = OffsetEngine;
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    TBandGrid grid;
    BuildBandGrid(grid);
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    RemoveOffsetLoops(grid);
    ASSERT_EQ(ErrorCode, 0) << "seed " << k.seed;
    const std::vector<TOffsetRecord> chain = OffsetWorkCopy.chain;
    const std::vector<int32_t> index = OffsetWorkCopy.index;
    const int32_t segments = int32_t(e.prepared.size());
    ASSERT_EQ(index.size(), size_t(segments) + 1) << "seed " << k.seed;

    // The lists in tracing order (kept where the cells repeat) and band by band.
    TOffsetLoopState& st = OffsetLoops;
    std::vector<std::vector<int32_t>> kept;
    st.stamp.assign(size_t(segments), -1);
    st.lastCellsValid = false;
    for (int32_t g = 0; g < segments; ++g) {
      CollectBandCandidates(grid, g);
      kept.push_back(st.candidates);
    }
    // Every chain point the tracing wrote for segment g: its range, without
    // the contour's closing point (its last segment) and the end marker.
    std::vector<TOffsetRecord> values;
    OpenOffsetCopyWriter(st.chainWriter, values);
    st.stamp.assign(size_t(segments), -1);
    int compared = 0, reused = 0;
    const int32_t contours = int32_t(e.contourFirst.size()) - 1;
    for (int32_t c = 0; c < contours; ++c) {
      const int32_t first = e.contourFirst[size_t(c)], last = e.contourFirst[size_t(c) + 1] - 1;
      const bool wrote = index[size_t(last) + 1] > index[size_t(first)];
      for (int32_t g = first; g <= last; ++g) {
        st.lastCellsValid = false;
        CollectBandCandidates(grid, g);
        EXPECT_EQ(st.candidates, kept[size_t(g)]) << "seed " << k.seed << " segment " << g;
        reused += g > 0 && kept[size_t(g)] == kept[size_t(g) - 1];
        int32_t end = index[size_t(g) + 1];
        if (g == last && wrote) --end;                            // the closing point
        if (g == segments - 1 && end > index[size_t(g)]) --end;  // the end marker
        st.current = g;
        st.nearOf = -1;
        for (int32_t r = index[size_t(g)]; r < end; ++r) {
          values.clear();
          WriteChainPoint(chain[size_t(r)].x, chain[size_t(r)].y);
          ASSERT_EQ(values.size(), 1u);
          EXPECT_EQ(values[0].value, chain[size_t(r)].value) << "seed " << k.seed << " record " << r;
          ++compared;
        }
      }
    }
    CloseOffsetCopyWriter(st.chainWriter);
    EXPECT_GT(compared, segments) << "seed " << k.seed;
    EXPECT_GT(reused, 0) << "seed " << k.seed;  // some lists were kept
    ReleaseBandGrid(grid);
    ReleaseOffsetLoops();
    ReleaseOffsetEngine();
  }
}

// The preparation hands every segment's length to the tracing and the writer.
// Each must be, bit for bit, hypot of the differences both would take: the
// prepared segment's direction and the writer's vertex records; and the
// files and the output must be those of the tracing and the writer computing
// the lengths themselves. Random stars on either side, and edges: segments
// just above the duplicate gap, nearly axis-parallel ones (nudged), huge
// coordinates, tiny corner-arc chords.
TEST_F(ContourOffsetTest, HandedOverLengthsAreTheHypotOfTheSameDifferences) {
  const TContour tiny = {{0, 0}, {0.0031, 0.0001}, {0.0062, 0.0035}, {0.004, 0.0071}, {-0.0001, 0.0062}};
  const TContour nudged = {{0, 0}, {20, 0.0003}, {20.0004, 15}, {10, 15.0002}, {0.0001, 14}};
  const TContour huge = {{1e6, -2e6}, {1e6 + 300, -2e6 + 0.25}, {1e6 + 150, -2e6 + 290}};
  const struct {
    std::vector<TContour> contours;
    uint8_t side;
    float c, b;
  } cases[] = {{RandomStars(41, 6), 1, 0.42f, 0.4f},  {RandomStars(42, 4), 0, 1.26f, 1.2f},
               {RandomStars(43, 9), 1, 0.0105f, 0.01f}, {{kSquare, tiny}, 0, 0.0021f, 0.002f},
               {{nudged, kSquare}, 1, 2.1f, 2.0f},      {{huge}, 0, 5.25f, 5.0f}};
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& k = cases[n];
    SCOPED_TRACE(n);
    ErrorCode = 0;
    Offset(k.contours, k.side, k.c);
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_TRUE(OffsetWorkCopy.current);
    const std::vector<TOffsetRecord> v = OffsetWorkCopy.contours;
    const std::vector<double> lengths = OffsetWorkCopy.lengths;
    ASSERT_EQ(lengths.size() + 1, v.size());
    size_t first = 0;
    for (size_t g = 0; g < lengths.size(); ++g) {
      if (v[g].type == kOffsetContourStart) first = g;
      const TOffsetRecord& to = v[g + 1].type == kOffsetContourStart ? v[first] : v[g + 1];
      const double len = std::hypot(to.x - v[g].x, to.y - v[g].y);
      ASSERT_EQ(std::memcmp(&len, &lengths[g], sizeof len), 0) << g;
    }
    // The prepared segments' directions (the tracing's operands) are those
    // differences.
    std::vector<TVectorRecord> records;
    for (const TContour& c : k.contours) AppendContour(records, c);
    WriteVectors("IN.TMP", records);
    ReleaseOffsetEngine();
    OffsetEngine.distance = k.c;
    OffsetEngine.side = k.side == 0 ? 1 : 0;
    OffsetEngine.roundingAngle = EffectiveArcStep(kDeg20, k.c);
    OffsetEngine.innerLimit = kPiF;
    OffsetEngine.totalVertices = 0;
    ReadContoursForOffset("IN.TMP");
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_EQ(OffsetEngine.prepared.size(), lengths.size());
    ASSERT_TRUE(OffsetWorkCopy.lengths == lengths);
    for (size_t g = 0; g < lengths.size(); ++g) {
      const TOffsetSegment& q = OffsetEngine.prepared[g];
      const double len = std::hypot(q.dx, q.dy);
      ASSERT_EQ(std::memcmp(&len, &lengths[g], sizeof len), 0) << g;
    }
    ReleaseOffsetEngine();
    // Whole runs with the lengths handed over and computed where used.
    auto run = [&](bool handOver) {
      ErrorCode = 0;
      OffsetLoops.takeLengths = handOver;
      Offset(k.contours, k.side, k.c);
      OffsetLoops.takeLengths = true;
      EXPECT_EQ(ErrorCode, 0);
      if (!handOver) OffsetWorkCopy.lengths.clear();  // the writer computes them too
      WriteOffsetResultFiles("SECOND.TMP", "MAIN.TMP", k.side, k.c, k.b, 0.0f, 0, -1, 1);
      std::vector<std::string> bytes;
      for (const char* f : {"VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP", "MAIN.TMP"})
        bytes.push_back(pathstest::ReadHostFile(Folder() + "/" + f));
      return bytes;
    };
    const std::vector<std::string> handed = run(true), computed = run(false);
    EXPECT_GE(handed[3].size(), 4 * sizeof(TVectorRecord));  // the triangle: four records
    for (size_t f = 0; f < handed.size(); ++f) EXPECT_TRUE(handed[f] == computed[f]) << f;
  }
  ErrorCode = 0;
}

}  // namespace

}  // namespace contour_offset_test
