// The relief correction filter: fills what a flat or ball cutter of radius
// R cannot reach.
#pragma once

void RunReliefCorrectionFilter();
