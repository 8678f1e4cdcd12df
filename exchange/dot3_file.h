// Baublys ".3" command streams, written only: a byte stream without line
// ends in one of two flavours.
//
//   head      C2 "3" " " and the written file's name without folder and
//             extension
//   commands  each led by the bytes 1C C7, no separator:
//                          contour start   line point      3D point
//             1 "DC"       EAO x y         DA x y 0        DA x y -1
//             2 "SMAT"     EAO x y         EA x y          EA x y
//             In "DC" a contour start is followed by "DA x y 0" at the
//             same point. A start that no point follows is not written.
//   trailer   1C A3 "0" 1C FF 1A 0D 0A
// Numbers: millimetres with 3 decimals, trailing zeros of the decimals and a
// bare point removed (12.5, 10, -1, 0.125).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int16_t kMsgDot3Flavour = 1891;
constexpr int kDot3FlavourDc = 1;
constexpr int kDot3FlavourSmat = 2;

// The whole stream of the records (the file's bytes); name is the written
// file's name (its folder and extension are left out of the head). Only
// points are written: WriteDot3File hands arcs and curves in as the line
// points along them.
std::string Dot3StreamOf(const std::vector<TVectorRecord>& records, int flavour, const std::string& name);

void ExportDot3File(const std::string& vectorFile);
// Without dialogs: true when the target was written whole. A source that
// cannot be read is said (message 28); a stop by Esc while its curves become
// points writes nothing, and the target keeps what it held.
bool WriteDot3File(const std::string& target, const std::string& vectorFile, int flavour);
