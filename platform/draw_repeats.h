// Whether a point of DcPolylineTo on the pen's current position may be
// left out by its caller.
#pragma once

#include "platform/draw.h"

namespace plat {

// True when a DcPolylineTo point on the current position changes nothing
// (no pixel, the same position and pattern place): a thin solid pen in
// copy mode on a target.
bool DcRepeatedPointChangesNothing(const TDc& dc);

}  // namespace plat
