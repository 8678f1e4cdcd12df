// Paths draped over the current relief: every point of a flat path gets the
// relief's depth under it added to its own depth, and the result goes to
// the path layers "PLayer<n>.TMP". Two entries: the relief projection loop
// of the projection workplace (9943, side menu 43) and the projection menu
// of the main screen (8795).
//
// Depths come from the relief read once into memory (SampleReliefDepth,
// relief/core/relief_depth_sampler.h): off the Z-zero flag they count down
// from the relief's highest cell, with it from the relief's Z origin; a
// point outside the relief gets depth 0.
//
// The draping (DrapeFileOnRelief), per source record:
//   11   a contour start is held until the next point;
//   10   a line point takes the current plunge depth, then goes on as 12;
//   12   the first point after a start writes the start (type 11, z 0) and
//        the plunge (type 12 at the start, relief depth + the point's depth);
//        the segment from the previous point is cut into k pieces,
//        k = trunc(|dx| / x step) when |dx| > |dy|, else trunc(|dy| / y step),
//        at least 1; a piece end at the depth last written is held back
//        unless it ends the segment, and written only where the depth
//        changes after it (a flat run keeps only its ends);
//   155  x becomes the path kind 33; 156 sets the plunge depth (its y);
//   27   written unchanged, it is the previous point of what follows;
//        every other record is written unchanged and leaves the previous
//        point where it was.
// With the Z-zero flag on and a relief comment "STL #ZKORR <number>" a
// Z-correction record (type 158, z = the number) goes before the first
// point.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "frame/projection_params.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr float kReliefPathKind = 33.0f;
constexpr int32_t kDrapeReadBlock = 1000;   // source records per Esc check
constexpr int32_t kDrapeWriteBlock = 5000;  // records of the output buffer
constexpr int32_t kMostPiecesPerSegment = 1 << 24;  // a hostile step cannot run away

constexpr int16_t kMsgProjectionMenuTitle = 9601;
constexpr int16_t kMsgCaution = 9602;
constexpr int16_t kMsgEmptyLayerForMenu = 1661;
constexpr int16_t kMsgMenuLoadRelief = 3887;
constexpr int16_t kMsgMenuProject = 477;
constexpr int16_t kMsgMenuOblique = 1671;
constexpr int16_t kMsgMenuObliqueZoom = 1672;
constexpr int16_t kMsgMenuHelp = 1154;
constexpr int16_t kMsgChoosePathLayer = 3888;
constexpr int16_t kMsgStepFinerThanGrid = 2878;
constexpr int16_t kMsgAdoptGridSteps = 2879;
constexpr int kReliefMenuHelpTopic = 8795;

// The depth of the draping at (x, y): the relief's, plus nothing else.
struct TReliefDrape {
  TReliefGrid grid;
  bool zeroFlag = false;
};

// The Z correction of a relief comment "STL #ZKORR" + up to 20 characters
// read as a number; false when the comment does not begin so or the
// number cannot be read.
bool ReadReliefZCorrection(const TReliefHeader& h, float& correction);

// Appends the draped records of source to target (created when missing);
// cancelled is set when Esc is confirmed. Grows params.ZMax by the deepest
// depth written. The relief must be loaded (rows in file order).
void DrapeFileOnRelief(const TReliefDrape& relief, TProjectionParams& params, const std::string& source,
                       const std::string& target, bool& cancelled, float plungeDepth);
// Loads the current relief for draping; false (message 42) when it is
// missing, holds no cell or is not a readable 16-bit relief.
bool LoadReliefForDraping(TReliefDrape& relief);

// The draping of one vector file onto the current relief, appended to the
// path file (the relief work guide's projection): the relief loaded, then
// DrapeFileOnRelief with the line points at plungeDepth. stopped is set when
// Esc ends it or the relief cannot be read (message 42).
void ProjectPathsOntoRelief(TProjectionParams& params, const std::string& source, const std::string& target,
                            bool& stopped, float plungeDepth);

// When a draping step is finer than the relief grid: with the adopt-step
// flag, or after a yes to the question, the grid steps replace them (and
// block 5 is written). True when the steps were adopted.
bool CheckProjectionStep(TProjectionParams& params);
// One projection run (again 1: the path layers once more). True when it
// ran to its end: false when it was refused, its tool values were left
// with Esc, Esc stopped the draping or a file failed.
bool ProjectOntoRelief(TProjectionParams& params, int again);
// The vector position command (8791).
void ShiftProjectionSource(TProjectionParams& params);
// Its lines 5 (the drawing's origin to the relief centre c) and 6 (the
// drawing's extent centred on c): the shift; other lines 0.
void CentringShift(int line, const TExtentsPair& extent, double cx, double cy, double& dx, double& dy);
// Shifts the source ('H' "VekAR2.TMP", 'W' the 16 tool layers) unless both
// |dx| and |dy| are below 0.001 mm; true when shifted.
bool ShiftProjectionFiles(const TProjectionParams& params, double dx, double dy);
// Lines 1-4 of the vector position: the shift asked on the prompt line with
// the mouse; false when the prompt ended without one.
bool PromptSourceShift(int line, const TExtentsPair& extent, double cx, double cy, double& dx, double& dy);
// The loop of side menu 43; params go back to block 5 when it ends.
void RunReliefProjectionLoop(TProjectionParams& params);
// The main screen's projection menu (8795).
void RunReliefProjectionMenu();
