/*
 * Runs the typing of one text line at the top of the window and the step from line to line.
 * RunTextLineEditing calls EditTextLineInput for the current line and acts on the editing code it
 * ends with; a code of 0 keeps the field running. Keys go through HandleTextFieldKey, which
 * changes just the field and reports a code or an action, while the popup may also change the job
 * itself. TextInput and CurrentTextParams hold the same text in two places: after each input a
 * difference is taken as typing and written to the job, so whatever changes the line elsewhere
 * must refresh the field first.
 */
#include "text/text_line_input.h"

#include <algorithm>
#include <cstdio>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "text/character_choice_list.h"
#include "text/character_offsets.h"
#include "text/text_editor.h"
#include "text/text_line_marks.h"
#include "text/text_line_operations.h"
#include "text/text_line_params.h"
#include "text/text_paragraphs.h"

TTextInputField TextInput;

namespace {

constexpr int kFieldColumn = 1, kFieldRow = 2;
constexpr int16_t kFieldInk = 274, kFieldBox = 261;
constexpr int16_t kPopupTitle = 2429;
constexpr int16_t kHelpTopic = 1344;

constexpr uint8_t kCtrlHome = 254, kCtrlEnd = 255, kAltE = 18;

// Alt + letter and the in-line switch it inserts.
struct TAltSwitch {
  uint8_t scan, code;
};
constexpr TAltSwitch kAltSwitches[] = {
    {20, 31}, {21, 27}, {22, 22}, {25, 4},  {31, 19}, {33, 219}, {34, 24},  // T Y U P S F G
    {35, 30}, {37, 25}, {44, 8},  {45, 26}, {47, 29}, {49, 15},             // H K Z X V N
};

uint8_t inputCursorDrawn = 0;
int inputCursorX = 0;

// Drawing the same two strokes a second time restores the pixels, so this both shows and removes
// the cursor. Copy mode is set again for the drawing that follows.
void XorInputCursor(int x) {
  SetDrawColorAndMode(plat::kRopXor, 12);
  const int y1 = kFieldRow * 16 + 2, y2 = kFieldRow * 16 + 14;
  DrawScreenLine(x, y1, x, y2);
  DrawScreenLine(x + 1, y1, x + 1, y2);
  SetRopCopy();
}

void EraseInputCursor() {
  if (!inputCursorDrawn) return;
  XorInputCursor(inputCursorX);
  inputCursorDrawn = 0;
}

void DrawInputCursor() {
  EraseInputCursor();
  // Character cells are 8 pixels wide and columns count from 1: cursor 1 in field column 1 gives x
  // = 8, cursor 5 gives x = 40.
  inputCursorX = (kFieldColumn + TextInput.cursor - 1) * 8;
  XorInputCursor(inputCursorX);
  inputCursorDrawn = 1;
}

// Pixels of the prompt strip the field lies in: up to the side panel (the
// whole window while no panel is laid out).
int FieldStripWidth() { return SidePanelLeft > 0 ? SidePanelLeft : MaxX + 1; }

void DrawField() {
  if (CursorShown) EraseMouseCursor();
  // The field is painted anew over the cursor, so the flag is dropped without an xor; a later
  // erase would otherwise draw a stray cursor.
  inputCursorDrawn = 0;
  // The top bar first: opening the strip clears it.
  ShowTopBarIconText(
      "PosAbs", "X=" + FormatThreeDecimals(CurrentTextParams.x) + " Y=" + FormatThreeDecimals(CurrentTextParams.y));
  std::string shown = TextInput.text;
  // The cell after the last character holds the cursor. The field stays in
  // the prompt strip, left of the side panel's icons and layer box.
  const int fits = std::max(1, FieldStripWidth() / 8 - kFieldColumn);
  // Pads a short text with blanks or cuts a long one, on the shown copy only. A strip of 640
  // pixels gives fits = 80 - 1 = 79 and a limit of 79, so 79 cells are shown rather than limit + 1
  // = 80.
  shown.resize(size_t(std::min(TextInput.limit + 1, fits)), ' ');
  DrawCellButton(kFieldColumn, kFieldRow, shown, false, kFieldInk, kFieldBox);
  SetRopCopy();
}

// The field's text differs from the line's: the line is drawn anew with it
// and written.
void StoreFieldText() {
  // The order matters: the xor marks go before the line under them changes, and the old text is
  // painted over in the paper colour while CurrentTextParams still holds it. Only then is the new
  // text set, drawn and written.
  EraseTextEditorMarks();
  DrawCurrentTextLine(TextEraseColour());
  SetTextLineText(CurrentTextParams, TextInput.text);
  DrawCurrentTextLine(TextLineColour(CurrentTextParams));
  MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
  WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
  ShowTextLineFrame(CurrentTextLineNumber);
}

// Brings the field back in step with the job after a command changed it. The current number is
// pulled back to the last line when lines have gone, and the cursor goes behind the text.
void TakeCurrentText() {
  ReloadTextJobHead();
  if (CurrentTextLineNumber > TextJobHead.lineCount && TextJobHead.lineCount > 0)
    CurrentTextLineNumber = TextJobHead.lineCount;
  EnsureCurrentTextLine();
  TextInput.text = TextLineText(CurrentTextParams);
  TextInput.cursor = int(TextInput.text.size()) + 1;
}

void RedrawAsNewGraphic() {
  RedrawCurrentView(2);
  // Must come before the frame is shown: ShowTextLineFrame first erases a frame flagged as drawn,
  // which would xor the old one onto the fresh view.
  ClearTextDrawnFlags();
  ShowTextLineParams();
  ShowTextLineFrame(CurrentTextLineNumber);
}

void InsertCharacterFromList() {
  uint8_t c = 0;
  RunCharacterChoiceList(
      std::string(reinterpret_cast<const char*>(CurrentTextParams.fontName + 1),
                  std::min<size_t>(CurrentTextParams.fontName[0], 12)),
      c);
  // c stays 0 unless the list sets it, so leaving the list without a choice inserts nothing.
  if (c >= 32) InsertTextChar(TextInput, c);
}

void MoveToLine(int16_t n) {
  EraseTextEditorMarks();
  CurrentTextLineNumber = n;
  EnsureCurrentTextLine();
  ShowTextLineParams();
  ShowTextLineFrame(CurrentTextLineNumber);
}

}  // namespace

// A width of 640 gives 640 / 8 - 1 = 79 characters; 1000 gives 124 and is cut to 100.
int TextFieldLimit(int windowWidth) { return std::clamp(windowWidth / 8 - 1, 1, 100); }

bool InsertTextChar(TTextInputField& f, uint8_t c) {
  if (int(f.text.size()) >= f.limit) return false;
  // The 1-based cursor becomes a 0-based index, clamped so that the insert stays inside the
  // string. In "abc" with cursor 2 the character goes to index 1 and the cursor moves to 3, behind
  // it.
  const size_t at = size_t(std::clamp(f.cursor, 1, int(f.text.size()) + 1) - 1);
  f.text.insert(f.text.begin() + std::ptrdiff_t(at), char(c));
  f.cursor = int(at) + 2;
  return true;
}

// Returns 0 when the key is dealt with inside the field. Requests that need the popup or the
// character list go out through action, since these take over the screen and are run by the
// caller.
uint8_t HandleTextFieldKey(TTextInputField& f, uint8_t key, bool extended, bool paragraphMode, int line, int count,
                           TTextFieldAction& action) {
  action = kFieldNothing;
  const int length = int(f.text.size());
  f.cursor = std::clamp(f.cursor, 1, length + 1);
  if (!extended) {
    switch (key) {
      case 8:
        // With cursor 3 in "abc" this removes index 1, the "b", and leaves the cursor at 2.
        if (f.cursor > 1) {
          f.text.erase(size_t(f.cursor - 2), 1);
          --f.cursor;
          return 0;
        }
        // Backspace at the start asks for a join in either mode, whereas Del at the end does so in
        // paragraph mode only.
        return line > 1 ? kEditJoinPrevious : 0;
      case 13: return kEditNext;
      case 27: return kEditLeave;
      case 2: return uint8_t(kEditKerning + f.cursor);  // behind the 100th character it wraps to 0
      default:
        if (key >= 32) InsertTextChar(f, key);
        return 0;
    }
  }
  switch (key) {
    case kScanDel:
      if (f.cursor <= length) {
        f.text.erase(size_t(f.cursor - 1), 1);
        return 0;
      }
      return paragraphMode && line < count ? kEditJoinNext : 0;
    case kScanLeft: f.cursor = std::max(1, f.cursor - 1); return 0;
    case kScanRight: f.cursor = std::min(length + 1, f.cursor + 1); return 0;
    case kScanHome: f.cursor = 1; return 0;
    case kScanEnd: f.cursor = length + 1; return 0;
    case kScanUp: return kEditUp;
    case kScanDown: return kEditDown;
    case kScanPgUp: return kEditPageUp;
    case kScanPgDn: return kEditPageDown;
    case kCtrlHome: return kEditFirstLine;
    case kCtrlEnd: return kEditLastLine;
    case kScanF2: action = kFieldPopup; return 0;
    case kScanF5: action = kFieldCharacterList; return 0;
    case kScanF9: return kEditHelp;
    case kAltE: return kEditAsText;
    default: break;
  }
  // Several of these codes lie below 32, which the plain key branch drops, so they are inserted
  // directly.
  for (const TAltSwitch& s : kAltSwitches)
    if (s.scan == key) InsertTextChar(f, s.code);
  return 0;
}

// Leaves with the field's text in text and a code other than 0. In between, each handled input
// redraws the field and stores a changed text at once, so leaving does not undo typing.
uint8_t EditTextLineInput(std::string& text) {
  TextInput.text = text;
  // Typing stops where the field ends; a longer line (typed in a wider
  // window) is kept whole, only what fits is shown.
  TextInput.limit = TextFieldLimit(FieldStripWidth());
  TextInput.cursor = TextInput.startCursor > 0 ? TextInput.startCursor : int(TextInput.text.size()) + 1;
  TextInput.cursor = std::clamp(TextInput.cursor, 1, int(TextInput.text.size()) + 1);
  // The start position holds for one run only; left at 0, the next run starts behind its text.
  TextInput.startCursor = 0;
  DrawField();
  DrawTextCursorAt(TextInput.text.substr(0, size_t(TextInput.cursor - 1)));
  DrawInputCursor();
  uint8_t code = 0;
  while (code == 0) {
    if (CloseRequested || RedrawRequested()) {
      code = kEditLeave;
      break;
    }
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    const uint8_t buttons = MouseButtonState;
    if (buttons == 1) {
      WaitForMouseRelease();
      RunTextLinePopup(code);
    } else if (buttons == 2) {
      // This button is not waited out, unlike the other two. While it is still held,
      // RunTextLineEditing skips the step to the next line and ends its pass; released by then, it
      // works like Enter.
      code = kEditNext;
      break;
    } else if (buttons == 4) {
      WaitForMouseRelease();
      code = kEditLeave;
      break;
    } else if (PollKeyPressed()) {
      uint8_t key = ReadNextKey();
      const bool extended = key == 0;
      if (extended) key = ReadNextKey();
      TTextFieldAction action = kFieldNothing;
      code = HandleTextFieldKey(TextInput, key, extended, TextEditor.paragraphMode == 1, CurrentTextLineNumber,
                                TextJobHead.lineCount, action);
      if (action == kFieldPopup) RunTextLinePopup(code);
      if (action == kFieldCharacterList) InsertCharacterFromList();
    } else {
      WaitForWindowMessage();
      // Nothing was entered, so the redraw below is skipped and the field does not flicker on
      // every window message.
      continue;
    }
    // The cursor is removed at its old place before the field is painted, and drawn again last.
    // StoreFieldText takes the cursor bar off the drawing, so the bar is set after it, measured on
    // the text just stored.
    EraseInputCursor();
    DrawField();
    if (TextInput.text != TextLineText(CurrentTextParams)) StoreFieldText();
    DrawTextCursorAt(TextInput.text.substr(0, size_t(std::clamp(TextInput.cursor, 1, 101) - 1)));
    DrawInputCursor();
  }
  EraseInputCursor();
  EraseTextCursorBar();
  text = TextInput.text;
  return code;
}

void RunTextLinePopup(uint8_t& code) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = GetMessageText(kPopupTitle, 39);
  const TPopupEntry entries[] = {{2128, "ZEICHENAUSWAHL2"}, {2145, "Kerning"},   {2009, "ZuErsteZeile"},
                                 {2010, "ZuLetzteZeile"},   {2430, "Parameter"}, {3910, "Parameter"},
                                 {3207, "_CLRLEERZEILEN"},  {3208, "_CLRAKTZEILE"}, {2935, "UnDo"},
                                 {2934, "ReDo"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  // The result is the 1-based place in entries, so a changed order there needs the cases here
  // changed too. Choices that set no code leave the field running.
  switch (list.result) {
    case 1: InsertCharacterFromList(); break;
    // The cursor travels inside the code: cursor 3 gives 155 + 3 = 158, and RunTextLineEditing
    // subtracts 155 again.
    case 2: code = uint8_t(kEditKerning + TextInput.cursor); break;
    case 3: code = kEditFirstLine; break;
    case 4: code = kEditLastLine; break;
    case 5: StoreTextLineDefaults(); break;
    case 6:
      ResetCurrentLineParams();
      // Without this the field would still hold the former text, and the caller's comparison would
      // write it over the changed line.
      TakeCurrentText();
      break;
    case 7:
      EraseTextEditorMarks();
      CompactTextJobFile();
      TakeCurrentText();
      RedrawAsNewGraphic();
      break;
    case 8:
      DeleteCurrentTextLine();
      TakeCurrentText();
      break;
    case 9:
    case 10:
      EraseTextEditorMarks();
      // Step 0 undoes and 1 redoes. Only a step that took place needs the head, the line and the
      // view taken anew.
      if (StepUndoRedo(list.result == 9 ? 0 : 1)) {
        TakeCurrentText();
        RedrawAsNewGraphic();
      }
      break;
    default: break;
  }
}

void RunTextLineEditing() {
  uint8_t code = 0;
  do {
    MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
    std::string copy = TextLineText(CurrentTextParams);
    code = EditTextLineInput(copy);
    // Writes a text that the field returned but the current line does not hold; normally the two
    // already agree.
    if (copy != TextLineText(CurrentTextParams)) {
      SetTextLineText(CurrentTextParams, copy);
      WriteTextLine(CurrentTextLineNumber, CurrentTextParams);
    }
    const int16_t n = CurrentTextLineNumber;
    switch (code) {
      case kEditNext:
        // A button still down means the field was left with the mouse, not with Enter, so no line
        // is split or passed.
        if (GetMouseButtonState() != 0) break;
        if (TextEditor.paragraphMode == 1) {
          SplitTextLineAtCursor(TextInput.cursor);
          // The cursor belongs before the first character of the split-off part; 0 would put it
          // behind the text.
          TextInput.startCursor = 1;
        } else {
          EraseTextEditorMarks();
          GoToNextTextLine();
        }
        break;
      case kEditLeave:
        RestoreGraphicArea();
        DrawTextLineFrame();
        break;
      case kEditUp:
      case kEditPageUp:
        if (n > 1) MoveToLine(int16_t(n - 1));
        else BeepSignal();
        break;
      case kEditDown:
      case kEditPageDown:
        if (n < TextJobHead.lineCount) MoveToLine(int16_t(n + 1));
        else BeepSignal();
        break;
      case kEditJoinPrevious: {
        const int at = JoinPreviousTextLine();
        // JoinPreviousTextLine gives the cursor place for the joined line; without a positive one
        // the default start stays.
        if (at > 0) TextInput.startCursor = at;
        break;
      }
      case kEditJoinNext: {
        // Taken before the join, so that the cursor stays where Del was pressed while the next
        // line's text follows it.
        const int at = TextInput.cursor;
        if (JoinNextTextLine()) TextInput.startCursor = at;
        break;
      }
      case kEditHelp:
        if (HelpTopicHook != nullptr) HelpTopicHook(kHelpTopic);
        break;
      case kEditAsText:
        if (TextEditor.paragraphMode == 1) EditParagraphAsText();
        else EditAllLinesAsText();
        break;
      case kEditFirstLine: MoveToLine(1); break;
      // An empty job has a count of 0, yet line numbers start at 1.
      case kEditLastLine: MoveToLine(std::max<int16_t>(int16_t(TextJobHead.lineCount), 1)); break;
      default:
        // The named codes all lie below 155, so anything from there up is a cursor position. The
        // line is painted out with its old offsets before the editing and drawn again with the new
        // ones.
        if (code >= kEditKerning) {
          EraseTextEditorMarks();
          DrawCurrentTextLine(TextEraseColour());
          EditCharacterOffsets(CurrentTextParams, code - kEditKerning);
          DrawCurrentTextLine(TextLineColour(CurrentTextParams));
          ShowTextLineFrame(CurrentTextLineNumber);
        }
        break;
    }
    MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
  } while (code != kEditLeave && GetMouseButtonState() != 2);
}
