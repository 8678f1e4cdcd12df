// TEMPORARY STAND-IN: see relief_textures_standin.h.
#include "relief/textures/relief_textures_standin.h"

#include "frame/not_yet_available.h"

void GenerateSegmentAreaRelief() { ShowNotYetAvailable(); }
void GenerateSurfaceEffectRelief() { ShowNotYetAvailable(); }
