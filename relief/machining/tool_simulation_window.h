// The tool simulation window: a tool of the tool table and a stepover are
// asked for (block 25's roughing slot keeps them), then a frame of four
// panels over the right part of the drawing area shows, for the window of
// cells under a left click on the relief, the relief, the tool-tip surface,
// the milled surface and the remaining material, each with its height
// range in mm. The right button closes the frame. A compensation that
// fails shows its error and leaves the panels empty.
#pragma once

#include <string>

#include "paths/tool_table.h"

void RunToolSimulationCommand();
void RunToolSimulationWindow(const std::string& reliefName, const TToolRecord& tool, float percent);
