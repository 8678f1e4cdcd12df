// The hook through which the forms and tool lists of ui/ reach the subsystem
// that owns what they show: the tool sketch. Until that is built nothing sets
// it, and the default keeps the forms working.
#pragma once

#include <cstdint>

struct TToolRecord;

// A tool as a profile sketch in a white framed box. Default: no sketch yet,
// the box alone.
extern void (*DrawToolProfileHook)(int x1, int y1, int x2, int y2, const TToolRecord& tool);
