// TEMPORARY STAND-IN: see relief_editing_standin.h.
#include "relief/editing/relief_editing_standin.h"

#include "frame/not_yet_available.h"

void ShowReliefMirrorRotateMenu() { ShowNotYetAvailable(); }
void ShowReliefLayoutMenu() { ShowNotYetAvailable(); }
void ShowReliefScaleMenu() { ShowNotYetAvailable(); }
void ShowReliefFilterMenu() { ShowNotYetAvailable(); }
void ExtractReliefPart() { ShowNotYetAvailable(); }
void SaveReliefInsideContours() { ShowNotYetAvailable(); }
void ApplyReliefDemouldingSlope() { ShowNotYetAvailable(); }
void EditReliefBorder() { ShowNotYetAvailable(); }
void RunReliefTiltScaleDialog() { ShowNotYetAvailable(); }
