// TEMPORARY STAND-IN for the menu services not built yet, to be replaced when
// the menu subsystem is complete: the start info panel, the settings window,
// the path display switches and the navigation panels. Callers:
// app/program_start.cpp, app/dispatcher.cpp, exchange/format_registry.cpp
// (the settings code the windows route through the exchange dispatcher) and
// text/text_editor.cpp (the settings code inside the text editor) and
// relief/machining/relief_command_loop.cpp (the settings code of the relief module),
// projection/projection_command_loop.cpp and projection/surface_unit_frame.cpp
// (the settings code of the projection workplace and its units) and
// text/font_editor_loop.cpp (the settings code of the font editor) and
// paths/tool_path_preview.cpp (the settings code of the tool-path preview).
#pragma once

#include <string>

void ShowStartInfoPanel(const std::string& title);

// The settings window and the path display switches; no form exists yet, so
// nothing changes (EditPathSwitches reports no change).
void RunSettingsDialog();
bool EditPathSwitches(int mode);
void RunNavigationPanels(int first, int kind);
