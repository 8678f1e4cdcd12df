// TEMPORARY STAND-IN for the menu services not built yet, to be replaced when
// the menu subsystem is complete: the start info panel. Caller:
// app/program_start.cpp.
#pragma once

#include <string>

void ShowStartInfoPanel(const std::string& title);
