// The value column both profile editors share: real fields beside their
// captions, each typed in place or spun in a popup beside the panel while
// the editor's preview follows, and the field loop that moves between them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/panels.h"

// How a profile editor ends (its event loop runs while kProfileEditorRunning).
enum TProfileEditorResult : uint8_t {
  kProfileEditorRunning = 0,
  kProfileEditorTakeOpened = 1,
  kProfileEditorOk = 2,
  kProfileEditorCancel = 3,
};

struct TProfileValuePanel {
  int valueCount = 0;
  int firstFieldRow = 0;  // cell row of value 0
  int fieldColumn = 0;
  int labelColumn = 0;
  int spinColumn = 1;     // cell column of the spin popup
  int decimals = 3;
  int16_t textColour = 0;
  int16_t fieldColour = 0;
  std::function<float(int)> get;
  std::function<void(int, float)> set;
  std::function<void(int, float&, float&)> limits;
  std::function<float(int)> spinStep;
  std::function<std::string(int)> caption;
  std::function<std::string(int)> spinCaption;
  std::function<void()> drawPreview;
};

void ShowProfilePanelValues(const TProfileValuePanel& p);
void DrawProfilePanelCaptions(const TProfileValuePanel& p);
// Value i spun in a popup; the preview and the fields follow every step.
void SpinEditProfilePanelValue(const TProfileValuePanel& p, int i);

// The field loop: current is the value being typed (-1: none yet; the loop
// then waits for a click or Esc). Tab, Enter and the arrows move between
// the fields, the spin key spins the current one, a left click goes to
// click (which may make another value current), the right button, Esc or a
// closed window cancel. Returns the TProfileEditorResult that ends it;
// redraw paints the whole editor when the window asks.
uint8_t RunProfilePanelFields(const TProfileValuePanel& p, int current, const std::function<uint8_t(int&)>& click,
                              const std::function<void()>& redraw);

// Opens a popup frame over the panel box (the screen under it kept), paints
// the editor, runs its events with the arrow cursor, and closes the frame
// with the cursor mode as it was.
uint8_t RunInProfileEditorFrame(const TBox& panel, const std::function<void()>& redraw,
                                const std::function<uint8_t()>& events);

// The file name as the title strip shows it (the project folder cut off).
std::string ProfileEditorShownName(const std::string& name);
