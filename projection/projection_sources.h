// The common ground of the surface projection units: the source of a
// projection (the drawing of the current layer or the 2D tool layers), the
// test that one exists, the tool values asked before a pass, the retract and
// plunge moves (Z moves) put into the sources, the tool header at the head of
// a projected path file and the tool read from a path file.
//
// Sources and targets (all 13-byte vector record files):
//   "VekAR2.TMP"            kind 'H': the current drawing layer, collected
//   "WLayer" + n + ".TMP"   kind 'W': the 2D tool paths of layer n (0 .. 15);
//                           never changed here: their Z moves go into the
//                           work copies "ProjZ" + n + ".TMP"
//   "PLayer" + n + ".TMP"   the projected path layers (0 .. 15)
//   "VekAR3.TMP"            scratch file of the Z-move insertion
// Depths: a z is a depth, positive downward; a height above the work piece
// (a retract) is a negative z.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/projection_params.h"

constexpr const char* kProjectionSourceName = "VekAR2.TMP";
constexpr const char* kProjectionScratchName = "VekAR3.TMP";
constexpr char kSourceDrawing = 'H';
constexpr char kSourceToolLayers = 'W';
constexpr int32_t kZMoveBlock = 5000;        // records per block of the Z-move insertion
constexpr int32_t kToolSearchRecords = 50;   // a path file's tool is looked for among these
constexpr int32_t kProjectionHeaderRecords = 12;  // the open tool header of a projected file
constexpr const char* kUnnamedProjectionTool = "HProjekt";
constexpr uint8_t kProjectionToolChecks = 22;  // tip or ball radius, XY feed, change station

constexpr int16_t kMsgProjectionSettingsTitle = 232;
constexpr int16_t kMsgStepX = 233;
constexpr int16_t kMsgStepY = 234;
constexpr int16_t kMsgSourceKind = 235;
constexpr int16_t kMsgClearance = 242;
constexpr int16_t kMsgPlunge = 243;
constexpr int16_t kMsgBall = 244;
constexpr int16_t kMsgReprojectLine1 = 246;
constexpr int16_t kMsgReprojectLine2 = 247;
constexpr int16_t kMsgToolValuesTitle = 253;
constexpr int16_t kMsgUsePathTool = 2059;
constexpr int16_t kMsgZMovesOn = 2631;
constexpr int16_t kMsgLiftHeight = 2987;
constexpr int16_t kMsgZMovesStay1 = 2847;
constexpr int16_t kMsgZMovesStay2 = 2848;

// Answers of AskProjectionToolValues.
constexpr uint8_t kToolValuesGo = 0;
constexpr uint8_t kToolValuesCancelled = 3;

// The Z-move work copy of tool layer n.
std::string BuildZMoveCopyName(int32_t n);
// The file a pass in kind 'W' reads for tool layer n: the work copy while Z
// moves are on, else the tool layer itself.
std::string ToolLayerSourceName(const TProjectionParams& params, int32_t n);

// Fits and shows the layout area; 'H' collects the current layer into
// "VekAR2.TMP", 'W' draws the tool layers and empties "VekAR2.TMP".
void PrepareProjectionSource(char kind);
// Block 5 into params with the depth-applied byte, the multi-axis flag and
// the two reference offsets cleared; every missing tool layer file is
// created empty; then PrepareProjectionSource with the record's kind.
void SetUpProjectionSource(TProjectionParams& params);
// The settings form (steps, Z moves, retract height, source kind).
void RunProjectionSettingsDialog(TProjectionParams& params);
// 'H' "VekAR2.TMP" in the layer colour, 'W' the tool layers; then the frame
// of the current extent in colour 12.
void DrawProjectionSource(char kind);
// fromPathLayers: any "PLayer<n>.TMP" exists; else 'H' "VekAR2.TMP" exists,
// 'W' any "WLayer<n>.TMP" exists (an empty one counts); other kinds: false.
bool HasProjectionSource(bool fromPathLayers, char kind);
// True when a source of the pass holds a move to project (a line, 3D, arc
// or curve point): the files HasProjectionSource asks for, of which the
// tool layers are always there, often with no path in them.
bool ProjectionSourceHoldsPaths(bool fromPathLayers, char kind);
// A pass has something to project: its sources exist and hold a move. Every
// projection entry asks this before any question (message 42 when not).
bool ProjectionSourceReady(bool fromPathLayers, char kind);
// The tool values before a pass; answer kToolValuesGo or kToolValuesCancelled.
void AskProjectionToolValues(bool fromPathLayers, TProjectionParams& params, int32_t valueCount, uint8_t& answer,
                             bool withPathToolField);
// The value form itself (title 253): the first valueCount of clearance,
// plunge depth and ball radius (kept as absolute values), and the path-tool
// yes/no field when asked for. answer 3 when cancelled.
void EditProjectionToolValues(TProjectionParams& values, int32_t valueCount, bool withPathToolField,
                              uint8_t& answer);
// Turns the 2D contours of a path file into 3D moves: line points at the
// current depth (plungeDepth, then the y of each type-156 record), a retract
// to retractZ before every later contour start, which itself becomes a 3D
// point at retractZ. Files of one record or none are left alone. The file is
// rewritten through "VekAR3.TMP" and replaced at the end.
void InsertZMoves(const std::string& name, float plungeDepth, float retractZ);
// Nothing unless Z moves are on. 'H': "VekAR2.TMP" (or path layer 0 with
// toPathLayers); 'W': the 16 path layers with toPathLayers, else the 16 tool
// layers copied into their work copies first. Sets DepthApplied.
void AddProjectionZMoves(TProjectionParams& params, bool toPathLayers);
// The start of a pass: the three tool values asked (AskProjectionToolValues);
// unless cancelled (false) the Z moves added, and a pass into the store
// (not from the path layers) starts from ZMax 0.
bool TakeProjectionToolValues(TProjectionParams& params, bool fromPathLayers, bool withPathToolField);
// Writes the 12 open header records of tool `layer` of the tool table (name
// "HProjekt" when empty; plunge depth, clearance and ball radius replaced;
// pathKind as the x of the type-155 record) into the file, created anew
// (rewrite) or appended at its end.
void WriteProjectionToolHeader(int32_t layer, bool rewrite, const std::string& name, float ballRadius,
                               float clearance, float plungeDepth, float pathKind);
// The default tool (colour 0), then the tool of the first header among the
// file's first 50 records.
void ReadToolFromPathFile(const std::string& name, TToolRecord& tool);
