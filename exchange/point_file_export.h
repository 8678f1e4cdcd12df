// The point-file export: a vector file saved as a ".H2R" point file.
#pragma once

#include <string>

// Asks for the target in the export folder (parameter block 11, stored back)
// and writes the source's records there as 9-byte point records. An empty
// source or a cancelled dialog writes nothing.
void ExportH2rFile(const std::string& source);
