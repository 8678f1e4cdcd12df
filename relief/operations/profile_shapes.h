// Generated profile shapes: flat, chamfer, cove and round arcs, quadratic
// and cubic Bezier curves and the circular segment, made from a parameter
// record or from a shape code with two sizes P and Q, written as curve files
// of 13-byte records or resampled into profile tables; and the five standard
// profiles "#Rad001.000" .. "#Rad005.000", generated into "Standard.LG1" when
// they are named (no curve file ships with the program).
//
// A shape starts at (0, H) as a type-11 record; a flat top of length W
// follows when W > 0, then the shape down to the base line (height 0), then
// a flat run of length E when E > 0. Every later point is type 10 with z 0.
// The invert flag turns the heights to H - height, so the shape rises from 0
// to H. Arcs are sampled with the arc resolution word at 160, Bezier curves
// at t = i / bezierSteps; at most 5000 points are made.
//
// Shape codes (SetShapeParamsFromCode; fields not named are 0):
//   code  kind            H  W  angle  E  end x  control       control 2    invert
//   0     flat            P  0  0      P                                     1 (cleared by flat)
//   1     chamfer         P  0  45     Q                                     1
//   2     cove arc        P  0  0      Q                                     1
//   3, 6  round arc       P  0  0      Q                                     0
//   4     quadratic       P  0         Q  P      (0.5P, 0)                   1
//   5     cubic           P  0         Q  P      (0.55P, P)    (0.6P, 0)     1
//   7     quadratic       P  0         Q  P      (0, 0)                      1
//   128   flat            P  0  0      P                                     0
//   129   chamfer         P  Q  45     0                                     0
//   130   round arc       P  Q  0      0                                     0
//   132   quadratic       P  Q         0  P      (0.5P, P)                   0
//   133   cubic           P  Q         0  P      (0.55P, P)    (0.6P, 0)     0
//   135   quadratic       P  Q         0  P      (0, 0)                      0
// Codes below 128 rise to P and run flat for Q; codes from 128 fall from P
// after a flat top of Q. Other codes are no shape codes: nothing is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/profile_tables.h"

enum TProfileShapeKind : uint8_t {
  kShapeFlat = 0,
  kShapeChamfer = 1,
  kShapeCoveArc = 2,
  kShapeRoundArc = 3,
  kShapeQuadratic = 4,
  kShapeCubic = 5,
  kShapeNone = 6,
  kShapeCircularSegment = 7,
};

using TShapeProfileCode = int;

constexpr int kShapePointMax = 5000;
constexpr int kShapeBezierSteps = 10;      // the steps of the code-made shapes
constexpr uint16_t kShapeArcResolution = 160;  // arc resolution word while a shape is sampled
constexpr const char* kStandardProfileFile = "Standard.LG1";

struct TProfileShapeParams {
  float height = 0;      // H
  float offset = 0;      // W: the flat top before the shape
  float angle = 0;       // degrees
  float extension = 0;   // E: the flat run after the shape
  float endX = 0;        // Bezier end x (from W)
  float controlX = 0, controlY = 0;    // first control point (x from W)
  float control2X = 0, control2Y = 0;  // second control point of the cubic
  float radius = 0;      // circular segment
  float depth = 0;       // circular segment: above 0 a groove, below 0 a dome
  float yScale = 0;      // circular segment: heights times it when above 0
  uint8_t invert = 0;    // 1: heights turned upside down at the end
  uint8_t kind = kShapeFlat;
};

// The points of the shape (types 11 and 10, z 0), at most 5000.
void GenerateShapeProfilePoints(const TProfileShapeParams& params, std::vector<TVectorRecord>& points,
                                int bezierSteps);
// False (and params untouched) for a code that is no shape code.
bool SetShapeParamsFromCode(TShapeProfileCode code, TProfileShapeParams& params, float P, float Q);
// Both steps with 10 Bezier steps; no points for a code that is no shape code.
void GenerateShapeProfileByCode(TShapeProfileCode code, std::vector<TVectorRecord>& points, float P, float Q);
// The shape of the code written to the file as 13-byte records (created or
// truncated); false when nothing was made or the write failed.
bool WriteShapeProfileFile(TShapeProfileCode code, const std::string& name, float P, float Q);
// The shape of the code resampled into the table (the empty table for a
// code that is no shape code).
void ShapeProfileToTable(TShapeProfileCode code, TProfileTable& table, float P, float Q, float lengthScale,
                         float heightScale);
// A shape from its values (kind 7 is not reachable: no radius, depth or Y
// scale) written as 13-byte records.
bool WriteProfileFromParams(const std::string& name, int invert, int kind, float H, float W, float angle,
                            float extension, float endX, float controlX, float controlY, float control2X,
                            float control2Y, int bezierSteps);
// An empty name becomes "#Rad001.000"; a standard profile name is written
// into "Standard.LG1" and replaced by that name (cut to maxLength); any
// other name is left as it is and nothing is written.
void ResolveStandardProfile(std::string& name, int maxLength, int bezierSteps);

// Writes a curve file in one piece: a temporary beside it (extension ".$PR")
// renamed over it, so the name holds the whole old file or the whole new
// one. durable puts the file on the disk (a user's file; not for work
// files). False, with the target untouched, when the save failed; the
// failure is left in ErrorCode and the journal, nothing is shown.
bool WriteCurveFileInOnePiece(const std::string& name, const void* bytes, size_t size, bool durable);
