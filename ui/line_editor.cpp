// The line editor over character cells.
#include "ui/line_editor.h"

#include <algorithm>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "ui/calculator.h"
#include "view/character_cells.h"

// Edits one text in a field of character cells and reports by a code how the edit ended.
// EditTextFieldAt runs the loop: it looks at the mouse and the window first, then takes one key,
// hides the caret, lets the code for characters, extended keys or control keys change text,
// position and exit code, and redraws the field. A code other than 0 ends the loop. The caret is
// an xor drawing whose state lies in TField, so it has to be removed where it was drawn. The form
// functions share the editor's table of exit keys.
bool LineEditEndedByTab = false;

namespace {

constexpr int kCell = 8;
constexpr int kRowHeight = 16;

// Alt+E and Alt+R as extended keys (the code after the 0 prefix).
constexpr uint8_t kScanAltE = 18, kScanAltR = 19;

// Alt keys that insert a symbol character in free-text mode.
struct TSymbolKey {
  uint8_t scan;
  uint8_t symbol;
};
// Several symbols are control codes when typed directly: 8 is Backspace, 25 Ctrl+Y, 27 Esc.
// Inserted from this table they go straight into the text and never reach HandleControlEditKey.
constexpr TSymbolKey kSymbolKeys[] = {{25, 4},  {44, 8},  {49, 15}, {31, 19}, {22, 22}, {34, 24}, {37, 25},
                                      {45, 26}, {21, 27}, {47, 29}, {35, 30}, {20, 31}, {33, 219}};

struct TField {
  int column, row, width, mode;
  int background, textColor;
  // Has to match the screen: XorCaret draws and removes with the same strokes, so a wrong value
  // would leave a caret behind.
  bool caretShown = false;
  uint8_t caretStamp = 0;
};

// The exit code of the keys every editor shares; 0 when the key is not one.
uint8_t ExitCodeOfExtendedKey(uint8_t scan) {
  // F1 gives 8 and F8 gives 15, which needs the eight scan codes to be consecutive. F9 is absent
  // because the callers use it for help.
  if (scan >= kScanF1 && scan <= kScanF8) return uint8_t(8 + scan - kScanF1);
  switch (scan) {
    case kScanF10: return 17;
    case kScanUp: return 4;
    case kScanDown: return 5;
    case kScanPgDn: return 6;
    case kScanPgUp: return 7;
    default: return 0;
  }
}

void CallHelpHook() {
  if (HelpHook) HelpHook();
}

uint8_t UpperCaseKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
  if (c == 129) return 154;  // ü
  if (c == 132) return 142;  // ä
  if (c == 148) return 153;  // ö
  return c;
}

void FillBox(int x1, int y1, int x2, int y2, int color) {
  if (color == 260) {
    FillColorRect(x1, y1, x2, y2, plat::Rgb(192, 192, 192));  // drawn silver, as the cell buttons draw it
  } else {
    SetFillBrush(0, color);
    FillScreenRect(x1, y1, x2, y2);
  }
}

void DrawField(const TField& f, const std::string& text) {
  if (CursorShown) EraseMouseCursor();
  // Column 2, width 3 and row 1 fill x 16 to 39 and y 20 to 31.
  FillBox(kCell * f.column, kRowHeight * f.row + 4, kCell * (f.column + f.width) - 1, kRowHeight * f.row + 15,
          f.background);
  // Only the drawn copy is masked, one star per character; text keeps the real characters.
  const std::string shown = f.mode == 6 ? std::string(text.size(), '*') : text;
  DrawCellButton(f.column, f.row, shown, false, int16_t(f.textColor), int16_t(f.background));
  SetRopCopy();
}

// The caret: a double vertical xor line; drawing it twice removes it.
void XorCaret(const TField& f, int position) {
  // Position 1 lies one pixel inside the field: column 10 gives x = 81. In a full field of width 5
  // the caret at position 6 would start at 121 and is moved to 119, the last pixel column of the
  // box.
  int x = kCell * (f.column + position) - 7;
  if (position > f.width) x -= 2;
  const int y1 = kRowHeight * f.row + 5, y2 = kRowHeight * f.row + 15;
  SetDrawColorAndMode(7, 261);
  DrawScreenLine(x, y1, x, y2 + 1);
  DrawScreenLine(x + 1, y1, x + 1, y2 + 1);
  SetRopCopy();
}

void ShowCaret(TField& f, int position) {
  if (!f.caretShown) XorCaret(f, position);
  f.caretShown = true;
}

// position has to be the one the caret was shown at, so this runs before a key moves it.
void HideCaret(TField& f, int position) {
  if (f.caretShown) XorCaret(f, position);
  f.caretShown = false;
}

bool IsNumberStartKey(uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// An extended key (after the 0): caret moves, the keys that end the edit
// with a code of their own, help, the calculator and the symbol keys.
void HandleExtendedEditKey(int mode, int width, std::string& text, int& position, uint8_t& exitCode) {
  // The scan code is the second half of an extended key. It is taken even when nothing uses it, or
  // the loop would read it as a key of its own.
  const uint8_t scan = ReadNextKey();
  const bool ctrl = !IsCtrlKeyUp();
  switch (scan) {
    case kScanHome: position = 1; break;
    case kScanEnd: position = int(text.size()) + 1; break;
    case kScanLeft:
      // Ctrl goes before the mode: Ctrl+Left ends with 122 even in mode 3, where the plain arrow
      // ends with 45 and does not move the caret.
      if (ctrl) exitCode = 122;
      else if (mode == 3) exitCode = 45;
      else if (position > 1) --position;
      break;
    case kScanRight:
      if (ctrl) exitCode = 121;
      else if (mode == 3) exitCode = 46;
      else if (position <= int(text.size())) ++position;
      break;
    case kScanDel:
      if (mode == 3 || mode == 4) exitCode = 47;
      else if (position <= int(text.size())) text.erase(size_t(position - 1), 1);
      break;
    case 115: exitCode = 122; break;  // Ctrl+Left as a key of its own
    case 116: exitCode = 121; break;  // Ctrl+Right
    case kScanF9: CallHelpHook(); break;
    case 254: exitCode = 123; break;
    case 255: exitCode = 124; break;
    case kScanAltE: exitCode = 44; break;
    case kScanAltR:
      if (mode >= 2) {
        std::string result;
        RunCalculator(result);
        // An empty result leaves the old text; a longer one is cut to the field width.
        if (!result.empty()) {
          if (int(result.size()) > width) result.resize(size_t(width));
          text = result;
          position = int(text.size()) + 1;
        }
      }
      break;
    default: {
      const uint8_t code = ExitCodeOfExtendedKey(scan);
      if (code != 0) {
        exitCode = code;
      } else if (mode == 0) {
        // A full field ignores the symbol key, without the beep that typing gives.
        for (const TSymbolKey& s : kSymbolKeys)
          if (s.scan == scan && int(text.size()) < width) {
            text.insert(text.begin() + (position - 1), char(s.symbol));
            ++position;
          }
      }
      break;
    }
  }
}

// A control character: Backspace, Tab, Enter, Esc and the Ctrl keys that end
// the edit with a code of their own.
void HandleControlEditKey(uint8_t key, int mode, std::string& text, int& position, uint8_t& exitCode) {
  switch (key) {
    case 8:  // Backspace
      if (position > 1) {
        // position is 1-based and the caret stands before index position - 1, so the character to
        // its left has index position - 2.
        text.erase(size_t(position - 2), 1);
        --position;
      }
      break;
    case 9:
      LineEditEndedByTab = true;
      exitCode = 2;
      break;
    case 13: exitCode = 2; break;
    case 27: exitCode = 3; break;
    case 25:  // Ctrl+Y
      // Clears the text in every mode, but ends the edit only in mode 0.
      text.clear();
      position = 1;
      if (mode == 0) exitCode = 18;
      break;
    case 11:  // Ctrl+K and a letter
      if (mode == 0) {
        // Ctrl+K followed by c, C or Ctrl+C gives 'C' and exit code 21; a digit as the second key
        // is used up without effect.
        uint8_t letter = UpperCaseKey(ReadNextKey());
        if (letter >= 1 && letter <= 26) letter = uint8_t('A' + letter - 1);  // Ctrl still held
        if (letter >= 'A' && letter <= 'Z') exitCode = uint8_t(19 + letter - 'A');
      }
      break;
    case 2:  // Ctrl+B
      // Hands the caret position to the caller inside the code: position 1 gives 156, position 10
      // gives 165.
      if (mode == 0) exitCode = uint8_t(155 + position);
      break;
    case 12:  // Ctrl+L
      if (mode == 0) exitCode = 125;
      break;
    case 5:  // Ctrl+E
      if (mode == 0) exitCode = 126;
      break;
    case 19:  // Ctrl+S
      if (mode == 0) exitCode = 127;
      break;
    default: break;
  }
}

}  // namespace

bool CheckTimerElapsed(uint8_t& stamp, int n) {
  uint16_t now = 0;
  GetTimeHundredths(now);
  const int current = now % 100;
  // Bridges the turn of the second: stamp 90 and current 20 give 30. Whole seconds are lost, so n
  // has to stay below 100.
  const int passed = (current - stamp % 100 + 100) % 100;
  // The stamp stays as it was, so the time adds up over repeated calls.
  if (passed < n) return false;
  stamp = uint8_t(current);
  return true;
}

void MapExtendedKeyToExitCode(uint8_t& exitCode) {
  const uint8_t scan = ReadNextKey();
  if (scan == kScanF9) {
    CallHelpHook();
    return;
  }
  const uint8_t code = ExitCodeOfExtendedKey(scan);
  if (code != 0) exitCode = code;
}

void ReadFormExitKey(uint8_t& exitCode, uint8_t enterCode) {
  // Without a waiting key exitCode stays unchanged, so the caller has to loop.
  if (!PollKeyPressed()) {
    WaitForWindowMessage();
    return;
  }
  switch (ReadNextKey()) {
    case 0: MapExtendedKeyToExitCode(exitCode); break;
    case 13: exitCode = enterCode; break;
    case 27: exitCode = 3; break;
    default: break;
  }
}

void EditTextField(int column, int row, int width, int mode, std::string& text, int background, int textColor,
                   uint8_t& exitCode) {
  int position = int(text.size()) + 1;
  EditTextFieldAt(column, row, width, mode, text, background, textColor, exitCode, position);
}

void EditTextFieldAt(int column, int row, int width, int mode, std::string& text, int background, int textColor,
                     uint8_t& exitCode, int& position) {
  exitCode = 0;
  LineEditEndedByTab = false;
  if (width < 1) width = 1;
  // The handlers index the text with position - 1 and rely on this range. A text longer than width
  // is not cut here.
  position = std::clamp(position, 1, int(text.size()) + 1);
  TField f{column, row, width, mode, background, textColor};
  // A button still held from the click that opened the field would end the edit in the first pass
  // of the loop.
  WaitForMouseRelease();
  DrawField(f, text);
  ShowCaret(f, position);
  // With n = 0 the test always passes and just stores the current time, so the first blink is
  // counted from here.
  CheckTimerElapsed(f.caretStamp, 0);
  bool firstKey = true;

  auto insert = [&](uint8_t c) {
    if (int(text.size()) < width) {
      text.insert(text.begin() + (position - 1), char(c));
      ++position;
    } else {
      BeepSignal(0);
    }
  };

  while (exitCode == 0) {
    // Mouse and redraw come before the keyboard, so a click ends the edit even while keys are
    // waiting.
    PollMouseButtons();
    if (RedrawRequested()) {
      exitCode = 3;
      break;
    }
    const uint8_t buttons = GetMouseButtonState();
    if (buttons == 2) {
      exitCode = 2;
      break;
    }
    if (buttons >= 4) {
      exitCode = 3;
      break;
    }
    if (buttons == 1) {
      exitCode = 9;
      break;
    }
    if (!PollKeyPressed()) {
      // Closing the window ends the edit like Esc, once the waiting keys are used up.
      if (CloseRequested) {
        exitCode = 3;
        break;
      }
      // The caret stays on for at least 50 hundredths of a second and off for at least 15.
      if (CheckTimerElapsed(f.caretStamp, f.caretShown ? 50 : 15)) {
        if (f.caretShown) HideCaret(f, position);
        else ShowCaret(f, position);
      }
      WaitForWindowMessage();
      continue;
    }

    uint8_t key = ReadNextKey();
    // Codes below 32 pass unchanged, so the prefix 0 and the control keys still reach their
    // handlers.
    if (mode == 1 || mode == 6) key = UpperCaseKey(key);
    if (mode >= 2 && mode <= 4 && key == ',') key = '.';
    const bool first = firstKey;
    // Any key uses this up: after an arrow key a digit is inserted instead of replacing the text.
    firstKey = false;
    HideCaret(f, position);

    if (key >= 32) {
      // In mode 2 with "12.5" in the field, a first key 7 leaves "7" with the caret at 2, while a
      // letter is inserted at the caret. In a field of width 1 each character replaces the old
      // one. Letters are not refused in the number modes, so the caller has to check the value.
      if (width == 1 || (first && mode >= 2 && IsNumberStartKey(key))) {
        text.assign(1, char(key));
        position = 2;
      } else {
        insert(key);
      }
    } else if (key == 0) {
      HandleExtendedEditKey(mode, width, text, position, exitCode);
    } else {
      HandleControlEditKey(key, mode, text, position, exitCode);
    }
    DrawField(f, text);
    ShowCaret(f, position);
  }

  // A click or a redraw request can leave the loop with the caret on; it has to come off before
  // the final drawing.
  HideCaret(f, position);
  DrawField(f, text);
}
