// The former check of a run against a holding tab's stretch, kept as a
// reference: it samples the run at 8 points a millimetre against every
// raised piece and tests crossings apart. The tests hold RunCutsIntoTab
// (paths/lead_moves.h) to its answers.
#pragma once

#include <cstddef>
#include <vector>

#include "model/vector_records.h"

namespace tabcutref {

// As RunCutsIntoTab, sampling at 8 points a millimetre (at most 10^6 a
// segment) or as many as asked: at many more it approaches the exact answer.
bool RunCutsIntoTab(const std::vector<TVectorRecord>& run, size_t first, size_t last,
                    const std::vector<TVectorRecord>& stretches, size_t stretchFirst, size_t stretchLast,
                    double depth, double samplesPerMm = 8, double mostSamples = 1e6);

}  // namespace tabcutref
