// The projection settings: parameter block 5 of the parameter file, shared
// by the projection surface units, the relief projection, the multi-axis
// set-ups, the oblique 3D view and the relief path output.
//
// TProjectionParams, 2857 bytes, packed, little-endian (floats 4-byte IEEE):
//   OFFSET SIZE DESCRIPTION
//        0    4 ClearanceHeight      safe height of the projected path header
//        4    4 PlungeDepth          depth below the surface (drawing sources)
//        8    4 BallRadius           ball radius of the tool
//       12    1 UsePathTool          yes/no field of message 2059
//       13    4 ZMax                 deepest depth since a pass with flag 0;
//                                    the relief depth range after milling
//       17    4 StepX, 21 4 StepY    projection steps, 0.001 .. 10
//       25    1 ProjectionMode       'H' drawing of the current layer, 'W' tool layers
//       26   18 (not used)
//       44    1 ClearingDirection    clearing menu: line direction letter
//       45    4 ClearingMargin       margin kept from the layout area's edges
//       49    4 ClearingStep         step between neighbouring lines or turns
//       53    4 ClearingCornerRadius corner radius of the round-corner spiral
//       57    1 ClearingBorder       border pass 'J' or 'N' (lines H and V)
//       58    4 ClearingCentreX, 62 4 ClearingCentreY   centre patterns
//       66    4 ClearingFirstRadius, 70 4 ClearingSecondRadius
//       74    4 ClearingRadialStep
//       78    4 (not used)
//       82    4 ClearingAngleStep    degrees, spiral and block clearing (0 .. 30)
//       86    1 ClearingClosingCircle 'J' or 'N' (spiral)
//       87    4 ViewTilt, 91 4 ViewRotation   oblique view, degrees
//       95    4 LightAngleX          light angle WX, degrees, -90 .. 90
//       99    4 LightAngleY          light angle WY, degrees, -90 .. 90
//      103    4 LightHeight          light height A, mm, 100 .. 9999
//      107    4 RenderTilt, 111 4 RenderRotation   rendered picture, degrees
//      115    1 RenderDensity        projection cells per relief cell (0 counts
//                                    as 1); from above 1 = reduce large reliefs
//      116    1 RenderSmoothing      1 strong, 2 light, other none
//      117    1 RenderHeightFactor   1 x0.5, 3 x2, 4 x4, other x1
//      118    1 ViewStyle            oblique display mode (0 asks a Z level,
//                                    1-3 travel colours 7, 3, 12, 4 preview)
//      119    4 ObliqueZLevel        last Z level of the oblique view
//      123    2 ReliefViewKind
//      125    2 SimulationLimits     0 paths widened to the drawing, 1 paths alone
//      127    2 SimulationResolution 0 .. 6 (6: coarse to fine passes)
//      129   48 inclined plane
//      177 2448 51 layer planes of 48 bytes
//     2625   14 radius unit: axis position, height, radius (floats), axis byte
//     2638    1 SeveralRadiiTrough
//     2639   24 saddle: axis Y, axis X, heights 1 and 2, radii 1 and 2
//     2663   20 ellipse: centre Y, centre X, height, semi-axes X and Y
//     2683   21 cone: axis position, heights 1 and 2, radii 1 and 2, axis byte
//     2704    1 AdoptReliefSteps     1 take the relief's grid steps unasked
//     2705    1 PolylineAxis, 2706 1 PolylineCombination
//     2707   12 ring: centre X, centre Y, reference radius
//     2719    1 ReliefOutputMode     1 after relief milling, 0 after every projection pass
//     2720   16 cone stump: small and large diameter, flank angle, height
//     2736   16 torus: ring radius, profile radius, profile height, profile width
//     2752   16 unrolling: centre X, centre Y, angle, step
//     2768    1 FixedDepthOn         Z moves on (1) or off (0)
//     2769    4 LiftHeight           retract height of the Z moves, 0 .. 100
//     2773    1 DepthApplied         1 once Z moves were inserted into the sources
//     2774   28 tilt limits (aA upper, lower; aB upper, lower), offsets aA, aB,
//                                    approach tool radius
//     2802    2 MachineKind (1 .. 4), 2804 2 AxisOffsetSwitch (1 along the axis, 2 down)
//     2806   28 set-up: table rotation, axis distance, clearance, swivel and
//                                    second axis limits
//     2834    4 AngleDeadBand        radians
//     2838    2 MouldSide            1 left-hand, 2 right-hand
//     2840    1 MultiAxisFlag
//     2841   16 reference offsets X, Y; small contour size; small contour tilt spread
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/point_records.h"

constexpr int16_t kProjectionParamsBlock = 5;
constexpr int16_t kLayerSelectionBlock = 19;  // one flag byte per drawing layer 0 .. 50
constexpr uint16_t kLayerSelectionBytes = 51;

#pragma pack(push, 1)
struct TProjectionParams {
  float ClearanceHeight;
  float PlungeDepth;
  float BallRadius;
  uint8_t UsePathTool;
  float ZMax;
  float StepX;
  float StepY;
  char ProjectionMode;
  uint8_t unused26[18];
  char ClearingDirection;        // 'H', 'V', 'S', 'R', 'U' or 'T'
  float ClearingMargin;           // 0 .. 200
  float ClearingStep;             // 0.01 .. 200
  float ClearingCornerRadius;     // 0.01 .. 200
  char ClearingBorder;            // 'J' or 'N'
  float ClearingCentreX;          // -9999.999 .. 9999.999
  float ClearingCentreY;
  float ClearingFirstRadius;      // 0 .. 9999.999
  float ClearingSecondRadius;
  float ClearingRadialStep;
  uint8_t unused78[4];
  float ClearingAngleStep;
  char ClearingClosingCircle;     // 'J' or 'N'
  float ViewTilt;
  float ViewRotation;
  float LightAngleX;
  float LightAngleY;
  float LightHeight;
  float RenderTilt;
  float RenderRotation;
  uint8_t RenderDensity;
  uint8_t RenderSmoothing;
  uint8_t RenderHeightFactor;
  uint8_t ViewStyle;
  float ObliqueZLevel;
  int16_t ReliefViewKind;
  int16_t SimulationLimits;
  int16_t SimulationResolution;
  uint8_t InclinedPlane[48];
  uint8_t LayerPlanes[51][48];
  float RadiusAxisPosition;
  float RadiusHeight;
  float RadiusRadius;
  uint8_t RadiusAxis;
  uint8_t SeveralRadiiTrough;
  float SaddleAxisY;
  float SaddleAxisX;
  float SaddleHeight1;
  float SaddleHeight2;
  float SaddleRadius1;
  float SaddleRadius2;
  float EllipseCentreY;
  float EllipseCentreX;
  float EllipseHeight;
  float EllipseSemiAxisX;
  float EllipseSemiAxisY;
  float ConeAxisPosition;
  float ConeHeight1;
  float ConeHeight2;
  float ConeRadius1;
  float ConeRadius2;
  uint8_t ConeAxis;
  uint8_t AdoptReliefSteps;
  uint8_t PolylineAxis;
  uint8_t PolylineCombination;
  float RingCentreX;
  float RingCentreY;
  float RingReferenceRadius;
  uint8_t ReliefOutputMode;
  float ConeStumpSmallDiameter;
  float ConeStumpLargeDiameter;
  float ConeStumpAngle;
  float ConeStumpHeight;
  float TorusRingRadius;
  float TorusProfileRadius;
  float TorusProfileHeight;
  float TorusProfileWidth;
  float UnrollCentreX;
  float UnrollCentreY;
  float UnrollAngle;
  float UnrollStep;
  uint8_t FixedDepthOn;
  float LiftHeight;
  uint8_t DepthApplied;
  float AngleAUpper;
  float AngleALower;
  float AngleBUpper;
  float AngleBLower;
  float AngleAOffset;
  float AngleBOffset;
  float ApproachToolRadius;
  int16_t MachineKind;
  int16_t AxisOffsetSwitch;
  float TableRotation;
  float AxisDistance;
  float MultiAxisClearance;
  float SwivelUpper;
  float SwivelLower;
  float SecondAxisUpper;
  float SecondAxisLower;
  float AngleDeadBand;
  int16_t MouldSide;
  uint8_t MultiAxisFlag;
  float ReferenceOffsetX;
  float ReferenceOffsetY;
  float SmallContourSize;
  float SmallContourTiltSpread;
};
#pragma pack(pop)
static_assert(sizeof(TProjectionParams) == 2857);
static_assert(offsetof(TProjectionParams, ProjectionMode) == 25);
static_assert(offsetof(TProjectionParams, ClearingDirection) == 44);
static_assert(offsetof(TProjectionParams, ClearingBorder) == 57);
static_assert(offsetof(TProjectionParams, ClearingRadialStep) == 74);
static_assert(offsetof(TProjectionParams, ClearingAngleStep) == 82);
static_assert(offsetof(TProjectionParams, ClearingClosingCircle) == 86);
static_assert(offsetof(TProjectionParams, ViewTilt) == 87);
static_assert(offsetof(TProjectionParams, LightAngleX) == 95);
static_assert(offsetof(TProjectionParams, LightHeight) == 103);
static_assert(offsetof(TProjectionParams, RenderTilt) == 107);
static_assert(offsetof(TProjectionParams, RenderRotation) == 111);
static_assert(offsetof(TProjectionParams, RenderDensity) == 115);
static_assert(offsetof(TProjectionParams, RenderHeightFactor) == 117);
static_assert(offsetof(TProjectionParams, ViewStyle) == 118);
static_assert(offsetof(TProjectionParams, SimulationLimits) == 125);
static_assert(offsetof(TProjectionParams, SimulationResolution) == 127);
static_assert(offsetof(TProjectionParams, ReliefViewKind) == 123);
static_assert(offsetof(TProjectionParams, InclinedPlane) == 129);
static_assert(offsetof(TProjectionParams, RadiusAxisPosition) == 2625);
static_assert(offsetof(TProjectionParams, SaddleAxisY) == 2639);
static_assert(offsetof(TProjectionParams, EllipseCentreY) == 2663);
static_assert(offsetof(TProjectionParams, ConeAxis) == 2703);
static_assert(offsetof(TProjectionParams, RingCentreX) == 2707);
static_assert(offsetof(TProjectionParams, ReliefOutputMode) == 2719);
static_assert(offsetof(TProjectionParams, TorusProfileRadius) == 2740);
static_assert(offsetof(TProjectionParams, UnrollCentreX) == 2752);
static_assert(offsetof(TProjectionParams, FixedDepthOn) == 2768);
static_assert(offsetof(TProjectionParams, LiftHeight) == 2769);
static_assert(offsetof(TProjectionParams, DepthApplied) == 2773);
static_assert(offsetof(TProjectionParams, MachineKind) == 2802);
static_assert(offsetof(TProjectionParams, TableRotation) == 2806);
static_assert(offsetof(TProjectionParams, AngleDeadBand) == 2834);
static_assert(offsetof(TProjectionParams, MouldSide) == 2838);
static_assert(offsetof(TProjectionParams, MultiAxisFlag) == 2840);
static_assert(offsetof(TProjectionParams, SmallContourTiltSpread) == 2853);

// TThreePointPlane, 48 bytes, packed: the inclined plane (bytes 129-176)
// and the 51 layer planes (177-2624) of the record.
//   OFFSET SIZE DESCRIPTION
//        0   12 depths at points 1, 2, 3 (floats, 0 .. 100)
//       12   27 points 1, 2, 3 (type byte: 10 once picked, 0 after a cancelled pick; x, y)
//       39    4 change of the depth across the layout area's width
//       43    4 change across its height
//       47    1 1 when the points define a plane
constexpr int32_t kLayerPlaneCount = 51;
constexpr int32_t kPlaneFileBytes = 2448;
#pragma pack(push, 1)
struct TThreePointPlane {
  float depth[3];
  TPointRecord point[3];
  float changeX, changeY;
  uint8_t valid;
};
#pragma pack(pop)
static_assert(sizeof(TThreePointPlane) == 48);
static_assert(sizeof(TThreePointPlane) * kLayerPlaneCount == kPlaneFileBytes);
static_assert(sizeof(TProjectionParams::InclinedPlane) == sizeof(TThreePointPlane));
static_assert(sizeof(TProjectionParams::LayerPlanes) == kPlaneFileBytes);

// The record's planes by value (the record keeps them as bytes).
TThreePointPlane GetInclinedPlane(const TProjectionParams& p);
void PutInclinedPlane(TProjectionParams& p, const TThreePointPlane& plane);
TThreePointPlane GetLayerPlane(const TProjectionParams& p, int32_t layer);
void PutLayerPlane(TProjectionParams& p, int32_t layer, const TThreePointPlane& plane);

// Depths 0; point 1 the upper-left corner of the layout area, 2 the
// upper-right, 3 the lower-left; changes 0; not valid.
void SetThreePointPlaneDefaults(TThreePointPlane& plane, const TExtentsPair& layout);
void SetLayerPlaneDefaults(TProjectionParams& p, const TExtentsPair& layout);
// Depths 0; point 1 the upper-left corner of the layout area, 2 the
// upper-right, 3 the lower-left; changes 0; not valid.
void SetThreePointPlaneDefaults(TThreePointPlane& plane, const TExtentsPair& layout);
void SetLayerPlaneDefaults(TProjectionParams& p, const TExtentsPair& layout);

// The record of a new parameter file: every field 0 except the tool values
// (clearance 0.5, ball radius 2.0), the steps 0.1, source kind 'W', the
// lift height 0.5, the light (WX 30, WY -30, A 5000 mm), the render options
// (density 2, light smoothing, height factor 1), the simulation resolution
// kind 2, the polyline axis X, the multi-axis settings (tilt, swivel and
// second-axis limits +-45 degrees, approach radius 1, the engraving depth
// along the tool axis, even tilt up to 5 mm and 5 degrees, machine kind 1,
// clearance 10), and the cylinder, saddle, cone and ellipse
// units and the planes, which take their axes, sizes and points from the
// layout area (LayoutArea of the parameter file).
void SetProjectionParamsDefaults(TProjectionParams& p);
// Writes those defaults into block 5 (the parameter file's defaults hook).
// The layer selection of block 19 keeps the defaults the layer output gives it.
void WriteProjectionParamsDefaults();

void GetProjectionParams(TProjectionParams& p);
void PutProjectionParams(const TProjectionParams& p);

// In block 5: both steps 0.05, Z moves off, source kind 'H'; the rest kept.
void ResetProjectionParams();

// True when the relief output mode byte of block 5 equals the value.
bool TestReliefOutputMode(uint8_t value);
