#include "cad/operation_contour_editor.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "cad/contour_splitting.h"
#include "cad/point_editing.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"

namespace {

// The private copy the commands edit as their layer; the store is their
// scratch for the picked contour, as on a drawing layer.
constexpr const char* kEditedOperationContours = "VekARK.TMP";
constexpr int16_t kMsgContourEditorTitle = 9651;

struct TContourEditorRow {
  int16_t caption;
  const char* picture;
  void (*run)();
};
constexpr TContourEditorRow kContourEditorRows[] = {
    {9652, "POSVERSC", RunMovePointCommand},   {9653, "POSLOESC", RunDeletePointCommand},
    {9654, "POSEINF", RunInsertPointCommand},  {9655, "StartPos", RunStartPointCommand},
    {9656, "VektLoesch", RunDeleteSegmentCommand},
};
constexpr int kContourEditorRowCount = int(std::size(kContourEditorRows));

int ChooseContourEditorCommand() {
  TPopupList list;
  InitPopupList(list);
  list.title = GetMessageText(kMsgContourEditorTitle, -39);
  for (int i = 0; i < kContourEditorRowCount; ++i) {
    list.captions[i] = GetMessageText(kContourEditorRows[i].caption, -39);
    list.names[i] = kContourEditorRows[i].picture;
  }
  PlaceAtPopupColumn(list);
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  ShowPopupMenu(list);
  return list.result;
}

}  // namespace

void EditContoursInteractively() {
  std::vector<TVectorRecord> contours = ReadAllVectorRecords(kVectorStoreName);
  if (contours.empty() || contours[0].type != kRecContourStart) return;
  const float startZ = contours[0].z;
  // The starts' marks (the operation's number) are put back afterwards: the
  // commands need not ask to clear them.
  for (TVectorRecord& r : contours)
    if (r.type == kRecContourStart) r.z = 0.0f;
  if (!WriteVectorRecords(kEditedOperationContours, contours.data(), contours.size(), false)) return;
  ClearVectorStore();
  RedirectCurrentLayerFile(kEditedOperationContours);
  RecountCurrentLayerRecords();
  for (;;) {
    const int chosen = ChooseContourEditorCommand();
    if (CloseRequested || chosen < 1 || chosen > kContourEditorRowCount) break;
    kContourEditorRows[chosen - 1].run();
    // A command that ended with a contour still picked puts it back; its
    // prompt strip gives way to the icon bar again.
    FlushVectorStoreIntoFile(kEditedOperationContours);
    ClearDrawingArea();
  }
  FlushVectorStoreIntoFile(kEditedOperationContours);
  RedirectCurrentLayerFile("");
  RecountCurrentLayerRecords();
  contours = ReadAllVectorRecords(kEditedOperationContours);
  for (TVectorRecord& r : contours)
    if (r.type == kRecContourStart) r.z = startZ;
  ClearVectorStore();
  if (!contours.empty()) WriteVectorRecords(kVectorStoreName, contours.data(), contours.size(), false);
  DeleteFileIfExists(kEditedOperationContours);
}
