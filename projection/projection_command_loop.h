// The projection workplace: the module loop that prepares the projection
// settings (block 5) and the source, shows side menu 31, hands the settings
// to the surface unit the user picks (9932-9943, side menu = code - 9900),
// offers views, zooms, tool and layer commands, and sends the projected path
// layers "PLayer<n>.TMP" to the export. "VekAR1.TMP" is emptied when the
// loop ends. Until the navigation reaches it, the relief module's surface
// chooser (1802) opens it with the chosen unit entered.
#pragma once

#include <cstdint>

#include "frame/projection_params.h"

constexpr int16_t kProjectionSideMenu = 31;
constexpr uint16_t kProjectionLeaveCommand = 9998;
constexpr int16_t kProjectionSubMode = 2;
constexpr uint8_t kToolLayerViewMode = 10;
constexpr uint8_t kDrawingViewMode = 11;
constexpr int16_t kMsgNoProjectedPaths = 1255;
constexpr int16_t kMsgEmptyDrawingLayer = 1661;
constexpr int16_t kMsgNoToolPaths = 2444;
constexpr int16_t kMsgSwitchToDrawing = 2445;
constexpr int16_t kMsgInfoSource = 235;
constexpr int16_t kMsgInfoLayer = 1511;
constexpr int16_t kMsgInfoToolLayers = 5186;
constexpr int16_t kMsgInfoLayerTools = 1509;
constexpr int16_t kMsgInfoTableTool = 1782;
constexpr int16_t kMsgInfoPathTools = 2754;
constexpr int16_t kMsgInfoPlunge = 163;

// The settings of the visit now running.
extern TProjectionParams ProjectionSettings;

// The loop with its side menu; firstCommand (a unit code, or 0) runs before
// the first wait. The command word is left as it ended the loop.
void RunProjectionCommandLoop(int16_t sideMenu, uint16_t firstCommand = 0);
// Runs one command of the loop.
void RunProjectionCommand(uint16_t code);
// The unit code the surface chooser's line opens (1 radius, 2 several
// radii, 3 saddle, 4 cone, 5 polyline, 6 ring); 0 for any other line.
uint16_t SurfaceChoiceCode(int line);

// 'H': "VekAR2.TMP" holds more than one record, else messages 42 and 1661.
bool CheckDrawingSourceFilled();
uint8_t GetProjectionViewMode();
void LoadCurrentLayerAsSource();
// The source test of the entry (and after a layer change).
void CheckProjectionSource();
void ShowProjectionInfoBox();
bool PrepareProjectionEntry(int16_t sideMenu);
