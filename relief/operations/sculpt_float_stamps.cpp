// Sculpting on a float relief: the relief-file tool and the smoothing brush
// (the point and mirror tools stamp float grids in sculpt_stamps).
#include "relief/operations/sculpt_float_stamps.h"

#include <algorithm>
#include <cmath>

#include "model/geometry_2d.h"
#include "relief/operations/area_smoothing_float.h"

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
  SmoothFloatByVariableRadius(work, source, kind, radius, level);
}
