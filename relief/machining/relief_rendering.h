// The rendered relief picture: every cell gets a brightness from the angle
// between its surface normal and the direction to a point light, shown
// through the relief palette like a height picture. Seen from above the
// relief is shaded as it is (large reliefs reduced first); turned or tilted
// it is first projected into a new grid holding, for every point of the
// view, the height of the surface seen there scaled to 0..32000.
//
// The source of every rendering is the backup "RELAR0.BAK"; the picture is
// written over the current relief "RELAR0.TMR" with the comment
// "ProjAnsicht", so the start and the relief module can tell a picture left
// by a crash from a relief and bring the backup back. The settings live in
// parameter block 5 (TProjectionParams: light, render angles and options).
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

// The comment of a rendered picture.
constexpr const char* kRenderedPictureComment = "ProjAnsicht";
constexpr float kProjectionTop = 32000.0f;  // highest cell of a projection grid
// Smallest projection grid side (cells per density step) and light limits.
constexpr double kProjectionMinCells = 500.0;
// Largest projection grid in cells (128 MB of 16-bit cells).
constexpr double kProjectionMaxCells = 64.0 * 1024 * 1024;
constexpr float kLightAngleLimit = 90.0f;
constexpr float kLightHeightMin = 100.0f, kLightHeightMax = 9999.0f;
// Light panel results (type byte of the light point).
constexpr uint8_t kLightConfirmed = 12;
constexpr uint8_t kLightCancelled = 0;
// Zoom modes after a rendering.
constexpr int16_t kRenderZoomFlat = 135;
constexpr int16_t kRenderZoomTurned = 145;
constexpr int16_t kRenderNoZoom = -1;

// --- options -----------------------------------------------------------------------------------
// Height factor of byte 117: 1 -> 0.5, 3 -> 2.0, 4 -> 4.0, other 1.0.
double RenderHeightFactor(uint8_t code);
// Light point of the angles (degrees) and the height: x = -sin(WX) A,
// y = -sin(WY) A, z = A; type byte 12.
TVectorRecord LightPointOf(float wx, float wy, float a);

// --- projection ----------------------------------------------------------------------------------
// The projection grid's frame: extent origin and scales.
struct TProjectionFrame {
  double cx = 0, cy = 0, rotation = 0, cosT = 1, sinT = 0;
  double xmin = 0, ymin = 0, sx = 1, sy = 1;
  int32_t columns = 0, rows = 0;
};
// The extent, frame origin and header of the projection grid of h for the
// density (0 counts as 1; lowered, and the scales after it, until the grid
// fits the relief limits) and height factor e.
void SetUpProjectionGrid(const TReliefHeader& h, int density, double rotation, double tilt, double e,
                         TProjectionFrame& f, TReliefHeader& out);
// Replaces the grid (16-bit rows in file order) by its projection grid.
// No rows or columns: ErrorCode 1. Esc after a source row: ErrorCode 1.
void ProjectReliefGrid(TReliefGrid& g, int density, double rotation, double tilt, double e);
// Reduction class of a relief file: the larger side < 1500 -> 1,
// 1500..2100 -> 2, 2101..2800 -> 3, above -> 4.
int ClassifyReliefSizeForRender(const std::string& name);

// --- rendering -----------------------------------------------------------------------------------
// Renders "RELAR0.BAK" into the current relief file (see the header note).
// zoomMode < 0: no zoom afterwards. ErrorCode carries Esc (1) and failures.
void RenderReliefPicture(uint8_t heightCode, uint8_t density, uint8_t smoothing, int16_t zoomMode,
                         const TVectorRecord& light, double rotation, double tilt);
// 145 when the render tilt or rotation is not 0, else 135.
int16_t GetRenderZoomMode();

// The render menu's state.
struct TRenderState {
  double tilt = 0, rotation = 0;  // radians
  TVectorRecord light{};
  uint8_t density = 2, smoothing = 2, heightCode = 2;
  bool renderAgain = false;
};
void LoadRenderSettings(TRenderState& s);
// The view rotation panel on the render angles; cancelled: both 0, nothing
// stored; else stored and the picture marked.
void AskRenderViewAngles(TRenderState& s);
void StoreRenderOptions(const TRenderState& s);
// Renders when marked (with GetRenderZoomMode), then clears the mark.
void RerenderIfRequested(TRenderState& s);

// --- light panel -----------------------------------------------------------------------------------
// The light panel: WX, WY, A from block 5; arrows step the angles by 10
// degrees (whole degrees, -90..90), "A" asks the height. OK: the light point
// from the angles, block 5 written, type byte 12; cancel: type byte 0 and
// nothing else changed.
void RunLightPositionPanel(TVectorRecord& light);
// One arrow of the panel (caption code 1..9 but 5) applied to the angles.
void StepLightAngles(int code, float& wx, float& wy);
