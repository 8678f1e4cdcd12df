// Smoothing of stair-step contours traced from pixel pictures: the real
// corners are found and kept, the steps between them become B-spline
// curves (the spline window of the geometry kernel, degree 3, 5 points per
// span).
#pragma once

#include <cstdint>
#include <string>

// Messages of the smoother.
constexpr int16_t kMsgSmooth3DPoint = 4690;       // a contour holds a 3D point
constexpr int16_t kMsgSmoothBadContour = 4691;    // a line point before any start; " 3": too many points
constexpr int16_t kMsgSmoothNumericFault = 4692;  // a computation gave no finite number
// Points one contour may hold.
constexpr int32_t kSmoothMaxContourPoints = 99000;

// Thresholds by mode (0 .. 3) and pixel size step: minimumCorner the shortest
// segment that can border a kept corner, search the distance looked at
// around a step.
void GetStepSmoothingThresholds(int mode, double step, double& minimumCorner, double& search);

enum TStepSmoothingResult : uint8_t {
  kStepSmoothingDone = 0,
  kStepSmoothingAborted = 1,  // Esc between contours
  kStepSmoothingFailed = 2,   // a message was shown (3D point, broken contour, target not written)
  kStepSmoothingNumeric = 3,  // a value was no finite number or out of range; nothing shown
};

// Writes the smoothed contours of the source into the target (created new).
// Contours with fewer than minimumPoints points are left out, as are closed
// contours that lie wholly within the search distance. On any result but
// done, the target holds only the contours finished before.
TStepSmoothingResult SmoothStaircaseContours(const std::string& source, const std::string& target, int mode,
                                             int minimumPoints, double step);
