// TEMPORARY STAND-IN: see view_services_standin.h.
#include "view/view_services_standin.h"

#include "frame/not_yet_available.h"

void FreePointMarkerTable() {}

void RunJobOverview() { ShowNotYetAvailable(); }
void PanViewByDragging(int) { ShowNotYetAvailable(); }
void RunMillingTraceMenu(const std::string&) { ShowNotYetAvailable(); }
