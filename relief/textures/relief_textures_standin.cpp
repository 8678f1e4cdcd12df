// TEMPORARY STAND-IN: see relief_textures_standin.h.
#include "relief/textures/relief_textures_standin.h"

#include "frame/not_yet_available.h"

// These commands return nothing, so a caller cannot tell from the call that only a notice was
// shown.
void PlaceDefaultEllipseRelief() { ShowNotYetAvailable(); }
void SetUpLineEngraving() { ShowNotYetAvailable(); }
void CreateLineEngraving() { ShowNotYetAvailable(); }
void GenerateHammerRelief() { ShowNotYetAvailable(); }
