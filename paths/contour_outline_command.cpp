// The outline command of the 2D milling menu.
#include "paths/contour_outline_command.h"

#include <cstring>

#include "commands/input_wait.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/contour_outlines.h"
#include "ui/input_form.h"
#include "view/redraw.h"

namespace {
constexpr int16_t kMsgOutlineTitle = 1435, kMsgOutlineWidth = 734, kMsgOutlineEmpty = 5032;
constexpr int kOutlineWidthAt = 106, kOutlineMethodAt = 105, kOutlinePercentAt = 110;
constexpr const char* kOutlineResultFile = "VekAR5.TMP";
}  // namespace

void OutlineContourFile(const std::string& source, const std::string& target, float w) {
  OutlineBand(source, target, w);
}

bool AskOutlineWidth(float& w) {
  uint8_t block[kParamBlockSizes[0]] = {};
  GetParamBlock(0, block, sizeof block);
  std::memcpy(&w, block + kOutlineWidthAt, 4);
  if (!(w >= 0.001f && w <= 100.0f)) w = 1.0f;
  TInputField f[kInputFieldEntries];
  f[0] = MessageRealField(kMsgOutlineWidth, w, 0.001f, 100.0f);
  const uint8_t exitCode = RunInputForm(GetMessageText(kMsgOutlineTitle, -39), f, 1);
  block[kOutlineMethodAt] = 'J';
  const int16_t percent = 100;
  std::memcpy(block + kOutlinePercentAt, &percent, 2);
  if (exitCode == 3) return false;
  w = f[0].value;
  std::memcpy(block + kOutlineWidthAt, &w, 4);
  PutParamBlock(0, block, sizeof block);
  return true;
}

bool OutlineContours(float w) {
  // One band at the width asked: the same outline as a band of the finest
  // width grown by the rest, without a second offset of the thin band.
  EmptyVectorFile(kOutlineResultFile);
  OutlineContourFile(kVectorStoreName, kOutlineResultFile, w);
  const bool made = ReadAllVectorRecords(kOutlineResultFile).size() > 1;
  // An outline the layer could not take whole stays out of it; the marking stays.
  if (made && AppendRecordFileWhole(kOutlineResultFile, GetCurrentLayerFileName(), 0, GetCurrentLayerColour()))
    ClearVectorStore();
  RecountCurrentLayerRecords();
  RedrawFileView("", 2);
  return made;
}

void RunContourOutlineCommand() {
  if (ReadAllVectorRecords(kVectorStoreName).size() > 1) {
    float w = 0;
    if (AskOutlineWidth(w)) {
      TakeUndoSnapshot(kUndoStore | kUndoCurrentLayer);
      // No outline (marked elements without a line to go round): the
      // marking and the layer stay, and the user learns why nothing came.
      if (!OutlineContours(w)) ShowTitledMessage(GetMessageText(kMsgOutlineEmpty, -39));
    }
  }
  EnterMarkMode();
}
