// TEMPORARY STAND-IN: see view_services_standin.h.
#include "view/view_services_standin.h"

#include "frame/not_yet_available.h"
#include "platform/draw.h"
#include "view/view_transform.h"

void FreePointMarkerTable() {}

void RunJobOverview() { ShowNotYetAvailable(); }
void PanViewByDragging(int) { ShowNotYetAvailable(); }
void FillCurrentLayerContours() {}
void ShowContourArea() { ShowNotYetAvailable(); }
void RunMillingTraceMenu(const std::string&) { ShowNotYetAvailable(); }

void PreviewToolWidth(const std::string& file, uint8_t, int colour) {
  DrawVectorFile(file, plat::kRopCopy, colour, 0);
}
