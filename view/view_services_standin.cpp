// TEMPORARY STAND-IN: see view_services_standin.h.
#include "view/view_services_standin.h"

#include "frame/not_yet_available.h"
#include "model/vector_records.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "view/contour_sorting.h"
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

void SplitClosedAndOpenContours(bool& abort, const std::string& source, const std::string& closedFile, int16_t,
                                const std::string& openFile, int16_t) {
  abort = false;
  if (plat::FileSizeBytes(source) < 2 * int64_t(kVectorRecordSize)) return;
  abort = !SortContoursByClosure(source, closedFile, openFile);
}
