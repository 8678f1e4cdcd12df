// The relief Z-zero flag: when it is on, relief heights count from the
// relief's Z origin, so depths below the relief top are negative and a
// positive depth would cut above the workpiece. The flag is the global
// ReliefZeroFlag (frame/param_file.h), kept in byte 81 of parameter block 3.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int kReliefZeroFlagByte = 81;  // in parameter block 3

// Sets the flag and stores it in block 3 byte 81.
void SetReliefZeroFlag(uint8_t value);
// The option text of a choice field from a message text: its first eight
// characters without trailing blanks, right-aligned in eight characters.
std::string ZeroFlagOptionText(const std::string& message);
// The two option texts of the dialog: off "Oben" (message 5002, depths
// from the relief's top), on "Nullpkt." (message 5001, from its Z origin).
std::string ZeroFlagOptionOff();
std::string ZeroFlagOptionOn();
// The Z-zero choice dialog (relief command 1758): one choice field,
// option 1 off, option 2 on. Cancel keeps the flag.
void RunReliefZeroFlagDialog();
// True when machining may go on: the flag is off, or neither corner of the
// extents has a z above 0. Otherwise messages 2047-2050 in one box, false.
bool WarnPositiveDepth(const TVectorExtentsPair& extents);
