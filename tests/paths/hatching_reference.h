// The hatching's former band road, kept as a reference: the tests hold
// HatchContourPoints to its output, record for record.
#pragma once

#include <cstdint>
#include <vector>

#include "paths/hatching.h"

namespace hatchref {

// As HatchContourPoints (paths/hatching.h).
void HatchContourPoints(std::vector<TPointRecord>& points, std::vector<TPointRecord>& lines, int16_t colour,
                        THatchParams& params, uint8_t showProgress, uint8_t& result, bool keepSafetyAcross = false);

}  // namespace hatchref
