// TEMPORARY STAND-IN: see cad_services_standin.h.
#include "cad/cad_services_standin.h"

#include "frame/not_yet_available.h"

void RunCopyFromLayerCommand() { ShowNotYetAvailable(); }
void RunContourMergeMenu() { ShowNotYetAvailable(); }
void RunInsertPointCommand() { ShowNotYetAvailable(); }
void RunSplitVectorCommand() { ShowNotYetAvailable(); }
void RunEditDrillHoleCommand() { ShowNotYetAvailable(); }
void EditLineWidthSettings() { ShowNotYetAvailable(); }
void RunLineWidthCommand() { ShowNotYetAvailable(); }
void RunShortenLineCommand() { ShowNotYetAvailable(); }
void RunLineTypeMenu() { ShowNotYetAvailable(); }
void RunSplitContourCommand() { ShowNotYetAvailable(); }
void RunReplaceByShapeCommand(int) { ShowNotYetAvailable(); }
void RunSplitAtPointCommand() { ShowNotYetAvailable(); }
void RunCornerInFrameCommand() { ShowNotYetAvailable(); }
void RunSmoothToCurvesCommand() { ShowNotYetAvailable(); }
void RunIntersectionPointsCommand() { ShowNotYetAvailable(); }
void RunVectorBoundaryMenu() { ShowNotYetAvailable(); }
void RunPolylineMenu() { ShowNotYetAvailable(); }
void RunDrillPatternMenu() { ShowNotYetAvailable(); }
