// The surfaces the projection tests build their parameters for.
#pragma once

#include <cstdint>

#include "frame/projection_params.h"

namespace projectiontest {

// Two crossing troughs (or bumps, for a negative height) with their axes at
// y 40 and x 50.
inline void SetSaddle(TProjectionParams& p, float h1, float h2, float r1 = 20, float r2 = 30) {
  p.SaddleAxisY = 40;
  p.SaddleAxisX = 50;
  p.SaddleHeight1 = h1;
  p.SaddleHeight2 = h2;
  p.SaddleRadius1 = r1;
  p.SaddleRadius2 = r2;
}

// A cone along X with its axis at y 40: heights and radii at its two ends.
inline void SetCone(TProjectionParams& p, float h1, float h2, float r1, float r2) {
  p.ConeAxis = 1;
  p.ConeAxisPosition = 40;
  p.ConeHeight1 = h1;
  p.ConeHeight2 = h2;
  p.ConeRadius1 = r1;
  p.ConeRadius2 = r2;
}

// The radius unit's cylinder: along X for axis 1, along Y for axis 0.
inline void SetCylinder(TProjectionParams& p, uint8_t axis, float position, float radius) {
  p.RadiusAxis = axis;
  p.RadiusAxisPosition = position;
  p.RadiusRadius = radius;
}

}  // namespace projectiontest
