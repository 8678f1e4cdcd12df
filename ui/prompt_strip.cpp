// The prompt strip, the top-bar text and the prompt line.
#include "ui/prompt_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/graphic_controls.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "ui/calculator.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// Column, in 8-pixel units, where the typed text starts.
int16_t PromptInputColumn = 1;
// Largest number of characters the typed text may have; longer text is cut.
int16_t PromptWidth = 1;
// Caret position counted from 1; text size + 1 stands behind the last character.
int16_t PromptPosition = 1;
// Must match the screen: the caret is drawn by XOR, so a wrong flag would draw it where it should
// vanish.
uint8_t PromptCaretShown = 0;
uint8_t PromptCaretStamp = 0;
// Set by ShowInputPrompt; the function that ran the prompt clears it at its end.
uint8_t PromptActive = 0;
uint8_t PromptStripShown = 0;
// Width of the last top-bar text, kept so that the next one can clear it.
int16_t TopBarTextWidth = 0;

namespace {

constexpr uint8_t kAltR = 210;  // Alt+R as the cursor poll reports it
constexpr int16_t kHelpTopicCoordinates = 7802;

// The last column of the graphic area.
int GraphicAreaRight() { return MaxX - 169; }

// Drawing the caret a second time at the same place removes it. Column 1 and position 1 give x =
// 9; behind the last possible character the caret moves 2 pixels left.
void XorPromptCaret() {
  int x = 8 * (PromptInputColumn + PromptPosition) - 7;
  if (PromptPosition > PromptWidth) x -= 2;
  const int y1 = 16 * kPromptRow + 5, y2 = 16 * kPromptRow + 15;
  SetDrawColorAndMode(7, 261);
  DrawScreenLine(x, y1, x, y2 + 1);
  DrawScreenLine(x + 1, y1, x + 1, y2 + 1);
  SetRopCopy();
}

void ShowPromptCaret(bool shown) {
  if (bool(PromptCaretShown) != shown) XorPromptCaret();
  PromptCaretShown = shown ? 1 : 0;
}

void DrawPromptText(const std::string& text) {
  if (CursorShown) EraseMouseCursor();
  // The flag has to be 0 before the row is filled. Otherwise the last call would take the caret as
  // already drawn and leave the row without one.
  ShowPromptCaret(false);
  const int x1 = 8 * PromptInputColumn;
  const int x2 = std::min(8 * (PromptInputColumn + PromptWidth) + 1, GraphicAreaRight() - 2);
  FillColorRect(x1, 16 * kPromptRow + 4, x2, 16 * kPromptRow + 15, GetColorRef(261));
  DrawCellButton(PromptInputColumn, kPromptRow, text, false, 274, 261);
  SetRopCopy();
  ShowPromptCaret(true);
}

// The cursor poll reads the mouse position before it takes waiting input, so
// a click can arrive with a position the poll has not seen: the world point
// is taken where the button went down (snapped as the poll snaps).
void TakeClickPosition() {
  const int16_t mx = MouseX, my = MouseY;
  // The poll has already seen this position, so its point stands.
  if (mx == CursorX && my == CursorY) return;
  // Without a usable scale the division below has no meaning; the negated test also catches NaN.
  if (!(ViewScaleX > 0) || !(ViewScaleY > 0)) return;
  double x = WorldXMin + (double(mx) - DrawingArea.x1) / ViewScaleX;
  // Screen y grows downwards, so world y is measured up from the lower edge of the drawing area.
  double y = WorldYMin + (double(DrawingArea.y2) - my) / ViewScaleY;
  if (GridSnapOn && CursorMode != 4 && mx < DrawingArea.x2 && my >= DrawingArea.y1 && TrackGridX > 0 &&
      TrackGridY > 0) {
    // With a grid of 5, x = 12.4 becomes 2 grid steps, that is 10.
    x = RoundNearest(x / TrackGridX) * double(TrackGridX);
    y = RoundNearest(y / TrackGridY) * double(TrackGridY);
  }
  CursorPoint.x = float(x);
  CursorPoint.y = float(y);
}

// Characters that belong to one number expression; any other, such as a blank, ends it. A comma
// does not separate two numbers.
bool IsCoordinateChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == '*' || c == 'x' ||
         c == '/' || c == ':' || c == 'W' || c == 'w';
}


// The prompt line loop shared by the point prompts; key codes 59, 61 and 62
// end it too when separators is set.
void RunPromptLoop(std::string& text, bool watchMenu, bool separators, bool& leftForMenu, uint8_t& separator) {
  leftForMenu = false;
  separator = 0;
  for (;;) {
    EditPointPromptLine(text);
    // Tested before ButtonResult, so a separator key is reported as such even if a button result
    // came with it.
    if (separators && CursorKeyCode != 255 &&
        (CursorKeyCode == 59 || CursorKeyCode == 61 || CursorKeyCode == 62)) {
      separator = CursorKeyCode;
      return;
    }
    if (ButtonResult != 0) return;
    if (watchMenu && GetCursorOverMenu()) {
      leftForMenu = true;
      return;
    }
  }
}

}  // namespace

// XOR drawing: a second call with the same corners and the same view removes the frame, so callers
// must erase with the old values before they change them.
void XorWorldRectangle(const TPointRecord& a, const TPointRecord& b) {
  int32_t x1, y1, x2, y2;
  WorldToScreenLong(a.x, a.y, x1, y1);
  WorldToScreenLong(b.x, b.y, x2, y2);
  // Keeps far-off corners within 16-bit range. Both calls clip alike, so drawing and erasing still
  // cancel out.
  auto clip = [](int32_t v) { return int(std::clamp<int32_t>(v, -30000, 30000)); };
  if (CursorShown) EraseMouseCursor();
  SetDrawColorAndMode(7, 12);
  DrawFrameRect(clip(x1), clip(y1), clip(x2), clip(y2));
  SetRopCopy();
}

// Values are numbered x1, y1, x2, y2, x3, y3: i = 4 gives points[1].y. Outside 1..6 the result is
// 0.
float CoordinateListValue(const TCoordinateList& list, int i) {
  if (i < 1 || i > 6) return 0.0f;
  const TPointRecord& p = list.points[(i - 1) / 2];
  return (i % 2) ? p.x : p.y;
}

// --- strip and top bar ----------------------------------------------------------------------

void DrawPanelBackground() {
  if (CursorShown) EraseMouseCursor();
  DrawWhiteField(0, 17, GraphicAreaRight(), MenuBarHeight - 1, 0);
  SetPenColor(274);
  SetRopCopy();
  TopBarTextWidth = 0;
  // Fewer than 25 columns are left to the right of the input column, so the input goes back to
  // column 1. With a right edge of 470, column 33 still fits (464) and column 34 does not (472).
  if ((PromptInputColumn + 25) * 8 > GraphicAreaRight()) {
    DrawGraphicIconBar();
    PromptInputColumn = 1;
  }
  // The fill has wiped the caret, so only the flag is reset; an XOR here would draw it.
  PromptCaretShown = 0;
  PromptStripShown = 1;
}

// Closes the strip and gives its row back to the icon bar. The next top-bar text finds
// PromptStripShown 0 and opens the strip again.
void ClearDrawingArea() {
  if (CursorShown) EraseMouseCursor();
  FillColorRect(0, 17, GraphicAreaRight(), MenuBarHeight - 2, plat::Rgb(220, 220, 220));
  SetPenColor(274);
  DrawScreenLine(0, MenuBarHeight - 1, MaxX + 1, MenuBarHeight - 1);
  SetRopCopy();
  if (VariantNumber != 21) DrawGraphicIconBar();
  PromptCaretShown = 0;
  PromptStripShown = 0;
}

void ResetDrawingArea() { ClearDrawingArea(); }

// Outside mode 0 an already closed strip is left alone, which saves redrawing the icon bar.
void RestoreGraphicArea() {
  if (MenuBarMode == 0) DrawPanelBackground();
  else if (PromptStripShown) ClearDrawingArea();
}

void ShowTopBarIconText(const std::string& picture, const std::string& text) {
  if (!PromptStripShown) DrawPanelBackground();
  if (CursorShown) EraseMouseCursor();
  const int right = GraphicAreaRight() - 2;
  // Measured in the font it is drawn with, so that it ends left of the picture.
  const int width = MeasureScreenTextWidth(text);
  // Sized for the wider of the old and new text, so a shorter text does not leave the old one's
  // start standing. With pictures and widths 120 then 40, 144 pixels are cleared and the new text
  // starts at right - 60.
  const int box = std::max<int>(TopBarTextWidth, width) + (picture.empty() ? 8 : 24);
  FillColorRect(right - box, 19, right, 31, GetColorRef(261));
  int textRight = right - 4;
  if (!picture.empty()) {
    DrawResourceBitmap(right - 18, 19, 16, 16, kRopSrcCopy, picture);
    textRight = right - 20;
  }
  SetPenColor(13);
  DrawScreenText(textRight - width, 21, text);
  SetRopCopy();
  TopBarTextWidth = int16_t(width);
}

void ShowTopBarText(const std::string& text) { ShowTopBarIconText("", text); }

// --- prompt line ------------------------------------------------------------------------------

void ShowInputPrompt(const std::string& prompt) {
  DrawPanelBackground();
  const std::string text = (!prompt.empty() && prompt[0] == ' ') ? prompt : " " + prompt;
  SetPenColor(274);
  DrawScreenText(0, 21, text);
  SetRopCopy();
  PromptInputColumn = 1;
  // Columns from the input column to the right edge, at least 1: a right edge of 470 gives 58 - 1
  // = 57.
  PromptWidth = int16_t(std::max(1, GraphicAreaRight() / 8 - PromptInputColumn));
  PromptPosition = 1;
  PromptCaretShown = 0;
  PromptActive = 1;
}

// One step of the prompt: takes at most one key or button, applies it to text and redraws the
// line. Callers repeat it until ButtonResult is not 0: 2 for Enter, 4 for Esc or a redraw request,
// otherwise the mouse button state. The key taken stays in CursorKeyCode and ExtendedKeyFlag.
void EditPromptLine(std::string& text, bool takesText) {
  ButtonResult = 0;
  CursorKeyCode = 255;
  ExtendedKeyFlag = 0;
  if (int(text.size()) > PromptWidth) text.resize(size_t(std::max<int>(PromptWidth, 0)));
  // The caller may have changed the text since the last step, and the position is used as an index
  // below.
  PromptPosition = int16_t(std::clamp<int>(PromptPosition, 1, int(text.size()) + 1));
  uint8_t key = 255;
  bool extended = false;

  // With text on the line the step blocks here until something happens. An empty line goes through
  // the cursor poll instead, so the graphic cursor stays in use until typing starts.
  if (!text.empty()) {
    // Wait with a blinking caret for a button or a key.
    for (;;) {
      PollMouseButtons();
      HandOverMenuPress();
      if (RedrawRequested()) {
        ButtonResult = 4;
        break;
      }
      if (MouseButtonState != 0) {
        ButtonResult = MouseButtonState;
        break;
      }
      const bool keyWaits = PollKeyPressed();
      // A waiting key goes first; closing ends the prompt only when the keyboard has nothing left.
      if (!keyWaits && CloseRequested) {
        ButtonResult = 4;
        break;
      }
      if (keyWaits) {
        key = ReadNextKey();
        // A 0 byte announces an extended key, whose scan code follows.
        if (key == 0) {
          extended = true;
          key = ReadNextKey();
          // Maps the scan code to the value the cursor poll reports, so one case below serves both
          // ways of input.
          if (key == 19) key = kAltR;  // the DOS Alt scan code of R
        }
        break;
      }
      // The caret stays on for 50 timer units and off for 15.
      if (CheckTimerElapsed(PromptCaretStamp, PromptCaretShown ? 50 : 15)) ShowPromptCaret(!PromptCaretShown);
      WaitForWindowMessage();
    }
  } else {
    // Set only around this poll, so that other users of the cursor poll are not affected.
    CursorLeavesPlainKeys = takesText;
    PollGraphicCursor();
    CursorLeavesPlainKeys = false;
    if (ButtonResult == 0 && MouseButtonState != 0) {
      ButtonResult = MouseButtonState;
      TakeClickPosition();
    }
    if (RedrawRequested()) ButtonResult = 4;
    key = CursorKeyCode;
    extended = ExtendedKeyFlag != 0;
    // Fetches the printable key that the poll left in the buffer; control codes below 32 stay
    // there.
    if (takesText && key == 255 && !extended && KeyCount > 0 && KeyBuffer[0] >= 32) key = ReadNextKey();
  }
  CursorKeyCode = key;
  ExtendedKeyFlag = extended ? 1 : 0;

  // A mouse press alone brings key 255 and skips the editing.
  if (key != 255 || extended) {
    if (extended) {
      switch (key) {
        case kScanHome: PromptPosition = 1; break;
        case kScanEnd: PromptPosition = int16_t(text.size() + 1); break;
        case kScanLeft:
          if (PromptPosition > 1) --PromptPosition;
          break;
        case kScanRight:
          if (PromptPosition <= int(text.size())) ++PromptPosition;
          break;
        case kScanDel:
          if (PromptPosition <= int(text.size())) text.erase(size_t(PromptPosition - 1), 1);
          break;
        case kAltR: {
          std::string result;
          RunCalculator(result);
          // An empty calculator result leaves the typed text as it was; any other replaces the
          // whole line.
          if (!result.empty()) {
            if (int(result.size()) > PromptWidth) result.resize(size_t(PromptWidth));
            text = result;
            PromptPosition = int16_t(text.size() + 1);
          }
          break;
        }
        default: break;
      }
    } else if (key == 13) {
      ButtonResult = 2;
    } else if (key == 27) {
      ButtonResult = 4;
    } else if (key == 25) {
      text.clear();
      PromptPosition = 1;
    } else if (key == 8) {
      if (PromptPosition > 1) {
        // Removes the character left of the caret: "123" with position 3 becomes "13" with
        // position 2.
        text.erase(size_t(PromptPosition - 2), 1);
        --PromptPosition;
      }
    } else if (key >= 32 && ButtonResult == 0) {
      if (int(text.size()) < PromptWidth) {
        text.insert(text.begin() + (PromptPosition - 1), char(key));
        ++PromptPosition;
      }
    }
  }
  DrawPromptText(text);
}

void EditPointPromptLine(std::string& text, bool takesText) {
  // The guard object lives for this single step, so it is gone before the caller acts on the
  // result.
  const TPointWait pointWait;
  EditPromptLine(text, takesText);
}

uint8_t PromptStepButtons(std::string& text, bool pointWait) {
  if (pointWait) EditPointPromptLine(text);
  else EditPromptLine(text);
  // With an empty line EditPromptLine does not look at CloseRequested, so closing the window
  // becomes a cancel here.
  if (CloseRequested && ButtonResult == 0) ButtonResult = 4;
  return ButtonResult;
}

bool PointPromptAnswered(std::string& text) { return PromptStepButtons(text, true) != 0; }

void PollPointWaitCursor() {
  const TPointWait pointWait;
  PollGraphicCursor();
}

void WaitForInputEvent() {
  // The press that started the command must end first, or it would count as the awaited input.
  WaitForMouseRelease();
  for (;;) {
    ButtonResult = 0;
    PollPointWaitCursor();
    if (ButtonResult == 0) ButtonResult = MouseButtonState;
    if (ButtonResult != 0) return;
  }
}

// Fills the slots x1, y1, x2 and so on from up to six expressions in text: "12.5 30" gives point
// (12.5, 30) and count 2. An expression that cannot be read puts 0 in its slot. The count is the
// slot of the last expression read, or 0 if that one failed.
int ParseCoordinateList(const std::string& text, TCoordinateList& list, int expected, int& count) {
  list = TCoordinateList{};
  count = 0;
  size_t i = 0;
  for (int slot = 1; slot <= 6; ++slot) {
    while (i < text.size() && !IsCoordinateChar(text[i])) ++i;
    if (i >= text.size()) break;
    std::string run;
    while (i < text.size() && IsCoordinateChar(text[i])) run += text[i++];
    int16_t code = 0;
    const float value = ParseNumberExpression(run, code);
    const bool good = code == 0 && std::isfinite(value);
    TPointRecord& p = list.points[(slot - 1) / 2];
    if (slot % 2) p.x = good ? value : 0.0f;
    else p.y = good ? value : 0.0f;
    count = good ? slot : 0;
  }
  list.points[0].type = uint8_t(count);
  // The question only offers help; the count is returned unchanged either way. An expected value
  // of 0 turns the question off.
  if (count > 0 && expected > 0 && count != expected) {
    uint8_t answer = 0;
    AskYesNoTwoLines(GetMessageText(1610, -39), GetMessageText(1865, -39), answer);
    if (answer) {
      // The help topic is passed in CommandWord, so the running command's value is put back
      // afterwards.
      const TCommandCode saved = CommandWord;
      CommandWord = kHelpTopicCoordinates;
      if (HelpHook) HelpHook();
      CommandWord = saved;
    }
  }
  return count;
}

namespace {

// Puts the point typed on the prompt line into point, or the cursor's when
// none was typed or the prompt ended with button 4; returns the button result.
uint8_t TakeEnteredPoint(const std::string& text, TPointRecord& point) {
  // Saved first, because parsing can open a question and help before the result is returned.
  const uint8_t buttons = ButtonResult;
  TCoordinateList list;
  int count = 0;
  if (buttons != 4 && !text.empty()) ParseCoordinateList(text, list, 2, count);
  // Only exactly two numbers make a point; "12 30 5" gives count 3 and the cursor's point is used.
  if (count == 2) {
    point.x = list.points[0].x;
    point.y = list.points[0].y;
  } else {
    point.x = CursorPoint.x;
    point.y = CursorPoint.y;
  }
  return buttons;
}

// Shows the prompt and runs its loop (RunPromptLoop) from an empty line: a
// press or a key left from before is not taken. The line as it ended.
std::string RunPointPrompt(const std::string& prompt, bool watchMenu, bool separators, bool& leftForMenu,
                           uint8_t& separator) {
  ShowInputPrompt(prompt);
  WaitForMouseRelease();
  ClearKeyBuffer();
  std::string text;
  RunPromptLoop(text, watchMenu, separators, leftForMenu, separator);
  return text;
}

}  // namespace

// On entry, type 255 lets the prompt end when the cursor moves over the menu. On return, type is
// 255 for that case with x and y unchanged, 0 for cancelled and 10 for a point.
void PromptPoint(const std::string& prompt, TPointRecord& point) {
  const bool watchMenu = point.type == 255;
  if (!watchMenu) point.type = 0;
  bool leftForMenu = false;
  uint8_t separator = 0;
  const std::string text = RunPointPrompt(prompt, watchMenu, false, leftForMenu, separator);
  if (leftForMenu) {
    point.type = 255;
  } else {
    const uint8_t buttons = TakeEnteredPoint(text, point);
    point.type = buttons == 4 ? 0 : 10;
  }
  PromptActive = 0;
  DrawPanelBackground();
}

void PromptPointOrSeparator(const std::string& prompt, TPointRecord& point) {
  point.type = 0;
  bool leftForMenu = false;
  uint8_t separator = 0;
  const std::string text = RunPointPrompt(prompt, false, true, leftForMenu, separator);
  // A separator takes the cursor's point and ignores typed text. Key codes 59, 61 and 62 give
  // types 8, 10 and 11; without one, type is the button result, with 4 turned into 0.
  if (separator != 0) {
    point.x = CursorPoint.x;
    point.y = CursorPoint.y;
    point.type = separator == 59 ? 8 : (separator == 61 ? 10 : 11);
  } else {
    const uint8_t buttons = TakeEnteredPoint(text, point);
    point.type = buttons == 4 ? 0 : buttons;
  }
  PromptActive = 0;
  DrawPanelBackground();
}

// Asks for two corners, by dragging or by two separate entries. With result 1 the corners are
// sorted, minimum first, and the frame is left on the screen; XorWorldRectangle with the same
// corners removes it.
void PromptRectangle(TPointRecord (&rectangle)[2], uint8_t& result) {
  result = 0;
  TPointRecord first{0, 0.0f, 0.0f};
  PromptPoint(GetMessageText(6, -39), first);
  if (first.type == 0) return;
  rectangle[0] = TPointRecord{0, first.x, first.y};
  rectangle[1] = rectangle[0];
  DelayMs(20);
  // Puts the first frame on the screen; each later change erases the old frame before drawing the
  // new one.
  XorWorldRectangle(rectangle[0], rectangle[1]);

  PollMouseButtons();
  bool cancelled = false;
  bool taken = false;
  if (MouseButtonState == 2) {
    // A held left button: a drag once it has been held long enough and moved far enough.
    const uint32_t start = GetTickMs();
    const int16_t sx = MouseX, sy = MouseY;
    bool dragging = false;
    for (;;) {
      PollMouseButtons();
      if (MouseButtonState != 2) break;
      // Both limits must be passed, so a click with a slight shake of the hand still counts as a
      // click and leads to the second prompt.
      if (!dragging && GetTickMs() - start > 200 && (std::abs(MouseX - sx) > 6 || std::abs(MouseY - sy) >= 7))
        dragging = true;
      if (dragging) {
        ButtonResult = 0;
        PollPointWaitCursor();
        // Redrawn only when the point has changed, which avoids flicker.
        if (CursorPoint.x != rectangle[1].x || CursorPoint.y != rectangle[1].y) {
          XorWorldRectangle(rectangle[0], rectangle[1]);
          rectangle[1].x = CursorPoint.x;
          rectangle[1].y = CursorPoint.y;
          XorWorldRectangle(rectangle[0], rectangle[1]);
        }
      }
      if (CloseRequested) break;
      WaitForWindowMessage();
    }
    taken = dragging && !CloseRequested;
    cancelled = CloseRequested;
  }
  if (!taken && !cancelled) {
    // Released at once: the second corner is typed or clicked.
    ShowInputPrompt(GetMessageText(7, -39));
    WaitForMouseRelease();
    std::string text;
    for (;;) {
      EditPointPromptLine(text);
      // The frame follows the cursor only while nothing is typed; typed coordinates hold it still.
      if (text.empty() && (CursorPoint.x != rectangle[1].x || CursorPoint.y != rectangle[1].y)) {
        XorWorldRectangle(rectangle[0], rectangle[1]);
        rectangle[1].x = CursorPoint.x;
        rectangle[1].y = CursorPoint.y;
        XorWorldRectangle(rectangle[0], rectangle[1]);
      }
      if (ButtonResult != 0) break;
    }
    // Another button result leaves taken false, so the rectangle is given up.
    if (ButtonResult == 2) {
      TCoordinateList list;
      int count = 0;
      if (!text.empty()) ParseCoordinateList(text, list, 2, count);
      XorWorldRectangle(rectangle[0], rectangle[1]);
      if (count == 2) {
        rectangle[1].x = list.points[0].x;
        rectangle[1].y = list.points[0].y;
      } else {
        rectangle[1].x = CursorPoint.x;
        rectangle[1].y = CursorPoint.y;
      }
      XorWorldRectangle(rectangle[0], rectangle[1]);
      taken = true;
    }
    PromptActive = 0;
    DrawPanelBackground();
  }
  // Removes the working frame on both the taken and the cancelled path, before the corners are
  // sorted.
  XorWorldRectangle(rectangle[0], rectangle[1]);
  WaitForMouseRelease();
  if (!taken) return;
  const float ax = rectangle[0].x, ay = rectangle[0].y, bx = rectangle[1].x, by = rectangle[1].y;
  const float x1 = std::min(ax, bx), x2 = std::max(ax, bx);
  const float y1 = std::min(ay, by), y2 = std::max(ay, by);
  rectangle[0] = TPointRecord{0, x1, y1};
  rectangle[1] = TPointRecord{0, x2, y2};
  // A rectangle thinner than 0.001 in either direction returns result 0 with no frame on the
  // screen, though the corners have been overwritten.
  if (x2 - x1 < 0.001f || y2 - y1 < 0.001f) return;
  result = 1;
  XorWorldRectangle(rectangle[0], rectangle[1]);
}
