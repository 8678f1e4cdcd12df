// Closed contours for comparing the distance surfaces' scans with their
// walks, all within 0..40 x 0..30 mm: a many-sided circle beside small
// ones, a letter with two holes, thin strokes, a concave random star.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame/point_records.h"
#include "model/relief_header.h"
#include "replay_test_support.h"

namespace distanceshapes {

using replaytest::Rec;
using replaytest::TRecs;

inline void AddPolygon(TRecs& to, const std::vector<std::pair<double, double>>& corners) {
  for (size_t i = 0; i <= corners.size(); ++i) {
    const auto& p = corners[i % corners.size()];
    to.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(p.first), float(p.second)));
  }
}

inline std::vector<std::pair<double, double>> Circle(double cx, double cy, double r, int n) {
  std::vector<std::pair<double, double>> c;
  for (int k = 0; k < n; ++k) c.push_back({cx + r * std::cos(2 * M_PI * k / n), cy + r * std::sin(2 * M_PI * k / n)});
  return c;
}

struct TShape {
  const char* name;
  TRecs contours;
};

inline std::vector<TShape> Shapes(std::mt19937& random) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<TShape> shapes(4);
  shapes[0].name = "circles";
  AddPolygon(shapes[0].contours, Circle(20, 15, 13, 300));
  AddPolygon(shapes[0].contours, Circle(4.5, 4.5, 3, 120));
  AddPolygon(shapes[0].contours, Circle(36, 26, 2.5, 90));
  shapes[1].name = "letter with holes";
  AddPolygon(shapes[1].contours, {{8, 3}, {24, 3}, {32, 8}, {30, 14}, {33, 20}, {26, 27}, {8, 27}});
  AddPolygon(shapes[1].contours, Circle(18, 9, 3.5, 40));
  AddPolygon(shapes[1].contours, Circle(18, 20, 3.8, 44));
  shapes[2].name = "thin strokes";
  AddPolygon(shapes[2].contours, {{2, 4}, {38, 4}, {38, 4.6}, {2, 4.6}});
  AddPolygon(shapes[2].contours, {{3, 8}, {37, 25}, {36.7, 25.4}, {2.7, 8.4}});
  AddPolygon(shapes[2].contours, {{20, 2}, {20.5, 2}, {20.5, 28}, {20, 28}});
  shapes[3].name = "concave star";
  std::vector<std::pair<double, double>> star;
  for (int k = 0; k < 37; ++k) {
    const double a = 2 * M_PI * k / 37, r = k % 2 == 0 ? 14 : 3 + 8 * u(random);
    star.push_back({20 + r * std::cos(a), 15 + r * std::sin(a)});
  }
  AddPolygon(shapes[3].contours, star);
  return shapes;
}

// The cell centres of every rowStep-th row of 0..40 x 0..30 at the cell
// size, row by row from left to right, as a relief scan asks them.
inline std::vector<std::pair<double, double>> RasterCells(double cell, int rowStep) {
  std::vector<std::pair<double, double>> cells;
  for (int j = 0; (j + 0.5) * cell < 30; j += rowStep)
    for (int i = 0; (i + 0.5) * cell < 40; ++i) cells.push_back({(i + 0.5) * cell, (j + 0.5) * cell});
  return cells;
}

// The shapes above and a concave U: two arms and the bottom between them.
inline std::vector<TShape> ShapesWithU(std::mt19937& random) {
  std::vector<TShape> shapes = Shapes(random);
  shapes.push_back({"concave U", {}});
  AddPolygon(shapes.back().contours, {{4, 3}, {36, 3}, {36, 27}, {28, 27}, {28, 11}, {12, 11}, {12, 27}, {4, 27}});
  return shapes;
}

// A relief over 0..40 x 0..30 mm at the cell size, its first cell centre
// half a cell in.
inline TReliefHeader ReliefOverShapes(double cell) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(30 / cell), uint16_t(40 / cell), 0, 0, float(cell), float(cell), 0.001f,
                    float(cell / 2), float(cell / 2), 0, "SHAPES");
  return h;
}

// Its cells of every rowStep-th row from the top, left to right, where a
// relief scan asks them: a tenth of a cell above the centre, y a float.
inline std::vector<std::pair<double, double>> ReliefScanCells(const TReliefHeader& h, int rowStep) {
  std::vector<std::pair<double, double>> cells;
  for (int j = int(h.rows) - 1; j >= 0; j -= rowStep)
    for (int i = 0; i < int(h.cellsPerRow); ++i)
      cells.push_back({double(i) * h.stepX + h.originX,
                       double(float(double(h.originY) + (j + 0.1) * double(h.stepY)))});
  return cells;
}

// The same cells as line points.
inline std::vector<TPointRecord> ReliefScanPoints(const TReliefHeader& h, int rowStep) {
  std::vector<TPointRecord> points;
  for (const auto& [x, y] : ReliefScanCells(h, rowStep)) points.push_back({kRecLinePoint, float(x), float(y)});
  return points;
}

// The heights of the distance field road beside the walk's at the points:
// each within a millionth of a Z unit; how many differ and by how much is
// printed after the case's label.
inline void ExpectFieldAsWalk(const std::vector<double>& field, const std::vector<double>& walked,
                              const std::vector<TPointRecord>& points, double zUnit, const std::string& label) {
  ASSERT_EQ(field.size(), points.size()) << label;
  ASSERT_EQ(walked.size(), points.size()) << label;
  double worst = 0;
  int differing = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    worst = std::max(worst, std::fabs(field[i] - walked[i]));
    differing += field[i] != walked[i];
    EXPECT_NEAR(field[i], walked[i], 1e-6 * zUnit) << label << " at " << points[i].x << " " << points[i].y;
  }
  std::printf("%s: %d of %zu differ, at most %.3g mm\n", label.c_str(), differing, points.size(), worst);
}

}  // namespace distanceshapes
