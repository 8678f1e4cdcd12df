// One input of the several-radii unit, shared by the libFuzzer target and
// the corpus replay test. The first byte chooses the settings (bit 0 the
// axis along X, bit 1 a trough, bit 2 the ball offset of drawing mode, bits
// 3-5 the ball radius in steps of 2 mm); the rest is the profile curve
// "ProjAr08.TMP". It is loaded as a pass loads it, the depth is asked on a
// grid over the layout area and beyond, and the outline and panels are drawn.
// What must hold: at most 5000 points, every radius finite and not below 0,
// Rmax the largest of them; every depth finite, 0 to Rmax; r(s) 0 beyond
// the last point; a profile of fewer than two points no body; for a rising
// profile the binary search finds the segment the scan finds.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/program_state.h"
#include "fuzz_inputs.h"
#include "frame/projection_params.h"
#include "projection/projection_services.h"
#include "projection/several_radii_body.h"
#include "projection/surface_units.h"

namespace fuzzinput {

struct TPolyradiusRun {
  bool reached = false;  // points of the input were loaded
  bool sound = true;
  int32_t points = 0;  // the loaded profile's point count
};

// Depths asked per axis on the grid (and as many positions along the axis).
constexpr int kPolyradiusGrid = 24;

inline TPolyradiusRun ReadPolyradiusProfile(const uint8_t* data, size_t size) {
  TPolyradiusRun run;
  if (size < 1) return run;
  const uint8_t settings = data[0];
  WriteInput(kProjectionProfileName, data + 1, size - 1);
  TProjectionParams p;
  SetProjectionParamsDefaults(p);
  p.RadiusAxis = (settings & 1) != 0 ? 1 : 0;
  p.SeveralRadiiTrough = (settings & 2) != 0 ? 1 : 0;
  p.BallRadius = float((settings >> 3) & 7) * 2.0f;
  const bool offset = (settings & 4) != 0;

  TSeveralRadiiBody body;
  LoadSeveralRadiiBody(kProjectionProfileName, p, offset, body);
  run.points = body.count;
  run.reached = body.count > 0;
  if (body.count < 0 || body.count > kProjectionBufferRecords) return TPolyradiusRun{false, false, body.count};
  float largest = 0;
  for (int32_t i = 0; i < body.count; ++i) {
    const TVectorRecord& q = body.points[i];
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || q.y < 0) run.sound = false;
    largest = std::fmax(largest, q.y);
  }
  if (body.count > 0 && body.rMax != largest) run.sound = false;
  if (!(body.rMax >= 0)) run.sound = false;

  // The grid: the layout area and as far again on each side.
  const float x1 = LayoutArea.minCorner.x, y1 = LayoutArea.minCorner.y;
  const float w = LayoutArea.maxCorner.x - x1, h = LayoutArea.maxCorner.y - y1;
  for (int i = 0; i <= kPolyradiusGrid; ++i) {
    for (int j = 0; j <= kPolyradiusGrid; ++j) {
      const double x = x1 - w + 3.0 * w * i / kPolyradiusGrid, y = y1 - h + 3.0 * h * j / kPolyradiusGrid;
      const float d = SeveralRadiiDepthAt(body, x, y);
      if (!std::isfinite(d) || d < 0 || d > body.rMax) run.sound = false;
      if (body.count < 2 && d != (body.trough ? 0.0f : body.rMax)) run.sound = false;
    }
  }
  if (body.count >= 2) {
    const double last = body.points[body.count - 1].x;
    if (body.rising && RadiusAlongAxis(body, std::nextafter(last, 1e300)) != 0) run.sound = false;
    for (int32_t i = 0; i < body.count; i += 1 + body.count / kPolyradiusGrid) {
      const double s = body.points[i].x;
      for (double at : {s, std::nextafter(s, -1e300), std::nextafter(s, 1e300)}) {
        const double r = RadiusAlongAxis(body, at);
        if (!std::isfinite(r)) run.sound = false;
        if (body.rising && FindRadiusSegmentBySearch(body.points, body.count, at) !=
                               FindRadiusSegmentByScan(body.points, body.count, at))
          run.sound = false;
      }
    }
  }
  // The outline and both panels as the unit draws them.
  SeveralRadiiSurfaceUnit.drawGuides(p);
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
