// TEMPORARY STAND-IN: see machining_services_standin.h.
#include "paths/machining_services_standin.h"

#include "frame/not_yet_available.h"

std::string MachiningStandInReached;

namespace {
void StandIn(const char* name, int mode = -1, int flag = -1) {
  MachiningStandInReached = name;
  if (mode >= 0) MachiningStandInReached += "(" + std::to_string(mode) + ")";
  if (flag >= 0) MachiningStandInReached.insert(MachiningStandInReached.size() - 1, "," + std::to_string(flag));
  ShowNotYetAvailable();
}
}  // namespace

void RunCuttingDepthsCommand(int) { ShowNotYetAvailable(); }
void RunLeadMovesCommand() { ShowNotYetAvailable(); }
void RunHoldingTabsCommand(int) { ShowNotYetAvailable(); }
void RunPocketStrategyMenu() { ShowNotYetAvailable(); }
void RunMillingPropertyDialog() { ShowNotYetAvailable(); }
void RunPathListEditor() { ShowNotYetAvailable(); }
void ShowToolPathPreview(int, int) { ShowNotYetAvailable(); }

void RunHatchClearing() { StandIn("RunHatchClearing"); }
void RunHatchRegionCommand(int mode) { StandIn("RunHatchRegionCommand", mode); }
void RunRasterOutlineCommand() { StandIn("RunRasterOutlineCommand"); }
void ScaleSelection() { StandIn("ScaleSelection"); }
void MoveSelection(int mode) { StandIn("MoveSelection", mode); }
void RunParallelSegmentCommand() { StandIn("RunParallelSegmentCommand"); }
void RunToolRadiusOffsetCommand(int mode) { StandIn("RunToolRadiusOffsetCommand", mode); }
void RunToolRadiusPathCommand(int mode) { StandIn("RunToolRadiusPathCommand", mode); }
void MoveSelectionToLayer(int mode) { StandIn("MoveSelectionToLayer", mode); }
void ExportSelectionWithReference() { StandIn("ExportSelectionWithReference"); }
void RunContourOffsetPathCommand() { StandIn("RunContourOffsetPathCommand"); }
void RunToolRadiusShiftCommand() { StandIn("RunToolRadiusShiftCommand"); }
void RunLinearZCourseCommand() { StandIn("RunLinearZCourseCommand"); }
void ApplyLinearZCourse(const std::string&) { StandIn("ApplyLinearZCourse"); }
void RunInlayMenu() { StandIn("RunInlayMenu"); }
void RunLaserFillCommand() { StandIn("RunLaserFillCommand"); }
void OutlineStorePaths() { StandIn("OutlineStorePaths"); }
void RunInlayWithClearing() { StandIn("RunInlayWithClearing"); }
void RunContourPathCommand() { StandIn("RunContourPathCommand"); }
void ImportFileIntoStore() { StandIn("ImportFileIntoStore"); }
