// The point-file export (3110, 3111): a vector file saved as a ".H2R" point
// file of 9-byte point records.
#pragma once

#include <string>

// Asks for the target (start folder parameter block 9, stored back) and
// whether to leave the layer records (128) out, then writes the point file.
// The layer records are left out of the exported copy only: the source is
// never rewritten. An empty source or a cancelled dialog writes nothing.
void ExportPointFile(const std::string& source);
// The source's records as 9-byte point records in target, as every copy
// into a point file keeps them (no empty, extents, path or tool records; the
// change station of tool record 157 as a layer record; without the layer
// records when dropLayers is set) and with its curves as the line points
// along them, since a point record cannot hold a sweep; through a whole-file save (a failure told
// once, the old file kept); true when target is the new file. A source that
// cannot be read whole writes nothing.
bool WritePointFile(const std::string& source, const std::string& target, bool dropLayers);
