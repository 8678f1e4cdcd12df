// The DATRON macro export: a vector file of tool paths as a macro program
// ".MCR" for DATRON milling machines, a text file in the Windows code page of
// German macro commands ("Axyz", "Kreis", "Werkzeug", "Vorschub",
// "Drehzahl"), lines ending in CR LF, no empty line.
//
// The material surface is Z = 0: a point of depth z is written at
// Z = safe Z - z, so rapid moves run at the clearance above the surface and
// cuts at minus the plunge depth. Pen-up records become a lift, a rapid move
// and a plunge before the next cut; arcs fitted into the paths are written
// as "Kreis" lines. Numbers: real(v) with 3 decimals, trailing zeros and a
// trailing point removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int16_t kMsgDatronOptionsTitle = 931;
constexpr int16_t kMsgDatronToolNumber = 945;

// real(v): 3 decimals, trailing zeros and point removed ("-0" is "0"); a
// non-finite value is 0, values are limited to +-1e12. AppendDatronReal
// writes it at `at` (at most kDatronRealChars characters) and gives the end.
constexpr size_t kDatronRealChars = 24;
std::string DatronReal(double v);
char* AppendDatronReal(char* at, double v);

// Export code 3117: the save dialog, then WriteDatronMacro.
void ExportDatronMacro(const std::string& inputName);
// The option form, the arc fitting and the writing. False when nothing was
// written (cancelled, the file could not be written, told in a box).
bool WriteDatronMacro(const std::string& inputName, const std::string& outputName);

// The writing without the option form: the arcs fitted (or not) are in
// inputName; toolNumbers says whether stations are sent. The text is
// appended to out. False when broken off by Esc or a failed read of the
// job (no return moves).
bool WriteDatronMacroText(const std::string& inputName, bool toolNumbers, std::string& out);
// The same text written as the file outputName through a whole-file save.
// Broken off by Esc, or with a job that cannot be read to its end, the old
// file stays (a stopped program would end with the tool in the work); a
// failed save leaves the old file too (told in a box).
// False when the file was not put in place.
bool WriteDatronMacroFile(const std::string& inputName, bool toolNumbers, const std::string& outputName);

// The Esc check after each block of records; tests replace it.
extern bool (*DatronEscapeHook)();
