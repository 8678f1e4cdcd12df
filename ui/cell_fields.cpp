// Cell fields: number fields on the line editor, the prompt-line values, the
// character and yes/no choice fields and the step sizes.
#include "ui/cell_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/geometry_tolerances.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"

namespace {

constexpr int kNumberMode = 2;           // line editor mode for numbers

// The lower limit is applied last, so it wins if min is greater than max. A NaN passes through
// unchanged because both comparisons are false, so callers have to keep it out beforehand.
double ClampTo(double v, double min, double max) {
  if (v > max) v = max;
  if (v < min) v = min;
  return v;
}

// What a number field needs besides its place: how its value is written and read.
struct TNumberCell {
  int column = 0, row = 0, width = 8;
  double min = 0, max = 0;
  int decimals = 0;       // real fields
  bool isReal = true;
  bool clampEntry = false;  // out-of-range entries clamped instead of asked again
  int16_t background = kFieldEditBackground;
  int16_t textColor = kFieldEditText;
};

// The result is both what the line editor starts from and what is drawn at rest, so the two look
// alike. For a real field with up to seven decimals the text is cut to 8 characters, not rounded
// again: 12345.678 with three decimals becomes 12345.67. Whole numbers are rounded first and
// right-aligned in the width of the cell.
std::string FormatCellValue(const TNumberCell& cell, double value) {
  if (cell.isReal) {
    std::string text = FormatRealText(8, cell.decimals, float(value));
    if (text.size() > 10) text.resize(10);
    return text;
  }
  std::string text = FormatLongText(int32_t(std::lround(value)), cell.width);
  if (text.size() > 10) text.resize(10);
  return text;
}

// True when the text is a number (a finite one for reals).
bool ReadCellValue(const TNumberCell& cell, const std::string& text, double& value) {
  int16_t code = 0;
  if (cell.isReal) {
    // Both tests are needed: code rejects text that cannot be read, and isfinite rejects infinity
    // and NaN. ClampTo could not repair a NaN later. On failure the caller's value is left
    // untouched.
    const float v = ParseNumberExpression(text, code);
    if (code != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
  }
  const int32_t n = ParseIntegerValue(text, code);
  if (code != 0) return false;
  value = n;
  return true;
}

// The edit loop every number field shares. value holds the field's value
// and receives the result (always within the limits).
void EditNumberCell(const TNumberCell& cell, double& value, uint8_t& exitCode) {
  // Kept from before the first clamp, for Esc on unreadable text. The clamp after the loop still
  // applies to it, so a value that came in outside the limits does not leave that way.
  const double entered = value;
  exitCode = 0;
  for (;;) {
    value = ClampTo(value, cell.min, cell.max);
    // The result is read back from this text, not taken from the number behind it: 1.23456 shown
    // with two decimals comes back as 1.23 even if nothing is typed. The text is rebuilt in each
    // round, so after unreadable input the field offers the last number again.
    std::string text = FormatCellValue(cell, value);
    EditTextField(cell.column, cell.row, cell.width, kNumberMode, text, cell.background, cell.textColor, exitCode);
    double typed = 0;
    if (!ReadCellValue(cell, text, typed)) {
      // Esc (or a redraw request) always leaves, with the value the field had.
      if (exitCode == 3) {
        value = entered;
        break;
      }
      continue;
    }
    // At a limit within a float's step: 0.01 typed meets a minimum of 0.01
    // whether the limit was kept as a float or in double.
    if (IsBelowLimit(typed, cell.min) || IsAboveLimit(typed, cell.max)) {
      // The typed number goes into value so that the next round clamps it and offers the nearest
      // limit: with limits 0 to 50, typing 70 gives the signal and shows 50. Esc leaves without
      // the signal, clampEntry leaves after it, and both rely on the clamp below the loop.
      value = typed;
      if (exitCode == 3) break;
      BeepSignal();
      if (cell.clampEntry) break;
      continue;
    }
    value = typed;
    break;
  }
  value = ClampTo(value, cell.min, cell.max);
  DrawPlainCellButton(cell.column, cell.row, FormatCellValue(cell, value), kFieldRestText, kFieldRestBox);
}

// Common path of the three real fields, which differ in the number of decimals and in clampEntry.
// It works on a double copy and writes value once, after the edit loop has ended.
void EditRealCell(float& value, int column, int row, float max, float min, int decimals, bool clampEntry,
                  uint8_t& exitCode) {
  // The limits get the same rounding as the display. With two decimals a maximum of 12.3456 is
  // shown as 12.35, and without this step typing that 12.35 could be refused as too large.
  RoundToDecimals(min, decimals);
  RoundToDecimals(max, decimals);
  TNumberCell cell;
  cell.column = column;
  cell.row = row;
  cell.min = min;
  cell.max = max;
  cell.decimals = decimals;
  cell.clampEntry = clampEntry;
  // A value that is not finite starts the edit as 0, since EditNumberCell passes its start value
  // to ClampTo, which lets NaN through.
  double v = std::isfinite(value) ? value : 0.0;
  EditNumberCell(cell, v, exitCode);
  value = float(v);
}

// Shared by both choice fields: highlighted while the key loop runs, plain once it has ended. The
// raster operation is set back to copy after the highlighted form, before anything else is drawn.
void DrawChoiceText(int column, int row, const std::string& text, bool highlighted) {
  if (highlighted) {
    DrawCellButton(column, row, text, false, kFieldEditText, kFieldEditBackground);
    SetRopCopy();
  } else {
    DrawPlainCellButton(column, row, text, kFieldRestText, kFieldRestBox);
  }
}

}  // namespace

// The callers loop while exitCode is 0, so they must clear it before the first call. A return of 0
// with exitCode still 0 just means that nothing happened yet and the caller should ask again.
uint8_t PollChoiceKey(uint8_t& exitCode, bool upper) {
  PollMouseButtons();
  if (RedrawRequested() || CloseRequested) {
    exitCode = 3;
    return 0;
  }
  // The order of the tests matters: a redraw or close request comes first, then the mouse, then
  // the keyboard. A button therefore ends the field even if keys are waiting. Every button state
  // other than left (2), middle (1) or none counts as Esc.
  switch (GetMouseButtonState()) {
    case 0: break;
    case 2: exitCode = 2; return 0;
    case 1: exitCode = 9; return 0;
    default: exitCode = 3; return 0;
  }
  if (!PollKeyPressed()) {
    // Sleeps until the window gets a message, so the callers' loops do not spin while the user is
    // idle.
    WaitForWindowMessage();
    return 0;
  }
  uint8_t key = ReadNextKey();
  switch (key) {
    case 0: MapExtendedKeyToExitCode(exitCode); return 0;
    case 9: exitCode = 5; return 0;
    case 13: exitCode = 2; return 0;
    case 27: exitCode = 3; return 0;
    default: break;
  }
  if (upper && key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
  return key;
}


// --- number fields ----------------------------------------------------------------------------

void EditRealField(float& value, int column, int row, float max, float min, int decimals, uint8_t& exitCode) {
  EditRealCell(value, column, row, max, min, decimals, false, exitCode);
}

void EditRealFieldThreeDecimals(float& value, int column, int row, float max, float min, uint8_t& exitCode) {
  EditRealCell(value, column, row, max, min, 3, false, exitCode);
}

void EditRealFieldClamped(float& value, int column, int row, float max, float min, int decimals,
                          uint8_t& exitCode) {
  EditRealCell(value, column, row, max, min, decimals, true, exitCode);
}

// A double holds every 32-bit integer exactly, so the shared loop can work in double without
// losing digits. The cast back cannot overflow, because EditNumberCell returns a value within the
// 32-bit limits.
void EditLongField(int32_t& value, int32_t max, int32_t min, int column, int row, uint8_t& exitCode) {
  TNumberCell cell;
  cell.column = column;
  cell.row = row;
  cell.min = min;
  cell.max = max;
  cell.isReal = false;
  double v = value;
  EditNumberCell(cell, v, exitCode);
  value = int32_t(std::lround(v));
}

void EditIntegerField(int16_t& value, int16_t max, int16_t min, int width, int column, int row,
                      uint8_t& exitCode) {
  TNumberCell cell;
  cell.column = column;
  cell.row = row;
  // The dialogs show a whole number as FormatCellNumber does, right-aligned
  // in 8 cells; a narrower field would leave that text beside its own
  // ("-1 -1"), so the field takes at least those cells.
  cell.width = std::max(width, kNumberCellWidth);
  cell.min = min;
  cell.max = max;
  cell.isReal = false;
  double v = value;
  EditNumberCell(cell, v, exitCode);
  // Fits into 16 bits because the limits are 16-bit values and EditNumberCell clamps to them last.
  value = int16_t(std::lround(v));
}

// --- prompt line ---------------------------------------------------------------------------

bool PromptRealValue(const std::string& prompt, float& value, int decimals, float max, float min) {
  ShowInputPrompt(prompt);
  WaitForMouseRelease();
  ClearKeyBuffer();
  uint8_t exitCode = 0;
  EditRealField(value, PromptInputColumn, kPromptRow, max, min, decimals, exitCode);
  DrawPanelBackground();
  return exitCode != 3;
}

void PromptIntegerValue(const std::string& prompt, int16_t& value, int16_t max, int16_t min, uint8_t& exitCode) {
  ShowInputPrompt(prompt);
  WaitForMouseRelease();
  ClearKeyBuffer();
  const int16_t entered = value;
  TNumberCell cell;
  cell.column = PromptInputColumn;
  cell.row = kPromptRow;
  cell.isReal = false;
  exitCode = 0;
  for (;;) {
    // Unlike EditNumberCell, this shows the value as it came in, without clamping it first. After
    // a refused entry value has not been touched, so the old number appears again, not the nearest
    // limit.
    std::string text = FormatIntegerText(value, 8);
    EditTextField(cell.column, cell.row, 8, kNumberMode, text, 261, 274, exitCode);
    if (exitCode == 3) {
      value = entered;
      break;
    }
    double typed = 0;
    if (!ReadCellValue(cell, text, typed)) continue;
    if (exitCode == 2 && (typed < min || typed > max)) {
      BeepSignal();
      continue;
    }
    // Clamped while still a double, before the cast: 70000 typed with a maximum of 32767 and left
    // with Down is stored as 32767 and does not wrap around.
    value = int16_t(ClampTo(typed, min, max));
    break;
  }
  DrawPanelBackground();
}

// --- choice fields ----------------------------------------------------------------------------

void EditCharFromSetField(char& value, const std::string& allowed, int column, int row, uint8_t& exitCode) {
  exitCode = 0;
  DrawChoiceText(column, row, std::string(1, value), true);
  // PollChoiceKey takes a pressed button as an exit, so the click that led into the field has to
  // be released before the loop starts.
  WaitForMouseRelease();
  while (exitCode == 0) {
    const uint8_t key = PollChoiceKey(exitCode, false);
    if (key == 0) continue;
    // The character is looked up as typed before its capital is tried, so a set holding both 'a'
    // and 'A' keeps them apart. An accepted character ends the field with code 2; other characters
    // are ignored.
    if (allowed.find(char(key)) != std::string::npos) {
      value = char(key);
      exitCode = 2;
    } else {
      uint8_t upper = key;
      if (upper >= 'a' && upper <= 'z') upper = uint8_t(upper - 'a' + 'A');
      if (allowed.find(char(upper)) != std::string::npos) {
        value = char(upper);
        exitCode = 2;
      }
    }
  }
  DrawChoiceText(column, row, std::string(1, value), false);
}

void EditYesNoField(char& value, const TChoicePair* pairs, int pairCount, int column, int row, uint8_t& exitCode) {
  if (pairCount > kChoicePairsMax) pairCount = kChoicePairsMax;
  if (pairCount < 0 || pairs == nullptr) pairCount = 0;
  // Starts at 1 so that a blank value still covers one cell when no pair has any text.
  size_t longest = 1;
  for (int i = 0; i < pairCount; ++i) longest = std::max(longest, pairs[i].text.size());
  // The text of the value, padded so that a shorter text covers a longer one.
  auto textOf = [&](char v, bool& found) {
    found = true;
    // The blank is settled before the pairs are searched, so an unused pair with the key ' ' is
    // never matched. If two pairs share a key, the first one counts.
    if (v == ' ') return std::string(longest, ' ');
    for (int i = 0; i < pairCount; ++i)
      if (pairs[i].key == v) return pairs[i].text + std::string(longest - pairs[i].text.size(), ' ');
    found = false;
    return std::string();
  };

  exitCode = 0;
  bool found = false;
  std::string shown = textOf(value, found);
  if (!found) value = '\0';
  DrawChoiceText(column, row, shown, true);
  WaitForMouseRelease();
  while (exitCode == 0) {
    uint8_t key = PollChoiceKey(exitCode, true);
    if (key == 0) continue;
    // Done before the lookup, so a pair with the key 'O' can be shown as a start value but not
    // chosen by typing. Unlike EditCharFromSetField, an accepted key does not end the field; the
    // user can go on switching until an exit key or a button.
    if (key == 'O') key = 'J';
    const std::string text = textOf(char(key), found);
    if (!found) continue;
    value = char(key);
    shown = text;
    DrawChoiceText(column, row, shown, true);
  }
  DrawChoiceText(column, row, shown, false);
}

void AskYesNoPopup(int x, int y, const std::string& title, char& answer) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = title.substr(0, kPopupCaptionMax);
  list.captions[0] = GetMessageText(100, -5);
  list.names[0] = "OK";
  list.captions[1] = GetMessageText(101, -kMessageTextMax);
  list.names[1] = "Abbruch";
  ShowPopupMenu(list);
  if (list.result == 1) answer = 'J';
  else if (list.result == 2) answer = 'N';
}

void ResolveYesNoChoice(char& answer, uint8_t& exitCode, int x, int row) {
  // Codes 6 and 7 stay set after the answer changes, while 9 is cleared whether or not the popup
  // was cancelled. The popup opens at y = 16 * row + 18, so row 5 gives 98.
  switch (exitCode) {
    case 7: answer = 'J'; break;
    case 6: answer = 'N'; break;
    case 9:
      AskYesNoPopup(x, 16 * row + 18, "", answer);
      exitCode = 0;
      break;
    default: break;
  }
}

// --- steps ------------------------------------------------------------------------------------

float ChooseStepForValue(float x) {
  // The sign is dropped and each bound belongs to the smaller step: -35 gives 0.5, 10 gives 0.1
  // and 10.01 gives 0.2.
  const float a = std::fabs(x);
  if (a <= 1) return 0.05f;
  if (a <= 10) return 0.1f;
  if (a <= 20) return 0.2f;
  if (a <= 50) return 0.5f;
  if (a <= 100) return 1.0f;
  if (a <= 200) return 2.0f;
  if (a <= 500) return 5.0f;
  return 10.0f;
}

void StepFieldNumber(int16_t& n, uint8_t exitCode, int16_t lowest, int16_t highest) {
  // The limit is tested before the step, so n cannot wrap at the ends of the 16-bit range. An n
  // already outside the limits is not pulled back, but it can still step towards them.
  if (exitCode == 6 && n > lowest) --n;
  if (exitCode == 7 && n < highest) ++n;
}

std::string FormatCellNumber(int n) {
  char text[16];
  // Eight is a minimum width: -1 becomes six blanks and "-1", while a longer number takes the room
  // it needs, at most 11 characters for a 32-bit int.
  std::snprintf(text, sizeof text, "%8d", n);
  return text;
}
