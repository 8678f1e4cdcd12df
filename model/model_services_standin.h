// TEMPORARY STAND-IN for the parts of the data model not built yet:
// the layer content report and the tool report. The commands return at once, saying they
// are not yet available, and change nothing. Callers: app/,
// exchange/export_helper.cpp and relief/machining/relief_command_loop.cpp.
#pragma once

#include <string>

void RunLayerReport(int mode);
// The tool parameters of the file's paths as the report "LAYERINH.TXT".
void ReportLayerTools(const std::string& file);
