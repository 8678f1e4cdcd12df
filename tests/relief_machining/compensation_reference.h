// The brute-force reference of the tool-shape compensation: the formula
// cell by cell on doubles, and the kernel of a tool over a relief's grid.
// The compensation tests compare the engine with it; the relief milling run
// checks the finishing paths against it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "relief/machining/tool_compensation.h"

namespace compref {

// --- the reference ----------------------------------------------------------------------------

// K(|dx|, |dy|) as a double; +infinity outside.
inline double K(const TToolKernel& k, int dx, int dy) {
  if (k.isFloat) return double(k.AtFloat(dx, dy));  // outside: +infinity
  const int32_t v = k.At(dx, dy);
  return v == kKernelOutside ? INFINITY : double(v);
}

// The formula cell by cell on doubles; rows of the source in file order.
inline std::vector<std::vector<double>> Reference(const std::vector<std::vector<double>>& s, const TToolKernel& k,
                                           int method, bool separable) {
  const int rows = int(s.size()), cols = int(s[0].size());
  auto d = s;
  auto raise = [](double& cell, double v, double kv) {
    if (!std::isinf(kv)) cell = std::max(cell, v - kv);
  };
  if (method == 3 && separable) {
    auto v = s;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        for (int t = 1; t <= k.cy; ++t) {
          double m = s[size_t(std::max(i - t, 0))][size_t(j)];
          if (i + t < rows) m = std::max(m, s[size_t(i + t)][size_t(j)]);
          raise(v[size_t(i)][size_t(j)], m, t <= k.quadY ? K(k, 0, t) : INFINITY);
        }
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        d[size_t(i)][size_t(j)] = v[size_t(i)][size_t(j)];
        for (int t = 1; t <= k.cx; ++t) {
          double m = v[size_t(i)][size_t(std::max(j - t, 0))];
          if (j + t < cols) m = std::max(m, v[size_t(i)][size_t(j + t)]);
          raise(d[size_t(i)][size_t(j)], m, t <= k.quadX ? K(k, t, 0) : INFINITY);
        }
      }
    return d;
  }
  auto inside = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < cols; };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      double& out = d[size_t(i)][size_t(j)];
      if (method <= 1) {
        const int count = k.lenX < k.lenY ? k.cy : k.cx;
        for (int t = 1; t <= count; ++t) {
          const int dx = int(std::nearbyint(t * double(float(k.cx) / float(count))));
          const int dy = int(std::nearbyint(t * double(float(k.cy) / float(count))));
          std::vector<std::array<int, 4>> samples = {{-dx, 0, dx, 0}, {dx, 0, dx, 0}, {0, -dy, 0, dy}, {0, dy, 0, dy}};
          if (method == 1)
            for (int sx : {-1, 1})
              for (int sy : {-1, 1}) samples.push_back({sx * dx, sy * dy, dx, dy});
          for (const auto& sm : samples)
            if (inside(i + sm[1], j + sm[0]) && sm[2] <= k.quadX && sm[3] <= k.quadY)
              raise(out, s[size_t(i + sm[1])][size_t(j + sm[0])], K(k, sm[2], sm[3]));
        }
        continue;
      }
      for (int dy = 0; dy <= k.cy; ++dy)
        for (int dx = 0; dx <= k.cx; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const bool up = i - dy >= 0, down = i + dy < rows;
          if (!up && !down) continue;
          double best = -INFINITY;
          for (int r : {i - dy, i + dy}) {
            if (r < 0 || r >= rows) continue;
            for (int c : {j - dx, j + dx}) {
              if (up) {
                if (c > cols - 1) continue;
                c = std::max(c, 0);
              } else {
                if (c < 0) continue;
                c = std::min(c, cols - 1);
              }
              best = std::max(best, s[size_t(r)][size_t(c)]);
            }
          }
          if (best > -INFINITY && dx <= k.quadX && dy <= k.quadY) raise(out, best, K(k, dx, dy));
        }
    }
  return d;
}

// The kernel of the tool over the whole range (no cap on the quadrant).
inline TToolKernel FullKernel(const TToolShape& tool, const TReliefHeader& h, bool isFloat, double range) {
  TToolKernel k;
  const double r = std::min(double(tool.outer), ToolReachRadius(tool, range));
  EXPECT_TRUE(BuildToolKernel(k, tool, r, h, isFloat, 1 << 20, 1 << 20));
  return k;
}

}  // namespace compref
