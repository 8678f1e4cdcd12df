#include "view/contour_sorting.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"

namespace {

constexpr int32_t kMsgNothingToDo = 42;
constexpr int32_t kMsgWriteError = 8;
constexpr int16_t kMsgSplitTitle = 195;
constexpr int16_t kMsgClosedLayer = 196;
constexpr int16_t kMsgOpenLayer = 197;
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
    if (n > 0 && n % kEscapePollRecords == 0 && CheckEscapeAbort() != 0) {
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

void SplitClosedAndOpenContours() {
  const std::string current = GetCurrentLayerFileName();
  FlushVectorStoreIntoFile(current);
  if (plat::FileSizeBytes(current) <= 0) {
    ShowMessageNumber(kMsgNothingToDo);
    return;
  }
  if (!AskStripToolAnd3DRecords(current, GetCurrentLayerColour(), 5)) return;
  const int highest = HighestLayer;
  int a = CurrentLayer + 1;
  if (a > highest) a = 0;
  int b = a + 1;
  if (b > highest) b = 0;
  // Asked until the two targets and the current layer are three layers.
  for (;;) {
    TInputField fields[kInputFieldEntries];
    const int16_t captions[2] = {kMsgClosedLayer, kMsgOpenLayer};
    const int values[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
      fields[k].caption = GetMessageText(captions[k], 39);
      fields[k].kind = 'I';
      fields[k].value = static_cast<float>(values[k]);
      fields[k].lowerLimit = 0;
      fields[k].upperLimit = static_cast<float>(highest);
      fields[k].width = 2;
    }
    if (RunInputForm(GetMessageText(kMsgSplitTitle, 40), fields, 2) == 3) return;
    a = static_cast<int>(std::lround(fields[0].value));
    b = static_cast<int>(std::lround(fields[1].value));
    if (a != b && a != CurrentLayer && b != CurrentLayer && a >= 0 && b >= 0 && a <= highest && b <= highest)
      break;
  }
  TakeUndoSnapshot(kUndoAllLayers);
  SortContoursByClosure(current, BuildLayerFileName(a), BuildLayerFileName(b));
  for (int n : {a, b}) {
    const int64_t size = plat::FileSizeBytes(BuildLayerFileName(n));
    LayerRecordCounts[n] = size > 0 ? static_cast<int32_t>(size / kVectorRecordSize) : 0;
  }
}
