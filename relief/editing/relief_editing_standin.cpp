// TEMPORARY STAND-IN: see relief_editing_standin.h.
#include "relief/editing/relief_editing_standin.h"

#include "frame/not_yet_available.h"

// Each of these menu and command entries hands straight on to the shared notice that the function
// is not available, with no parameters read and no relief, file or setting touched here before the
// caller carries on.
void ShowFrameExportMenu() { ShowNotYetAvailable(); }
void ShowReliefMirrorRotateMenu() { ShowNotYetAvailable(); }
void ShowReliefScaleMenu() { ShowNotYetAvailable(); }
void ShowReliefFilterMenu() { ShowNotYetAvailable(); }
void ImportPcxAsRelief() { ShowNotYetAvailable(); }
void ExportReliefAsPicture() { ShowNotYetAvailable(); }
void RunReliefDifference() { ShowNotYetAvailable(); }
void RunReliefTiltScaleDialog() { ShowNotYetAvailable(); }
void ImportPictureAsRelief() { ShowNotYetAvailable(); }
void MakeColourTableFromBitmap() { ShowNotYetAvailable(); }
