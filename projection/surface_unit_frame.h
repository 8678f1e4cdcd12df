// The frame every surface unit of the projection workplace stands on: the
// unit's description (a row of function pointers), its inner command loop,
// the grey-level preview, the projection pass that picks sources and
// targets by mode, and the worker that walks a path file, divides its
// segments and writes every point with the surface depth added.
//
// Pass by mode (flag 0 projects the source, flag 1 projects the path layers
// again so that a second surface adds its depths to the first):
//   'H'  source "VekAR2.TMP" (flag 1: "PLayer0.TMP" through "VekAR1.TMP"),
//        target "PLayer0.TMP" under a projection tool header unless the
//        source is a path file; then path layers 1 .. 15 are erased, since
//        the export collects all 16.
//   'W'  for n = 0 .. 15: the tool layer n (or its Z-move work copy) into
//        "PLayer" + n + ".TMP" (flag 1: "PLayer<n>" through "VekAR1.TMP").
// The worker (ProjectPathFile), per record:
//   11  a contour start is held until the next point;
//   10  a line point takes the current depth and goes on as a 3D point;
//   12  the segment from the previous point is divided into n equal parts,
//       n = trunc(d / step) + 1 when its length d exceeds the step, else 1;
//       each part's end gets the surface depth plus its own z; a run of
//       equal depths is written only by its ends; a plunge (same XY, other
//       z) gives one point;
//   155 the x becomes the unit's path-kind code; 156 sets the current
//       depth (its y); everything else is written unchanged.
// ZMax grows by the deepest point written; a pass with flag 0 restarts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "frame/projection_params.h"
#include "projection/projection_sources.h"

constexpr const char* kProjectionCopyName = "VekAR1.TMP";
constexpr int32_t kWorkerBlock = 300;       // records per block of the worker
constexpr int32_t kEscapePollEvery = 20;    // records between two Esc polls
constexpr float kToolLayerStartDepth = 1.0f;  // mode 'W': depth until the first type-156 record
// A file of this size or less holds at most a tool header.
constexpr int64_t kHeaderOnlyBytes = kProjectionHeaderRecords * kVectorRecordSize;
constexpr int16_t kMsgNoSource = 42;
constexpr int16_t kMsgRadiusNegative = 27;

// How a unit's grey preview walks the drawing rectangle: rows computed
// together (each computed row drawn this many times down the screen) and
// whether a confirmed Esc after each of them ends the preview.
struct TShadingRows {
  int rowStep = 1;
  bool escape = false;
};
// A unit's depths of one screen row of the preview: n pixels from world x0
// in steps of dx at world y.
using TShadingRowDepths = void (*)(double y, double x0, double dx, int n, std::vector<float>& depths);

// Per-unit row. Units keep their working values (radii after the ball
// offset, derived lengths) in their own module between prepare and the
// depth calls.
struct TSurfaceUnit {
  const char* name;
  float pathKind;
  // Prepares the surface from the settings; ballOffset in a pass from a
  // drawing. False when the surface cannot be computed (the unit has said why).
  bool (*prepare)(TProjectionParams& p, bool ballOffset);
  float (*depthAt)(double x, double y);
  float (*step)(const TProjectionParams& p);
  // The depth range of the grey preview (after prepare without offset).
  float (*shadingRange)(const TProjectionParams& p);
  // Guide lines and panels over the fitted layout.
  void (*drawGuides)(const TProjectionParams& p);
  const char* (*keyPicture)(const TProjectionParams& p);
  void (*menuValues)(const TProjectionParams& p);
  // The unit's own codes; false for a code it does not know.
  bool (*command)(TProjectionParams& p, uint16_t code);
  // Mode 'H': the depth of line points in the pass.
  float (*passDepth)(const TProjectionParams& p);
  // One source file into the target (null: ProjectPathFile).
  void (*projectFile)(const std::string& source, const std::string& target, float depth, TProjectionParams& p);
  // A file is usable as a pass source when it exists (0), or when it holds
  // more than a tool header (kHeaderOnlyBytes).
  int64_t usableAbove;
  bool offersPathTool;
  // A point of a segment whose depth differs from the depth last written by
  // less than this is held back (0: only an equal depth).
  float holdTolerance = 0;
  // The unit's own preview rows (null: one depth per pixel, every row, no Esc).
  TShadingRows (*shadingRows)(const TProjectionParams& p) = nullptr;
  TShadingRowDepths shadingRowDepths = nullptr;
};

// The state of the pass now running: the unit, the settings, the step and
// the abort flag the worker sets when Esc is confirmed.
struct TProjectionPassState {
  const TSurfaceUnit* unit = nullptr;
  float step = 0.1f;
  bool aborted = false;
};
extern TProjectionPassState ProjectionPass;

// Opens the vector file name at its end (created when missing); false on an error.
bool OpenForAppend(TFileRec& f, const std::string& name);

// The files of one walk over a source (ProjectPathFile and the V-cutter
// pass): the source read from its start, the target written at its end
// through the writer; passMax is the deepest 3D point written.
struct TProjectionWalkFiles {
  TFileRec in, out;
  TRecordFileWriter writer;
  float passMax = 0;
  bool linesCopy = false;  // the source's curves are walked from a copy as line points
};
// Opens both files and starts the writer with room for bufferRecords; false
// (nothing left open) on an error. A source with arcs or curves is walked
// from a copy with them as the line points along them (removed on close).
bool OpenProjectionWalk(TProjectionWalkFiles& w, const std::string& source, const std::string& target,
                        int32_t bufferRecords);
// Flushes the writer, closes both files, grows ZMax by the walk's deepest
// point and shows it.
void CloseProjectionWalk(TProjectionWalkFiles& w, TProjectionParams& p);

// The worker: source into the target (appended at its end).
void ProjectPathFile(const std::string& source, const std::string& target, float depth, TProjectionParams& p);
// The pass of the unit with the flag.
void RunProjectionPass(const TSurfaceUnit& unit, TProjectionParams& p, int flag);
// The preview: one grey level per pixel of the layout rectangle (the
// unit's rows when it has its own), each row drawn when done, then the source.
void DrawSurfaceShading(const TSurfaceUnit& unit, TProjectionParams& p);
// Panels, source and guides.
void RedrawProjectionScreen(const TSurfaceUnit& unit, TProjectionParams& p);
// The error of a unit command (the global error code) reported and cleared.
void ReportUnitCommandError();
// The unit's inner loop; the settings go back to block 5 when it ends.
void RunSurfaceUnit(const TSurfaceUnit& unit, TProjectionParams& p);
// True when the file counts as a pass source for the unit.
bool IsUsableProjectionFile(const TSurfaceUnit& unit, const std::string& name);
// The first segment across the axis of an X- or Y-axis unit: StepY for an
// axis along X (the surface varies along Y), else StepX.
float StepAcrossAxis(const TProjectionParams& p, bool alongX);
// Message 27 as the units show it (a radius the ball offset made negative).
void WarnNegativeRadius();

// The edits the cylinder, cone and saddle units share.
constexpr float kAxisPositionLimit = 9999.0f;  // |axis position| in the prompt
// Message 250: a new axis position; true, with position set, when another
// value was confirmed.
bool AskAxisPosition(float& position);
// Message 251: a new section height on the radius, |height| at most
// radius - kSectionEdgeGap; true, with height set, when another value was
// confirmed.
bool AskSectionHeight(float radius, float& height);
// The arc dialog on a section's radius and height; true on OK, both set.
bool AskSectionBody(float& radius, float& height);
