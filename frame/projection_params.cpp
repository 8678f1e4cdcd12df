// The projection settings of parameter block 5.
#include "frame/projection_params.h"

#include <cassert>
#include <cstring>

#include "frame/math_constants.h"
#include "frame/param_file.h"

void SetProjectionParamsDefaults(TProjectionParams& p) {
  std::memset(&p, 0, sizeof p);
  p.ClearanceHeight = 0.5f;
  p.BallRadius = 2.0f;
  p.StepX = 0.1f;
  p.StepY = 0.1f;
  p.ProjectionMode = 'W';
  p.LiftHeight = 0.5f;
  p.LightAngleX = 30.0f;
  p.LightAngleY = -30.0f;
  p.LightHeight = 5000.0f;
  p.RenderDensity = 2;
  p.RenderSmoothing = 2;
  p.RenderHeightFactor = 2;
  p.SimulationResolution = 2;
  // The surface units start from the layout area: axes on its middle lines,
  // troughs a quarter of its height deep.
  const float xmax = LayoutArea.maxCorner.x, ymax = LayoutArea.maxCorner.y;
  p.RadiusAxisPosition = ymax / 2;
  p.RadiusHeight = ymax / 4;
  p.RadiusRadius = ymax / 2;
  p.RadiusAxis = 1;
  p.SeveralRadiiTrough = 1;
  p.SaddleAxisY = ymax / 2;
  p.SaddleAxisX = xmax / 2;
  p.SaddleHeight1 = ymax / 4;
  p.SaddleHeight2 = xmax / 4;
  p.SaddleRadius1 = ymax / 2;
  p.SaddleRadius2 = xmax / 2;
  p.ConeAxisPosition = ymax / 2;
  p.ConeHeight1 = ymax / 4;
  p.ConeHeight2 = ymax / 6;
  p.ConeRadius1 = ymax / 2;
  p.ConeRadius2 = ymax / 3;
  p.ConeAxis = 1;
  p.EllipseCentreY = ymax / 2;
  p.EllipseCentreX = xmax / 2;
  p.EllipseHeight = ymax / 4;
  p.EllipseSemiAxisX = ymax / 2;
  p.EllipseSemiAxisY = ymax / 2;
  p.PolylineAxis = 1;
  // The ring and the unrolling line start at the layout's middle.
  p.RingCentreX = xmax / 2;
  p.RingCentreY = ymax / 2;
  p.UnrollCentreX = xmax / 2;
  p.UnrollCentreY = ymax / 2;
  p.UnrollStep = 0.1f;
  // The multi-axis settings: tilts and swivels within 45 degrees either
  // way, the engraving depth along the tool axis, small contours up to 5 mm
  // and 5 degrees evened out, three linear axes, rapid moves 10 mm up.
  const float eighthTurn = float(kPi / 4);
  p.AngleAUpper = p.AngleBUpper = p.SwivelUpper = p.SecondAxisUpper = eighthTurn;
  p.AngleALower = p.AngleBLower = p.SwivelLower = p.SecondAxisLower = -eighthTurn;
  p.ApproachToolRadius = 1.0f;
  p.AxisOffsetSwitch = 1;
  p.SmallContourSize = 5.0f;
  p.SmallContourTiltSpread = 5.0f;
  p.MachineKind = 1;
  p.MultiAxisClearance = 10.0f;
  // The planes: point 1 at the layout's upper-left corner, 2 upper-right, 3 lower-left.
  TThreePointPlane plane;
  SetThreePointPlaneDefaults(plane, LayoutArea);
  PutInclinedPlane(p, plane);
  SetLayerPlaneDefaults(p, LayoutArea);
}

TThreePointPlane GetInclinedPlane(const TProjectionParams& p) {
  TThreePointPlane plane;
  std::memcpy(&plane, p.InclinedPlane, sizeof plane);
  return plane;
}

void PutInclinedPlane(TProjectionParams& p, const TThreePointPlane& plane) {
  std::memcpy(p.InclinedPlane, &plane, sizeof plane);
}

TThreePointPlane GetLayerPlane(const TProjectionParams& p, int32_t layer) {
  assert(layer >= 0 && layer < kLayerPlaneCount);
  TThreePointPlane plane;
  std::memcpy(&plane, p.LayerPlanes[layer], sizeof plane);
  return plane;
}

void PutLayerPlane(TProjectionParams& p, int32_t layer, const TThreePointPlane& plane) {
  assert(layer >= 0 && layer < kLayerPlaneCount);
  std::memcpy(p.LayerPlanes[layer], &plane, sizeof plane);
}

void SetThreePointPlaneDefaults(TThreePointPlane& plane, const TExtentsPair& layout) {
  plane = TThreePointPlane{};
  const float x1 = layout.minCorner.x, y1 = layout.minCorner.y, x2 = layout.maxCorner.x, y2 = layout.maxCorner.y;
  plane.point[0] = TPointRecord{0, x1, y2};
  plane.point[1] = TPointRecord{0, x2, y2};
  plane.point[2] = TPointRecord{0, x1, y1};
}

void SetLayerPlaneDefaults(TProjectionParams& p, const TExtentsPair& layout) {
  TThreePointPlane plane;
  SetThreePointPlaneDefaults(plane, layout);
  for (int32_t n = 0; n < kLayerPlaneCount; ++n) PutLayerPlane(p, n, plane);
}

void WriteProjectionParamsDefaults() {
  TProjectionParams p;
  SetProjectionParamsDefaults(p);
  PutProjectionParams(p);
}

void GetProjectionParams(TProjectionParams& p) { GetParamBlock(kProjectionParamsBlock, &p, sizeof p); }

void PutProjectionParams(const TProjectionParams& p) { PutParamBlock(kProjectionParamsBlock, &p, sizeof p); }

void ResetProjectionParams() {
  TProjectionParams p;
  GetProjectionParams(p);
  p.StepX = 0.05f;
  p.StepY = 0.05f;
  p.FixedDepthOn = 0;
  p.ProjectionMode = 'H';
  PutProjectionParams(p);
}

bool TestReliefOutputMode(uint8_t value) {
  TProjectionParams p;
  GetProjectionParams(p);
  return p.ReliefOutputMode == value;
}
