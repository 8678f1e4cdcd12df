// TEMPORARY STAND-IN: see relief_editing_standin.h.
#include "relief/editing/relief_editing_standin.h"

#include "frame/not_yet_available.h"

void ShowFrameExportMenu() { ShowNotYetAvailable(); }
void ShowReliefLayoutMenu() { ShowNotYetAvailable(); }
void ImportPcxAsRelief() { ShowNotYetAvailable(); }
void ExportReliefAsPicture() { ShowNotYetAvailable(); }
void ExtractReliefPart() { ShowNotYetAvailable(); }
void SaveReliefInsideContours() { ShowNotYetAvailable(); }
void ApplyReliefDemouldingSlope() { ShowNotYetAvailable(); }
void RunReliefDifference() { ShowNotYetAvailable(); }
void EditReliefBorder() { ShowNotYetAvailable(); }
void ImportPictureAsRelief() { ShowNotYetAvailable(); }
void MakeColourTableFromBitmap() { ShowNotYetAvailable(); }
