// The path check menu.
#include "paths/path_check_menu.h"

#include <iterator>
#include <span>
#include <string>

#include "commands/contour_area_command.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/layer_output.h"
#include "paths/path_generation.h"
#include "paths/path_joining.h"
#include "paths/self_intersection.h"
#include "paths/vector_cleanup.h"
#include "cad/drawing_transforms.h"
#include "ui/popup_list.h"
#include "view/graphic_window.h"
#include "view/redraw.h"

namespace {

constexpr int16_t kMsgCheckTitle = 1642, kMsgCheckRepair = 2031, kMsgCheckArea = 4250, kMsgCheckCrossings = 1643,
                  kMsgCheckClearMarks = 1644, kMsgCheckTextLines = 1645, kMsgCheckDirection = 1060,
                  kMsgCheckKeep = 1549, kMsgCheckReverse = 1550, kMsgNoDataToWork = 42;
constexpr const char* kCheckTextWorkFile = "VekAR1.TMP";
// The tolerances of a 50000-dpi resolution: 1.05 x 25.4 / 50000 and
// (25.4 / 50000) squared.
constexpr double kCheckNearTolerance = 0.0005334, kCheckAreaTolerance = 0.000258064;
constexpr int16_t kCheckSilentDisplay = 12;

// Returns the popup's result, which the callers read as the entry number counted from 1. They
// treat a number outside their entries as no choice.
int ChooseFromPopup(int16_t title, const TPopupEntry* entries, size_t count) {
  TPopupList list;
  InitPopupList(list);
  list.x = SideMenuTextArea.x1;
  list.y = SideMenuTextArea.y1;
  list.title = GetMessageText(title, -39);
  SetPopupEntries(list, std::span<const TPopupEntry>(entries, count));
  ShowPopupMenu(list);
  return list.result;
}

}  // namespace

void ShowPathCheckMenu() {
  static const TPopupEntry kEntries[] = {{kMsgCheckRepair, "BAHNCHEC"},
                                         {kMsgCheckArea, "BAHNCHEC"},
                                         {kMsgCheckCrossings, "MarkSchnittp"},
                                         {kMsgCheckClearMarks, "MarkSpClr"}};
  // The case numbers follow the order of kEntries, so moving an entry means moving its case too.
  switch (ChooseFromPopup(kMsgCheckTitle, kEntries, std::size(kEntries))) {
    case 1: CheckAndRepairLayerPaths(); break;
    case 2: ShowContourArea(); break;
    case 3: {
      std::string file;
      ChooseEditSourceFile(file);
      // The name stays empty when no file was chosen, and the check is then left out.
      if (!file.empty()) CheckPathSelfIntersections(file, 0, 1);
      break;
    }
    case 4: ClearIntersectionMarks(); break;
    default: break;
  }
}

void CheckAndRepairLayerPaths() {
  const bool texts = CountTextLines(int16_t(CurrentLayer)) > 0;
  // A layer of texts alone is no empty layer: its texts are the work.
  if (texts) {
    FlushVectorStoreIntoFile(GetCurrentLayerFileName());
    // Data still in the store after the flush ends the command here, since the clear on the next
    // line would drop it.
    if (StoreHoldsData) return;
    ClearVectorStore();
    // The question about tool and 3D records comes up only when the layer has vector records
    // beside its texts; a layer of texts alone goes straight on.
    if (RecountCurrentLayerRecords() > 0 &&
        !AskStripToolAnd3DRecords(GetCurrentLayerFileName(), GetCurrentLayerColour(), 7))
      return;
    // Three consecutive messages, 1645 to 1647, make up the lines of one box.
    ShowTitledMessage(GetMessageText(kMsgCheckTextLines, -39) + "\r\n" +
                      GetMessageText(kMsgCheckTextLines + 1, -39) + "\r\n" +
                      GetMessageText(kMsgCheckTextLines + 2, -39));
  } else if (!PrepareCurrentLayerForEdit(7)) {
    return;
  }
  static const TPopupEntry kDirections[] = {{kMsgCheckKeep, ""}, {kMsgCheckReverse, ""}};
  const int direction = ChooseFromPopup(kMsgCheckDirection, kDirections, std::size(kDirections));
  // Leaving the popup without a choice ends the command before the undo snapshot is taken and the
  // window cleared.
  if (direction != 1 && direction != 2) return;
  TakeUndoSnapshot(kUndoLayerAndTexts);
  ClearGraphicWindow();
  // With texts, every later step works on the assembled work file and the layer's own file is not
  // rewritten by them. Without texts, the same steps change the layer file in place.
  const std::string file = texts ? std::string(kCheckTextWorkFile) : GetCurrentLayerFileName();
  if (texts) AssembleLayerOutputFile(file, int16_t(CurrentLayer), false);
  if (CountVectorRecordsQuiet(file) <= 0) {
    ShowMessageNumber(kMsgNoDataToWork);
    return;
  }
  // First of two optimisations around the joining. It runs with 0 as third argument and a fourth
  // tolerance of 0.001; the second run takes 1, which closes the contours, and 0.01. Closing
  // before the joining would shut pieces that still belong to a longer contour.
  OptimizeVectorFile(file, 2, 0, kCheckSilentDisplay, kCheckNearTolerance, 0.001, kCheckAreaTolerance, 0.001, 0.001);
  JoinPathEnds(file, 0, true, 0);
  // Reversing after the joining turns each joined contour as a whole, and the closing run then
  // works on the final direction.
  if (direction == 2) ReverseContourDirections(file);
  OptimizeVectorFile(file, 2, 1, GetCurrentLayerColour(), kCheckNearTolerance, 0.001, kCheckAreaTolerance, 0.01,
                     0.001);
  // The check comes last so that its marks fit the geometry the earlier steps leave behind.
  CheckPathSelfIntersections(file, 0, 1);
  // Only the layer's own file can have a new record count; the work file does not touch it.
  if (!texts) RecountCurrentLayerRecords();
}

void ClearIntersectionMarks() {
  TIntersectionMarks marks{};
  // The block is read first so that only the count changes and its other fields go back as they
  // were.
  GetParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
  marks.count = 0;
  PutParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
  RedrawCurrentView(2);
}
