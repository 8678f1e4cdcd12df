// The point-file export: a vector file saved as a ".H2R" point file.
#pragma once

#include <string>

// Asks for the target in the export folder (parameter block 11, stored back)
// and writes the source's records there as 9-byte point records. An empty
// source or a cancelled dialog writes nothing.
void ExportH2rFile(const std::string& source);
// The source's records as 9-byte point records in target, through a
// whole-file save (a failure told once, the old file kept); true when target
// is the new file. A source that cannot be read whole writes nothing.
bool WriteH2rFile(const std::string& source, const std::string& target);
