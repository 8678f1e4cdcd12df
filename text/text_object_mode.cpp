// The text object mode: its command loop, the marking by click or box, the
// moves and the popups; see text_objects.h.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cad/snapping.h"
#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/menu_bar.h"
#include "commands/settings_window.h"
#include "commands/side_panel.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "text/text_editor.h"
#include "text/text_object_centring.h"
#include "text/text_object_changes.h"
#include "text/text_objects.h"
#include "text/tool_width_trace.h"
#include "ui/graphic_controls.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kNoMarkedLineMessage = 1249;
constexpr int16_t kNoTextLinesMessage = 78;
constexpr int16_t kMovePromptMessage = 32;
constexpr int16_t kTargetXMessage = 74;
constexpr int16_t kTargetYMessage = 75;
constexpr int16_t kMarkPopupTitle = 1555;
constexpr int kRubberBoxColour = 12;
constexpr uint16_t kMarkCommand = 41;
constexpr int16_t kTextObjectSubMode = 261;
constexpr uint8_t kTextObjectIconBar = 3;
// The start of a move: the marked line nearest the cursor within this reach.
constexpr double kMoveStartReach = 10000.0;

bool AnyMarkedLine() { return TextObjectMarks.count > 0; }

void RedrawTextObjects() {
  RedrawFileView("", 2);
  DrawTextObjectMarkers();
}

void DrawRubberBox(double x1, double y1, double x2, double y2) {
  SetDrawColorAndMode(kXorMode, kRubberBoxColour);
  MoveToWorldPoint(float(x1), float(y1));
  LineToWorldPoint(float(x2), float(y1));
  LineToWorldPoint(float(x2), float(y2));
  LineToWorldPoint(float(x1), float(y2));
  LineToWorldPoint(float(x1), float(y1));
}

// Command 41: a left press marks the nearest line, or the lines in the box
// dragged from it; Shift adds to the marking.
void MarkByClickOrBox() {
  // A press in the drawing gave the command: it is the first corner, taken
  // before anything more is read (a click's release may follow at once).
  bool add = !IsShiftKeyUp();
  if (GivenByDrawingClick == 0) {
    PollGraphicCursor();
    while (GetMouseButtonState() == 0 && !CloseRequested) {
      if (PollKeyPressed()) return;
      PollGraphicCursor();
    }
    if (GetMouseButtonState() != 2) return;
    add = !IsShiftKeyUp();
  }
  const double x1 = CursorPoint.x, y1 = CursorPoint.y;
  if (!add) UnmarkAllTextObjects();
  double x2 = x1, y2 = y1;
  DrawRubberBox(x1, y1, x2, y2);
  PollGraphicCursor();
  while (GetMouseButtonState() == 2 && !CloseRequested) {
    if (CursorPoint.x != x2 || CursorPoint.y != y2) {
      DrawRubberBox(x1, y1, x2, y2);
      x2 = CursorPoint.x;
      y2 = CursorPoint.y;
      DrawRubberBox(x1, y1, x2, y2);
    }
    PollGraphicCursor();
  }
  DrawRubberBox(x1, y1, x2, y2);
  MarkTextObjectsByPick(x1, y1, x2, y2, true);
}

void RunMarkPopup() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kMarkPopupTitle, -39);
  const TPopupEntry entries[] = {{1556, "EntMarkAlle"}, {1557, "SUCHALLE"}};
  SetPopupEntries(list, entries);
  list.keyboardChoice = 1;
  list.result = 1;
  ShowPopupMenu(list);
  if (list.result == 1) UnmarkAllTextObjects();
  if (list.result == 2) MarkAllTextObjects();
}

// The marked line whose reference point is nearest (x, y); the first marked
// line when none lies within reach.
void NearestMarkedPoint(double x, double y, double& sx, double& sy) {
  double best = kMoveStartReach;
  const TTextObject& first = TextObjects.entries[size_t(TextObjectMarks.lines[0] - 1)];
  sx = first.refX;
  sy = first.refY;
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const TTextObject& e = TextObjects.entries[size_t(TextObjectMarks.lines[i] - 1)];
    const double d = std::hypot(double(e.refX) - x, double(e.refY) - y);
    if (d < best) {
      best = d;
      sx = e.refX;
      sy = e.refY;
    }
  }
}

// Two typed numbers: the target of the start point.
bool TypedMoveTarget(const std::string& typed, double& tx, double& ty) {
  if (typed.empty()) return false;
  TCoordinateList list{};
  int count = 0;
  ParseCoordinateList(typed, list, 0, count);
  if (count != 2) return false;
  tx = CoordinateListValue(list, 1);
  ty = CoordinateListValue(list, 2);
  return std::isfinite(tx) && std::isfinite(ty);
}

void MoveMarkedTextLines(int axis) {
  if (!AnyMarkedLine()) {
    ShowMessageNumber(kNoMarkedLineMessage);
    return;
  }
  TakeUndoSnapshot(kUndoTextJob);
  PollGraphicCursor();
  double sx = 0, sy = 0;
  NearestMarkedPoint(CursorPoint.x, CursorPoint.y, sx, sy);
  ShowInputPrompt(GetMessageText(kMovePromptMessage, -39));
  // The lines hang at the cursor from the start on.
  double px = CursorPoint.x, py = CursorPoint.y;
  RestrictTextObjectMove(axis, false, sx, sy, px, py);
  ShiftMarkedTextObjects(px - sx, py - sy);
  double lastX = px, lastY = py;
  std::string typed;
  uint8_t buttons = 0;
  while (buttons == 0) {
    buttons = PromptStepButtons(typed, false);
    TPointRecord point{0, CursorPoint.x, CursorPoint.y};
    SnapPointToLayerVectors(point, -1);
    px = point.x;
    py = point.y;
    RestrictTextObjectMove(axis, !IsShiftKeyUp(), sx, sy, px, py);
    if (buttons == 2) {
      double tx = 0, ty = 0;
      if (TypedMoveTarget(typed, tx, ty)) {
        px = tx;
        py = ty;
        RestrictTextObjectMove(axis, false, sx, sy, px, py);
      } else {
        TPointRecord snapped{};
        SnapCursorPoint(snapped);
        px = snapped.x;
        py = snapped.y;
        RestrictTextObjectMove(axis, !IsShiftKeyUp(), sx, sy, px, py);
      }
    }
    if (buttons == 0 || buttons == 2) {
      if (px != lastX || py != lastY) ShiftMarkedTextObjects(px - lastX, py - lastY);
      lastX = px;
      lastY = py;
    }
  }
  if (buttons == 2) {
    WriteMarkedTextPositions();
    RedrawTextObjects();
  } else {
    // Cancelled: back to where they were, file untouched.
    ShiftMarkedTextObjects(sx - lastX, sy - lastY);
  }
  DrawPanelBackground();
  DrawCoordinateBox(true);
}

// Commands 1368 and 1369: the marked lines line up on one x (axis 0) or y.
void SetMarkedTextPosition(int axis) {
  if (!AnyMarkedLine()) {
    ShowMessageNumber(kNoMarkedLineMessage);
    return;
  }
  TakeUndoSnapshot(kUndoTextJob);
  ShowInputPrompt(GetMessageText(axis == 0 ? kTargetXMessage : kTargetYMessage, -39));
  std::string typed;
  uint8_t buttons = 0;
  while (buttons == 0) {
    buttons = PromptStepButtons(typed, false);
  }
  DrawPanelBackground();
  if (buttons != 2) return;
  double value = axis == 0 ? CursorPoint.x : CursorPoint.y;
  if (!typed.empty()) {
    TCoordinateList list{};
    int count = 0;
    ParseCoordinateList(typed, list, 0, count);
    if (count == 1 && std::isfinite(CoordinateListValue(list, 1))) value = CoordinateListValue(list, 1);
  }
  AlignMarkedTextObjects(axis, value);
  RedrawTextObjects();
}

// Delete and mirror: an OK box without marked lines, else one undo step.
// True when a line is marked; else says so.
bool MarkedLineOrSays() {
  if (AnyMarkedLine()) return true;
  WaitForMouseRelease();
  ShowTitledMessage(GetMessageText(kNoMarkedLineMessage, -39));
  return false;
}

bool StartMarkedEdit() {
  if (!MarkedLineOrSays()) return false;
  TakeUndoSnapshot(kUndoTextJob);
  return true;
}

bool HasAbsentLine() {
  const int count = std::min<int>(TextJobHead.lineCount, TextObjectCount());
  for (int n = 1; n <= count; ++n)
    if (!IsTextObjectPresent(TextObjects.entries[size_t(n - 1)])) return true;
  return false;
}

void StepTextObjectUndo(int direction) {
  if (!StepUndoRedo(direction)) return;
  RedrawFileView("", 2);
  LoadTextObjectTable(true);
}


// The marked lines in marking order, for the commands that work in the job
// file.
std::vector<int16_t> MarkedLineList() {
  return std::vector<int16_t>(TextObjectMarks.lines, TextObjectMarks.lines + TextObjectMarks.count);
}

// After a command changed the job file: the table read again, the lines it
// left marked marked again, the view drawn anew.
void ReloadTextObjects(const std::vector<int16_t>& marked) {
  LoadTextObjectTable(false);
  for (const int16_t n : marked) MarkTextObject(n);
  RedrawTextObjects();
}

}  // namespace

void CentreMarkedTextLinesOnObject() {
  std::vector<int16_t> marked = MarkedLineList();
  if (CentreMarkedTextOnObject(marked)) ReloadTextObjects(marked);
}

void ConvertMarkedTextLinesToLayers() {
  std::vector<int16_t> marked = MarkedLineList();
  if (ConvertMarkedTextLinesToLayer(marked)) ReloadTextObjects(marked);
}

void RestrictTextObjectMove(int axis, bool shift, double sx, double sy, double& px, double& py) {
  if (axis == kTextMoveFree && shift) {
    if (std::fabs(px - sx) > std::fabs(py - sy)) py = sy;
    else px = sx;
  }
  if (axis == kTextMoveXOnly) py = sy;
  if (axis == kTextMoveYOnly) px = sx;
}

void RunTextObjectCommand(uint16_t code) {
  switch (code) {
    case 40: ShowPathDirections(GetCurrentLayerFileName(), false); break;
    case kMarkCommand: MarkByClickOrBox(); break;
    case 45: RunMarkPopup(); break;
    case 632: StepTextObjectUndo(0); break;
    case 636: StepTextObjectUndo(1); break;
    case 944: SelectTool(int16_t(CurrentLayer), kToolGroupPassDepths); break;
    case 1092: RunSettingsDialog(); break;
    case 1102: RedrawTextObjects(); break;
    case 1105:
      RedrawWithExtent(LayoutArea, 2);
      DrawTextObjectMarkers();
      break;
    case 1106:
      ZoomOutCurrentView(2);
      DrawTextObjectMarkers();
      break;
    case 1107:
      ZoomWindowCurrentView(2);
      DrawTextObjectMarkers();
      break;
    case 1111:
      ZoomAllCurrentView(2);
      DrawTextObjectMarkers();
      break;
    case 1306:
      ShowMillingTrace();
      DrawTextObjectMarkers();
      break;
    case 1320: case 1321: case 1322: case 1323: case 1324: case 1325: case 1326:
    case 1327: case 1328: case 1329: case 1330: case 1331: case 1332:
      if (MarkedLineOrSays() && RunChangeMarkedTextParameters(code)) RedrawTextObjects();
      break;
    case 1353: MarkAllTextObjects(); break;
    case 1354: UnmarkAllTextObjects(); break;
    case 1355: CentreMarkedTextLinesOnObject(); break;
    case 1356:
      if (StartMarkedEdit()) {
        DeleteMarkedTextLines();
        RedrawTextObjects();
      }
      break;
    case 1357:
      if (StartMarkedEdit()) {
        MirrorMarkedTextLines();
        RedrawTextObjects();
      }
      break;
    case 1358: MoveMarkedTextLines(kTextMoveFree); break;
    case 1359: MoveMarkedTextLines(kTextMoveXOnly); break;
    case 1360: MoveMarkedTextLines(kTextMoveYOnly); break;
    case 1367: ConvertMarkedTextLinesToLayers(); break;
    case 1368: SetMarkedTextPosition(0); break;
    case 1369: SetMarkedTextPosition(1); break;
    case 1370: RunFontByHeight(); break;
    case 1698: RunGuideLineCommand(0); break;
    case 7926:
      SelectCurrentLayer(false);
      if (AnyMarkedLine()) TakeUndoSnapshot(kUndoTextJob);
      SetLayerOfMarkedTextLines(uint16_t(CurrentLayer));
      RedrawTextObjects();
      break;
    default: break;
  }
}

void RunTextObjectMode(int16_t line) {
  const int16_t keptSubMode = CommandSubMode;
  const uint8_t keptIconBar = IconBarMode;
  const uint8_t keptMenuBar = MenuBarMode;
  CommandSubMode = kTextObjectSubMode;
  IconBarMode = kTextObjectIconBar;
  SetMenuBarMode(2);
  LoadTextObjectTable(true);
  if (!TextObjects.noLines && line > 0) MarkTextObject(line);
  CommandWord = TextObjects.noLines ? kBackToTextEditor : 0;
  // Every code from 9900 on ends the mode: 9998 back to the editor, any
  // other (9900, a quit) leaves the editor as well.
  while (CommandWord < kLeaveTextEditor) {
    if (CloseRequested) break;
    RunTextObjectCommand(CommandWord);
    if (CommandWord >= kLeaveTextEditor) break;
    EnterMarkMode();
    ReportGlobalError();
    WaitForMouseRelease();
    WaitForMenuCommand();
    if (CloseRequested && CommandWord == 0) break;
    // The mode's two side menus open each other (9900 + the page).
    if (CommandWord == kLeaveTextEditor + kTextObjectSideMenu ||
        CommandWord == kLeaveTextEditor + kTextObjectParamSideMenu) {
      ShowSideMenu(int16_t(CommandWord - kLeaveTextEditor));
      CommandWord = 0;
    }
  }
  if (CommandWord < kLeaveTextEditor) CommandWord = kLeaveTextEditor;
  if (HasAbsentLine()) {
    CompactTextJobFile();
    ReadOrCreateTextJobHead(TextJobHead);
  }
  const bool noLines = TextObjects.noLines;
  TextObjects.entries.clear();
  TextObjects.entries.shrink_to_fit();
  TextObjectMarks.count = 0;
  if (noLines) ShowMessageNumber(kNoTextLinesMessage);
  IconBarMode = keptIconBar;
  DrawGraphicIconBar();
  SetMenuBarMode(keptMenuBar);
  CommandSubMode = keptSubMode;
}
