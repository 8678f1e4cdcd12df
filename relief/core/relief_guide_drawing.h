// The relief work guide's drawing: a 2D drawing opened beside the guide's
// steps, placed and scaled over the current relief, projected onto its
// surface with a tool and exported.
//
// The drawing is the vector file "VekAR2.TMP"; it counts as present when the
// file holds more than two records (more than 26 bytes). Its paths are the
// path layer files "PLayer<n>.TMP": every change of the drawing empties those
// that exist, so no path of an earlier position stays behind a moved drawing.
//
// Commands (each also reached by its code from the guide's loop):
//   8769 open          a vector file (".LG1", ".H2R") copied in as the drawing
//   8768 centre        the drawing's box centred on the relief's box
//   8767 place origin  the drawing's origin follows the cursor (XOR), a click
//                      or two typed numbers take the point
//   8766 move          by a typed X and Y
//   8765 scale         by a percentage
//   8763 distort       X and Y by separate factors (0.001 .. 1000)
//   8762 project       with the guide's tool (8728: a fresh default tool first)
//   8757, 8758         the oblique views of the paths (fitted, zoom window)
//   8759 export        the path layers collected and handed to the export menu
// All but "open" need a current relief (message 3178) and a drawing (3761);
// the views and the export also need paths in a path layer (3762).
// F9 in the menu, then a row: the row's own help topic instead of the
// command (its code, or a topic of its own where another unit's command
// has the code), and the menu again.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/projection_params.h"
#include "model/vector_records.h"
#include "ui/popup_list.h"

constexpr const char* kGuideDrawingName = "VekAR2.TMP";
constexpr const char* kGuideDrawingKeptName = "VekAR2Gd.TMP";  // the drawing while an export runs
constexpr int64_t kGuideDrawingAbsentBytes = 2 * int64_t(kVectorRecordSize);  // at most this: no drawing
constexpr int16_t kGuideDrawingFolderBlock = 9;  // the folder of the last drawing opened (256 bytes)
constexpr int16_t kGuideDrawingColour = 12;
constexpr float kGuidePathKind = 33.0f;  // type 155's x of relief paths
constexpr double kGuideLeastMove = 0.001;
constexpr float kGuideLeastFactor = 0.001f, kGuideMostFactor = 1000.0f;

// Command codes.
constexpr uint16_t kGuideProjectFreshTool = 8728;
constexpr uint16_t kGuideViewFitted = 8757, kGuideViewZoomed = 8758, kGuideExport = 8759;
constexpr uint16_t kGuideDrawingMenuCode = 8760;
constexpr uint16_t kGuideProject = 8762, kGuideDistort = 8763, kGuideScale = 8765, kGuideMove = 8766;
constexpr uint16_t kGuidePlaceOrigin = 8767, kGuideCentre = 8768, kGuideOpen = 8769;

// The help topics of the menu's rows whose codes other units' commands
// have too (8757, 8759, 8765, 8766: a projection's preview and projection).
constexpr int16_t kGuideViewFittedTopic = 8794, kGuideExportTopic = 8779;
constexpr int16_t kGuideScaleTopic = 8793, kGuideMoveTopic = 8792;

// Messages.
constexpr int16_t kMsgGuideNoRelief = 3178;
constexpr int16_t kMsgGuideDropQuestion1 = 3758, kMsgGuideDropQuestion2 = 3759;
constexpr int16_t kMsgGuideOpenRow = 3760;
constexpr int16_t kMsgGuideNoDrawing = 3761, kMsgGuideNoPaths = 3762;
constexpr int16_t kMsgGuideMenuTitle = 9601;
constexpr int16_t kMsgGuideExportRow = 9820;
constexpr int16_t kMsgGuideToolRefused = 4960;
constexpr int16_t kMsgGuidePlacePrompt = 32;
constexpr int16_t kMsgGuideMoveTitle = 727;
constexpr int16_t kMsgGuideScaleCaption = 104, kMsgGuideScaleTitle = 105;
constexpr int16_t kMsgGuideDistortTitle = 106, kMsgGuideFactorX = 109, kMsgGuideFactorY = 110;

// Row states of the menu: available and greyed, in the first and the second
// colour pair.
constexpr uint8_t kGuideRowOn = 17, kGuideRowGrey = 19;
constexpr uint8_t kGuidePathRowOn = 33, kGuidePathRowGrey = 35;
constexpr int kGuideMenuRows = 10;

// The tool of the projection (8762); 8728 starts it from the default tool.
// The tool choice copies the chosen tool back here.
extern TToolRecord GuideProjectionTool;

// --- state ---------------------------------------------------------------------------------
bool GuideDrawingPresent();
// True when a path layer file holds more than its tool header.
bool GuidePathsPresent();
// Empties the path layer files 0 .. 15 that exist.
void EmptyGuidePathLayers();
// The state of each of the menu's ten rows (kGuideRow..., kGuidePathRow...).
void GuideDrawingRowStates(uint8_t (&states)[kGuideMenuRows]);

// --- record maps (the drawing in memory) ------------------------------------------------------
// Every position by (dx, dy): points, curve control points and centres;
// arcs and radii keep their shape.
void MoveGuideRecords(TVectorRecord* records, int32_t count, double dx, double dy);
// Scaled by f about the origin: positions, arcs and radii; the z of 3D points
// and type-27 starts, and of the extent head unless the drawing is a path file
// (whose head holds counts there).
void ScaleGuideRecords(TVectorRecord* records, int32_t count, double f, bool pathFile);
// X times fx and Y times fy about the origin (z unchanged).
void DistortGuideRecords(TVectorRecord* records, int32_t count, double fx, double fy);
// A typed factor held to 0.001 .. 1000 (not a number: 1).
float LimitGuideFactor(float factor);

// --- commands --------------------------------------------------------------------------------
// The menu's popup as it is shown: title, rows, their states and place.
void BuildGuideDrawingMenuList(TPopupList& list);
// The guide drawing menu (its own popup, run until left without a choice).
void RunGuideDrawingMenu();
// The help topic of row (1 .. 10) of the menu.
int16_t GuideDrawingRowHelpTopic(int row);
// One guide drawing command by its code, as the guide's loop reaches it:
// 8728 (projection with a fresh default tool), 8757-8760, 8762, 8763,
// 8765-8769; other codes do nothing.
void RunGuideDrawingCommand(uint16_t code);

void OpenGuideDrawing();
void CentreGuideDrawingOnRelief();
void PlaceGuideDrawingOrigin();
void ShiftGuideDrawing();
void ScaleGuideDrawing();
void DistortGuideDrawing();
void ProjectGuideDrawingOntoRelief(TToolRecord& tool);
void ShowGuideProjectionView();
void ShowGuideProjectionViewTilted();
void ExportGuidePaths();
