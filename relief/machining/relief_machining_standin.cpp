// TEMPORARY STAND-IN: see relief_machining_standin.h.
#include "relief/machining/relief_machining_standin.h"

#include "frame/not_yet_available.h"

void ShowReliefImportMenu(bool) { ShowNotYetAvailable(); }
void ShowReliefExportMenu(bool) { ShowNotYetAvailable(); }
void RunToolSimulationWindow() { ShowNotYetAvailable(); }
void ImportVectorLinesAsRelief() { ShowNotYetAvailable(); }
void ImportDinLinesAsRelief() { ShowNotYetAvailable(); }
void ImportMirrorSurface() { ShowNotYetAvailable(); }
void ExportReliefAsDxfFaces() { ShowNotYetAvailable(); }
void ImportThroughOutsideConverter() { ShowNotYetAvailable(); }
