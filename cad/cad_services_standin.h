// TEMPORARY STAND-IN for the geometry and construction services, to be
// replaced when that subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp and projection/projection_services.cpp.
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

// Offsets the curve in the file by the distance into the work file; until
// curve offsets exist the work file is made empty (a profile of no records).
void OffsetCurveIntoWorkFile(const std::string& source, const std::string& target, float distance);
