/*
 * Runs the interactive editing of the text job as a loop that alternates between typing into the
 * current line and carrying out one command, until a command number from kLeaveTextEditor up ends
 * it. CurrentTextParams is a working copy of record CurrentTextLineNumber in the job file, so
 * steps that change line, compact the file or hand it to another mode write the copy first and
 * read a record back afterwards. Commands travel in the global CommandWord, and
 * RunTextEditorCommand dispatches them. Frame and marker lie on top of the view and are erased
 * before such work and shown again after it.
 */
#include "text/text_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cad/snapping.h"
#include "commands/input_wait.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "ui/graphic_controls.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "text/text_fitting.h"
#include "text/text_line_input.h"
#include "text/text_line_marks.h"
#include "text/text_line_operations.h"
#include "text/text_line_params.h"
#include "text/text_line_picking.h"
#include "text/text_objects.h"
#include "text/text_paragraphs.h"
#include "text/text_place_at_object.h"
#include "text/tool_width_trace.h"

namespace {

constexpr int16_t kEmptyLineMessage = 78;
// The fit dialog stands this far below the side menu's top.
constexpr int kFitDialogBelowSideMenu = 304;
// A value the text kind leaves unused: the fixed dark grey, readable on its
// grey box whatever the palette.
constexpr int16_t kDimmedValue = 272;
const char* const kZoomFile = "VekAR2.TMP";

// A left click in the drawing ended the line editing and waits to be picked.
bool clickPending = false;

// Right-aligned in eight characters; longer results are cut at the right, so 123456.789 with 3
// decimals shows as "123456.7".
std::string Fixed(double v, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%8.*f", decimals, v);
  std::string s = buffer;
  if (s.size() > 8) s.resize(8);
  return s;
}

// An unlisted code gives an empty name, on which ShowTextLineParams leaves the picture of item 10
// as it is.
std::string AlignmentPicture(uint8_t code) {
  switch (code) {
    case 76: return "TextModUL";
    case 90: return "TextModUM";
    case 82: return "TextModUR";
    case 140: return "TextModML";
    case 154: return "TextModMM";
    case 146: return "TextModMR";
    case 204: return "TextModOL";
    case 218: return "TextModOM";
    case 210: return "TextModOR";
    default: return "";
  }
}

bool IsInDrawingArea(int x, int y) {
  return x >= DrawingArea.x1 && x <= DrawingArea.x2 && y >= DrawingArea.y1 && y <= DrawingArea.y2;
}

// Callers come here after the view was redrawn or the marks were erased, so the drawn flags are
// cleared before frame and marker are shown again.
void RedrawFrameAndMarker() {
  ClearTextDrawnFlags();
  ShowTextLineFrame(CurrentTextLineNumber);
  MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
}

// For these codes RunTextEditorCommand stores the current line before the command and redraws
// frame and marker after it. A command outside the list that disturbs the view, such as 1306, has
// to do both itself.
bool IsViewCommand(uint16_t code) { return code == 632 || (code >= 1101 && code <= 1111) || code == 1349; }

// Turns an empty job into one with a single blank line on the current layer. The line number is
// raised to at least 1 before loading.
void PrepareEmptyJob() {
  LoadCurrentTextLine(std::max<int16_t>(CurrentTextLineNumber, 1));
  if (CurrentTextLineNumber != 1 || CurrentTextParams.text[0] != 0) return;
  TextJobHead.lineCount = 1;
  WriteTextJobHead(TextJobHead, 1);
  DrawPanelBackground();
  ReadTextLine(1, CurrentTextParams);
  CurrentTextParams.layer = CurrentLayer;
  WriteTextLine(1, CurrentTextParams);
  RestoreGraphicArea();
}

// The left press outside the drawing that ended the typing, taken as the
// command of the side menu item, the layer bar or the bar button under it.
// False when it gives none (the input wait then takes the next click).
bool TakePressAsCommand() {
  const int x = MouseX, y = MouseY;
  if (IsOverSideTextList(x, y)) {
    // The code is worked out from the press position before the release is awaited.
    const uint16_t code = SideItemClickCode(SideItemAt(y), 2);
    WaitForMouseRelease();
    CommandWord = code;
    return code != 0;
  }
  if (x >= LayerBar.x1 && x <= LayerBar.x2 && y >= LayerBar.y1 && y <= LayerBar.y2) {
    WaitForMouseRelease();
    CommandWord = 7927;
    return true;
  }
  // Cleared first, so that a nonzero value afterwards shows the click produced a command; a click
  // that was taken but set none still returns false.
  CommandWord = 0;
  const TBarClick click = ClickGraphicControls(x, y, 2);
  if (!click.given || CommandWord == 0) return false;
  WaitForMouseRelease();
  return true;
}

// Command 9921: the text object mode on the job as it stands, the current
// line marked; back in the editor its line is read again.
void RunTextObjects() {
  EraseTextEditorMarks();
  WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  WriteTextJobHead(TextJobHead, TextJobHead.lineCount);
  // Taken after line and head are written, so that the snapshot of the job includes the latest
  // typing.
  TakeUndoSnapshot(kUndoTextJob);
  const int16_t keptMenu = SideMenuNumber;
  ShowSideMenu(kTextObjectSideMenu);
  RunTextObjectLoop(CurrentTextLineNumber);
  // Leaving the mode may have dropped deleted lines.
  ReloadTextJobHead();
  if (CurrentTextLineNumber > TextJobHead.lineCount) CurrentTextLineNumber = std::max<int16_t>(int16_t(TextJobHead.lineCount), 1);  // a copy: the head is packed
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  // Only the command to return is used up here. Any other stays in CommandWord, where the loop
  // condition tests it, so a number from kLeaveTextEditor up closes the editor as well.
  if (CommandWord == kBackToTextEditor) {
    CommandWord = 0;
    ShowSideMenu(keptMenu);
    RedrawFileView("", 2);
    ShowTextLineParams();
  }
  RedrawFrameAndMarker();
}

// Line and head must be in the file before it is compacted. Compacting can lower the line count,
// so the head is then read again and the line number brought back into range.
void LeaveEditor(uint8_t keptFrameFlag) {
  EraseTextEditorMarks();
  WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  WriteTextJobHead(TextJobHead, TextJobHead.lineCount);
  DrawLayerButton(CurrentLayer, 0);
  CompactTextJobFile();
  ReloadTextJobHead();
  if (CurrentTextLineNumber > TextJobHead.lineCount) CurrentTextLineNumber = std::max<int16_t>(int16_t(TextJobHead.lineCount), 1);
  EraseMouseCursor();
  CursorMode = 0;
  // Put back before the redraw, so that the view left behind is drawn with the setting from before
  // the editor.
  TextFrameFlag = keptFrameFlag;
  RedrawCurrentView(2);
  StoreTextLineDefaults();
}

}  // namespace

void ShowTextLineParams() {
  const TTextParams& p = CurrentTextParams;
  // Showing a line also changes state: a line with a radius cannot be in paragraph mode, so the
  // mode is switched off here and items 0 and 11 below follow it.
  if (p.radius != 0) TextEditor.paragraphMode = 0;
  const bool paragraphs = TextEditor.paragraphMode == 1;
  SetMenuItemValueText(0, GetMessageText(paragraphs ? 1061 : 1062, 8));
  SetMenuItemValueText(1, Fixed(CurrentTextLineNumber, 0));
  // The first byte is the name's length; the cap of 8 bounds what is read and shown.
  std::string font(reinterpret_cast<const char*>(p.fontName + 1), std::min<size_t>(p.fontName[0], 8));
  SetMenuItemValueText(3, font);
  SetMenuItemPicture(4, p.capitals == 'G' ? "TextGrossBu" : "TextGrKlBu", 40, 16);
  SetMenuItemValueText(5, Fixed(p.height, 3));
  // Kind 'B' dims the width factor and kind 'V' the text width; for other kinds both appear as
  // normal values.
  if (p.kind == 'B') SetMenuItemColourValue(6, Fixed(p.widthFactor, 3), kDimmedValue);
  else SetMenuItemValueText(6, Fixed(p.widthFactor, 3));
  if (p.kind == 'V') SetMenuItemColourValue(7, Fixed(p.textWidth, 3), kDimmedValue);
  else SetMenuItemValueText(7, Fixed(p.textWidth, 3));
  SetMenuItemValueText(8, Fixed(p.slant, 3));
  SetMenuItemValueText(9, Fixed(p.spacing, 3));
  const std::string alignment = AlignmentPicture(p.alignment);
  if (!alignment.empty()) SetMenuItemPicture(10, alignment, 32, 16);
  SetMenuItemValueText(11, paragraphs ? std::string() : Fixed(p.radius, 3));
  SetMenuItemValueText(12, Fixed(p.angle, 3));
  const bool positive = p.direction == 'P';
  if (p.radius != 0) SetMenuItemPicture(13, positive ? "TextKrPos" : "TextKrNeg", 40, 16);
  else SetMenuItemPicture(13, positive ? "TextRichtPos" : "TextRichtNeg", 40, 16);
  // A positive line spacing counts in tenths of 100 percent, so 15 shows as 150%. Zero or a
  // negative value is shown as a plain number, -12.5 as "-12.500".
  if (p.lineSpacing > 0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%7.0f%%", double(p.lineSpacing) * 10);
    SetMenuItemValueText(14, buffer);
  } else {
    SetMenuItemValueText(14, Fixed(p.lineSpacing, 3));
  }
  // A layer number above the limit has no button of its own, so the current layer's is drawn.
  DrawLayerButton(p.layer <= kMaxLayerNumber ? int(p.layer) : CurrentLayer, 0);
}

// Selects the line under the cursor, moves it if it is already current, or starts a new line where
// none is hit. The current line is written first because the search reads the job file and the
// selection may replace the working copy.
void PickTextLine() {
  WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  float x = 0, y = 0;
  int16_t hit = 0;
  // The click that ended the typing is used up here: its position is taken from the cursor instead
  // of asking for another pick.
  if (clickPending) {
    clickPending = false;
    PollGraphicCursor();
    x = CursorPoint.x;
    y = CursorPoint.y;
    hit = FindTextLineAtPoint(kTextJobFileName, -1, x, y);
  } else {
    hit = PickTextLineAtCursor(kTextJobFileName, x, y);
  }
  const int16_t count = TextJobHead.lineCount;
  EraseTextEditorMarks();
  if (hit <= 0 || hit > count + 1) {
    CurrentTextLineNumber = int16_t(count + 1);
    EnsureCurrentTextLine();
    TPointRecord point{0, x, y};
    SnapPointToLayerVectors(point, -1);
    CurrentTextParams.x = point.x;
    CurrentTextParams.y = point.y;
    WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
    ShowTextLineFrame(CurrentTextLineNumber);
    // Paragraph mode is off only during the prompt; the previous setting returns right after it.
    const uint8_t paragraphs = TextEditor.paragraphMode;
    TextEditor.paragraphMode = 0;
    RunTextPositioning(kPositionAbsolute);
    TextEditor.paragraphMode = paragraphs;
    ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
    WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
    // The new line came back with text: what was typed at the point prompt
    // became its text, and the Enter that ended the prompt ends the line,
    // as it does in the input field.
    if (CurrentTextParams.text[0] != 0) GoToNextTextLine();
    ShowTextLineParams();
  } else if (hit == CurrentTextLineNumber && GetMouseButtonState() == 2) {
    // The current line was hit with the button still down, so it is moved; in any other case the
    // hit line is read in as the current one.
    RunTextPositioning(kPositionRelative);
  } else {
    CurrentTextLineNumber = hit;
    ReadTextLine(hit, CurrentTextParams);
    ShowTextLineParams();
  }
  ShowTextLineFrame(CurrentTextLineNumber);
}

// Measures the line by drawing it into a scratch vector file and taking that file's extent, then
// shows a window around its centre. The view stays as it is when the scratch file cannot be
// opened.
void ZoomToCurrentTextLine() {
  if (CurrentTextParams.text[0] == 0) {
    ShowMessageNumber(kEmptyLineMessage);
    return;
  }
  int slot = 0;
  OpenDataFileSlot(kZoomFile, 2, slot, 2);
  if (slot == 0) return;
  DrawTextLine(CurrentTextParams, uint16_t(slot), TextLineColour(CurrentTextParams));
  CloseDataFileSlot(slot);
  TExtentsPair extent{};
  GetVectorFileExtentOwnBuffer(kZoomFile, true, extent);
  // Gives up only when the extent is also reversed in x; a merely flat one still zooms, since the
  // minimum sizes below give it a window.
  if (!ExtentHasArea(extent) && extent.maxCorner.x < extent.minCorner.x) return;
  const double cx = (double(extent.minCorner.x) + extent.maxCorner.x) / 2;
  const double cy = (double(extent.minCorner.y) + extent.maxCorner.y) / 2;
  double w = double(extent.maxCorner.x) - extent.minCorner.x;
  double h = double(extent.maxCorner.y) - extent.minCorner.y;
  // w and h are half sizes of the window. Text 100 wide and 10 high with height 10 gives w = 100
  // and h = 75, a window of 200 by 150; a single letter 5 wide gives w = 30 and h = 22.5.
  w = std::max(w, 3.0 * double(CurrentTextParams.height));
  h = std::max(h, 0.75 * w);
  RedrawWithExtent(MakeExtent(cx - w, cy - h, cx + w, cy + h), 2);
}

// The fitting dialog gets the alignment of the current line but the texts from the job, so the
// line is written and the file compacted before it opens.
void FitTextBlockFromEditor() {
  WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  EraseTextEditorMarks();
  CompactTextJobFile();
  ReloadTextJobHead();
  if (CurrentTextLineNumber > TextJobHead.lineCount)
    CurrentTextLineNumber = std::max<int16_t>(int16_t(TextJobHead.lineCount), 1);
  if (HasTextLines() && RunTextFittingDialog(SidePanelY1() + kFitDialogBelowSideMenu, CurrentTextParams.alignment))
    RedrawFileView(kTextJobFileName, 2);
  // Read back even when the dialog changed nothing, because after compacting the line number may
  // stand for another record.
  ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
  RedrawFrameAndMarker();
}

// Paragraph mode is switched off and stays off. The placed line is written before the redraw, so
// that the file already holds its new position.
void PlaceTextLineAtObject() {
  EraseTextEditorMarks();
  SetParagraphMode(false);
  ShowTextLineParams();
  EraseTextEditorMarks();
  PlaceTextLineOnFrame(CurrentTextParams);
  WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  RedrawFileView("", 2);
  RedrawFrameAndMarker();
}

// Carries out one command; a number without a case, 0 included, does nothing.
void RunTextEditorCommand(uint16_t code) {
  if (IsViewCommand(code)) WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  switch (code) {
    case 40: ShowPathDirections(GetCurrentLayerFileName(), false); break;
    case 41: PickTextLine(); break;
    case 632:
      EraseTextEditorMarks();
      // When no undo step was made, the line in memory and the view stay as they are.
      if (StepUndoRedo(0)) {
        ReloadTextJobHead();
        // With an empty job the number is left alone, so that it does not become 0.
        if (CurrentTextLineNumber > TextJobHead.lineCount && TextJobHead.lineCount > 0)
          CurrentTextLineNumber = TextJobHead.lineCount;
        ReadTextLine(CurrentTextLineNumber, CurrentTextParams);
        RedrawFileView("", 2);
      }
      break;
    case 944: SelectTool(int16_t(CurrentLayer), kToolGroupPassDepths); break;
    case 1092:
      EraseTextEditorMarks();
      RunSettingsDialog();
      break;
    case 1102:
      RedrawCurrentView(2);
      DrawViewBarButton(1, true, 0);
      break;
    case 1105: RedrawWithExtent(LayoutArea, 2); break;
    case 1106: ZoomOutCurrentView(2); break;
    case 1107: ZoomWindowCurrentView(2); break;
    case 1111: ZoomAllCurrentView(2); break;
    case 1349: ZoomToCurrentTextLine(); break;
    case 1301: FitTextBlockFromEditor(); break;
    case 1302: PlaceTextLineAtObject(); break;
    case 1306:
      // The trace draws over the view; frame and marker come back on top.
      WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
      EraseTextEditorMarks();
      ShowMillingTrace();
      RedrawFrameAndMarker();
      break;
    case 1320: case 1321: case 1322: case 1324: case 1325: case 1326: case 1327:
    case 1328: case 1329: case 1330: case 1331: case 1332:
      RunTextParamCommand(code);
      break;
    case 1334: RunTextPositioning(kPositionAsk); break;
    case 1335:
    // Both codes toggle: mode 1 is switched off, any other value is switched on.
    case 9920: SetParagraphMode(TextEditor.paragraphMode != 1); break;
    case 1695: RunGuideLineCommand(3); break;
    case 1696: RunGuideLineCommand(1); break;
    case 1697: RunGuideLineCommand(2); break;
    case 1698: RunGuideLineCommand(0); break;
    case 7926:
    case 7927: RunTextLayerCommand(code); break;
    case 9921: RunTextObjects(); break;
    default: break;
  }
  // Command 1092 is included because it erased the marks before opening its dialog.
  if (IsViewCommand(code) || code == 1092 || (code >= 1101 && code <= 1111)) RedrawFrameAndMarker();
}

// A start of 0 sets up an empty job first; any other value continues on the current line. Every
// way out, a close request included, passes through LeaveEditor, which stores the line.
void RunTextEditorLoop(int start) {
  EraseMouseCursor();
  ShowSideMenu(kTextEditorSideMenu);
  const uint8_t keptFrameFlag = TextFrameFlag;
  // With the flag at 0, DrawAllTextLines draws lines even if they are too small to read or outside
  // the view.
  TextFrameFlag = 0;
  ReloadTextJobHead();
  RedrawCurrentView(2);
  ClearTextDrawnFlags();
  // Mode 1 holds only while the line is loaded; after that the line's kind decides, and 'T'
  // switches it off.
  TextEditor.paragraphMode = 1;
  if (start == 0) PrepareEmptyJob();
  else LoadCurrentTextLine(std::max<int16_t>(CurrentTextLineNumber, 1));
  TextEditor.paragraphMode = CurrentTextParams.kind == 'T' ? 0 : 1;
  ShowTextLineFrame(CurrentTextLineNumber);
  PollGraphicCursor();
  clickPending = false;
  CommandWord = 0;
  while (CommandWord < kLeaveTextEditor) {
    if (CloseRequested) break;
    ReportGlobalError();
    ErrorCode = 0;
    ShowTextLineParams();
    ResetBarButtons();
    RunTextLineEditing();
    if (CloseRequested) break;
    const bool pressed = GetMouseButtonState() == 2;
    // The press that ended the typing is not lost: in the drawing it becomes command 41, with
    // clickPending telling PickTextLine to use it. Elsewhere it is tried as a bar or menu click,
    // and only if that gives nothing does the wait for a command begin.
    if (pressed && IsInDrawingArea(MouseX, MouseY)) {
      clickPending = true;
      CommandWord = 41;
    } else if (!pressed || !TakePressAsCommand()) {
      WaitForMenuCommand();
    }
    if (CloseRequested && CommandWord == 0) break;
    // A pending redraw takes precedence: the marks are restored and the command is dropped, so the
    // dispatcher below receives 0.
    if (RedrawState != 0) {
      RedrawFrameAndMarker();
      CommandWord = 0;
      RedrawState = 0;
    }
    RunTextEditorCommand(CommandWord);
    CheckIoResult();
  }
  // After a close request CommandWord may hold a smaller number or 0; it is raised so that it
  // reads as leaving the editor.
  if (CommandWord < kLeaveTextEditor) CommandWord = kLeaveTextEditor;
  LeaveEditor(keptFrameFlag);
}
