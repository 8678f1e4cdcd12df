// TEMPORARY STAND-IN: see relief_machining_standin.h.
#include "relief/machining/relief_machining_standin.h"

#include "frame/not_yet_available.h"

// Gives eleven relief import commands a common body: each takes no arguments, shows the same
// notice through ShowNotYetAvailable and returns nothing, so a caller cannot tell from the call
// that no relief was read.
void ImportVectorLinesAsRelief() { ShowNotYetAvailable(); }
void ImportDinLinesAsRelief() { ShowNotYetAvailable(); }
void ImportMirrorSurface() { ShowNotYetAvailable(); }
void ImportAsciiPointsRelief() { ShowNotYetAvailable(); }
void ImportDxfSupportPointsRelief() { ShowNotYetAvailable(); }
void ImportWinPcNcMesRelief() { ShowNotYetAvailable(); }
void ImportAcsysPointsRelief() { ShowNotYetAvailable(); }
void ImportMach3PointsRelief() { ShowNotYetAvailable(); }
void ImportNcGrafRelief() { ShowNotYetAvailable(); }
void ImportKuhlmannRelief() { ShowNotYetAvailable(); }
void ImportGaussKruegerRelief() { ShowNotYetAvailable(); }
