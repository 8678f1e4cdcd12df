#include "commands/contour_split.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "ui/input_form.h"
#include "view/contour_sorting.h"

namespace {

constexpr int32_t kMsgNothingToSplit = 42;
constexpr int16_t kMsgSplitTitle = 195;
constexpr int16_t kMsgClosedLayer = 196;
constexpr int16_t kMsgOpenLayer = 197;
// The two targets and the current layer must be three layers.
constexpr int16_t kMsgThreeLayers = 5024;

}  // namespace

namespace {

// Asks for two target layers and writes the current layer's closed contours
// to the first and its open ones to the second; move empties the current
// layer afterwards (only when every contour was written).
void SplitCurrentLayer(bool move) {
  const std::string current = GetCurrentLayerFileName();
  FlushVectorStoreIntoFile(current);
  if (plat::FileSizeBytes(current) <= 0) {
    ShowMessageNumber(kMsgNothingToSplit);
    return;
  }
  if (!AskStripToolAnd3DRecords(current, GetCurrentLayerColour(), 5)) return;
  const int highest = HighestLayer;
  // With fewer than three layers no answer could be taken: said at once
  // rather than asked again and again.
  if (highest < 2) {
    ShowMessageNumber(kMsgThreeLayers);
    return;
  }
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
    ShowMessageNumber(kMsgThreeLayers);
  }
  TakeUndoSnapshot(kUndoAllLayers);
  if (move) {
    // Whole contours, curves and layer changes with them: the layer is
    // emptied only when all of them were written.
    bool abort = false;
    SplitClosedAndOpenContours(abort, current, BuildLayerFileName(a), MapLayerToColorIndex(a), BuildLayerFileName(b),
                               MapLayerToColorIndex(b));
    if (!abort) WriteVectorRecords(current, nullptr, 0, false);
  } else {
    SortContoursByClosure(current, BuildLayerFileName(a), MapLayerToColorIndex(a), BuildLayerFileName(b),
                          MapLayerToColorIndex(b));
  }
  for (int n : {a, b, int(CurrentLayer)}) {
    const int64_t size = plat::FileSizeBytes(BuildLayerFileName(n));
    LayerRecordCounts[n] = size > 0 ? static_cast<int32_t>(size / kVectorRecordSize) : 0;
  }
}

}  // namespace

void SplitClosedAndOpenContours() { SplitCurrentLayer(false); }

void SeparateClosedAndOpenPaths() { SplitCurrentLayer(true); }
