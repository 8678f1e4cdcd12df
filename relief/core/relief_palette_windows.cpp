// The relief colour menu, the user-palette window and the user-palette editor.
#include "relief/core/relief_palette_windows.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "relief/core/step_value_panel.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// --- the colour menu: one row per ramp, the last opens the user palettes ---------------------
struct TPaletteMenuRow {
  int16_t caption;
  int16_t code;  // 0: the user-palette window
};
// A picked result counts from 1 and indexes this table with result - 1, so the order here is the
// order on screen. Code 0 is a marker and never reaches the configured palette code.
constexpr TPaletteMenuRow kPaletteMenu[] = {
    {767, kPaletteGreyUp},           {768, kPaletteGreyDown},  {769, kPaletteColourA},
    {770, kPaletteColourAReversed},  {771, kPaletteColourB},   {772, kPaletteColourBReversed},
    {2522, kPaletteBlueWhite},       {2284, kPaletteBrown},    {3361, 0},
};

// --- the user-palette window ------------------------------------------------------------------
constexpr int kWindowWidth = 200;
// Together the window is 224 pixels high. The eighth row ends at top + 4 + 8 * 24 + 22 = top +
// 218, so a larger row pitch needs a taller window.
constexpr int kWindowAbove = 64, kWindowBelow = 160;
constexpr int kPaletteRowPitch = 24;
constexpr int kButtonSize = 24;

// The drawing code and the click test both take their boxes from RowBoxes, so what is seen and
// what reacts stay the same.
struct TUserPaletteRowBoxes {
  TBox bar, invert, edit;
};

// k counts from 1, because the strip of row 0 holds the title and the Cancel and OK buttons. With
// top = 100, row 1 runs from y = 128 to 150. Neighbouring boxes share an edge column.
TUserPaletteRowBoxes RowBoxes(int left, int top, int right, int k) {
  const int y1 = top + 4 + kPaletteRowPitch * k, y2 = y1 + kPaletteRowPitch - 2;
  return {TBox{1, int16_t(left + 4), int16_t(y1), int16_t(right - 2 * kButtonSize - 4), int16_t(y2)},
          TBox{1, int16_t(right - 2 * kButtonSize - 4), int16_t(y1), int16_t(right - kButtonSize - 4), int16_t(y2)},
          TBox{1, int16_t(right - kButtonSize - 4), int16_t(y1), int16_t(right - 4), int16_t(y2)}};
}

// The record keeps the colour and master values around zero, and adding 127 turns -127..127 into
// 0..254. The start value is passed on unshifted; EditUserPalette must use the same shifts.
void ApplyUserPaletteRecord(const TUserPalette& p) {
  ApplyUserPalette(p.invert != 0, p.red + 127, p.green + 127, p.blue + 127, p.start, p.master + 127);
}

// Loads the ramp before redrawing, since the redraw procedure gets no palette and paints with the
// one loaded. A null redraw is allowed and only loads the ramp.
void Preview(const TUserPalette& p, TPictureRedraw redraw, uint8_t viewKind) {
  ApplyUserPaletteRecord(p);
  if (redraw) redraw("", viewKind);
}

// Draws the window with every palette's sample bar (each loaded in turn).
void DrawUserPaletteWindow(TPopupFrame& frame, const TUserPalette (&palettes)[kUserPaletteCount], int chosen,
                           TBox& cancelBox, TBox& okBox) {
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(frame);
  DrawShadedDialogPanel(frame.left, frame.top, frame.right, GetMessageText(3367, -39), frame.bottom);
  PlaceCancelButton(frame.right - 28, frame.top + 4, cancelBox);
  PlaceOkButton(frame.right - 52, frame.top + 4, okBox);
  for (int k = 1; k <= kUserPaletteCount; ++k) {
    const TUserPaletteRowBoxes b = RowBoxes(frame.left, frame.top, frame.right, k);
    DrawCaptionButton("", b.bar, 260, uint8_t(k - 1 == chosen ? 1 : 0), 274);
    // The sample bar call takes only a rectangle, so the record has to be loaded first. Drawing
    // the window therefore changes the loaded ramp.
    ApplyUserPaletteRecord(palettes[k - 1]);
    DrawPaletteSampleBar(b.bar.x1 + 2, b.bar.y1 + 2, b.bar.x2 - 2, b.bar.y2 - 2);
    SetPenColor(12);
    DrawScreenText(b.bar.x1 + 4, b.bar.y1 + 8, std::to_string(k));
    DrawCaptionButton("", b.invert, 260, uint8_t(palettes[k - 1].invert ? 1 : 0), 274);
    DrawResourceBitmap(b.invert.x1 + 5, b.invert.y1 + 5, 16, 16, kRopSrcCopy, "_GRAFINVERS");
    DrawCaptionButton("", b.edit, 260, 0, 274);
    DrawResourceBitmap(b.edit.x1 + 5, b.edit.y1 + 5, 16, 16, kRopSrcCopy, "Eingabe");
  }
  SetRopCopy();
}

}  // namespace

// --- the colour menu --------------------------------------------------------------------------

void ChooseReliefPalette(TPictureRedraw redraw, uint8_t viewKind) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(1087, -39);
  list.pictureName = "ReliefFarben";
  list.pictureWidth = 50;
  list.pictureHeight = 40;
  // The list is only pointed at these strings, so the array must live until ShowPopupMenu has
  // returned.
  std::string help[kPopupHelpLines];
  for (int i = 0; i < 3; ++i) help[i] = GetMessageText(int16_t(2195 + i), -kPopupHelpLineMax);
  list.helpLines = help;
  TPopupEntry entries[std::size(kPaletteMenu)];
  for (size_t i = 0; i < std::size(kPaletteMenu); ++i) entries[i] = {kPaletteMenu[i].caption, "PaletteAusw"};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  // Results count from 1. A menu left without a choice ends here, before anything is stored or
  // loaded.
  if (list.result < 1 || list.result > int(std::size(kPaletteMenu))) return;
  const int16_t code = kPaletteMenu[size_t(list.result - 1)].code;
  // The user-palette window stores, loads and redraws by itself, so its result is not needed here.
  if (code == 0) {
    ChooseUserPalette(redraw, viewKind);
    return;
  }
  // The code is stored and the ramp loaded before the scale and the picture are drawn, as both
  // show the new colours.
  SetConfiguredReliefPaletteCode(code);
  ApplyReliefPalette(code);
  DrawReliefColourScale();
  if (redraw) redraw("", viewKind);
}

// --- the user-palette window ------------------------------------------------------------------

void PlaceUserPaletteWindow(int mouseY, int& left, int& top, int& right, int& bottom) {
  right = MaxX;
  left = MaxX + 1 - kWindowWidth;
  top = mouseY - kWindowAbove;
  bottom = mouseY + kWindowBelow;
  // With a mouse y of 500 and an area ending at 599, 436..660 becomes 375..599. The height stays
  // 224.
  if (bottom > DrawingArea.y2) {
    top -= bottom - DrawingArea.y2;
    bottom = DrawingArea.y2;
  }
  // The top is checked last and so wins in a low area. A mouse y of 20 gives -44..180; subtracting
  // the negative top moves it to 0..224.
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
}

bool ChooseUserPalette(TPictureRedraw redraw, uint8_t viewKind) {
  // The window works on this local copy, so leaving without OK discards flips and edits.
  TUserPalette palettes[kUserPaletteCount];
  ReadUserPalettes(palettes);
  ShowArrowCursor();
  int left = 0, top = 0, right = 0, bottom = 0;
  PlaceUserPaletteWindow(MouseY, left, top, right, bottom);
  TPopupFrame frame{};
  frame.left = int16_t(left);
  frame.right = int16_t(right);
  frame.top = int16_t(top);
  frame.bottom = int16_t(bottom);
  frame.lines = int16_t(LinesForHeight(bottom - top + 2));

  // Zero-based row last clicked; -1 means none yet, which highlights no row and keeps the
  // configured code on OK.
  int chosen = -1;
  bool confirmed = false;
  const TErrorCode errorBefore = ErrorCode;  // Esc in the cursor poll is a cancel here, not an abort
  // Each pass draws the window, waits for one click, closes the window and then acts on the click.
  // The next pass redraws the rows with the changed records.
  for (bool running = true; running;) {
    TBox cancelBox{}, okBox{};
    DrawUserPaletteWindow(frame, palettes, chosen, cancelBox, okBox);
    // Waits out the click that led here, so that it isn't taken as a click on the new window.
    WaitForMouseRelease();
    int row = -1;
    enum { kNone, kBar, kInvert, kEdit } hit = kNone;
    for (;;) {
      // Cleared before each poll, so that a result from an earlier poll can't cancel the window.
      ButtonResult = 0;
      PollMouseCursor();
      if (CloseRequested || ButtonResult == 4 || MouseButtonState == 4) {
        running = false;
        break;
      }
      if (MouseButtonState != 2) {
        WaitForWindowMessage();
        continue;
      }
      if (IsMouseInBox(okBox)) {
        confirmed = true;
        running = false;
        break;
      }
      if (IsMouseInBox(cancelBox)) {
        running = false;
        break;
      }
      // The loop stops at the first hit, with row still holding that row. After a miss row is
      // meaningless, but hit stays kNone and nobody reads it.
      for (int k = 1; k <= kUserPaletteCount && hit == kNone; ++k) {
        const TUserPaletteRowBoxes b = RowBoxes(left, top, right, k);
        row = k - 1;
        if (IsMouseInBox(b.bar)) hit = kBar;
        else if (IsMouseInBox(b.invert)) hit = kInvert;
        else if (IsMouseInBox(b.edit)) hit = kEdit;
      }
      if (hit != kNone) break;
      WaitForWindowMessage();
    }
    // The window is closed before the preview or the editor runs, since both redraw the picture
    // underneath.
    ClosePopupFrame(frame);
    WaitForMouseRelease();
    // No hit means the inner loop ended through OK or a cancel; running is already false, so this
    // leaves the outer loop.
    if (hit == kNone) continue;
    assert(row >= 0 && row < kUserPaletteCount);
    chosen = row;
    TUserPalette& p = palettes[row];
    if (hit == kInvert) p.invert = p.invert ? 0 : 1;
    if (hit == kEdit) EditUserPalette(p, redraw, viewKind);
    else Preview(p, redraw, viewKind);
  }
  ErrorCode = errorBefore;
  if (!confirmed) return false;
  WriteUserPalettes(palettes);
  // The third row (chosen = 2) is stored as kPaletteUserFirst + 2. If no row was clicked, the
  // records are written but the configured code stays.
  if (chosen >= 0) SetConfiguredReliefPaletteCode(int16_t(kPaletteUserFirst + chosen));
  // Drawing the window loaded the palettes one after another, so the configured ramp has to be
  // loaded again, after the records are written.
  ApplyConfiguredReliefPalette();
  return true;
}

// --- the editor of one user palette -----------------------------------------------------------

void EditUserPalette(TUserPalette& palette, TPictureRedraw redraw, uint8_t viewKind) {
  constexpr int16_t kCaptions[5] = {3362, 3363, 3364, 3365, 3366};
  // The order ties rows to fields for captions, reading and writing back; the preview call below
  // also relies on index 3 being the start value.
  float* const fields[5] = {&palette.red, &palette.green, &palette.blue, &palette.start, &palette.master};
  TStepValueRow rows[5];
  for (int i = 0; i < 5; ++i) {
    rows[i].caption = (GetMessageText(kCaptions[i], -39) + ":").substr(0, kStepValueCaptionMax);
    // A NaN or infinite stored value starts as 0 and others are forced into the panel's limits, so
    // a damaged record can still be edited.
    rows[i].value = std::isfinite(*fields[i]) ? std::clamp(*fields[i], -127.0f, 127.0f) : 0.0f;
    rows[i].lowerLimit = -127;
    rows[i].upperLimit = 127;
    rows[i].step = 1;
    rows[i].decimals = 0;
  }
  // The area's width in columns of 8 pixels: a right edge of 639 gives c = 80, and the panel is
  // opened with 73 and 80.
  const int c = (DrawingArea.x2 + 1) / 8;
  const std::string title = GetMessageText(2195, -39);
  TPopupFrame panel{};
  OpenStepValuePanel(c - 7, c, 7, rows, panel, title);
  uint8_t endCode = kStepValueRunning;
  // Each pass loads the ramp from the row values, redraws the picture, shows the panel and lets it
  // run. The panel is closed before the next pass so that the picture can be redrawn beneath it.
  do {
    ApplyUserPalette(palette.invert != 0, rows[0].value + 127, rows[1].value + 127, rows[2].value + 127,
                     rows[3].value, rows[4].value + 127);
    if (redraw) redraw("", viewKind);
    DrawStepValuePanel(rows, panel, title);
    DrawColourScaleBar(panel.left + 18, panel.top + 28, 240, 32);
    RunStepValuePanel(rows, endCode);
    ClosePopupFrame(panel);
  } while (endCode == kStepValueRunning);
  // The steps changed only the rows, so returning here leaves the record as it was; the last
  // previewed ramp stays loaded.
  if (endCode == kStepValueCancel) return;
  for (int i = 0; i < 5; ++i) *fields[i] = rows[i].value;
  std::fill(std::begin(palette.reserved), std::end(palette.reserved), uint8_t(0));
  palette.invert = 0;
}
