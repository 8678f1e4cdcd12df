// TEMPORARY STAND-IN: see cad_services_standin.h.
#include "cad/cad_services_standin.h"

#include "frame/not_yet_available.h"

void RunLayerFileEditCommand(const std::string&) { ShowNotYetAvailable(); }
void RunCopyFromLayerCommand() { ShowNotYetAvailable(); }
void RunContourPickCommand() { ShowNotYetAvailable(); }
void RunReplaceElementCommand(int) { ShowNotYetAvailable(); }
void EditLineWidthSettings() { ShowNotYetAvailable(); }
void RunLineWidthCommand() { ShowNotYetAvailable(); }
void RunShortenLineCommand() { ShowNotYetAvailable(); }
void RunLineTypeMenu() { ShowNotYetAvailable(); }
void RunJoinPointsCommand() { ShowNotYetAvailable(); }
void RunRoundCornersCommand() { ShowNotYetAvailable(); }
void RunJoinLinesCommand() { ShowNotYetAvailable(); }
void RunAppendPointCommand() { ShowNotYetAvailable(); }
void RunSmoothToCurvesCommand() { ShowNotYetAvailable(); }
void RunPolylineMenu() { ShowNotYetAvailable(); }
void RunDrillPatternMenu() { ShowNotYetAvailable(); }
void ReverseMarkedContours() { ShowNotYetAvailable(); }
