// The bars of the graphic window: every button lies at the rectangle of its
// layout and a scripted click on it gives its command; hidden buttons are
// out of reach; the layer button's colours; the zoom bar panel.
#include "ui/graphic_controls.h"

#include <cstring>
#include <vector>

#include "commands/bar_screen.h"
#include "commands/command_names.h"
#include "commands/state_icons.h"
#include "frame/param_file.h"
#include "app/program_start.h"
#include "frame/system_services.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"
#include "support/standard_colours.h"

namespace graphic_controls_test {

namespace {

using torvtest::LoadStandardColours;
using uitest::TScreen;

// Slots count from the right edge, 25 pixels each, so slot 1 is the last one on the screen. With
// MaxX 1023, slot 1 gives 1024 - 25 + 12 = 1011 and slot 24 gives 1024 - 600 + 12 = 436.
int SlotCentre(int slot) { return MaxX + 1 - 25 * slot + 12; }

// One expected click. The code and given are separate because a button can set CommandWord without
// giving a command: slot 18 in mode 1 leaves 41 there with given false.
struct TClickCase {
  int mode;
  int slot;        // click at the slot's centre, y 38
  uint16_t code;   // 0: nothing is hit
  bool given;
};

// Plain clicks, layout by layout; a code of 0 marks a slot where nothing lies.
const TClickCase kPlainClicks[] = {
    // Mode 1, the main drawing window.
    {1, 1, 7926, true}, {1, 3, 7926, true}, {1, 5, 1092, true}, {1, 6, 0, false}, {1, 7, 1113, true},
    {1, 8, 1110, true}, {1, 9, 1112, true}, {1, 10, 1111, true}, {1, 11, 1102, true}, {1, 12, 1105, true},
    {1, 13, 1106, true}, {1, 14, 1107, true}, {1, 15, 0, false}, {1, 16, 1306, true}, {1, 17, 40, true},
    {1, 18, 41, false}, {1, 19, 0, false}, {1, 20, 3189, true}, {1, 21, 3232, true}, {1, 22, 3113, true},
    {1, 23, 636, true}, {1, 24, 632, true}, {1, 25, 0, false},
    // Mode 2, most module windows.
    {2, 2, 7926, true}, {2, 5, 1092, true}, {2, 6, 1111, true}, {2, 7, 1102, true}, {2, 8, 1105, true},
    {2, 9, 1106, true}, {2, 10, 1107, true}, {2, 11, 0, false}, {2, 12, 0, false}, {2, 16, 0, false},
    {2, 20, 0, false}, {2, 24, 0, false},
    // Mode 3.
    {3, 1, 7926, true}, {3, 5, 1092, true}, {3, 6, 1111, true}, {3, 7, 1102, true}, {3, 8, 1105, true},
    {3, 9, 1106, true}, {3, 10, 1107, true}, {3, 11, 41, false}, {3, 12, 636, true}, {3, 13, 632, true},
    {3, 14, 0, false},
    // Mode 4: no layer button.
    {4, 2, 1092, true}, {4, 3, 1102, true}, {4, 4, 1105, true}, {4, 5, 1106, true}, {4, 6, 1107, true},
    {4, 7, 0, false},
    // Mode 5.
    {5, 3, 7926, true}, {5, 5, 1092, true}, {5, 6, 0, false}, {5, 7, 1110, true}, {5, 8, 1112, true},
    {5, 9, 1111, true}, {5, 10, 1102, true}, {5, 11, 1105, true}, {5, 12, 1106, true}, {5, 13, 1107, true},
    {5, 14, 0, false},
};

// Sends one scripted press through the screen and passes the resulting mouse state to the bar. It
// doesn't draw, so a test must call DrawGraphicIconBar for its mode first, or the click is judged
// against another layout's rectangles.
TBarClick ClickAt(TScreen& screen, int x, int y, const char* button = "left") {
  // Cleared first, so that a code seen afterwards comes from this click and not the one before.
  // CursorMode goes back to 4 for the same reason, since a click on the help button leaves it at
  // 254.
  CommandWord = 0;
  CommandGiven = 0;
  CursorMode = 4;
  bartest::TakeScriptedPress(screen, x, y, button);
  // Checks that the press arrived where the script put it, so a wrong command can't be blamed on a
  // wrong position.
  EXPECT_EQ(MouseX, x);
  EXPECT_EQ(MouseY, y);
  return ClickGraphicControls(MouseX, MouseY, MouseButtonState);
}

// The bar works on global state, so the fixture saves the variant and the bar mode and sets the
// rest to fixed values around each test. Other globals, such as CommandSubMode or the visibility
// of layers above 0, have to be put back by the test that changes them.
class GraphicControls : public testing::Test {
 protected:
  void SetUp() override {
    keepVariant = VariantNumber;
    keepMode = IconBarMode;
    // The parameter button's code depends on the variant; with 0 it gives the 1092 that the click
    // table expects.
    VariantNumber = 0;
    CurrentLayer = 0;
    LayerVisible[0] = 1;
    DisplayFlags = 0;
  }
  void TearDown() override {
    VariantNumber = keepVariant;
    IconBarMode = keepMode;
    CommandWord = 0;
    CommandGiven = 0;
    CursorMode = 4;
    DisplayFlags = 0;
  }
  int16_t keepVariant = 0;
  uint8_t keepMode = 1;
};

TEST_F(GraphicControls, EveryLayoutPutsEachButtonWhereAClickFindsIt) {
  TScreen screen;
  for (const TClickCase& c : kPlainClicks) {
    IconBarMode = uint8_t(c.mode);
    // Drawing also places the button rectangles of the mode, so it has to come before the click.
    DrawGraphicIconBar();
    const TBarClick click = ClickAt(screen, SlotCentre(c.slot), 38);
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " slot " + std::to_string(c.slot));
    // A hit is expected for any code but 0, even where no command is given.
    EXPECT_EQ(click.hit, c.code != 0);
    EXPECT_EQ(CommandWord, c.code);
    EXPECT_EQ(click.given, c.given);
    EXPECT_EQ(CommandGiven, c.given ? 1 : 0);
  }
}

TEST_F(GraphicControls, TheTextAreaEndsLeftOfEachLayout) {
  TScreen screen;
  // Distances from the right screen edge, at index mode - 1. On a screen 1024 wide, mode 3 expects
  // the text to end at 1024 - 326 = 698.
  const int16_t expected[5] = {251, 251, 326, 225, 351};
  for (int mode = 1; mode <= 5; ++mode) {
    IconBarMode = uint8_t(mode);
    DrawGraphicIconBar();
    EXPECT_EQ(TopBarTextRight, MaxX + 1 - expected[mode - 1]) << "mode " << mode;
  }
}

TEST_F(GraphicControls, MiddleClicksGiveTheSecondCommand) {
  TScreen screen;
  IconBarMode = 1;
  DrawGraphicIconBar();
  // Some slots give the same code for both buttons (17 gives 40, 24 gives 632), others differ:
  // slot 5 gives 1092 on the left and 1109 here. Slot 18 gives a command only with the middle
  // button.
  const struct {
    int slot;
    uint16_t code;
  } kMiddle[] = {{2, 8916}, {4, 7901}, {5, 1109}, {12, 1105}, {13, 1114}, {14, 1114}, {16, 1094},
                 {17, 40},  {18, 45},  {20, 3190}, {22, 3114}, {24, 632}};
  for (const auto& m : kMiddle) {
    const TBarClick click = ClickAt(screen, SlotCentre(m.slot), 38, "middle");
    EXPECT_TRUE(click.given) << "slot " << m.slot;
    EXPECT_EQ(CommandWord, m.code) << "slot " << m.slot;
  }
  // The current-layer state icon at the right end of the menu bar.
  EXPECT_TRUE(ClickAt(screen, CurrentLayerIconX() + 12, 12).given);
  // This icon lies at y 12, outside the bar's row at y 38, yet the same click function answers for
  // it: 945 for the left button, 946 for the middle one.
  EXPECT_EQ(CommandWord, 945);
  ClickAt(screen, CurrentLayerIconX() + 12, 12, "middle");
  EXPECT_EQ(CommandWord, 946);
}

// The middle click of the normal-view button gives the relief graphic
// settings only with the variant flag on and in sub-mode 1.
TEST_F(GraphicControls, TheNormalViewMiddleClickFollowsTheVariantFlagAndSubMode) {
  TScreen screen;
  IconBarMode = 1;
  DrawGraphicIconBar();
  // The fixture doesn't keep these two, and SetUpVariant below is called on the real globals, so
  // both are saved here and put back at the end.
  const uint8_t keepFlag = VariantOptionFlag;
  const int32_t keepCode = VariantCode;
  const struct {
    uint8_t flag;
    int16_t subMode;
    const char* button;
    uint16_t code;
  } kCases[] = {{1, 1, "middle", 1115}, {1, 0, "middle", 1105}, {1, 5, "middle", 1105},
                {0, 1, "middle", 1105}, {1, 1, "left", 1105},   {0, 0, "left", 1105}};
  // Only the first case meets all three conditions and gives 1115. Each of the others fails at
  // least one of them and falls back to 1105, the plain click's code.
  for (const auto& c : kCases) {
    VariantOptionFlag = c.flag;
    CommandSubMode = c.subMode;
    const TBarClick click = ClickAt(screen, SlotCentre(12), 38, c.button);
    SCOPED_TRACE(std::string(c.button) + " flag " + std::to_string(c.flag) + " sub-mode " + std::to_string(c.subMode));
    EXPECT_TRUE(click.given);
    EXPECT_EQ(CommandWord, c.code);
  }
  // The variant set-up at start switches the flag on.
  VariantOptionFlag = 0;
  // The flag was set to 0 just before, so the 1 can only come from this call. The click after it
  // then shows that the flag set this way really leads to 1115.
  SetUpVariant("TORV", kBuildVariantCode);
  EXPECT_EQ(int(VariantOptionFlag), 1);
  CommandSubMode = 1;
  ClickAt(screen, SlotCentre(12), 38, "middle");
  EXPECT_EQ(CommandWord, 1115);
  CommandSubMode = 0;
  VariantOptionFlag = keepFlag;
  VariantCode = keepCode;
}

TEST_F(GraphicControls, HelpAndMarkingButtonsSwitchModesWithoutACommand) {
  TScreen screen;
  IconBarMode = 1;
  DrawGraphicIconBar();
  // The help button counts as hit but gives no command; its effect shows in helpMode, in
  // CursorMode and in its own pressed flag.
  const TBarClick help = ClickAt(screen, SlotCentre(4), 38);
  EXPECT_TRUE(help.hit);
  EXPECT_TRUE(help.helpMode);
  EXPECT_FALSE(help.given);
  EXPECT_EQ(CursorMode, 254);
  EXPECT_EQ(int(IconBarButtons.help.flag), 1) << "drawn pressed";

  // ClickAt sets CursorMode back to 4 first, so this click isn't made in the help mode that the
  // previous one switched on.
  const TBarClick marking = ClickAt(screen, SlotCentre(18), 38);
  EXPECT_FALSE(marking.given);
  EXPECT_EQ(CommandWord, 41);
  EXPECT_EQ(int(ViewBarButtons[6].flag), 1);
  // SetUp cleared DisplayFlags, so this bit was set by the click.
  EXPECT_EQ(DisplayFlags & 16, 16);
}

TEST_F(GraphicControls, TheParameterButtonFollowsTheVariant) {
  TScreen screen;
  IconBarMode = 1;
  DrawGraphicIconBar();
  const struct {
    int16_t variant;
    uint16_t code;
  } kVariants[] = {{0, 1092}, {15, 1093}, {20, 1093}, {23, 1096}, {21, 1097}, {25, 1097}, {19, 1092}};
  // The bar is drawn once, before the loop, so the code has to be chosen from VariantNumber at the
  // moment of the click. Variant 19 shows that a number without a case of its own gives the same
  // code as variant 0.
  for (const auto& v : kVariants) {
    VariantNumber = v.variant;
    ClickAt(screen, SlotCentre(5), 38);
    EXPECT_EQ(CommandWord, v.code) << "variant " << v.variant;
  }
}

TEST_F(GraphicControls, HiddenButtonsLieBeyondTheRightEdge) {
  TScreen screen;
  IconBarMode = 2;
  DrawGraphicIconBar();
  // One past the last column MaxX. A button starting here can't be reached, because no mouse
  // position goes that far.
  const int w = MaxX + 1;
  for (const TButtonRect* b :
       {&IconBarButtons.background, &IconBarButtons.select, &IconBarButtons.pan, &IconBarButtons.exportFrame,
        &IconBarButtons.print, &IconBarButtons.save, &IconBarButtons.redo, &IconBarButtons.undo}) {
    EXPECT_EQ(int(b->x1), w);
    EXPECT_EQ(int(b->flag), 0);
  }
  // These view buttons are hidden by a width of zero, which is checked here without regard to
  // where they lie.
  for (int i = 5; i <= 7; ++i) EXPECT_EQ(ViewBarButtons[i].x2 - ViewBarButtons[i].x1, 0) << i;
  IconBarMode = 4;
  DrawGraphicIconBar();
  EXPECT_EQ(int(ViewBarButtons[0].x1), w);
  EXPECT_EQ(int(ViewBarButtons[0].x2), w);
  // MaxX - 2 lies inside slot 1, which covers the last 25 columns.
  EXPECT_TRUE(ClickAt(screen, MaxX - 2, 38).helpMode) << "the help button is in slot 1";
}

TEST_F(GraphicControls, ModesOutsideOneToFiveDrawNothingAndKeepTheRecords) {
  TScreen screen;
  IconBarMode = 1;
  DrawGraphicIconBar();
  // Set by hand so that the clearing can be seen: a mode outside the range leaves the rectangles
  // and the screen alone but still resets this flag.
  ViewBarButtons[1].flag = 1;
  const TButtonRect undo = IconBarButtons.undo;
  const auto before = TScreen::Pixels();
  for (uint8_t mode : {uint8_t(0), uint8_t(6)}) {
    IconBarMode = mode;
    DrawGraphicIconBar();
    EXPECT_TRUE(TScreen::Pixels() == before);
    EXPECT_EQ(std::memcmp(&undo, &IconBarButtons.undo, sizeof undo), 0);
    EXPECT_EQ(int(ViewBarButtons[1].flag), 0);
  }
}

// PictureDiffers gives 0 where the picture is found exactly at that place. The checks for more
// than 0 therefore prove that a picture or marker is absent there, not merely moved within the
// button.
TEST_F(GraphicControls, ButtonsShowTheirPicturesAndMarkers) {
  TScreen screen;
  IconBarMode = 1;
  DrawGraphicIconBar();
  // An icon button (x, 26)-(x + 25, 51) shows its picture at (x + 6, 30).
  EXPECT_EQ(bartest::PictureDiffers("UnDo", IconBarSlotX(24) + 6, 30), 0);
  EXPECT_EQ(bartest::PictureDiffers("MarkF2", IconBarSlotX(22) + 3, 43), 0) << "save has the marker";
  EXPECT_GT(bartest::PictureDiffers("MarkF2", IconBarSlotX(21) + 3, 43), 0) << "print has none";
  EXPECT_EQ(bartest::PictureDiffers("MarkF2", IconBarSlotX(3) + 3, 43), 0) << "the layer button has one in mode 1";
  // View button 4 (zoom in, code 11) draws its picture at the left, not
  // centred, with the marker unless the sub-mode is 5.
  EXPECT_GT(bartest::PictureDiffers("GrafikZoomP", IconBarSlotX(14) + 6, 30), 0);
  EXPECT_EQ(bartest::PictureDiffers("MarkF2", IconBarSlotX(14) + 3, 43), 0);
  // The picture's place and the marker depend on the sub-mode when the bar is drawn, so the bar
  // must be drawn again after the change.
  CommandSubMode = 5;
  DrawGraphicIconBar();
  EXPECT_EQ(bartest::PictureDiffers("GrafikZoomP", IconBarSlotX(14) + 6, 30), 0);
  CommandSubMode = 0;
}

TEST_F(GraphicControls, TheLayerButtonShowsTheLayerColourOrGreyWhenHidden) {
  TScreen screen;
  LoadStandardColours();
  PaperColor = 261;
  IconBarMode = 2;
  CurrentLayer = 2;
  LayerVisible[2] = 1;
  DrawGraphicIconBar();
  // A point four pixels in from the button's corner, where the layer's colour is expected to show.
  const int x = ViewBarButtons[0].x1 + 4, y = ViewBarButtons[0].y1 + 4;
  // The mask drops the top byte, so only the 24 colour bits are compared.
  EXPECT_EQ(TScreen::PixelAt(x, y) & 0xFFFFFF, plat::PixelFromColorRef(GetColorRef(MapLayerToColorIndex(2))) & 0xFFFFFF);
  LayerVisible[2] = 0;
  // Redraws just the layer button; hiding the layer doesn't change the screen by itself.
  DrawLayerButton(2, 0);
  EXPECT_EQ(TScreen::PixelAt(x, y) & 0xFFFFFF, plat::PixelFromColorRef(GetColorRef(15)) & 0xFFFFFF);
  // Guards the two checks above: if the layer's colour equalled colour 15, they would pass without
  // telling shown from hidden.
  EXPECT_NE(GetColorRef(15), GetColorRef(MapLayerToColorIndex(2)));
  LayerVisible[2] = 1;
  CurrentLayer = 0;
}

// The zoom bar panel: the close button, the 3 x 3 grid and the four buttons
// below it, each clicked at its centre.
TEST_F(GraphicControls, TheZoomBarReturnsTheButtonClicked) {
  TScreen screen;
  const int w = MaxX + 1, c = w - 136;
  // The index in this list is the result the panel must return: 0 for the close button, 1 to 9 for
  // the grid row by row, 10 to 13 for the buttons below.
  std::vector<std::pair<int, int>> centres = {{w - 18, 95}};
  // With a width of 1024, c is 888, and k = 5 gives column 1, row 1 and so the point (948, 174),
  // the middle of the grid.
  for (int k = 1; k <= 9; ++k) centres.push_back({c + 40 * ((k - 1) % 3) + 20, 114 + 40 * ((k - 1) / 3) + 20});
  for (int i = 0; i < 4; ++i) centres.push_back({c + 60, 234 + 40 * i + 20});
  for (int i = 0; i < int(centres.size()); ++i) {
    // Each run starts without a close request, button or key state left over from the run before.
    CloseRequested = false;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    screen.UseScript("click " + std::to_string(centres[size_t(i)].first) + " " +
                     std::to_string(centres[size_t(i)].second) + "\n");
    const auto before = TScreen::Pixels();
    // No button has this number, so the panel must have written the result itself.
    int16_t result = -5;
    RunZoomBarPanel(result);
    EXPECT_EQ(result, i);
    EXPECT_TRUE(TScreen::Pixels() == before) << "screen given back after button " << i;
  }
  CloseRequested = false;
  MouseButtonState = 0;
  MouseKeyFlags = 0;
  // The first click is far left of the panel and must not end it. The right click at (908, 250) is
  // level with the first lower button, yet returns 0 like the close button, not 10.
  screen.UseScript("click 40 300\nclick " + std::to_string(c + 20) + " 250 right\n");
  int16_t result = -5;
  RunZoomBarPanel(result);
  EXPECT_EQ(result, 0) << "a click beside the buttons is ignored, the right button closes";
}

}  // namespace

namespace {

// --- the 3D view panel -------------------------------------------------------------------

// On the 1024 x 768 screen the panel spans x 336..674 with y0 = 259: the
// rotation grid starts at (551, 299), "OK" and "Esc" lie below it and the
// four projection buttons (kind 1 or more) across the top.
std::string ClickRotation(int button) {
  // Buttons 1 to 9 are the grid row by row, 10 is "OK", 11 is "Esc" and 12 to 15 are the
  // projection buttons. Button 6 gives column 2, row 1 and so (651, 359); button 14 gives 342 +
  // 166 + 38 = 546 at y 230.
  int x = 0, y = 0;
  if (button <= 9) {
    x = 551 + 40 * ((button - 1) % 3) + 20;
    y = 299 + 40 * ((button - 1) / 3) + 20;
  } else if (button == 10 || button == 11) {
    x = button == 10 ? 581 : 641;
    y = 439;
  } else {
    x = 342 + 83 * (button - 12) + 38;
    y = 230;
  }
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The values the panel changes, used both as the start and as the outcome of a run. The result is
// 2 when the view is taken and 3 when it is cancelled.
struct TRotation {
  float a, b;
  int16_t kind;
  uint8_t style;
  uint8_t result;
};

// Clicks the buttons in order and then plays the tail. Either the buttons or the tail must end
// with something that closes the panel: button 10 or 11, Enter, Esc or a right click.
TRotation RunRotation(std::initializer_list<int> buttons, TRotation start, uint8_t mode = 0,
                      const std::string& tail = "") {
  std::string script;
  for (int b : buttons) script += ClickRotation(b);
  TScreen screen(script + tail);
  plat::ResetScript();
  const auto before = TScreen::Pixels();
  TRotation r = start;
  // The panel changes the members of r in place, while mode is only an input.
  RunViewRotationPanel(r.a, r.b, r.kind, mode, r.result, r.style);
  EXPECT_TRUE(TScreen::Pixels() == before) << "screen given back";
  return r;
}

// A click turns or tilts by 5 degrees. From 87 the step would reach 92 and stops at 89.99; in mode
// 1 the tilt goes from 172 to 177 and then stops at 179.99. The first step also rounds the angle
// it doesn't move: 10.4 becomes 10 while the tilt goes from 20.6 to 26.
TEST(ViewRotation, EachClickStepsAndTheAnglesStayInRange) {
  const struct {
    const char* what;
    std::initializer_list<int> buttons;
    float a0, b0;
    uint8_t mode;
    float a, b;
  } kCases[] = {
      {"right from 87 stops at 89.99", {6, 10}, 87, 0, 0, 89.99f, 0},
      {"down from 3 stops at 0", {8, 10}, 0, 3, 0, 0, 0},
      {"left from -87 stops at -89.99", {4, 10}, -87, 10, 0, -89.99f, 10},
      {"up-left steps both", {1, 1, 10}, 0, 0, 0, -10, 10},
      {"down-right steps both", {9, 10}, 20, 40, 0, 25, 35},
      {"fractions round at the first change", {2, 10}, 10.4f, 20.6f, 0, 10, 26},
      {"fractions stay without a change", {5, 10}, 10.4f, 20.6f, 0, 10.4f, 20.6f},
      {"the tilt stops at 89.99", {2, 10}, 0, 88, 0, 0, 89.99f},
      {"mode 1 tilts to 179.99", {2, 2, 10}, 0, 172, 1, 0, 179.99f},
  };
  for (const auto& c : kCases) {
    const TRotation r = RunRotation(c.buttons, TRotation{c.a0, c.b0, 0, 0, 0}, c.mode);
    EXPECT_EQ(r.result, 2) << c.what;
    EXPECT_FLOAT_EQ(r.a, c.a) << c.what;
    EXPECT_FLOAT_EQ(r.b, c.b) << c.what;
  }
}

// Cancelling doesn't put the angles back: after one step to the right, a stays 5. A caller that
// wants the old view must look at the result and keep its own copy.
TEST(ViewRotation, CancelKeepsTheAnglesAsChanged) {
  TRotation r = RunRotation({6, 11}, TRotation{0, 0, 0, 0, 0});
  EXPECT_EQ(r.result, 3);
  EXPECT_FLOAT_EQ(r.a, 5);
  r = RunRotation({}, TRotation{1, 2, 0, 0, 0}, 0, "click 200 200 right\n");
  EXPECT_EQ(r.result, 3);
  EXPECT_FLOAT_EQ(r.a, 1);
}

// The keys do what the buttons "OK" and "Esc" say: Enter takes the view
// with the angles as turned, Esc cancels.
TEST(ViewRotation, EnterTakesTheViewAndEscCancels) {
  // The click comes before the key, so the 5 shows that Enter takes the turned angle and not the
  // starting one.
  TRotation r = RunRotation({6}, TRotation{0, 0, 0, 0, 0}, 0, "key Enter\n");
  EXPECT_EQ(r.result, 2);
  EXPECT_FLOAT_EQ(r.a, 5);
  r = RunRotation({}, TRotation{1, 2, 0, 0, 0}, 0, "key Esc\n");
  EXPECT_EQ(r.result, 3);
  EXPECT_FLOAT_EQ(r.a, 1);
}

// Button 5, the middle of the grid, changes the style and no angle. The style goes 0, 1, 2, 3 and
// back to 0; a start of 7 becomes 0, then 1, then 2 after three clicks.
TEST(ViewRotation, TheStyleButtonCycles) {
  EXPECT_EQ(RunRotation({5, 10}, TRotation{0, 0, 0, 2, 0}).style, 3);
  EXPECT_EQ(RunRotation({5, 5, 10}, TRotation{0, 0, 0, 2, 0}).style, 0);
  EXPECT_EQ(RunRotation({5, 5, 5, 10}, TRotation{0, 0, 0, 7, 0}).style, 2) << "a value above 2 becomes 0";
}

TEST(ViewRotation, ProjectionKindButtonsOnlyWithAKind) {
  EXPECT_EQ(RunRotation({14, 10}, TRotation{0, 0, 1, 0, 0}).kind, 3);
  // Button 15 selects kind 4 and button 12 then kind 1, so the last click counts. The kind is the
  // button number less 11.
  EXPECT_EQ(RunRotation({15, 12, 10}, TRotation{0, 0, 2, 0, 0}).kind, 1);
  // With kind 0 the click falls where button 14 would be. It must neither set a kind nor close the
  // panel, so that "OK" still gives the result 2.
  const TRotation none = RunRotation({14, 10}, TRotation{0, 0, 0, 0, 0});
  EXPECT_EQ(none.kind, 0) << "no kind buttons without a kind";
  EXPECT_EQ(none.result, 2);
}

// Without rotation a point lands at (52 + x, 72 + y), and the height 28 makes no difference. The
// turn is about the middle (50, 40), shown at (102, 112): the corner (100, 0) lies 50 right and 40
// above it, and after 90 degrees 40 left and 50 above, at (62, 62).
TEST(ViewRotation, ThePreviewProjection) {
  const struct {
    double x, y, z, a, b;
    int px, py;
  } kCases[] = {
      {0, 0, 0, 0, 0, 52, 72},     {100, 80, 0, 0, 0, 152, 152}, {100, 80, 28, 0, 0, 152, 152},
      {100, 0, 0, 90, 0, 62, 62},  {50, 40, 28, 30, 90, 102, 72}, {0, 80, 0, 0, 60, 52, 126},
  };
  for (const auto& c : kCases) {
    const TPreviewPoint p = RotatePreviewPoint(c.x, c.y, c.z, c.a, c.b);
    EXPECT_EQ(p.x, c.px) << c.x << " " << c.y << " " << c.z << " A " << c.a << " B " << c.b;
    EXPECT_EQ(p.y, c.py) << c.x << " " << c.y << " " << c.z << " A " << c.a << " B " << c.b;
  }
}

}  // namespace

}  // namespace graphic_controls_test
