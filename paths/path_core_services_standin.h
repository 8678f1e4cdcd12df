// TEMPORARY STAND-IN for the path commands of the contour offset and path
// core, to be replaced when they are built: each says it is not yet
// available and changes nothing. Callers: app/dispatcher.cpp and
// exchange/export_helper.cpp.
#pragma once

#include <string>

void RunPathCheckMenu();
void RunPathUtilityCommand();
// Smooths the paths of the file in place with the tolerance.
void SmoothPathFile(const std::string& file, double tolerance);
