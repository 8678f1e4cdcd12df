// The screen of the projection surface units: the layout area fitted into
// the graphic window with a band of 135 pixels kept free above it and at its
// right; the band above holds a section of the surface along X, the band at
// the right a section along Y, the square in the top-right corner the unit's
// picture or an oblique preview of the projected paths. Also four small
// calculations the units share.
#pragma once

#include <cstdint>

#include "frame/projection_params.h"

constexpr int kProjectionBand = 135;      // pixels kept free above and right of the layout
constexpr int kProjectionPicture = 133;   // side of the unit's picture
constexpr int kArcPointsPerRadianMax = 28;
constexpr double kArcSinLimit = 0.999;    // |x| within 0.001 of 1 or beyond is taken as this

// Screen rectangle: left x, bottom y, right x, top y (bottom the larger y).
struct TPanelRect {
  int16_t left = 0, bottom = 0, right = 0, top = 0;
};

void ResetProjectionClip();
// Clips to the rectangle (right and bottom included); the origin moves to (left, top).
void ClipToPanel(const TPanelRect& r);
// Hatched section panels, open towards the layout area.
void DrawTopSectionPanel(const TPanelRect& r);
void DrawRightSectionPanel(const TPanelRect& r);
// The unit's picture (133 x 133) in a bevel frame in the top-right corner.
void DrawUnitPicture(const char* pictureName);
// The oblique preview of the path layers in the top-right square; every
// view setting it changes comes back.
void ShowProjectionPreview();
void LayOutProjectionWindow(TPanelRect& layout, TPanelRect& topBand, TPanelRect& rightBand);
// "ZMax=" and z with 3 decimals as a text button at cell (1, 2).
void ShowProjectionZMax(float z);
// Called by the units after a projection; it takes the two values and does nothing.
void NoteProjectionResult(float a, float b);
// r (sqrt(1 + s^2) - 1) for the ball radius r of the tool values and slope s.
float BallSlopeLift(const TProjectionParams& toolValues, float slope);
// Appends the points of an arc that starts at the screen point (x, y) on the
// circle at the start angle (radians; y factor c scales the sine): at most
// 28 points per radian, then the end point. count is the next free place;
// points is the caller's array of x, y pairs with room for capacity pairs
// (points beyond it are not written, count stops there).
void AppendScreenArcPoints(int32_t x, int32_t y, int32_t* points, int32_t capacity, int32_t& count, double yFactor,
                           double sweep, double startAngle, double radius);
// arcsin x through arctan(x / sqrt(1 - x^2)); x is clamped to +-0.999
// first, so the result is a number for every finite x.
double ArcSinClamped(double x);
