// TEMPORARY STAND-IN for the parts of the data model not built yet:
// the machine record field of the record viewer and the record list of a
// vector file. The commands return at once, saying they
// are not yet available, and change nothing. Callers: app/,
// exchange/export_helper.cpp and relief/machining/relief_command_loop.cpp.
#pragma once

#include <string>

// The record list viewer and editor of a vector file.
void ShowVectorRecordList(const std::string& file);
// True when the 16-bit value at byte 1582 of parameter block 14 is 0.
bool IsMachineRecordFieldClear();
