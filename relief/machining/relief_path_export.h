// The relief module's path export (9926): the path layers handed to the
// export format menu or sent.
#pragma once

#include <cstdint>

constexpr int16_t kMsgNoReliefPaths = 1254;  // the paths are not relief paths (output mode)

// Collects the path layers into "VekAR1.TMP" and hands them to the export
// format menu (path output mode below 2) or sends them (mode 2). Without
// paths message 42, outside relief output mode 1 message 1254; false then.
bool ExportReliefPaths();
