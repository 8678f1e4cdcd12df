// TEMPORARY STAND-IN: see view_services_standin.h.
#include "view/view_services_standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/messages.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"
#include "model/model_hooks.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "view/contour_sorting.h"
#include "view/view_transform.h"

void FreePointMarkerTable() {}

void RunJobOverview() { ShowNotYetAvailable(); }
void PanViewByDragging(int) { ShowNotYetAvailable(); }
void RunMillingTraceMenu(const std::string&) { ShowNotYetAvailable(); }

void SplitClosedAndOpenContours(bool& abort, const std::string& source, const std::string& closedFile, int16_t,
                                const std::string& openFile, int16_t) {
  abort = false;
  if (plat::FileSizeBytes(source) < 2 * int64_t(kVectorRecordSize)) return;
  std::vector<TVectorRecord> records, closed, open;
  if (!ReadVectorRecords(source, -1, records)) {
    abort = true;
    return;
  }
  const size_t n = records.size();
  size_t i = 0;
  while (i < n && records[i].type != kRecContourStart) ++i;  // no contour yet
  for (size_t polled = i; i < n;) {
    if (i - polled >= 5000) {  // Esc, every 5000 records
      polled = i;
      if (CheckEscapeHook != nullptr && CheckEscapeHook() != 0) {
        abort = true;
        return;
      }
    }
    size_t end = i + 1, lastPoint = i;
    bool lines = true;  // line points and layer changes only: a contour with curves counts as open
    for (; end < n && records[end].type != kRecContourStart; ++end) {
      const uint8_t type = records[end].type;
      if (type == kRecLinePoint || type == kRec3DPoint)
        lastPoint = end;
      else if (type != kRecLayer)
        lines = false;
    }
    const TVectorRecord& first = records[i];
    const TVectorRecord& last = records[lastPoint];
    const double gap = std::hypot(double(last.x) - first.x, double(last.y) - first.y);
    const bool isClosed = lines && lastPoint - i >= 2 && gap <= kClosedContourGap;
    std::vector<TVectorRecord>& target = isClosed ? closed : open;
    target.insert(target.end(), records.begin() + std::ptrdiff_t(i), records.begin() + std::ptrdiff_t(end));
    if (isClosed && gap > 0.0) target.push_back(TVectorRecord{kRecLinePoint, first.x, first.y, last.z});
    i = end;
  }
  abort = !WriteVectorRecords(closedFile, closed.data(), closed.size(), true) ||
          !WriteVectorRecords(openFile, open.data(), open.size(), true);
}

void (*RawPrintJobHook)(const std::string& file, const std::string& printer) = nullptr;

void PrintFileRaw(const std::string& file) {
  uint8_t name[128] = {};
  uint8_t block[182] = {};
  GetParamBlock(2, block, sizeof block);
  std::memcpy(name, block + 54, sizeof name);
  const std::string printer(reinterpret_cast<const char*>(name + 1), std::min<size_t>(name[0], 127));
  if (RawPrintJobHook == nullptr) {
    ShowTitledMessage(GetMessageText(4790, -39) + "\r\n" + printer);
    return;
  }
  RawPrintJobHook(file, printer);
}
