// The profile editors' shared value column; see profile_value_panel.h.
#include "relief/operations/profile_value_panel.h"

#include <algorithm>
#include <cmath>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "relief/core/relief_generator_support.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"
#include "ui/text_files.h"
#include "view/character_cells.h"

namespace {

// Geometry inside the panel (pixels from its edges), the spin popup's width,
// the fields' decimals and colours.
constexpr int kEditorTitleTop = 28, kEditorTitleBottom = 50, kEditorPreviewTop = 54, kEditorPreviewHeight = 146;
// The curve keeps clear of the box by 6 pixels at the left, right and bottom and by 8 at the top,
// so the 146 pixel high preview leaves 146 - 6 - 8 = 132 pixels for the heights.
constexpr int kEditorPreviewMargin = 6, kEditorPreviewTopMargin = 8, kEditorSpinPopupWidth = 168;
constexpr float kEditorPreviewExtentMin = 0.01f;
constexpr int kEditorFieldDecimals = 3;
constexpr int16_t kEditorTextColour = 274, kEditorFieldColour = 261;

int PanelFieldRow(const TProfileValuePanel& p, int i) { return p.firstFieldRow + i; }

// Types value i in place; the exit code of the field.
uint8_t EditProfilePanelValue(const TProfileValuePanel& p, int i) {
  // limits fills min before max, while EditRealField takes max before min; swapping either pair
  // would turn the range round.
  float min = 0, max = 0;
  p.limits(i, min, max);
  float value = p.get(i);
  const float before = value;
  uint8_t exitCode = 0;
  EditRealField(value, p.fieldColumn, PanelFieldRow(p, i), max, min, p.decimals, exitCode);
  // The value is stored on every exit code, the cancelling one included; nothing here brings the
  // earlier value back. All fields are then repainted through get, so they show what set has kept.
  p.set(i, value);
  ShowProfilePanelValues(p);
  if (value != before) p.drawPreview();
  return exitCode;
}

// No field current: waits for a click or a key; keys other than Esc have
// no field to go to.
uint8_t WaitWithoutPanelField(const std::function<uint8_t(int&)>& click, int& current) {
  // The blocking wait comes last, so a close request, a button or a key already pending is handled
  // before the loop sleeps.
  for (;;) {
    if (CloseRequested) return kProfileEditorCancel;
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState >= 4) return kProfileEditorCancel;
    if (MouseButtonState == 2) return click(current);
    // A key other than Esc returns kProfileEditorRunning with current still negative:
    // RunProfilePanelFields then checks for a redraw and comes back here.
    if (PollKeyPressed()) return ReadNextKey() == 27 ? kProfileEditorCancel : kProfileEditorRunning;
    WaitForWindowMessage();
  }
}

}  // namespace

void ShowProfilePanelValues(const TProfileValuePanel& p) {
  for (int i = 0; i < p.valueCount; ++i)
    DrawPlainCellButton(p.fieldColumn, PanelFieldRow(p, i), FormatRealText(8, p.decimals, p.get(i)), p.textColour,
                        p.fieldColour);
}

void DrawProfilePanelCaptions(const TProfileValuePanel& p) {
  SetPenColor(p.textColour);
  // Fields are placed in cells of 8 x 16 pixels, captions in pixels: row 15 puts its caption at y
  // = 15 * 16 + 12 = 252, level with its field.
  for (int i = 0; i < p.valueCount; ++i) DrawScreenText(p.labelColumn * 8, PanelFieldRow(p, i) * 16 + 12, p.caption(i));
}

void SpinEditProfilePanelValue(const TProfileValuePanel& p, int i) {
  TSpinValue spin;
  p.limits(i, spin.min, spin.max);
  // A stored value outside the limits is pulled in before the popup starts. std::clamp needs min
  // <= max, so limits must never deliver them reversed.
  spin.value = std::clamp(p.get(i), spin.min, spin.max);
  spin.step = p.spinStep(i);
  spin.decimals = p.decimals;
  const float value = RunLiveSpinValuePopup(spin, p.spinCaption(i), p.spinColumn, PanelFieldRow(p, i), false,
                                            [&](float v) {
                                              // The value is stored first, because the preview and
                                              // the fields are drawn from the stored values and
                                              // would otherwise lag one step behind.
                                              p.set(i, v);
                                              p.drawPreview();
                                              ShowProfilePanelValues(p);
                                            });
  // What the popup returns decides the final value, whatever the live steps stored last, so
  // preview and fields are drawn once more.
  p.set(i, std::clamp(value, spin.min, spin.max));
  p.drawPreview();
  ShowProfilePanelValues(p);
}

uint8_t RunProfilePanelFields(const TProfileValuePanel& p, int current, const std::function<uint8_t(int&)>& click,
                              const std::function<void()>& redraw) {
  const int last = p.valueCount - 1;
  uint8_t result = kProfileEditorRunning;
  while (result == kProfileEditorRunning) {
    if (CloseRequested) return kProfileEditorCancel;
    if (current < 0) {
      result = WaitWithoutPanelField(click, current);
    } else {
      switch (EditProfilePanelValue(p, current)) {
        // Exit code 2 does not tell how the field was left, the button state does: 4 or more
        // cancels, 2 hands the click on, and with no such button the loop moves to the next field.
        case 2:
          if (MouseButtonState >= 4) result = kProfileEditorCancel;
          else if (MouseButtonState == 2) result = click(current);
          else current = std::min(current + 1, last);
          break;
        // Moving stops at the ends instead of wrapping: with 4 values, going on from field 3 stays
        // at 3, and going back from 0 stays at 0.
        case 5: current = std::min(current + 1, last); break;
        case 4: current = std::max(current - 1, 0); break;
        case 9: SpinEditProfilePanelValue(p, current); break;
        case 3: result = kProfileEditorCancel; break;
        default: break;
      }
    }
    // Once a result is set the frame is about to close, so a pending redraw is left alone.
    if (RedrawRequested() && result == kProfileEditorRunning) redraw();
  }
  return result;
}

uint8_t RunInProfileEditorFrame(const TBox& panel, const std::function<void()>& redraw,
                                const std::function<uint8_t()>& events) {
  TPopupFrame frame{};
  frame.left = panel.x1;
  frame.right = panel.x2;
  frame.top = panel.y1;
  frame.bottom = panel.y2;
  frame.lines = int16_t(LinesForHeight(panel.y2 - panel.y1 + 2));
  // Taken before ShowArrowCursor can change the mode, and put back only after the frame is closed.
  const auto keptCursorMode = CursorMode;
  OpenPopupFrame(frame);
  ShowArrowCursor();
  redraw();
  // Without this wait the button press that opened the editor could be read as a click inside it;
  // the wait at the end does the same for the window below.
  WaitForMouseRelease();
  const uint8_t result = events();
  ClosePopupFrame(frame);
  CursorMode = keptCursorMode;
  WaitForMouseRelease();
  return result;
}

std::string ProfileEditorShownName(const std::string& name) {
  std::string shown = name;
  if (!shown.empty()) StripProjectFolder(shown, 255);
  return shown;
}

// --- the editors' panel ----------------------------------------------------------------------

void LayOutProfileEditorPanel(int width, int top, int bottom, int fieldCount, TBox* boxes, int previewBox,
                              TProfileValuePanel& p) {
  // On a screen narrower than the panel x1 stops at 0, and the panel becomes narrower than width.
  const int x2 = MaxX - 1, x1 = std::max(0, x2 - width);
  const int y1 = DrawingArea.y1 + top, y2 = DrawingArea.y1 + bottom;
  auto box = [](int a, int b, int c, int d) { return TBox{1, int16_t(a), int16_t(b), int16_t(c), int16_t(d)}; };
  // The button boxes run from right to left: Cancel covers x2 - 26 to x2 - 4, and Help, the fifth,
  // x2 - 114 to x2 - 92.
  boxes[kEditorPanelBox] = box(x1, y1, x2, y2);
  // As DrawFileDialogButtonRow places them, from the right.
  for (int i = 0; i < 5; ++i) boxes[kEditorCancelBox + i] = box(x2 - 26 - 22 * i, y1 + 4, x2 - 4 - 22 * i, y1 + 26);
  const int previewBottom = y1 + kEditorPreviewTop + kEditorPreviewHeight;
  boxes[previewBox] = box(x1 + 4, y1 + kEditorPreviewTop, x2 - 4, previewBottom);
  p.valueCount = fieldCount;
  // Rounded up to a whole cell row at least 4 pixels below the preview: a bottom of 230 gives (230
  // + 19) / 16 = 15, which starts at y = 240.
  p.firstFieldRow = (previewBottom + 4 + 15) / 16;
  // Rounding down keeps the 66 pixel field 8 pixels or more from the right edge: x2 = 1279 gives
  // column 150, so the field ends at 1200 + 66 = 1266.
  p.fieldColumn = (x2 - 8 - 66) / 8;
  p.labelColumn = x1 / 8 + 1;
  for (int f = 0; f < fieldCount; ++f) {
    const int row = p.firstFieldRow + f, col = p.fieldColumn;
    // The click area in pixels of a field that is drawn by cell; both must use the same row and
    // column, or clicks miss the field.
    boxes[kEditorFirstField + f] = box(col * 8 - 2, row * 16 + 2, col * 8 + 66, row * 16 + 17);
  }
  // The popup's 168 pixels are 21 cells, so x1 = 1000 gives column 104. With too little room on
  // the left it starts at column 1 and may cover the panel.
  p.spinColumn = std::max(1, (x1 - kEditorSpinPopupWidth) / 8);
  p.decimals = kEditorFieldDecimals;
  p.textColour = kEditorTextColour;
  p.fieldColour = kEditorFieldColour;
}

void DrawProfileEditorPanel(const TProfileValuePanel& p, const TBox& panel, const std::string& caption,
                            const std::string& name) {
  // These boxes serve the drawing only; clicks are tested against the ones
  // LayOutProfileEditorPanel made, so the two placements must agree.
  TBox buttons[5];
  for (TBox& b : buttons) b.flag = 1;
  DrawFileDialogButtonRow(panel.x1, panel.y1, panel.x2, panel.y2, 1, caption, buttons);
  DrawTitleStrip(panel.x1 + 4, panel.y1 + kEditorTitleTop, panel.x2 - 4, ProfileEditorShownName(name),
                 panel.y1 + kEditorTitleBottom);
  p.drawPreview();
  DrawProfilePanelCaptions(p);
  ShowProfilePanelValues(p);
}

// 0 is also the index of the panel box, so a search has to start at 1 or later for the result to
// be unambiguous.
int HitProfileEditorBox(const TBox* boxes, int first, int last, int x, int y) {
  for (int k = first; k <= last; ++k)
    if (IsPointInButton(boxes[k], x, y)) return k;
  return 0;
}

int TPreviewFit::X(float x) const { return int(std::lround(left + (double(x) - minX) * scale)); }
// Screen y grows downwards, so heights are subtracted from the bottom: minY 0, scale 10 and bottom
// 200 put height 2.5 at y = 175.
int TPreviewFit::Y(float y) const { return int(std::lround(bottom - (double(y) - minY) * scale)); }

bool FitProfilePreview(const TBox& box, std::initializer_list<std::span<const TVectorRecord>> sets, TPreviewFit& fit) {
  const TVectorRecord& first = sets.begin()->front();
  // minY starts no higher than 0, which brings the base line into the picture: heights from 3 to 5
  // are fitted as 0 to 5.
  float minX = first.x, maxX = minX, minY = std::min(0.0f, float(first.y)), maxY = first.y;
  for (const std::span<const TVectorRecord>& set : sets)
    for (const TVectorRecord& r : set) {
      const float x = r.x, y = r.y;  // copies: packed fields
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  const float ex = maxX - minX, ey = maxY - minY;
  // Written as a negated test so that a NaN extent, for which every comparison is false, is
  // refused too. A flat curve at height 0 has ey = 0 and ends here, before the divisions below;
  // one at height 3 has ey = 3 and passes.
  if (!(ex >= kEditorPreviewExtentMin && ey >= kEditorPreviewExtentMin) || !std::isfinite(ex) || !std::isfinite(ey)) return false;
  fit.minX = minX;
  fit.minY = minY;
  fit.maxX = maxX;
  fit.maxY = maxY;
  // The smaller scale wins, so the curve fits both ways and keeps its proportions: 200 pixels for
  // 100 mm give 2, 132 pixels for 30 mm give 4.4, and 2 is used.
  fit.scale = std::min(double(box.x2 - box.x1 - 2 * kEditorPreviewMargin) / ex,
                       double(box.y2 - box.y1 - kEditorPreviewMargin - kEditorPreviewTopMargin) / ey);
  fit.left = box.x1 + kEditorPreviewMargin;
  fit.bottom = box.y2 - kEditorPreviewMargin;
  return true;
}
