// The profile editors' shared value column; see profile_value_panel.h.
#include "relief/operations/profile_value_panel.h"

#include <algorithm>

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

int PanelFieldRow(const TProfileValuePanel& p, int i) { return p.firstFieldRow + i; }

// Types value i in place; the exit code of the field.
uint8_t EditProfilePanelValue(const TProfileValuePanel& p, int i) {
  float min = 0, max = 0;
  p.limits(i, min, max);
  float value = p.get(i);
  const float before = value;
  uint8_t exitCode = 0;
  EditRealField(value, p.fieldColumn, PanelFieldRow(p, i), max, min, p.decimals, exitCode);
  p.set(i, value);
  ShowProfilePanelValues(p);
  if (value != before) p.drawPreview();
  return exitCode;
}

// No field current: waits for a click or a key; keys other than Esc have
// no field to go to.
uint8_t WaitWithoutPanelField(const std::function<uint8_t(int&)>& click, int& current) {
  for (;;) {
    if (CloseRequested) return kProfileEditorCancel;
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState >= 4) return kProfileEditorCancel;
    if (MouseButtonState == 2) return click(current);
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
  for (int i = 0; i < p.valueCount; ++i) DrawScreenText(p.labelColumn * 8, PanelFieldRow(p, i) * 16 + 12, p.caption(i));
}

void SpinEditProfilePanelValue(const TProfileValuePanel& p, int i) {
  TSpinValue spin;
  p.limits(i, spin.min, spin.max);
  spin.value = std::clamp(p.get(i), spin.min, spin.max);
  spin.step = p.spinStep(i);
  spin.decimals = p.decimals;
  const float value = RunLiveSpinValuePopup(spin, p.spinCaption(i), p.spinColumn, PanelFieldRow(p, i), false,
                                            [&](float v) {
                                              p.set(i, v);
                                              p.drawPreview();
                                              ShowProfilePanelValues(p);
                                            });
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
        case 2:
          if (MouseButtonState >= 4) result = kProfileEditorCancel;
          else if (MouseButtonState == 2) result = click(current);
          else current = std::min(current + 1, last);
          break;
        case 5: current = std::min(current + 1, last); break;
        case 4: current = std::max(current - 1, 0); break;
        case 9: SpinEditProfilePanelValue(p, current); break;
        case 3: result = kProfileEditorCancel; break;
        default: break;
      }
    }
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
  const auto keptCursorMode = CursorMode;
  OpenPopupFrame(frame);
  ShowArrowCursor();
  redraw();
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
