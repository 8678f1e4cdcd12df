// TEMPORARY STAND-IN for the geometry and construction services, to be
// replaced when that subsystem is built. Callers: app/dispatcher.cpp and
// app/program_start.cpp.
#pragma once

#include <cstdint>
#include <string>

// The scaling, guide-line and editing commands of the main
// dispatcher. Until they are built each says it is not yet available and
// changes nothing.
void EditLineWidthSettings();
void RunLineWidthCommand();
void RunShortenLineCommand();
void RunSmoothToCurvesCommand();
void RunPolylineMenu();
