#include "view/contour_sorting.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/messages.h"
#include "model/model_hooks.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"

namespace {

constexpr int32_t kMsgWriteError = 8;
constexpr size_t kEscapePollRecords = 5000;

struct TSortRun {
  std::string closedFile, openFile;
  std::vector<TVectorRecord> contour;  // start first when the points follow one
  bool error = false;
};

void FinishContour(TSortRun& run) {
  std::vector<TVectorRecord>& c = run.contour;
  if (c.size() >= 2) {
    const float x0 = c.front().x, y0 = c.front().y, x1 = c.back().x, y1 = c.back().y;
    const double gap = std::hypot(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0);
    const bool closed = gap <= kClosedContourGap && c.size() > 2;
    if (closed && gap > 0.0) {
      TVectorRecord close = c.front();
      close.type = kRecLinePoint;
      c.push_back(close);
    }
    if (!run.error && !WriteVectorRecords(closed ? run.closedFile : run.openFile, c.data(), c.size(), true))
      run.error = true;
  }
  c.clear();
}

}  // namespace

bool SortContoursByClosure(const std::string& input, const std::string& closedFile, const std::string& openFile) {
  std::vector<TVectorRecord> records;
  if (plat::FileSizeBytes(input) < 2 * static_cast<int64_t>(kVectorRecordSize)) return true;
  TSortRun run{closedFile, openFile, {}, false};
  if (!ReadVectorRecords(input, -1, records)) run.error = true;
  if (records.size() < 2) records.clear();
  size_t i = 0;
  while (i < records.size() && (records[i].type == kRecMinCorner || records[i].type == kRecMaxCorner)) ++i;
  TVectorRecord start{};
  bool haveStart = false;
  for (size_t n = 0; i < records.size() && !run.error; ++i, ++n) {
    if (n > 0 && n % kEscapePollRecords == 0 && CheckEscapeHook && CheckEscapeHook() != 0) {
      run.error = true;
      break;
    }
    const TVectorRecord r = records[i];
    if (r.type == kRecContourStart) {
      if (!run.contour.empty()) FinishContour(run);
      start = r;
      haveStart = true;
    } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      if (haveStart) run.contour.push_back(start);
      haveStart = false;
      run.contour.push_back(r);
    }
  }
  FinishContour(run);
  if (run.error) ShowMessageNumber(kMsgWriteError);
  return !run.error;
}
