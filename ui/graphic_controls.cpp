// Sections: bar layouts (the table of the five layouts); clicks (the order
// and commands of the input wait's bar buttons); drawing the bars; the zoom
// bar panel; the 3D view rotation panel with its box preview.
#include "ui/graphic_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "platform/picture_codecs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// Places the graphic buttons in a strip along the right end of the window, turns clicks on them
// into command numbers, and runs two modal panels, one for zooming and one for turning the 3D
// view. Drawing the bar stores each button's rectangle in the shared button records, and the click
// test reads those same records, so the bar must be drawn before clicks are tested and again when
// the window width or IconBarMode changes. The panels keep their own rectangles, wait in a loop
// for a pick, and hand the outcome back through reference parameters.
TButtonRect ViewBarButtons[kViewBarButtonCount]{};
TIconBarButtons IconBarButtons;
uint8_t IconBarMode = 1;
// Stays 0 until DrawGraphicIconBar has run with a valid mode, which sets it from the client width
// and the layout.
int16_t TopBarTextRight = 0;

namespace {

constexpr int kBarTop = 26;
constexpr int kBarBottom = 51;
constexpr int kSlotWidth = 25;

// --- bar layouts ------------------------------------------------------------------------

enum TIconId : uint8_t { kHelp, kParameter, kBackground, kSelect, kPan, kZoomAll, kNewGraphic, kExport, kPrint, kSave,
                         kRedo, kUndo, kIconCount };

// Ties a picture to its rectangle in the shared IconBarButtons. The table below is indexed by
// TIconId, so its rows must keep the order of that enum.
struct TIconButton {
  TButtonRect* button;
  const char* picture;
};
const TIconButton kIconButtons[kIconCount] = {
    {&IconBarButtons.help, "KHilfe1"},           {&IconBarButtons.parameter, "Parameter"},
    {&IconBarButtons.background, "GrafikHintG"}, {&IconBarButtons.select, "GRAFIKAUSW"},
    {&IconBarButtons.pan, "HANDVERSCH"},         {&IconBarButtons.zoomAll, "GRAFIKALLES"},
    {&IconBarButtons.newGraphic, "GRAFIKNEU"},   {&IconBarButtons.exportFrame, "EXPORTFR"},
    {&IconBarButtons.print, "Printer16"},        {&IconBarButtons.save, "SPEICHE"},
    {&IconBarButtons.redo, "ReDo"},              {&IconBarButtons.undo, "UnDo"},
};

// The slot is counted from the right edge of the window, as IconBarSlotX does. The marker asks for
// a corner marker on top of the picture.
struct TIconPlace {
  uint8_t icon;  // TIconId
  uint8_t slot;
  bool marker;
};
struct TViewPlace {
  uint8_t button;  // 2..7
  uint8_t slot;
};
// The arrays have room for the fullest layout. Unused entries are zero and would read as kHelp in
// slot 0 or as view button 0, so loops must stop at iconCount and viewCount. The layer button is
// 75 pixels wide and covers slots 1 to 3, which is why layouts that have it start their icons at
// slot 4.
struct TBarLayout {
  bool layerButton;
  bool layerMarker;
  TIconPlace icons[12];
  int iconCount;
  TViewPlace views[6];
  int viewCount;
  // Set in modes 1 and 5, whose icons leave slot 6 empty; the gap is then filled with the bar
  // colour so that no picture from another mode stays there.
  bool clearSlot6;
  int16_t textRightFromW;  // TopBarTextRight = W - this
};

// Layouts of IconBarMode 1 to 5.
const TBarLayout kLayouts[5] = {
    {true, true,
     {{kHelp, 4, true}, {kParameter, 5, true}, {kBackground, 7, false}, {kSelect, 8, false}, {kPan, 9, false},
      {kZoomAll, 10, false}, {kNewGraphic, 11, false}, {kExport, 20, true}, {kPrint, 21, false}, {kSave, 22, true},
      {kRedo, 23, false}, {kUndo, 24, false}},
     12, {{2, 12}, {3, 13}, {4, 14}, {7, 16}, {5, 17}, {6, 18}}, 6, true, 251},
    {true, false, {{kHelp, 4, true}, {kParameter, 5, false}, {kZoomAll, 6, false}, {kNewGraphic, 7, false}}, 4,
     {{2, 8}, {3, 9}, {4, 10}}, 3, false, 251},
    {true, false,
     {{kHelp, 4, true}, {kParameter, 5, true}, {kZoomAll, 6, false}, {kNewGraphic, 7, false}, {kRedo, 12, false},
      {kUndo, 13, false}},
     6, {{2, 8}, {3, 9}, {4, 10}, {6, 11}}, 4, false, 326},
    {false, false, {{kHelp, 1, true}, {kParameter, 2, true}, {kNewGraphic, 3, false}}, 3, {{2, 4}, {3, 5}, {4, 6}}, 3,
     false, 225},
    {true, true,
     {{kHelp, 4, true}, {kParameter, 5, true}, {kSelect, 7, false}, {kPan, 8, false}, {kZoomAll, 9, false},
      {kNewGraphic, 10, false}},
     6, {{2, 11}, {3, 12}, {4, 13}}, 3, true, 351},
};

// Caption codes of the view buttons 1..7 (button 0 carries the layer text).
constexpr uint8_t kViewCaptionCodes[kViewBarButtonCount] = {0, 14, 13, 12, 11, 10, 7, 15};

// Parks the rectangle just past the right client edge with flag 0, so a click inside the window
// does not land on a button that the current mode lacks.
void HideIconButton(TButtonRect& button) {
  const int16_t w = int16_t(ClientWidth());
  button = TButtonRect{0, w, kBarTop, int16_t(w + kSlotWidth), kBarBottom};
}

// Gives the button zero width. DrawViewBarButton skips rectangles narrower than 16 pixels, so a
// hidden view button is not painted by later calls.
void HideViewButton(TButtonRect& button) {
  const int16_t w = int16_t(ClientWidth());
  button = TButtonRect{0, w, kBarTop, w, kBarBottom};
}

// --- clicks ------------------------------------------------------------------------------

// Plain click of the parameter button by variant.
uint16_t ParameterCommand(bool middle) {
  // The middle button matters only in the default branch; the variants listed give the same
  // command for both clicks. Variant 23, for example, gives 1096 either way.
  switch (VariantNumber) {
    case 15: case 16: case 17: case 18: case 20: return 1093;
    case 23: return 1096;
    case 21: case 24: case 25: return 1097;
    default: return middle ? 1109 : 1092;
  }
}

// Middle click of the normal-view button: the relief graphic settings where
// the variant offers them and the wait runs in sub-mode 1.
uint16_t NormalViewMiddleCommand() { return VariantOptionFlag != 0 && CommandSubMode == 1 ? 1115 : 1105; }

// Selects the branch in ClickGraphicControls. Some kinds ignore part of the table row: kNormalView
// takes its middle command from NormalViewMiddleCommand, kParameterButton takes both from
// ParameterCommand, and kHelpButton has no plain command.
enum TClickKind : uint8_t {
  kGive,         // the command is given
  kNormalView,   // given; the middle click by variant and sub-mode
  kGivePressed,  // given; the button is drawn pressed and flagged
  kMarkingMode,  // plain: marking mode without a command
  kHelpButton,   // plain: help mode; middle: the help index
  kParameterButton,
};

// A picture is required for the kinds that go through DrawIconPressed: kGivePressed, kHelpButton
// and kParameterButton. The other kinds leave it null.
struct TClickTarget {
  TButtonRect* button;  // null: the current-layer state icon
  uint16_t plain;
  uint16_t middle;
  uint8_t kind;
  const char* picture;  // icon buttons drawn pressed
  bool marker;
};

// The order in which a click is tested; the first hit decides.
const TClickTarget kClickTargets[] = {
    {&ViewBarButtons[0], 7926, 8916, kGive, nullptr, false},
    {&ViewBarButtons[2], 1105, 1105, kNormalView, nullptr, false},
    {&ViewBarButtons[3], 1106, 1114, kGive, nullptr, false},
    {&ViewBarButtons[4], 1107, 1114, kGive, nullptr, false},
    {&ViewBarButtons[5], 40, 40, kGive, nullptr, false},
    {&ViewBarButtons[6], 41, 45, kMarkingMode, nullptr, false},
    {&ViewBarButtons[7], 1306, 1094, kGive, nullptr, false},
    {&IconBarButtons.undo, 632, 632, kGive, nullptr, false},
    {&IconBarButtons.redo, 636, 636, kGive, nullptr, false},
    {&IconBarButtons.save, 3113, 3114, kGive, nullptr, false},
    {&IconBarButtons.print, 3232, 3232, kGive, nullptr, false},
    {&IconBarButtons.exportFrame, 3189, 3190, kGive, nullptr, false},
    {nullptr, 945, 946, kGive, nullptr, false},
    {&IconBarButtons.background, 1113, 1113, kGivePressed, "GrafikHintG", false},
    {&IconBarButtons.select, 1110, 1110, kGivePressed, "GRAFIKAUSW", false},
    {&IconBarButtons.pan, 1112, 1112, kGivePressed, "HANDVERSCH", false},
    {&IconBarButtons.zoomAll, 1111, 1111, kGivePressed, "GRAFIKALLES", false},
    {&IconBarButtons.newGraphic, 1102, 1102, kGivePressed, "GRAFIKNEU", false},
    {&IconBarButtons.help, 0, 7901, kHelpButton, "KHilfe1", true},
    {&IconBarButtons.parameter, 0, 0, kParameterButton, "Parameter", true},
};

// A null button stands for the layer state icon, which has no stored rectangle: its left edge is
// asked for at each test, and it lies in rows 0 to 25, directly above the bar that starts at 26.
bool TargetHit(const TClickTarget& target, int x, int y) {
  if (target.button != nullptr) return IsPointInButton(*target.button, x, y);
  const int left = CurrentLayerIconX();
  return x >= left && x <= left + 25 && y >= 0 && y <= 25;
}

// Paints the button pressed and leaves it so; it is drawn raised again when PlaceIconBarButton
// runs for it. The marker comes last because the button is painted over its corner.
void DrawIconPressed(const TClickTarget& target) {
  TButtonRect& button = *target.button;
  button.flag = 1;
  EraseMouseCursor();
  DrawIconButton(" ", target.picture, button, 1, 274, 260);
  if (target.marker) DrawButtonCornerMarker(button.x1);
}

}  // namespace

// Slots count leftwards from the right edge, so the bar stays right-aligned at any width. With a
// client width of 1000, slot 1 starts at 975 and slot 4 at 900.
uint16_t IconBarSlotX(int n) { return uint16_t(ClientWidth() - kSlotWidth * n); }

// Works from the stored rectangle, so SetViewBarButton must have placed the button first. A
// disabled button ignores the pressed state and gets 260 for its text, the same number as its
// face. Button 0 gets a fixed caption here; its real layer text and colours come from
// DrawLayerButton.
void DrawViewBarButton(int button, bool enabled, uint8_t pressed) {
  if (button < 0 || button >= kViewBarButtonCount) return;
  EraseMouseCursor();
  const TButtonRect& rect = ViewBarButtons[button];
  if (rect.x2 - rect.x1 < 16) return;
  const std::string caption = button == 0 ? std::string("Layer: 0") : std::string(1, char(kViewCaptionCodes[button]));
  DrawIconButton(caption, "", rect, enabled ? pressed : 0, enabled ? 274 : 260, 260);
}

// Stores the rectangle before drawing, because DrawViewBarButton reads it from the array. A
// disabled button still gets flag 1 and a full rectangle.
void SetViewBarButton(int x1, int x2, int button, bool enabled) {
  if (button < 0 || button >= kViewBarButtonCount) return;
  ViewBarButtons[button] = TButtonRect{1, int16_t(x1), kBarTop, int16_t(x2), kBarBottom};
  DrawViewBarButton(button, enabled, 0);
}

void ClearViewBarStrip(int x1, int x2) { FillColorRect(x1, kBarTop, x2, kBarBottom, GetColorRef(260)); }

// Sets the caller's record and paints it raised, one slot wide. Passing a member of IconBarButtons
// is what makes the icon clickable, since ClickGraphicControls tests those records.
void PlaceIconBarButton(int x, uint8_t flag, const char* picture, TButtonRect& button) {
  button = TButtonRect{flag, int16_t(x), kBarTop, int16_t(x + kSlotWidth), kBarBottom};
  DrawIconButton(" ", picture, button, 0, 274, 260);
}

// Needs ViewBarButtons[0] to be placed already. Layer numbers outside 0 to kMaxLayerNumber are
// clamped, which also keeps the LayerVisible index in range.
void DrawLayerButton(int layer, uint8_t pressed) {
  const int n = layer < 0 ? 0 : (layer > kMaxLayerNumber ? kMaxLayerNumber : layer);
  const std::string text = GetMessageText(1511, -10) + " " + std::to_string(n);
  // Colours for a hidden layer; a visible one shows its own layer colour with a text colour chosen
  // to contrast with it.
  int16_t face = 15, textColor = 7;
  if (LayerVisible[n]) {
    face = MapLayerToColorIndex(n);
    textColor = ContrastTextColor(n);
  }
  EraseMouseCursor();
  DrawIconButton(text, "", ViewBarButtons[0], pressed, textColor, face);
  // Mode 1 gets its marker here, so that it survives when the layer button is redrawn alone.
  if (IconBarMode == 1) DrawButtonCornerMarker(ViewBarButtons[0].x1);
}

// Rebuilds the whole bar from the layout of the current mode. Every button record is either placed
// or hidden, so no rectangle of the previous mode can still take a click. An invalid mode leaves
// the bar as it was, apart from the flag of view button 1.
void DrawGraphicIconBar() {
  ViewBarButtons[1].flag = 0;
  if (IconBarMode < 1 || IconBarMode > 5) return;
  const TBarLayout& layout = kLayouts[IconBarMode - 1];
  const int w = ClientWidth();
  EraseMouseCursor();
  SetRopCopy();
  const plat::TResourcePictureRun pictures;  // the bar's pictures look at their table once

  if (layout.layerButton) {
    ViewBarButtons[0] = TButtonRect{1, int16_t(w - 75), kBarTop, int16_t(w), kBarBottom};
    DrawLayerButton(CurrentLayer, 0);
    // DrawLayerButton has already drawn the marker in mode 1, so only the other modes with
    // layerMarker draw it here.
    if (layout.layerMarker && IconBarMode != 1) DrawButtonCornerMarker(ViewBarButtons[0].x1);
  } else {
    HideViewButton(ViewBarButtons[0]);
  }

  // Remembers which icons the layout lists; the rest are hidden in the loop that follows.
  bool placed[kIconCount] = {};
  for (int i = 0; i < layout.iconCount; ++i) {
    const TIconPlace& place = layout.icons[i];
    const TIconButton& icon = kIconButtons[place.icon];
    const int x = IconBarSlotX(place.slot);
    PlaceIconBarButton(x, 1, icon.picture, *icon.button);
    if (place.marker) DrawButtonCornerMarker(x);
    placed[place.icon] = true;
  }
  for (int i = 0; i < kIconCount; ++i)
    if (!placed[i]) HideIconButton(*kIconButtons[i].button);

  bool viewPlaced[kViewBarButtonCount] = {};
  for (int i = 0; i < layout.viewCount; ++i) {
    const TViewPlace& place = layout.views[i];
    const int x = IconBarSlotX(place.slot);
    SetViewBarButton(x, x + kSlotWidth, place.button, true);
    viewPlaced[place.button] = true;
  }
  // Starts at 1 because button 0 was settled with the layer button above. No layout lists button
  // 1, so it is hidden in all five modes.
  for (int b = 1; b < kViewBarButtonCount; ++b)
    if (!viewPlaced[b]) HideViewButton(ViewBarButtons[b]);

  if (layout.clearSlot6) ClearViewBarStrip(IconBarSlotX(6), IconBarSlotX(6) + kSlotWidth);
  // In mode 3, for example, 326 puts the limit one pixel left of slot 13, the leftmost one used,
  // which starts at w - 325.
  TopBarTextRight = int16_t(w - layout.textRightFromW);
}

// The value 1 in buttons means the middle button; anything else counts as a plain click. In the
// result, hit says that a control was under the point, given that a command is ready in
// CommandWord, and helpMode that help mode was started. Hit can therefore be true without a
// command.
TBarClick ClickGraphicControls(int x, int y, uint8_t buttons) {
  TBarClick click;
  const bool middle = buttons == 1;
  for (const TClickTarget& target : kClickTargets) {
    if (!TargetHit(target, x, y)) continue;
    click.hit = true;
    switch (target.kind) {
      case kGive:
        CommandWord = middle ? target.middle : target.plain;
        click.given = true;
        break;
      case kNormalView:
        CommandWord = middle ? NormalViewMiddleCommand() : target.plain;
        click.given = true;
        break;
      case kGivePressed:
        CommandWord = middle ? target.middle : target.plain;
        click.given = true;
        DrawIconPressed(target);
        break;
      case kMarkingMode:
        if (middle) {
          CommandWord = target.middle;
          click.given = true;
        } else {
          // The command number is stored but not given: CommandGiven stays as it was, and bit 16
          // of DisplayFlags switches marking mode on. The button is drawn pressed before the wait,
          // so the user sees it while still holding the mouse.
          CommandWord = target.plain;
          ViewBarButtons[6].flag = 1;
          DrawViewBarButton(6, true, 1);
          WaitForMouseRelease();
          DisplayFlags = uint8_t(DisplayFlags | 16);
        }
        break;
      case kHelpButton:
        DrawIconPressed(target);
        if (middle) {
          CommandWord = target.middle;
          click.given = true;
        } else {
          EraseMouseCursor();
          // Starts help mode through the cursor mode alone; CommandWord keeps its old value.
          CursorMode = 254;
          click.helpMode = true;
        }
        break;
      case kParameterButton:
        DrawIconPressed(target);
        CommandWord = ParameterCommand(middle);
        click.given = true;
        break;
    }
    // Raised only for a real command, so marking and help mode do not end a wait that watches
    // CommandGiven.
    if (click.given) CommandGiven = 1;
    return click;
  }
  return click;
}

// --- zoom bar panel -----------------------------------------------------------------------

namespace {

// Index 0 is cancel, 1 to 9 the grid row by row, and 10 to 13 the captioned commands.
// RunZoomBarPanel returns this index as its result, so reordering the buttons changes what callers
// receive.
constexpr int kZoomButtons = 14;
// Caption codes of the 3 x 3 grid, row by row.
constexpr uint8_t kZoomGridCodes[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
struct TZoomCommand {
  const char* caption;
  const char* picture;
};
const TZoomCommand kZoomCommands[4] = {
    {"ZOOM +", "GRAFIKZOOMP"}, {"ZOOM -", "GRAFIKZOOMM"}, {"ALLES", "GRAFIKAlles"}, {"NORM", "GRAFIKNorm"}};

// With a client width of 1000, c is 864 and grid button 5 (column 1, row 1) lies at x 904, y 154.
// The grid ends at 114 + 120 = 234, where the four command buttons begin, each as wide as the
// three columns.
void LayOutZoomBar(TButtonRect (&buttons)[kZoomButtons]) {
  const int w = ClientWidth();
  buttons[0] = TButtonRect{1, int16_t(w - 30), 84, int16_t(w - 7), 106};
  const int c = w - 136;
  for (int k = 1; k <= 9; ++k) {
    const int x1 = c + 40 * ((k - 1) % 3), y1 = 114 + 40 * ((k - 1) / 3);
    buttons[k] = TButtonRect{1, int16_t(x1), int16_t(y1), int16_t(x1 + 40), int16_t(y1 + 40)};
  }
  for (int i = 0; i < 4; ++i) {
    const int y1 = 234 + 40 * i;
    buttons[10 + i] = TButtonRect{1, int16_t(c), int16_t(y1), int16_t(c + 120), int16_t(y1 + 40)};
  }
}

}  // namespace

// Modal: returns only after a pick or a cancel. The result is 0 for cancel, a close request or the
// right button, otherwise the index of the button hit.
void RunZoomBarPanel(int16_t& result) {
  EraseMouseCursor();
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = 4;
  // Shows view button 1 as pressed while the panel is open, provided it has a visible rectangle;
  // the call at the end raises it again.
  DrawViewBarButton(1, true, 1);

  const int w = ClientWidth();
  TPopupFrame frame{};
  frame.left = int16_t(w - 149);
  frame.top = 80;
  frame.right = int16_t(w - 4);
  frame.bottom = 404;
  frame.lines = 21;
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, "Grafik", frame.bottom);

  TButtonRect buttons[kZoomButtons];
  LayOutZoomBar(buttons);
  DrawIconButton(" ", "Abbruch", buttons[0], 0, 274, 260);
  for (int k = 1; k <= 9; ++k) DrawCaptionButton(std::string(1, char(kZoomGridCodes[k - 1])), buttons[k], 260, 0, 274);
  for (int i = 0; i < 4; ++i) DrawIconButton(kZoomCommands[i].caption, kZoomCommands[i].picture, buttons[10 + i], 0, 274, 260);

  // Waits for the opening click to end, which would otherwise be taken as a pick in the panel.
  WaitForMouseRelease();
  result = -1;
  while (result < 0) {
    ButtonResult = 0;
    PollMouseCursor();
    // A close request counts as the right button, 4, so the loop ends when the program is closing.
    // A result set during polling goes before the plain button state, and it is cleared on each
    // pass so that an old one is not used twice.
    const uint8_t state = CloseRequested ? 4 : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    if (state == 4) {
      result = 0;
    } else if (state == 2) {
      // Left click: the first button under the mouse wins. A click beside the buttons leaves
      // result at -1 and the panel stays open.
      for (int i = 0; i < kZoomButtons && result < 0; ++i)
        if (IsPointInButton(buttons[i], MouseX, MouseY)) result = int16_t(i);
    }
    if (result < 0) WaitForWindowMessage();
  }

  EraseMouseCursor();
  CursorMode = savedCursorMode;
  ClosePopupFrame(frame);
  DrawViewBarButton(1, true, 0);
}

// --- 3D view rotation panel ------------------------------------------------------------------

namespace {

// Keeps the angles just short of 90 degrees. AngleText prints one decimal, so the limit is shown
// as 90.0.
constexpr float kMaxTurn = 89.99f;

// Four corners in box coordinates, in order around the face, so that joining them in turn gives
// its outline.
struct TPreviewFace {
  double corners[4][3];
  int16_t colour;
};
// The flat box 100 x 80 x 28: bottom, top, back side, right side, left side.
const TPreviewFace kPreviewFaces[5] = {
    {{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}, 9},
    {{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}, 7},
    {{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}, 3},
    {{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}, 8},
    {{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}, 8},
};

// Indexed by button number. Entry 5 is null because the style button in the middle carries a
// caption instead of a picture.
const char* const kRotationPictures[10] = {nullptr,        "DrehenLiOb", "DrehenOben",  "DrehenReOb", "DrehenLinks",
                                           nullptr,        "DrehenRechts", "DrehenLiUn", "DrehenUnten", "DrehenReUn"};
const char* const kProjectionPictures[5] = {nullptr, "ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};
// Steps of A and B of the rotation buttons 1..9 (5 is the style button).
constexpr int kStepA[10] = {0, -5, 0, 5, -5, 0, 5, -5, 0, 5};
// Read together with kStepA: button 1 at the top left turns A by -5 and B by +5 degrees, button 9
// at the bottom right does the opposite.
constexpr int kStepB[10] = {0, 5, 5, 5, 0, 0, 0, -5, -5, -5};

// Buttons 1 to 9 are the grid, 10 is OK, 11 is Esc and 12 to 15 are the projections. y0 is the top
// of the main part; top lies 62 pixels higher when the projection row is shown. count limits the
// click test to the buttons on display.
struct TRotationPanel {
  int x1 = 0, x2 = 0, y0 = 0, top = 0, bottom = 0;
  TButtonRect buttons[16]{};  // 1..15
  int count = 11;
};

// Style 0 gets 260, the same number that DrawStyleButton passes for the button itself; styles 1 to
// 3 give the caption a colour of its own.
int16_t StyleTextColour(uint8_t style) {
  switch (style) {
    case 1: return 274;
    case 2: return 3;
    case 3: return 12;
    default: return 260;
  }
}

void DrawStyleButton(const TRotationPanel& panel, uint8_t style, uint8_t pressed) {
  DrawCaptionButton("PosA", panel.buttons[5], 260, pressed, StyleTextColour(style));
}

// OK and Esc must branch off before the picture lookup, as kRotationPictures ends at index 9.
// Button 5 belongs to DrawStyleButton, and projection buttons must not be passed here.
void DrawRotationButton(const TRotationPanel& panel, int i, uint8_t pressed) {
  if (i == 5) return;
  if (i == 10) DrawIconButton("OK", "OK", panel.buttons[10], pressed, 274, 260);
  else if (i == 11) DrawIconButton("Esc", "Abbruch", panel.buttons[11], pressed, 274, 260);
  else DrawIconButton(" ", kRotationPictures[i], panel.buttons[i], pressed, 274, 260);
}

// Kinds 1 to 4 map to buttons 12 to 15. The bitmap goes on after the button, which would otherwise
// cover it.
void DrawProjectionButton(const TRotationPanel& panel, int kind, bool pressed) {
  const TButtonRect& b = panel.buttons[11 + kind];
  DrawCaptionButton("", b, 260, pressed ? 1 : 0, 274);
  DrawResourceBitmap(b.x1 + 3, b.y1 + 3, 72, 48, kRopSrcCopy, kProjectionPictures[kind]);
}

std::string AngleText(float angle) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.1f", double(angle));
  return std::string(text) + char(248);
}

// Clears the field first, so that the digits of the previous angles do not show through the new
// ones. A stands above B.
void DrawAngleDisplay(const TRotationPanel& panel, float a, float b) {
  const int x = panel.x2 - 123, y = panel.y0 + 8;
  FillColorRect(x + 4, y, x + 96, y + 27, plat::Rgb(192, 192, 192));
  DrawResourceBitmap(x + 4, y - 3, 32, 16, kRopSrcCopy, "_DrehenWiXY");
  SetPenColor(274);
  DrawScreenText(x + 40, y, AngleText(a));
  DrawResourceBitmap(x + 4, y + 15, 32, 16, kRopSrcCopy, "_DrehenWiYZ");
  DrawScreenText(x + 40, y + 20, AngleText(b));
}

// Draws in coordinates relative to the clip window, whose origin is the corner of the preview
// field. ClipToClientArea at the end must stay, or later drawing would remain confined to this
// field.
void DrawRotationPreview(const TRotationPanel& panel, float a, float b) {
  const int left = panel.x1 + 4, top = panel.y0 + 4, right = panel.x2 - 126, bottom = panel.bottom - 4;
  SetClipWindow(left, top, right, bottom);
  FillColorRect(0, 0, right - left, bottom - top, GetColorRef(261));
  SetRopCopy();
  // Only three faces can face the viewer, so they are chosen by angle instead of sorted by depth:
  // the bottom once B reaches 90, else the top; the back side in each case; the left side for A
  // from 0 upwards, else the right side.
  const int faces[3] = {b >= 90 ? 0 : 1, 2, a >= 0 ? 4 : 3};
  for (int f : faces) {
    plat::TPoint points[5];
    for (int i = 0; i < 4; ++i) {
      const double* c = kPreviewFaces[f].corners[i];
      const TPreviewPoint p = RotatePreviewPoint(c[0], c[1], c[2], a, b);
      points[i] = plat::TPoint{p.x, p.y};
    }
    // Repeats the first corner to close the outline, hence five points for four corners.
    points[4] = points[0];
    SetFillBrush(0, kPreviewFaces[f].colour);
    SetPenColor(kPreviewFaces[f].colour);
    DrawPolygon(5, points);
  }
  ClipToClientArea();
}

// Centres the panel and moves its left edge down to a multiple of 8, at least 0. With MaxX 1022,
// cx is 512, x1 is 343 and becomes 336, and the right edge is 674.
void LayOutRotationPanel(TRotationPanel& panel, int16_t kind) {
  const int cx = (MaxX + 2) / 2, cy = (MaxY + 2) / 2;
  int x1 = cx - 169;
  panel.x1 = x1 < 0 ? 0 : x1 - x1 % 8;
  panel.x2 = panel.x1 + 338;
  panel.y0 = cy - 125;
  panel.top = kind >= 1 ? panel.y0 - 62 : panel.y0;
  panel.bottom = cy + 77;
  panel.count = kind >= 1 ? 15 : 11;
  const int gx = panel.x2 - 123, gy = panel.y0 + 40;
  for (int i = 1; i <= 9; ++i) {
    const int x = gx + 40 * ((i - 1) % 3), y = gy + 40 * ((i - 1) / 3);
    panel.buttons[i] = TButtonRect{1, int16_t(x), int16_t(y), int16_t(x + 40), int16_t(y + 40)};
  }
  panel.buttons[10] = TButtonRect{1, int16_t(gx), int16_t(panel.y0 + 160), int16_t(panel.x2 - 63), int16_t(panel.y0 + 200)};
  panel.buttons[11] =
      TButtonRect{1, int16_t(panel.x2 - 63), int16_t(panel.y0 + 160), int16_t(panel.x2 - 3), int16_t(panel.y0 + 200)};
  // Each projection button is 77 pixels wide: four of them with three gaps of 6 and a margin of 6
  // on both sides fill the 338 pixels.
  const int p = (338 - 30) / 4;
  // These rectangles are set even when the row is not shown and they would overlap the main part;
  // a count of 11 then keeps them out of the click test.
  for (int k = 1; k <= 4; ++k) {
    const int x = panel.x1 + 6 + (k - 1) * (p + 6);
    panel.buttons[11 + k] = TButtonRect{1, int16_t(x), int16_t(panel.top + 6), int16_t(x + p), int16_t(panel.top + 60)};
  }
}

}  // namespace

// Turns the point around the box centre (50, 40) by A, then tilts it by B and shifts it into the
// preview field. With both angles 0, the corner (100, 80, 28) lands at x = 50 + 102 = 152 and y =
// (80 - 28) + 100 = 152; with B at 90 the same corner has y = -28 + 100 = 72.
TPreviewPoint RotatePreviewPoint(double x, double y, double z, double angleA, double angleB) {
  const double u = x - 50, v = y - 40;
  const double r = std::sqrt(u * u + v * v);
  double phi;
  // Avoids the division by zero on the vertical axis; in the centre itself r is 0 and the angle
  // has no effect. For negative u, half a turn is added because atan covers only the right half
  // plane.
  if (u == 0) phi = v < 0 ? -kPi / 2 : kPi / 2;
  else phi = std::atan(v / u) + (u < 0 ? kPi : 0);
  const double turned = phi - angleA * kPi / 180;
  const double tilt = angleB * kPi / 180;
  TPreviewPoint p;
  p.x = RoundNearest(r * std::cos(turned)) + 50 + 52;
  const int yTurned = RoundNearest(r * std::sin(turned)) + 40;
  p.y = RoundNearest((yTurned - 28) * std::cos(tilt) - z * std::sin(tilt)) + 100;
  return p;
}

// Modal: result becomes 2 when the view is taken and 3 when it is cancelled. Angles, kind and
// style are changed in place while the panel is open and are not put back on cancel, so a caller
// that needs the old values must keep copies. A kind below 1 on entry leaves out the projection
// row.
void RunViewRotationPanel(float& angleA, float& angleB, int16_t& kind, uint8_t mode, uint8_t& result,
                          uint8_t& style) {
  const float maxTilt = mode == 1 ? 179.99f : kMaxTurn;
  EraseMouseCursor();
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = 4;

  TRotationPanel panel;
  LayOutRotationPanel(panel, kind);
  TPopupFrame frame{};
  frame.left = int16_t(panel.x1);
  frame.right = int16_t(panel.x2);
  frame.top = int16_t(panel.top);
  frame.bottom = int16_t(panel.bottom);
  // One line per 16 pixels of height, rounded down, plus one: 13 for the height of 202 without
  // projections, 17 for 264 with them.
  frame.lines = int16_t((panel.bottom - panel.top) / 16 + 1);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(panel.x1, panel.top, panel.x2, "", panel.bottom);
  if (kind >= 1) {
    DrawEtchedLine(panel.x1 + 4, panel.y0 + 2, panel.x2 - 4);
    for (int k = 1; k <= 4; ++k) DrawProjectionButton(panel, k, kind == k);
  }
  for (int i = 1; i <= 11; ++i) DrawRotationButton(panel, i, 0);
  DrawStyleButton(panel, style, 0);
  DrawAngleDisplay(panel, angleA, angleB);
  DrawRotationPreview(panel, angleA, angleB);
  result = 0;
  // The angles last drawn. They decide below whether a click changed the view at all.
  float shownA = angleA, shownB = angleB;
  WaitForMouseRelease();

  while (result == 0) {
    ButtonResult = 0;
    PollMouseCursor();
    const uint8_t buttons = CloseRequested ? 4 : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    if (buttons == 4) {
      result = 3;
      break;
    }
    // Enter (and J, O, Y) arrives as a left result without a button held:
    // it takes the view as the OK button does (Esc, as a right result,
    // cancels above).
    if (ButtonResult == 2 && MouseButtonState != 2) {
      result = 2;
      break;
    }
    int hit = 0;
    if (buttons == 2)
      for (int i = 1; i <= panel.count && hit == 0; ++i)
        if (IsPointInButton(panel.buttons[i], MouseX, MouseY)) hit = i;
    if (hit == 0) {
      WaitForWindowMessage();
      continue;
    }
    EraseMouseCursor();
    if (hit == 5) DrawStyleButton(panel, style, 1);
    else if (hit <= 11) DrawRotationButton(panel, hit, 1);
    if (hit <= 9 && hit != 5) {
      angleA += float(kStepA[hit]);
      angleB += float(kStepB[hit]);
    } else if (hit == 5) {
      // Steps through 0, 1, 2, 3 and back to 0; a larger value coming in also returns to 0.
      style = style > 2 ? 0 : uint8_t(style + 1);
    } else if (hit == 10) {
      result = 2;
    } else if (hit == 11) {
      result = 3;
    } else {
      // Raises the old projection button before the new one is pressed, so that one at a time
      // looks selected. The range test protects the picture lookup from a kind above 4.
      if (kind >= 1 && kind <= 4) DrawProjectionButton(panel, kind, false);
      kind = int16_t(hit - 11);
      DrawProjectionButton(panel, kind, true);
    }
    // Angles passed in with fractions stay exact until a rotation button is used. Rounding also
    // brings the steps back to whole degrees after a limit: 89.99 - 5 = 84.99 becomes 85.
    if (angleA != shownA || angleB != shownB) {
      angleA = std::clamp(float(RoundNearest(angleA)), -kMaxTurn, kMaxTurn);
      angleB = std::clamp(float(RoundNearest(angleB)), 0.0f, maxTilt);
      // A step against the limit ends where it began: 89.99 + 5 rounds to 95 and is clamped to
      // 89.99, so nothing is redrawn.
      if (angleA != shownA || angleB != shownB) {
        shownA = angleA;
        shownB = angleB;
        DrawAngleDisplay(panel, angleA, angleB);
        DrawRotationPreview(panel, angleA, angleB);
        DelayMs(200);
      }
    }
    DelayMs(100);
    // Projection buttons are not raised, since the chosen one stays pressed; they must not reach
    // DrawRotationButton either, whose picture table has no entry for them.
    if (hit == 5 || hit >= 12) DrawStyleButton(panel, style, 0);
    else DrawRotationButton(panel, hit, 0);
    // One press makes one step: holding the button down does not repeat the turn.
    WaitForMouseRelease();
  }

  EraseMouseCursor();
  ClosePopupFrame(frame);
  CursorMode = savedCursorMode;
}
