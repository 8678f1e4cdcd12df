// TEMPORARY STAND-IN for the machining operations and tools services, to be
// replaced when that subsystem is built: the tool type choice of the export
// helper (exchange/export_helper.cpp).
#pragma once

#include <cstdint>
#include <string>

// The tool type choice applied to the tools of a vector file: until the
// machining subsystem is built it says it is not yet available and changes
// nothing.
void ChooseToolTypeForFile(const std::string& file);

