// Sculpting on a float relief: the relief-file tool and the smoothing brush
// (the point and mirror tools stamp float grids in sculpt_stamps).
#include "relief/operations/sculpt_float_stamps.h"

#include <algorithm>
#include <cmath>

#include "model/geometry_2d.h"
#include "relief/operations/area_smoothing_float.h"

void StampReliefFileToolFloat(TReliefGrid& g, const TSculptTool& t, const TFloatInsert& insert,
                              const TVectorRecord& low, const TVectorRecord& high, const TSculptSample& s) {
  TSculptInsertPlacement place;
  if (!PlaceSculptInsert(t, low, high, s, place)) return;
  // The insert's lowest cell lands on the lower limit, as on a 16-bit relief.
  std::vector<TVectorRecord> outline;
  BuildInsertOutline(place.position, place.scale, low, high, place.angle, outline);
  InsertFloatInsertIntoRelief(g, insert, place.position, place.scale, place.angle, false, false, outline);
}

void SmoothSculptedFloatRelief(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                               float level) {
  SmoothFloatByVariableRadius(work, source, kind, radius, level);
}
