// Mastercam NCI export of a tool-path file.
//
// The text file, every line ending in CR LF, is a header, one code line and
// one parameter line per move, arc and tool change, and a trailer:
//   1011  ten reals, all 0                       header
//   1012  ten integers: 0 0 1 and seven 0        header
//   1013  0 10. 0. 1 0 0 0 0 2 C:\              header
//   1001  tool line (18 fields)                  first tool change
//   0     0 x y z -2.                            rapid
//   1     0 x y z fr                             feed (fr = feed x 1000, or -1.
//                                                when unchanged)
//   2, 3  0 0 x y cx cy z fr                     arc cw / ccw
//   1002  tool line, after the rapid before it   later tool changes
//   1003  the three machine values               trailer
// Z is written negated (the drawing keeps depth positive downwards).
// Integers are rounded halves to even; reals carry 3 decimals without
// trailing zeros and always a point (12., 12.5, -2., 0.).
//
// Parameter block 14 (6639 bytes), bytes 12, 16, 20: the three machine
// values (floats) of the tool line and the trailer. Parameter block 0, byte
// 27: the arc fitting tolerance (float; above 0 the points become arcs).
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kNciExportFolderBlock = 11;
constexpr int16_t kNciMachineBlock = 14;
constexpr uint16_t kNciMachineBlockBytes = 6639;
constexpr int kNciMachineValueOffset = 12;  // three floats at 12, 16, 20
constexpr int kArcToleranceOffset = 27;     // in parameter block 0
constexpr const char* kNciFitFile = "VekAR2.TMP";
constexpr int16_t kMsgNciValuesTitle = 1301;
constexpr int16_t kMsgNciValue1 = 220;
constexpr int16_t kMsgNciValue2 = 221;
constexpr int16_t kMsgNciValue3 = 227;

// Export code 3125: asks the output name (save dialog, folder in block 11)
// and writes it; an empty vector file is not exported.
void ExportNciFile(const std::string& vectorFile);
// Asks the machine values and writes the NCI file; cancel writes nothing.
void WriteNciFile(const std::string& vectorFile, const std::string& nciFile);
// The writer alone, with the machine values given. False when the file
// could not be saved (told to the user).
bool WriteNciProgram(const std::string& vectorFile, const std::string& nciFile, const float (&values)[3]);

std::string FormatNciInteger(double value);
std::string FormatNciReal(double value);
