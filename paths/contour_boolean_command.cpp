// The contour boolean command: the operation panel, the two selections and
// the result written back into the current layer.
#include <string>

#include "cad/mouse_selection.h"
#include "commands/input_wait.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/contour_booleans.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"

namespace {

// The operands with their arcs and curves as line points.
constexpr const char* kFirstOperandLines = "VekAR3L.TMP";
constexpr const char* kSecondOperandLines = "VekAR4L.TMP";

constexpr int16_t kPanelTitleMessage = 2157;
constexpr int16_t kSumMessage = 2158;
constexpr int16_t kCommonMessage = 2159;
constexpr int16_t kDifferenceMessage = 2160;
constexpr int16_t kFirstSelectionMessage = 2161;
constexpr int16_t kSecondSelectionMessage = 2162;
constexpr int16_t kRightButtonEndsMessage = 2156;
constexpr int16_t kClipMessage = 611;
constexpr int16_t kCaptionColour = 274;
constexpr int16_t kFirstOperandColour = 10;
constexpr int16_t kSecondOperandColour = 9;
constexpr uint8_t kPanelCursorMode = 132;
// The drawing area ends this far left of the window's right edge.
constexpr int kSideMenuWidth = 169;
// The 236 pixels hold a margin of 16, a button of 86, a gap of 32, the second button and a margin
// of 16. Rows repeat every 102: the button height 70 plus 32 for the caption. The drawing code
// holds 16, 32 and 102 as literals, so a new size here must be carried there.
constexpr int kBooleanPanelWidth = 236;
constexpr int kBooleanPanelTop = 96;
constexpr int kBooleanPanelBottom = 426;
constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 70;

// The two modes go to CombineContourFiles and decide the region that remains: kKeepOutside twice
// gives the sum, kKeepInside twice the common area, and kKeepInside with kKeepOutside the second
// operand without the first. The suffix tells apart buttons that share a caption message.
struct TOperationButton {
  const char* picture;
  int16_t message;  // 0: no caption
  const char* suffix;
  bool right;
  int row;
  uint8_t firstMode, secondMode;
};

// Buttons 2 to 6 of the panel, after the title picture (button 0, not
// clickable) and the cancel button (1).
const TOperationButton kButtons[] = {
    {"Verschmelzen", 0, "", false, 0, 0, 0},
    {"VerschmAusstanz", kClipMessage, "", true, 0, kKeepInside, kKeepNothing},
    {"VerschmSumme", kSumMessage, "", false, 1, kKeepOutside, kKeepOutside},
    {"VerschmGemeins", kCommonMessage, "", true, 1, kKeepInside, kKeepInside},
    {"VerschmDiff1", kDifferenceMessage, " 1", false, 2, kKeepInside, kKeepOutside},
    {"VerschmDiff2", kDifferenceMessage, " 2", true, 2, kKeepOutside, kKeepInside},
};
constexpr int kButtonCount = int(sizeof kButtons / sizeof kButtons[0]);

// Drawing and click testing both take their box from here, so they cannot drift apart. With the
// panel's top at 96, row 2 starts at 96 + 32 + 204 = 332 and ends at 402, above the bottom edge at
// 426.
TBox ButtonBox(const TPopupFrame& f, const TOperationButton& b) {
  const int x = b.right ? f.right - 102 : f.left + 16;
  const int y = f.top + 32 + 102 * b.row;
  return TBox{1, int16_t(x), int16_t(y), int16_t(x + kButtonWidth), int16_t(y + kButtonHeight)};
}

void DrawOperationButton(const TPopupFrame& f, const TOperationButton& b, uint8_t pressed) {
  const TBox box = ButtonBox(f, b);
  DrawCaptionButton("", box, 0, pressed, kCaptionColour);
  DrawResourceBitmap(box.x1 + 3, box.y1 + 3, 80, 64, kRopSrcCopy, b.picture);
  if (b.message == 0) return;
  SetDrawColorAndMode(13, kCaptionColour);
  SetTextAlignment(1, 2);
  DrawTextInSetFont((box.x1 + box.x2) / 2, box.y2 + 6, GetMessageText(b.message, -39) + b.suffix);
  SetTextAlignment(0, 2);
}

void DrawOperationPanel(const TPopupFrame& f, const TBox& cancel) {
  DrawGreyDialogPanel(f.left, f.top, f.right, GetMessageText(kPanelTitleMessage, -39), f.bottom);
  DrawCaptionButton("", cancel, 0, 0, kCaptionColour);
  DrawResourceBitmap(cancel.x1 + 3, cancel.y1 + 3, 16, 16, kRopSrcCopy, "Abbruch");
  // Lines across the middle of each row and one down through the rows.
  SetDrawColorAndMode(13, kCaptionColour);
  const int middle = (f.left + f.right) / 2;
  for (int row = 0; row < 3; ++row) {
    const int y = f.top + 32 + 102 * row + kButtonHeight / 2;
    DrawScreenLine(f.left + 16 + kButtonWidth, y, f.right - 102, y);
  }
  // Runs from the middle of row 0 to the middle of row 2, as 236 is 32 + 2 * 102.
  DrawScreenLine(middle, f.top + 32 + kButtonHeight / 2, middle, f.top + 236 + kButtonHeight / 2);
  for (const TOperationButton& b : kButtons) DrawOperationButton(f, b, 0);
}

}  // namespace

// Runs the panel in its own input loop until state leaves 0. The two modes are written only when
// an operation is chosen, so after a cancel they hold what the caller gave. Each way out of the
// loop passes the code below it, which puts back the error code, the popup and the cursor mode.
void ChooseBooleanOperation(uint8_t& firstMode, uint8_t& secondMode, uint8_t& state) {
  TPopupFrame f{};
  const int right = MaxX - kSideMenuWidth;
  f.left = int16_t(right - kBooleanPanelWidth);
  f.right = int16_t(right);
  f.top = int16_t(kBooleanPanelTop);
  f.bottom = int16_t(kBooleanPanelBottom);
  f.lines = int16_t((kBooleanPanelBottom - kBooleanPanelTop) / 16 + 1);
  const TBox cancel{1, int16_t(f.right - 24), int16_t(f.top + 2), int16_t(f.right - 2), int16_t(f.top + 24)};
  const uint8_t keptCursorMode = CursorMode;
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(f);
  CursorMode = kPanelCursorMode;
  DrawOperationPanel(f, cancel);
  // Waits out a mouse button still held from opening the panel, which could otherwise count as a
  // click on an operation.
  WaitForMouseRelease();
  state = 0;
  // Esc in the cursor poll cancels the panel; it is no abort of a run.
  const TErrorCode errorBefore = ErrorCode;
  while (state == 0) {
    if (CloseRequested) {
      state = kBooleanCancelled;
      break;
    }
    // Cleared before each poll so that a 4 found below does not stem from an earlier one.
    ButtonResult = 0;
    PollMouseCursor();
    if (MouseButtonState == 4 || ButtonResult == 4) {
      state = kBooleanCancelled;
    } else if (MouseButtonState == 2) {
      if (IsClickInBox(cancel)) {
        state = kBooleanCancelled;
        break;
      }
      for (int k = 1; k < kButtonCount; ++k) {
        if (!IsClickInBox(ButtonBox(f, kButtons[k]))) continue;
        DrawOperationButton(f, kButtons[k], 1);
        firstMode = kButtons[k].firstMode;
        secondMode = kButtons[k].secondMode;
        state = kBooleanChosen;
        break;
      }
      // A press that hit nothing is waited out, or the loop would test the same press over and
      // over.
      if (state == 0) WaitForMouseRelease();
    }
  }
  ErrorCode = errorBefore;
  WaitForMouseRelease();
  ClosePopupFrame(f);
  CursorMode = keptCursorMode;
}

// The loop body runs before its test, so a MouseButtonState left from earlier cannot end the
// selection at once. kSelectNoUndo goes with the single snapshot that RunContourBooleanCommand
// takes for the whole command.
void SelectBooleanOperand(int16_t promptMessage) {
  DrawPanelBackground();
  ShowPromptLine(0, GetMessageText(promptMessage, -39), 261, 274);
  ShowPromptLine(1, GetMessageText(kRightButtonEndsMessage, -39), 261, 274);
  WaitForMouseRelease();
  do {
    SelectContoursWithMouse(GetCurrentLayerFileName(), kSelectNoUndo);
  } while (MouseButtonState != 4 && !CloseRequested);
}

namespace {

// The operand as the engine cuts it: arcs and curves take part along their
// shape, as line points in a copy of its own, so that a combination that
// stops gives the drawn records back.
std::string OperandAsLines(const std::string& name, const char* linesName) {
  std::vector<TVectorRecord> records;
  // An operand that cannot be read or holds no curves keeps its own file name: no copy is made,
  // and the later steps work on the selection file itself.
  if (!ReadVectorRecords(name, -1, records) || !HoldsCurveRecords(records)) return name;
  records = ConvertRecordsToLines(records);
  WriteVectorRecords(linesName, records.data(), records.size(), false);
  return linesName;
}

}  // namespace

// The combined contours pass through the vector store file on their way to the layer. False means
// the combination stopped; the layer then receives the two operand files, not their line copies.
bool WriteBooleanResultToLayer(const std::string& layer, int16_t colour, uint8_t firstMode, uint8_t secondMode) {
  const std::string first = OperandAsLines(kFirstOperandFile, kFirstOperandLines);
  const std::string second = OperandAsLines(kSecondOperandFile, kSecondOperandLines);
  RecodeContourStarts(first, 0);
  RecodeContourStarts(second, 0);
  const bool done = CombineContourFiles(first, second, kVectorStoreName, firstMode, secondMode, true);
  DeleteFileQuiet(kFirstOperandLines);
  DeleteFileQuiet(kSecondOperandLines);
  if (done) {
    AppendFileRecords(kVectorStoreName, layer, colour, false);
  } else {
    // Stopped or refused: both selections go back, no result.
    AppendFileRecords(kFirstOperandFile, layer, colour, false);
    AppendFileRecords(kSecondOperandFile, layer, colour, false);
  }
  ClearVectorStore();
  return done;
}

// Both selections arrive in the one vector store, so the first is moved to an operand file and the
// store emptied before the second begins. After the snapshot no path returns early: an empty first
// or second selection still reaches the cleanup at the end.
void RunContourBooleanCommand() {
  if (!PrepareCurrentLayerForEdit(7)) return;
  uint8_t firstMode = kKeepOutside, secondMode = kKeepOutside, state = 0;
  ChooseBooleanOperation(firstMode, secondMode, state);
  // Leaving here, ahead of the snapshot, keeps a cancelled panel from adding an undo step.
  if (state != kBooleanChosen) return;
  TakeUndoSnapshot(1);
  CursorMode = SavedCursorMode;
  // Name and colour are read once, before any selection, so whatever returns to the layer gets the
  // same target and colour.
  const std::string layer = GetCurrentLayerFileName();
  const int16_t colour = GetCurrentLayerColour();
  SelectBooleanOperand(kFirstSelectionMessage);
  if (StoreHoldsData && CountFileRecords(kVectorStoreName) > 0) {
    AppendFileRecords(kVectorStoreName, kFirstOperandFile, kFirstOperandColour, true);
    ClearVectorStore();
    SelectBooleanOperand(kSecondSelectionMessage);
    ResetDrawingArea();
    if (!StoreHoldsData || CountFileRecords(kVectorStoreName) <= 0) {
      // Nothing to combine with: the first selection goes back.
      AppendFileRecords(kFirstOperandFile, layer, colour, false);
      RecountCurrentLayerRecords();
    } else {
      AppendFileRecords(kVectorStoreName, kSecondOperandFile, kSecondOperandColour, true);
      // The return value is not needed: both outcomes append to the layer, so the recount and
      // redraw follow either way.
      WriteBooleanResultToLayer(layer, colour, firstMode, secondMode);
      RecountCurrentLayerRecords();
      RedrawCurrentView(2);
    }
  }
  ResetDrawingArea();
  ClearVectorStore();
  WaitForMouseRelease();
  EnterMarkMode();
}
