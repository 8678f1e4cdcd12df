// TEMPORARY STAND-IN: see relief_editing_standin.h.
#include "relief/editing/relief_editing_standin.h"

#include "frame/not_yet_available.h"

void ShowReliefLayoutMenu() { ShowNotYetAvailable(); }
void ExtractReliefPart() { ShowNotYetAvailable(); }
void SaveReliefInsideContours() { ShowNotYetAvailable(); }
void ApplyReliefDemouldingSlope() { ShowNotYetAvailable(); }
void EditReliefBorder() { ShowNotYetAvailable(); }
