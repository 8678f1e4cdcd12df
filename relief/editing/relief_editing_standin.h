// TEMPORARY STAND-IN for the relief editing services, to be replaced when
// relief editing is built: the relief editing commands of the relief module
// not built yet each say they are not yet available and change nothing.
// Callers: relief/machining/relief_command_loop.cpp,
// relief/machining/relief_view_menus.cpp and relief/editing/relief_limits.cpp.
#pragma once

#include <string>


void ShowReliefLayoutMenu();
void ExtractReliefPart();
void SaveReliefInsideContours();
void ApplyReliefDemouldingSlope();
void EditReliefBorder();
