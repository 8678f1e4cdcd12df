// The relief grid as DXF faces (command 3314): one 3DFACE for every pair of
// neighbouring cells of two neighbouring rows, the full-resolution
// alternative to the adaptive surface export. The relief file is read row
// by row, so any relief size can be written.
//
// The file: groups of a code line and a value line, each ended by CR LF.
//   "999"  program title " / " version
//   "999"  '"' short name '"' " / " comment " / " date and time
//   "999"  size text (C "Pkte. x " R "Pkte. / " C x step X "mm x " R x step Y "mm")
//   "0" SECTION, "2" ENTITIES
//   per row pair, per column i < C - 1: "0" 3DFACE, "8" Relief, corners
//     (Xi, Ylower, lower[i]), (Xi, Yupper, upper[i]),
//     (Xi+1, Yupper, upper[i+1]), (Xi+1, Ylower, lower[i+1])
//   "0" ENDSEC, "0" EOF
// Numbers with 4 decimals, no blanks. Cells without height are written at
// the relief's lowest height that has a value. Esc ends the faces; the file
// is still completed.
#pragma once

#include <string>

// Command 3314: the save dialog (".DXF", folder of block 11), then the
// current relief written there.
void ExportReliefGridAsDxf();
// The relief file as the grid DXF through a whole-file save; false when
// nothing was written (no readable 16-bit relief: message 42, or the save
// failed: its message).
bool WriteReliefGridDxf(const std::string& reliefName, const std::string& targetName);
