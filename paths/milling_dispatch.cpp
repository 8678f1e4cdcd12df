// The 2D milling menu: dispatcher, radius compensation and sideways offset.
#include "paths/milling_dispatch.h"

#include <cmath>
#include <string>

#include "cad/align_to_contour.h"
#include "cad/circular_copy.h"
#include "cad/corner_rounding.h"
#include "cad/reference_save.h"
#include "cad/contour_split.h"
#include "cad/mouse_selection.h"
#include "cad/selection_arrays.h"
#include "cad/selection_layers.h"
#include "cad/transform_drag.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/contour_offset_command.h"
#include "paths/linear_z_course.h"
#include "paths/contour_outlines.h"
#include "paths/inlay.h"
#include "paths/hatch_clearing.h"
#include "paths/inlay_clearing.h"
#include "paths/laser_fill.h"
#include "paths/contour_outline_command.h"
#include "paths/milling_path_command.h"
#include "paths/milling_path_settings.h"
#include "paths/radius_compensation.h"
#include "paths/selection_offsets.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/selection_delete.h"
#include "view/view_transform.h"

// Runs the milling menu command held in CommandWord by searching a table of codes, after making
// sure of a selection where one is needed. Two of those commands are built here as popup loops:
// settings are read once, the entries are refilled from them on each pass, and a choice edits one
// setting until OK or cancel. An accepted OK takes the undo snapshot, makes the offset in the
// current layer, settles what becomes of the vector store, then redraws and saves the settings;
// cancel saves nothing. Both popups share the width, side and keep fields.
const char* MillingCommandRun = "";

namespace {

// The dispatcher takes the first entry whose code matches, so a code listed twice would run just
// its first entry. Captureless lambdas convert to plain function pointers, which lets routines
// with arguments sit in the same table as those without.
struct TMillingCommand {
  // MillingCommandRun keeps this pointer after the dispatch, so it must point to text that lasts,
  // as the string literals below do.
  int16_t code;
  const char* routine;
  void (*run)();
};

// Codes without an entry (64, 65, 79, 80, 702 and the rest of 700-799) do
// nothing beyond the selection check.
const TMillingCommand kMillingCommands[] = {
    {50, "RunHatchClearing", [] { RunHatchClearing(); }},
    {51, "HatchSelection(0)", [] { HatchSelection(0); }},
    {52, "HatchSelection(1)", [] { HatchSelection(1); }},
    {53, "HatchSelection(2)", [] { HatchSelection(2); }},
    {54, "HatchSelection(3)", [] { HatchSelection(3); }},
    {55, "ReverseMarkedContours", [] { ReverseMarkedContours(); }},
    {56, "RunContourOutlineCommand", [] { RunContourOutlineCommand(); }},
    {57, "RunArray(0)", [] { RunArray(kArrayRow); }},
    {58, "RunArray(1)", [] { RunArray(kArrayGrid); }},
    {59, "RunSplitAtCrossingsCommand", [] { RunSplitAtCrossingsCommand(); }},
    {60, "MirrorSelectionCommand", [] { MirrorSelectionCommand(); }},
    {61, "MirrorSelectionAboutLine", [] { MirrorSelectionAboutLine(); }},
    {62, "RotateSelectionCommand", [] { RotateSelectionCommand(); }},
    {63, "RunTransformDrag(5,0)", [] { RunTransformDrag(kDragShear, kPlaceReplace); }},
    {66, "ScalePopup", [] { ScalePopup(); }},
    {67, "MovePopup(0)", [] { MovePopup(0); }},
    {68, "MovePopup(1)", [] { MovePopup(1); }},
    {69, "DeleteSelection", [] { DeleteSelection(); }},
    {70, "RepeatInwardOutlines", [] { RepeatInwardOutlines(); }},
    {71, "OffsetSelectionWithTool(1)", [] { OffsetSelectionWithTool(1); }},
    {72, "OffsetSelectionWithTool(3)", [] { OffsetSelectionWithTool(3); }},
    {73, "OffsetSelectionWithTool(5)", [] { OffsetSelectionWithTool(5); }},
    {74, "OutlineSelectionWithTool(1)", [] { OutlineSelectionWithTool(1); }},
    {75, "MoveSelectionToLayer(0)", [] { MoveSelectionToLayer(0); }},
    {76, "MoveSelectionToLayer(1)", [] { MoveSelectionToLayer(1); }},
    {77, "RunSaveWithReferencePoint", [] { RunSaveWithReferencePoint(); }},
    {78, "RunCircularCopy", [] { RunCircularCopy(); }},
    {700, "RunMillingPathCommand", [] { RunMillingPathCommand(); }},
    {701, "RunContourOffsetPathCommand", [] { RunContourOffsetPathCommand(); }},
    {kAlignSelectionCommand, "AlignSelectionToContour", [] { AlignSelectionToContour(); }},
    {704, "OffsetSelectionInSmallSteps", [] { OffsetSelectionInSmallSteps(); }},
    {kRadiusCompensationCommand, "RunRadiusCompensationCommand", [] { RunRadiusCompensationCommand(); }},
    {706, "ArrayPopup", [] { ArrayPopup(); }},
    {707, "LinearZCoursePopup", [] { LinearZCoursePopup(); }},
    {708, "ApplyLinearZCourse", [] { ApplyLinearZCourse(kVectorStoreName); }},
    {709, "RunInlayMenu", [] { RunInlayMenu(); }},
    {710, "RunLaserFillCommand", [] { RunLaserFillCommand(); }},
    {kSidewaysOffsetCommand, "RunSidewaysOffsetCommand", [] { RunSidewaysOffsetCommand(); }},
    {712, "RunOutlineSelection", [] { RunOutlineSelection(); }},
    {713, "RunInlayWithClearing", [] { RunInlayWithClearing(); }},
    {797, "RunContourOffsetPathCommand", [] { RunContourOffsetPathCommand(); }},
    {798, "RunContourPathCommand", [] { RunContourPathCommand(); }},
    {799, "InsertVectorFile", [] { InsertVectorFile(); }},
};

// Hatch clearing, laser fill and the inlay with clearing check the
// selection themselves; 791-799 work without one.
bool NeedsSelection(int code) { return code <= 790 && code != 50 && code != 710 && code != 713; }

constexpr int16_t kCompensationTitle = 1724;
constexpr int16_t kWidthCaption = 1446;
constexpr int16_t kWidthTooSmall = 2788;
constexpr int16_t kOpenContoursNeeded = 1395;
constexpr int16_t kSidewaysTitle = 2791;
constexpr int kEntryMax = 20;
constexpr int kMillingCaptionMax = 8;
constexpr int kTitleMax = 29;
constexpr int kBoxTextMax = 39;

std::string WidthEntry(float width) { return FormatRealText(9, 3, width) + " mm"; }

// Entries are counted from 1, as list.result reports them, while the arrays start at 0: entry 4
// fills captions[3] and names[3].
void SetEntry(TPopupList& list, int entry, const std::string& caption, const char* key) {
  list.captions[entry - 1] = caption;
  list.names[entry - 1] = key;
}

// The popup 32 pixels above the mouse, the cursor as the system arrow.
void PreparePopup(TPopupList& list, const std::string& title) {
  // The place is set once, ahead of the caller's loop, so later passes do not move the popup after
  // the mouse.
  EraseMouseCursor();
  CursorMode = 4;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = title;
}

// The limit is half of the last of the three decimals shown, so a width of 0.0004 would read as
// 0.000. A NaN fails the comparison as well and is refused with the message.
bool WidthTooSmall(float width) {
  if (width >= kLeastPopupWidth) return false;
  ShowTitledMessage(GetMessageText(kWidthTooSmall, -kBoxTextMax));
  return true;
}

// The keep-sources entry at n and the OK entry after it, shared by 705 and 711.
void SetKeepAndOkEntries(TPopupList& list, int n, const TMillingPathSettings& s) {
  // n is 4 in the compensation popup and 3 in the sideways one, which puts OK at 5 or 4. The case
  // labels and loop ends of the two commands rely on these numbers.
  if (s.compensationKeep != 0) {
    SetEntry(list, n, GetMessageText(1729, -kEntryMax), "FrKOrgErh");
  } else {
    SetEntry(list, n, GetMessageText(1730, -kEntryMax), "FrKOrgClr");
  }
  SetEntry(list, n + 1, GetMessageText(1731, -kEntryMax), "OK");
}

// Last step of an accepted OK, reached whether or not an offset was made. The recount follows the
// append, so the counts match the layer file before the redraw, and clearing ErrorCode keeps a
// failed offset from handing its error to the next command.
void FinishPopupCommand(const TMillingPathSettings& settings) {
  RecountCurrentLayerRecords();
  RedrawFileView("", 2);
  ErrorCode = 0;
  WriteMillingPathSettings(settings);
}

}  // namespace

// The order 1 width, 2 side, 3 corner, 4 keep, 5 OK must match the switch in
// RunRadiusCompensationCommand. The captions follow the settings, so the popup has to be filled
// again after a toggle.
void FillCompensationPopup(TPopupList& list, const TMillingPathSettings& s) {
  SetEntry(list, 1, WidthEntry(s.compensationWidth), "AKTNAVIG");
  if (s.compensationSide != 0) {
    SetEntry(list, 2, GetMessageText(1725, -kEntryMax), "FrKorr2D");
  } else {
    SetEntry(list, 2, GetMessageText(1726, -kEntryMax), "FrKorrInnen");
  }
  if (s.compensationCorner != 0) {
    SetEntry(list, 3, GetMessageText(1727, -kEntryMax), "FrKorrRund");
  } else {
    SetEntry(list, 3, GetMessageText(1728, -kEntryMax), "FrKorrScharf");
  }
  SetKeepAndOkEntries(list, 4, s);
}

// With no corner entry, keep moves up to 3 and OK to 4. A side other than 0 stands for a positive
// distance: width 2.5 becomes 2.5 with side 1 and -2.5 with side 0.
void FillSidewaysOffsetPopup(TPopupList& list, const TMillingPathSettings& s) {
  SetEntry(list, 1, WidthEntry(s.compensationWidth), "AKTNAVIG");
  if (s.compensationSide != 0) {
    SetEntry(list, 2, GetMessageText(655, -kMillingCaptionMax), "_VERSERTZRECHTS");
  } else {
    SetEntry(list, 2, GetMessageText(653, -kMillingCaptionMax), "_VERSETZLINKS");
  }
  SetKeepAndOkEntries(list, 3, s);
}

void DispatchMilling2DCommand() {
  // Cleared before the selection check, so an early return leaves no name of an earlier command
  // behind.
  MillingCommandRun = "";
  const int code = CommandWord;
  if (NeedsSelection(code) && !EnsureSelectionInStore()) return;
  // The button that picked the menu entry has to be up again, or the command's popup could take it
  // for its own click.
  WaitForMouseRelease();
  for (const TMillingCommand& command : kMillingCommands) {
    if (command.code != code) continue;
    // Set before the call, so the name can be read while the command runs, and it stays when the
    // user cancels.
    MillingCommandRun = command.routine;
    command.run();
    return;
  }
}

void RunRadiusCompensationCommand() {
  // One open contour anywhere in the store ends the command here, before the popup opens and
  // before anything is changed.
  if (!CheckAllContoursClosed(kVectorStoreName)) {
    ShowTitledMessage(GetMessageText(kOpenContoursNeeded, -kBoxTextMax));
    return;
  }
  TPopupList list;
  PreparePopup(list, GetMessageText(kCompensationTitle, -kEntryMax));
  TMillingPathSettings s;
  ReadMillingPathSettings(s);
  do {
    FillCompensationPopup(list, s);
    list.result = 1;
    ShowPopupMenu(list);
    switch (list.result) {
      case 1: {
        // The packed field is edited through an aligned copy.
        float width = std::fabs(s.compensationWidth);
        uint8_t exitCode = 0;
        // The spin popup is placed in character cells of 8 by 16 pixels, rows counted from the top
        // of the drawing area: MouseX 200 gives column 24, and a mouse 160 pixels below
        // DrawingArea.y1 gives row 9.
        RunSpinValuePopup(GetMessageText(kWidthCaption, -kEntryMax), MouseX / 8 - 1, (MouseY - DrawingArea.y1) / 16 - 1,
                          false, width, 0.0f, 1000.0f, 0.1f, 3, exitCode);
        s.compensationWidth = width;
        break;
      }
      // A toggle treats whatever is not 0 as set, so a stored 2 becomes 0 at the first click and 1
      // at the next.
      case 2: s.compensationSide = s.compensationSide != 0 ? 0 : 1; break;
      case 3: s.compensationCorner = s.compensationCorner != 0 ? 0 : 1; break;
      case 4: s.compensationKeep = s.compensationKeep != 0 ? 0 : 1; break;
      case 5:
        // Checked before the snapshot, so a refused OK takes none.
        if (WidthTooSmall(s.compensationWidth)) {
          list.result = 1;  // the popup stays
          break;
        }
        // The layer file and the store are both about to change, so undo has to capture the pair
        // as they are now.
        TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
        // Keeping the sources is passed on as an argument, so after success the store is simply
        // emptied. After a failure it is left as it is.
        if (CompensateIntoCurrentLayer(s.compensationSide != 0, s.compensationCorner != 0,
                                       s.compensationKeep != 0, s.compensationWidth)) {
          ClearVectorStore();
        } else if (s.compensationWidth < kMinCompensationWidth) {
          // The popup takes widths the compensation refuses without a word.
          ShowTitledMessage(GetMessageText(kWidthTooSmall, -kBoxTextMax));
        }
        FinishPopupCommand(s);
        break;
      default: break;
    }
  } while (list.result != 0 && list.result != 5);
}

void RunSidewaysOffsetCommand() {
  // The reverse of the check in RunRadiusCompensationCommand: a selection of closed contours alone
  // brings a question first, while one open contour is enough to go straight to the popup.
  if (CheckAllContoursClosed(kVectorStoreName)) {
    const std::string question = GetMessageText(2789, -kBoxTextMax) + "\r\n" + GetMessageText(2790, -kBoxTextMax) +
                                 "\r\n" + GetMessageText(15, -kBoxTextMax);
    if (AskYesNo(question) == 0) return;
  }
  TPopupList list;
  PreparePopup(list, GetMessageText(kSidewaysTitle, -kTitleMax));
  TMillingPathSettings s;
  ReadMillingPathSettings(s);
  do {
    FillSidewaysOffsetPopup(list, s);
    list.result = 1;
    ShowPopupMenu(list);
    switch (list.result) {
      case 1: {
        // The entry edits the magnitude; the direction is held by compensationSide and comes back
        // as the sign at OK.
        float width = std::fabs(s.compensationWidth);
        uint8_t exitCode = 0;
        AskSpinValue(GetMessageText(kWidthCaption, -kEntryMax), 6, width, 0.0f, 1000.0f, 0.1f, exitCode);
        s.compensationWidth = width;
        break;
      }
      case 2: s.compensationSide = s.compensationSide != 0 ? 0 : 1; break;
      case 3: s.compensationKeep = s.compensationKeep != 0 ? 0 : 1; break;
      case 4: {
        if (WidthTooSmall(s.compensationWidth)) {
          list.result = 1;
          break;
        }
        TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
        // Sources are dropped only for an offset that was made: without one
        // they would be lost.
        const bool made =
            AppendSidewaysOffsetToLayer(s.compensationSide != 0 ? s.compensationWidth : -s.compensationWidth);
        if (s.compensationKeep != 0 || !made) {
          FlushVectorStoreToCurrentLayer();
        } else {
          // The sources are painted over in the paper colour while the store still holds them;
          // after ClearVectorStore there would be nothing left to draw from.
          DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, kDrawIgnoreColours | kDrawIgnoreLayers);
          ClearVectorStore();
        }
        FinishPopupCommand(s);
        break;
      }
      default: break;
    }
  } while (list.result != 0 && list.result != 4);
}

// Shares the routine of the milling path command's sideways kind. A distance that is not finite
// also gives false, before any file is touched.
bool AppendSidewaysOffsetToLayer(float distance) { return AppendSidewaysOffsetPath(distance); }
