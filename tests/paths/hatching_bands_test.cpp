// Hatching of sources large enough to be taken in bands: the lines are the
// same, byte for byte, as those the band-by-band file reader gave (the
// checksums below are of its output files for these fixtures), also for a
// band that is taken again smaller and for one too dense to hatch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hatching_reference.h"
#include "paths/hatching.h"
#include "paths_test_support.h"

namespace hatching_bands_test {

namespace {

using pathstest::PathsTest;

// Wavy letters with a notch and a hole, in a grid; every letter differs a little.
std::vector<TPointRecord> Letters(int columns, int rows, int points) {
  std::vector<TPointRecord> out;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      const double cx = 10.0 * col + 5, cy = 10.0 * row + 5;
      const double phase = 0.37 * (row * columns + col);
      for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k < points; ++k) {
          const int i = k % (points - 1);
          const double a = 2 * M_PI * i / (points - 1);
          double r = ring == 0 ? 4.2 + 0.35 * std::sin(5 * a + phase) : 1.6 + 0.25 * std::cos(3 * a + phase);
          if (ring == 0 && std::fabs(a - 0.3) < 0.35) r -= 1.8;
          out.push_back(TPointRecord{uint8_t(k == 0 ? 11 : 10), float(cx + r * std::cos(a)),
                                     float(cy + 1.2 * r * std::sin(a))});
        }
    }
  return out;
}

// A tall square with a dense strip of small rings across its middle: the
// band that meets the strip holds too many points and is taken again smaller.
std::vector<TPointRecord> DenseStrip(double stripHeight) {
  std::vector<TPointRecord> out = {{11, 0, 0}, {10, 100, 0}, {10, 100, 100}, {10, 0, 100}, {10, 0, 0}};
  for (int row = 0; row < 20; ++row)
    for (int col = 0; col < 20; ++col) {
      const double cx = 3 + 4.7 * col, cy = 50 - stripHeight / 2 + stripHeight * (row + 0.5) / 20;
      for (int k = 0; k < 100; ++k) {
        const double a = 2 * M_PI * (k % 99) / 99 + 0.01;
        out.push_back(TPointRecord{uint8_t(k == 0 ? 11 : 10), float(cx + 1.5 * std::cos(a)),
                                   float(cy + 0.3 * stripHeight / 20 * std::sin(a))});
      }
    }
  return out;
}

// The letters with broken heights: some contour starts and some points
// inside contours not a number, some starts infinite. No band may take a
// segment it did not take before, nor leave one out.
std::vector<TPointRecord> BrokenLetters() {
  std::vector<TPointRecord> out = Letters(14, 12, 50);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].type == 11 && i % 7 == 0) out[i].y = NAN;
    if (out[i].type == 11 && i % 11 == 0) out[i].y = (i / 11) % 2 ? HUGE_VALF : -HUGE_VALF;
    if (out[i].type == 10 && i % 97 == 0) out[i].y = NAN;
  }
  return out;
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The hatching of a case (its spacing, safety, angle, side, joining and
// direction) over the rectangle given.
template <class TCase>
THatchParams ParamsOf(const TCase& c, float leftX, float rightX, float lowerY, float upperY) {
  return THatchParams{.leftX = leftX, .rightX = rightX, .upperY = upperY, .lowerY = lowerY, .spacing = c.spacing,
                      .safety = c.safety, .angle = c.angle, .inside = c.inside, .join = c.join, .oneWay = c.oneWay};
}

struct TBandCase {
  const char* name;
  int source;  // 0 letters, 1 dense strip (20 mm), 2 dense strip (0.5 mm), 3 broken letters
  float spacing, safety, angle;
  uint8_t inside, join, oneWay;
  uint8_t result;
  size_t records;
  uint64_t checksum;
};

class HatchingBandsTest : public PathsTest {};

TEST_F(HatchingBandsTest, BandsGiveTheLinesOfTheFileReader) {
  const TBandCase cases[] = {
      {"letters alternating", 0, 0.7f, 0.2f, 0.0f, 1, 0, 0, kHatchOk, 6914, 5301608518457775208ull},
      {"letters joined", 0, 0.7f, 0.2f, 0.0f, 1, 1, 0, kHatchOk, 6936, 14935253220749921535ull},
      {"letters one way, turned", 0, 0.9f, 0.25f, 0.5f, 1, 0, 1, kHatchOk, 5232, 15654127067333818334ull},
      {"letters outside, joined", 0, 1.1f, 0.3f, 0.0f, 0, 1, 0, kHatchOk, 4675, 9576671964679881928ull},
      {"a band taken again smaller", 1, 0.6f, 0.1f, 0.0f, 1, 1, 0, kHatchOk, 1136, 10768858436714907533ull},
      {"broken heights", 3, 0.7f, 0.2f, 0.0f, 1, 0, 0, kHatchOk, 5944, 13475018014294942822ull},
      {"a band too dense", 2, 0.6f, 0.1f, 0.0f, 1, 0, 0, kHatchTooDense, 164, 11466602500725124115ull},
  };
  for (const TBandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TPointRecord> source = c.source == 0   ? Letters(14, 12, 50)
                                             : c.source == 3 ? BrokenLetters()
                                                             : DenseStrip(c.source == 1 ? 20 : 0.5);
    ASSERT_GE(source.size(), size_t(kSingleBandRecords));
    {
      std::ofstream out(Folder() + "/SRC.H2R", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(source.data()), std::streamsize(source.size() * sizeof(TPointRecord)));
    }
    THatchParams params = ParamsOf(c, -5, 150, -5, 130);
    uint8_t result = 99;
    HatchContourFile("SRC.H2R", "OUT.H2R", -1, params, 0, result);
    EXPECT_EQ(result, c.result);
    const std::string bytes = pathstest::ReadHostFile(Folder() + "/OUT.H2R");
    EXPECT_EQ(bytes.size() / sizeof(TPointRecord), c.records);
    EXPECT_EQ(Fnv1a(bytes), c.checksum);
  }
}

// --- the former band road -------------------------------------------------------------

// Star-shaped rings at random places, drawn in random order (a band's
// segments lie far apart in the source), every third with a hole; with grid
// set, the points lie on a 0.5 mm grid (horizontal edges, vertices on the
// scan lines of a rectangle placed for it, rings touching along an edge).
std::vector<TPointRecord> RandomRings(uint32_t seed, bool grid) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(10.0, 190.0), unit(0.0, 1.0);
  std::vector<TPointRecord> out;
  const auto snap = [&](double v) { return grid ? std::round(v * 2.0) / 2.0 : v; };
  while (out.size() < 34000) {  // more than one read's worth
    const double cx = place(random), cy = place(random), size = 1.0 + 6.0 * unit(random);
    const int points = 4 + int(60 * unit(random));
    const int rings = out.size() % 3 == 0 ? 2 : 1;
    for (int ring = 0; ring < rings; ++ring) {
      const double r0 = ring == 0 ? size : size * 0.4;
      for (int k = 0; k <= points; ++k) {
        const double a = 2 * M_PI * (k % points) / points;
        const double r = r0 * (0.7 + 0.3 * unit(random));
        const TPointRecord rec{uint8_t(k == 0 ? 11 : 10), float(snap(cx + r * std::cos(a))),
                               float(snap(cy + r * std::sin(a)))};
        out.push_back(k == points ? TPointRecord{10, out[out.size() - size_t(points)].x,
                                                 out[out.size() - size_t(points)].y}
                                  : rec);
      }
    }
  }
  return out;
}

// Squares of a 1 mm grid in rows, neighbours sharing an edge, with odd
// contours among them: single points, a contour of two points, repeated
// points, a ring folded onto itself, starts far above the drawing or not a
// number, and records of other types.
std::vector<TPointRecord> GridWithOddContours() {
  std::vector<TPointRecord> out;
  for (int row = 0; row < 60; ++row)
    for (int col = 0; col < 60; ++col) {
      const float x = float(col * 2 + row % 2), y = float(row * 2);
      const std::vector<TPointRecord> square = {{11, x, y}, {10, x + 1, y}, {10, x + 1, y + 1}, {10, x, y + 1},
                                                {10, x, y}};
      out.insert(out.end(), square.begin(), square.end());
      switch ((row * 60 + col) % 41) {
        case 0: out.push_back({11, x + 0.5f, y + 0.5f}); break;
        case 7: out.insert(out.end(), {{11, x, y + 0.5f}, {10, x + 1, y + 0.5f}}); break;
        case 13: out.insert(out.end(), {{11, x, y}, {10, x, y}, {10, x + 1, y}, {10, x + 1, y}, {10, x, y}}); break;
        case 19: out.insert(out.end(), {{11, x, y}, {10, x + 1, y + 0.5f}, {10, x, y}}); break;
        case 23: out.insert(out.end(), {{11, x, 5000.0f}, {10, x + 0.2f, y + 0.2f}, {10, x + 0.8f, y + 0.2f},
                                        {10, x + 0.5f, y + 0.8f}, {10, x + 0.2f, y + 0.2f}}); break;
        case 29: out.insert(out.end(), {{11, x, NAN}, {10, x + 0.2f, y + 0.3f}, {10, x + 0.8f, y + 0.3f},
                                        {10, x + 0.2f, y + 0.3f}}); break;
        case 31: out.insert(out.end(), {{13, 0.5f, 0.0f}, {0, 0.0f, 0.0f}}); break;
        default: break;
      }
    }
  return out;
}

struct TFormerRoadCase {
  const char* name;
  int source;  // 0 random rings, 1 on a grid, 2 grid with odd contours, 3 and 4 dense strip 20 / 0.5 mm, 5 letters
  float spacing, safety, angle;
  uint8_t inside, join, oneWay;
  bool keepSafetyAcross;
  float upperY;  // of the rectangle (inside 0): scan lines on the grid when upperY - spacing / 8 lies on it
};

THatchParams ParamsOf(const TFormerRoadCase& c) { return ParamsOf(c, -10, 260, -10, c.upperY); }

TEST_F(HatchingBandsTest, BandsGiveTheLinesOfTheFormerRoad) {
  const TFormerRoadCase cases[] = {
      {"random rings alternating", 0, 0.7f, 0.2f, 0.0f, 1, 0, 0, false, 0},
      {"random rings joined", 0, 0.9f, 0.3f, 0.0f, 1, 1, 0, false, 0},
      {"random rings turned, across", 0, 0.8f, 0.3f, 0.7f, 1, 0, 1, true, 0},
      {"random rings outside", 0, 1.3f, 0.1f, 0.0f, 0, 1, 0, false, 250.0f},
      {"grid rings, lines on the grid", 1, 0.5f, 0.0f, 0.0f, 0, 0, 1, false, 200.0625f},
      {"grid rings joined, across", 1, 1.0f, 0.25f, 0.0f, 0, 1, 0, true, 200.125f},
      {"odd contours, lines on the grid", 2, 1.0f, 0.0f, 0.0f, 0, 0, 0, false, 130.125f},
      {"odd contours joined", 2, 0.5f, 0.1f, 0.0f, 0, 1, 0, false, 130.0625f},
      {"odd contours turned", 2, 0.6f, 0.1f, -1.1f, 1, 0, 0, false, 0},
      {"a band taken again smaller, across", 3, 0.6f, 0.1f, 0.0f, 1, 1, 0, true, 0},
      {"a band too dense", 4, 0.6f, 0.1f, 0.0f, 1, 0, 0, false, 0},
      {"letters turned outside", 5, 0.8f, 0.2f, 0.3f, 0, 1, 0, false, 150.0f},
  };
  uint32_t seed = 1;
  for (const TFormerRoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TPointRecord> source = c.source <= 1   ? RandomRings(seed++, c.source == 1)
                                             : c.source == 2 ? GridWithOddContours()
                                             : c.source <= 4 ? DenseStrip(c.source == 3 ? 20 : 0.5)
                                                             : Letters(14, 12, 50);
    ASSERT_GE(source.size(), size_t(kSingleBandRecords));
    THatchParams params = ParamsOf(c), referenceParams = params;
    std::vector<TPointRecord> points = source, referencePoints = source, lines, referenceLines;
    uint8_t result = 99, referenceResult = 98;
    HatchContourPoints(points, lines, -1, params, 0, result, c.keepSafetyAcross);
    hatchref::HatchContourPoints(referencePoints, referenceLines, -1, referenceParams, 0, referenceResult,
                                 c.keepSafetyAcross);
    EXPECT_EQ(result, referenceResult);
    EXPECT_EQ(std::memcmp(&params, &referenceParams, sizeof params), 0);
    ASSERT_EQ(lines.size(), referenceLines.size());
    EXPECT_GT(lines.size(), size_t(100));
    EXPECT_EQ(std::memcmp(lines.data(), referenceLines.data(), lines.size() * sizeof(TPointRecord)), 0);
    ASSERT_EQ(points.size(), referencePoints.size());
    EXPECT_EQ(std::memcmp(points.data(), referencePoints.data(), points.size() * sizeof(TPointRecord)), 0);
    // The same through the files (the source read in blocks, measured on the way).
    {
      std::ofstream out(Folder() + "/SRC.H2R", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(source.data()), std::streamsize(source.size() * sizeof(TPointRecord)));
    }
    THatchParams fileParams = ParamsOf(c);
    result = 99;
    HatchContourFile("SRC.H2R", "OUT.H2R", -1, fileParams, 0, result, c.keepSafetyAcross);
    EXPECT_EQ(result, referenceResult);
    EXPECT_EQ(std::memcmp(&fileParams, &referenceParams, sizeof params), 0);
    const std::string bytes = pathstest::ReadHostFile(Folder() + "/OUT.H2R");
    ASSERT_EQ(bytes.size(), referenceLines.size() * sizeof(TPointRecord));
    EXPECT_EQ(std::memcmp(bytes.data(), referenceLines.data(), bytes.size()), 0);
    const std::string turned = pathstest::ReadHostFile(Folder() + "/SRC.H2R");
    ASSERT_EQ(turned.size(), referencePoints.size() * sizeof(TPointRecord));
    EXPECT_EQ(std::memcmp(turned.data(), referencePoints.data(), turned.size()), 0);
  }
}

}  // namespace

}  // namespace hatching_bands_test
