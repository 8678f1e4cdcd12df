// What both profile editors share: the panel at the right edge of the
// screen with its picture buttons, title strip and preview box; the value
// column (real fields beside their captions, each typed in place or spun in
// a popup beside the panel while the editor's preview follows) and the field
// loop that moves between them; the fitting of a curve into the preview.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "model/vector_records.h"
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

// --- the editors' panel ----------------------------------------------------------------------
// Box indices shared by both editors' layouts: the panel, the picture buttons
// "Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe", then the value fields.
constexpr int kEditorPanelBox = 0, kEditorCancelBox = 1, kEditorOkBox = 2, kEditorSaveAsBox = 3,
              kEditorOpenBox = 4, kEditorHelpBox = 5, kEditorFirstField = 6;

// The panel at the right edge of the screen, width pixels wide, from top to
// bottom pixels below the drawing area's top: the panel, the buttons as
// DrawFileDialogButtonRow places them, the preview box (boxes[previewBox])
// under the title strip and the fieldCount value fields under it; the value
// column of p placed beside them (spin popups left of the panel).
void LayOutProfileEditorPanel(int width, int top, int bottom, int fieldCount, TBox* boxes, int previewBox,
                              TProfileValuePanel& p);
// The panel with its buttons and caption, the title strip with the name, the
// preview (p.drawPreview), the captions and the values.
void DrawProfileEditorPanel(const TProfileValuePanel& p, const TBox& panel, const std::string& caption,
                            const std::string& name);
// The first of boxes[first .. last] that holds (x, y) as a button; 0 for none.
int HitProfileEditorBox(const TBox* boxes, int first, int last, int x, int y);

// A curve fitted into a preview box: 6 pixels in from its sides and bottom,
// 8 from its top, one scale for x and y.
struct TPreviewFit {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // the extent fitted
  double scale = 0;
  int left = 0, bottom = 0;
  int X(float x) const;
  int Y(float y) const;
};
// The extent of every record of the sets (and y = 0) fitted into the box;
// false when it is below 0.01 or not finite in x or y. The first set must
// not be empty.
bool FitProfilePreview(const TBox& box, std::initializer_list<std::span<const TVectorRecord>> sets, TPreviewFit& fit);
