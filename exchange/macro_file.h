// Generic CADD macro files (".MCR"): text lines of a two-letter command and
// comma-separated numbers ended by ";", CR LF, millimetres.
//
// Import (code 3017), by the keyword at the line start (upper case):
//   LI  line: x1, y1 here, x2, y2 on the next line
//   PO  point: x, y (a move and a line point at the same place)
//   C2  circle through two opposite points, the second on the next line
//   A3  arc through three points, one per line (this and the next two)
//   YC  the layer of what follows: read, limited, not used (all goes to the
//       target); LC the colour: read, limited, not used
//   UN OD LT LW EP CV PU RB OR TS and anything else: ignored
// A missing or bad number ends the import with message 8150 and the line's
// number; what was read until then stays.
//
// Export (code 3124): a fixed head, for every drawn segment
//   "LI, " x1 ", " y1 ";"  and  "    " x2 ", " y2 ";"
// and "YC,  " n ";" where the layer changes, then a fixed tail. Numbers
// have 3 decimals, trailing zeros and a bare point removed (12.5, 12, -0.25).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int16_t kMsgMacroBadNumber = 8150;
constexpr int kMacroHighestExportLayer = 199;

// 3 decimals in a field of 9, trailing zeros (and a bare point) removed,
// leading blanks removed.
std::string FormatMacroNumber(double value);

// The records of a macro file's lines (held in memory) as the import makes
// them; badLine is the number of the line whose number was missing or bad
// (0: none). arcResolution is the points per radian of circles and arcs.
struct TMacroRead {
  std::vector<TVectorRecord> records;
  int32_t badLine = 0;
};
TMacroRead ReadMacroText(const std::string& text, int arcResolution);

// The export of the records (the file's text).
std::string MacroTextOf(const std::vector<TVectorRecord>& records);

// The dispatcher's entries and the two halves without dialogs.
void ImportMacroFile(const std::string& target);
void ExportMacroFile(const std::string& vectorFile);
void ReadMacroFile(const std::string& source, const std::string& target);
void WriteMacroFile(const std::string& target, const std::string& vectorFile);
