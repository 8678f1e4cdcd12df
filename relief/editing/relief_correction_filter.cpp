// The relief correction filter.
#include "relief/editing/relief_correction_filter.h"

#include "frame/not_yet_available.h"

void RunReliefCorrectionFilter() { ShowNotYetAvailable(); }
