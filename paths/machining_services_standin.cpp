// TEMPORARY STAND-IN: see machining_services_standin.h.
#include "paths/machining_services_standin.h"

#include <cmath>
#include <vector>

#include "frame/not_yet_available.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"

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
void RunRowArrayCommand(int mode) { StandIn("RunRowArrayCommand", mode); }
void MirrorSelection() { StandIn("MirrorSelection"); }
void MirrorSelectionByPickedPoints() { StandIn("MirrorSelectionByPickedPoints"); }
void RotateSelection() { StandIn("RotateSelection"); }
void DragTransformSelection(int mode, int flag) { StandIn("DragTransformSelection", mode, flag); }
void ScaleSelection() { StandIn("ScaleSelection"); }
void MoveSelection(int mode) { StandIn("MoveSelection", mode); }
void RunParallelSegmentCommand() { StandIn("RunParallelSegmentCommand"); }
void RunToolRadiusOffsetCommand(int mode) { StandIn("RunToolRadiusOffsetCommand", mode); }
void RunToolRadiusPathCommand(int mode) { StandIn("RunToolRadiusPathCommand", mode); }
void MoveSelectionToLayer(int mode) { StandIn("MoveSelectionToLayer", mode); }
void ExportSelectionWithReference() { StandIn("ExportSelectionWithReference"); }
void RunPolarArrayCommand() { StandIn("RunPolarArrayCommand"); }
void RunToolRadiusShiftCommand() { StandIn("RunToolRadiusShiftCommand"); }
void RunArrayMenu() { StandIn("RunArrayMenu"); }
void RunLinearZCourseCommand() { StandIn("RunLinearZCourseCommand"); }
void ApplyLinearZCourse(const std::string&) { StandIn("ApplyLinearZCourse"); }
void RunInlayMenu() { StandIn("RunInlayMenu"); }
void RunLaserFillCommand() { StandIn("RunLaserFillCommand"); }
void RunInlayWithClearing() { StandIn("RunInlayWithClearing"); }
void ImportFileIntoStore() { StandIn("ImportFileIntoStore"); }

void GenerateSpiralPath(const std::string& target, char, double cx, double cy, double radius, float pitch,
                        double angleStep, int16_t colour) {
  CreateEmptyFileQuiet(target);
  const double step = std::fabs(angleStep);
  if (!(pitch > 0) || !(radius > 0) || !(step > 0) || !std::isfinite(double(pitch)) || !std::isfinite(radius) ||
      !std::isfinite(step) || !std::isfinite(cx) || !std::isfinite(cy))
    return;
  const double turns = radius / pitch;
  const double points = std::ceil(turns * 2 * M_PI / step);
  if (points > double(kMaxSpiralPoints)) return;
  const double sign = angleStep < 0 ? -1.0 : 1.0;
  std::vector<TVectorRecord> out;
  out.reserve(size_t(points) + 2);
  for (int64_t k = 0; k <= int64_t(points); ++k) {
    const double angle = std::min(double(k) * step, turns * 2 * M_PI);
    const double r = pitch * angle / (2 * M_PI);
    TVectorRecord p{};
    p.type = k == 0 ? uint8_t(kRecContourStart) : uint8_t(kRecLinePoint);
    p.x = float(cx + r * std::cos(sign * angle));
    p.y = float(cy + r * std::sin(sign * angle));
    out.push_back(p);
  }
  WriteVectorRecords(target, out.data(), out.size(), false);
  (void)colour;
}
