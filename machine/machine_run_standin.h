// TEMPORARY STAND-IN for the machine run services of the export helper
// window, to be replaced when the machine run is built: the choice of the
// start position of the output and the copy from a chosen object onward.
// Each says it is not yet available and changes nothing.
// Caller: exchange/export_helper.cpp.
#pragma once

#include <string>

void ExportFromPosition(const std::string& file);
void CopyFromChosenObject(const std::string& file);
