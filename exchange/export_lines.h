// The source of an export whose format holds points only: its arcs and
// curves as the line points along them, so that none is left out.
#pragma once

#include <string>

// The file the writer reads: vectorFile itself when it holds no arc or
// curve, else scratch, which then holds the file with its curves as line
// points (vectorFile is left as it is); empty when the conversion could not
// be made (the error code is set). The writer removes scratch when done.
std::string ExportSourceAsLines(const std::string& vectorFile, const std::string& scratch);
