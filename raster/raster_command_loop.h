// The raster command loop of side menu 17 (command 9917 of the main
// dispatcher): the raster work file shown in the graphic window, its info
// panel, and the raster commands by code.
#pragma once

#include <cstdint>

constexpr int16_t kRasterSideMenu = 17;
constexpr int16_t kRasterSubMode = 4;
constexpr uint16_t kRasterLeaveCommand = 9998;

// Runs one raster command by code; codes without an entry do nothing.
void RunRasterCommand(uint16_t code);
// The loop: shows the menu, the raster and the info panel, then runs the
// commands until the command word reaches 9998 or the window closes.
void DispatchRasterCommand(int menu);
// Raster size (or message 279 without a raster), resolution and the
// current layer.
void ShowRasterInfoPanel();
