// Corner rounding, chamfers and reversing the marked contours.
//
// RunCornerRoundingCommand replaces a picked corner of a contour by a fillet
// arc (kind 1), an arc of radius R about the corner (kind 2) or the chamfer
// line between the fillet's tangent points (kind 3). R and the kind live in
// parameter block 0 (bytes 112 and 116) and are asked once per run; then the
// corner pick repeats until a right click or Esc.
//
// Corners: P the point before the corner V, N the point after it; T1 the
// first new point (on P-V). The start of a closed contour is a corner too
// (P is the point before the closing record); the ends of an open contour
// are no corners and are refused.
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"

constexpr int kCornerFillet = 1;
constexpr int kCornerArc = 2;
constexpr int kCornerChamfer = 3;

// Byte offsets in parameter block 0.
constexpr int kCornerRadiusOffset = 112;
constexpr int kCornerKindOffset = 116;

// Results of RoundContourCorner.
enum class TCornerResult : uint8_t {
  kBuilt,       // out holds the changed contour
  kImpossible,  // no corner there (a lone point, a contour of one record)
  kOpenEnd,     // the first or last point of an open contour
  kFailed,      // the geometry does not allow it (message 1285)
};

// The fillet of radius r at V: T1 (t before V on P-V), the start angle of T1
// seen from the arc's centre and the sweep. False when two of the points lie
// within 0.02 in x and y, when the contour turns back at V (|sweep| above
// pi - 0.01) or when a segment is shorter than the tangent distance.
bool ComputeFillet(const TVectorRecord& p, const TVectorRecord& v, const TVectorRecord& n, double r,
                   TVectorRecord& t1, double& startAngle, double& sweep);
// The shorter arc of radius r about V from r before V to r after V.
bool ComputeCornerArc(const TVectorRecord& p, const TVectorRecord& v, const TVectorRecord& n, double r,
                      TVectorRecord& t1, double& startAngle, double& sweep);
// The corner's new points (type 10, z 0): T1 and the arc points ending at T2
// (kinds 1, 2), or T1 and T2 (kind 3).
void BuildCornerRecords(int kind, const TVectorRecord& t1, double startAngle, double sweep, double r,
                        std::vector<TVectorRecord>& corner);
// The contour (one start and its points) with record `index` replaced by
// the corner of the kind; out is set only for kBuilt.
TCornerResult RoundContourCorner(const std::vector<TVectorRecord>& contour, int32_t index, double r, int kind,
                                 std::vector<TVectorRecord>& out);

// The settings form; its exit code (3 Esc: nothing stored).
uint8_t AskCornerRounding();
// Command 630.
void RunCornerRoundingCommand();
// Reverses every contour of the vector store; false when the question about
// tool and 3D records was cancelled.
bool ReverseMarkedContours();
