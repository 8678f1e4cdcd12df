// Sculpting on a float relief: the relief-file tool and the smoothing brush
// (the point and mirror tools stamp float grids in sculpt_stamps).
#include "relief/operations/sculpt_float_stamps.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "relief/operations/profile_shapes.h"

namespace {

constexpr double kSculptBrushStepsMax = 100;        // the radius factor at most 100 X steps
constexpr double kSculptBrushWeightIndex = 7000;    // table index of the weight at distance 1
constexpr TShapeProfileCode kSculptBrushFalling = 128;  // the falling form of a shape

float SculptBrushWeight(const TProfileTable& t, double index) {
  if (!(index >= 0)) return t.heights[0];
  if (index >= kProfileTableHeights) return t.endHeight;
  return t.heights[size_t(index)];
}

}  // namespace

void StampReliefFileToolFloat(TReliefGrid& g, const TSculptTool& t, const TFloatInsert& insert,
                              const TVectorRecord& low, const TVectorRecord& high, const TSculptSample& s) {
  const double f = std::max(double(std::fabs(s.z)), double(kSculptMinFactor));
  double rx = t.radiusX, ry = t.radiusY, h = t.height, lower = t.lowerLimit;
  if (t.zUse == kSculptZSize) {
    rx *= f;
    ry *= f;
    h *= f;
  } else if (t.zUse == kSculptZHeight) {
    h *= f;
  } else if (t.zUse == kSculptZBase) {
    lower *= f;
  }
  const double width = double(high.x) - low.x, depth = double(high.y) - low.y, range = double(high.z) - low.z;
  if (!(width > 0) || !(depth > 0) || !(range > 0)) return;
  const TVectorRecord scale{kRecLinePoint, float(rx * 2 / width), float(ry * 2 / depth), float(h / range)};
  if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z)) return;
  double a = double(t.angle) * M_PI / 180;
  if (t.turn == 1) a += s.direction;
  const TVectorRecord pivot{kRecLinePoint, s.x, s.y, 0};
  float px = float(s.x - (low.x + high.x) / 2 * scale.x), py = float(s.y - (low.y + high.y) / 2 * scale.y);
  RotatePointAboutPivot(px, py, pivot, a);
  // The insert's lowest cell lands on the lower limit, as on a 16-bit relief.
  const TVectorRecord position{kRecLinePoint, px, py, float(lower)};
  std::vector<TVectorRecord> outline;
  BuildInsertOutline(position, scale, low, high, a, outline);
  InsertFloatInsertIntoRelief(g, insert, position, scale, a, false, false, outline);
}

void SmoothSculptedFloatRelief(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                               float level) {
  const TReliefHeader& h = work.header;
  const int rows = int(work.rowsFloat.size());
  if (rows == 0 || source.rowsFloat.size() != work.rowsFloat.size() || !(h.stepX > 0) || !(h.stepY > 0)) return;
  if (double(radius) / h.stepX > kSculptBrushStepsMax) radius = float(kSculptBrushStepsMax * h.stepX);
  auto table = std::make_unique<TProfileTable>();
  ShapeProfileToTable(TShapeProfileCode(kind + kSculptBrushFalling), *table, 1, 0, 1, 1);
  const bool sameSteps = h.stepX == h.stepY;
  std::vector<std::vector<float>> out = work.rowsFloat;
  StartProgressBar(std::max(rows, 1));
  for (int r = 0; r < rows && ErrorCode == 0; ++r) {
    const int cols = int(work.rowsFloat[size_t(r)].size());
    for (int c = 0; c < cols; ++c) {
      const float v = work.rowsFloat[size_t(r)][size_t(c)];
      if (!(v > kNoHeightFloat)) continue;
      // The window's radius: the stamped height (mm) times the brush radius.
      const double reach = double(v) * radius;
      const double rx = std::max(reach / h.stepX, 1.0);
      const double ry = sameSteps ? rx : std::max(reach / h.stepY, 1.0);
      // (a window wider than the relief reaches its edges only)
      const int wx = int(std::nearbyint(std::min(rx, double(cols) + 1))) - 1;
      const int wy = int(std::nearbyint(std::min(ry, double(rows) + 1))) - 1;
      double sum = 0, total = 0;
      for (int di = std::max(-wy, -r); di <= std::min(wy, rows - 1 - r); ++di) {
        const std::vector<float>& mask = work.rowsFloat[size_t(r + di)];
        const std::vector<float>& values = source.rowsFloat[size_t(r + di)];
        const int last = std::min<int>(wx, int(std::min(mask.size(), values.size())) - 1 - c);
        for (int dj = std::max(-wx, -c); dj <= last; ++dj) {
          const float s = values[size_t(c + dj)];
          if (!(mask[size_t(c + dj)] > kNoHeightFloat) || !(s > kNoHeightFloat)) continue;
          const double d = std::sqrt((dj / rx) * (dj / rx) + (di / ry) * (di / ry));
          const double w = SculptBrushWeight(*table, std::nearbyint(kSculptBrushWeightIndex * d));
          sum += w * s;
          total += w;
        }
      }
      const float own = c < int(source.rowsFloat[size_t(r)].size()) ? source.rowsFloat[size_t(r)][size_t(c)]
                                                                      : kNoHeightFloat;
      const double mean = total > 0 ? sum / total : (own > kNoHeightFloat ? double(own) : 0.0);
      out[size_t(r)][size_t(c)] = float(std::clamp(mean * level, double(kNoHeightFloat) + 0.001,
                                                   -double(kNoHeightFloat)));
    }
    UpdateProgressBar(r + 1);
    if (PollEscapeAbort()) ErrorCode = 1;
  }
  ClearProgressBox();
  if (ErrorCode == 0) work.rowsFloat.swap(out);
}
