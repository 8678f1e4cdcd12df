/*
 * Shows the start panel and runs the choice made on it, and offers the program options as a popup
 * menu. RunStartScreen lays the panel out into openPanel, which the drawing functions read, polls
 * the mouse until a choice or an exit, and closes the panel before the choice is carried out. The
 * panel and the options menu share one switch in parameter block 0, which is read afresh whenever
 * it is needed and saved to the file as soon as it is flipped. The welcome panel and the variant
 * logo are drawn independently of this.
 */
#include "commands/start_panel.h"

#include <algorithm>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/language_sets.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "commands/command_hooks.h"
#include "commands/drawing_file_commands.h"
#include "model/drawing_file.h"
#include "model/drawing_load.h"
#include "view/screen_scheme.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "model/layer_files.h"

// With 0 or less DrawVariantLogo draws nothing.
int16_t VariantLogoX = 0;

namespace {

// Entry k - 1 belongs to button k, the number that StartButtonPicture and the hit test in
// RunStartScreen use too.
constexpr int kLabelMessages[kStartButtons] = {1148, 1149, 1150, 1152, 3530};
constexpr int kPanelRows = 14;
constexpr uint16_t kClearAllWork = 65535;
constexpr int kJournalEditorMode = 5;
constexpr int kOptionsHelpTopic = 7905;
constexpr int16_t kMsgProgramStarting = 691;
// The welcome panel: at least this wide, this much room beside its text,
// this tall.
constexpr int kInfoPanelLeastWidth = 240;
constexpr int kInfoPanelMargin = 48;
constexpr int kInfoPanelHeight = 64;

// The open panel's bounds; valid while RunStartScreen runs.
TStartPanelLayout openPanel;


uint8_t ReadStartFlags() {
  uint8_t block0[kParamBlockSizes[0]] = {};
  GetParamBlock(0, block0, sizeof block0);
  return block0[kStartFlagsByte];
}

void WaitForButtonRelease() { WaitForMouseRelease(); }

// Runs the start panel's choice: 1 new drawing, 2 open, 3 last drawing.
void ActOnStartChoice(int choice) {
  // Choice 0, the panel left without a pick, changes nothing.
  if (choice == 1) {
    OfferSaveDrawing();
    ClearWorkFiles(kClearAllWork);
    CommandCadDoor.layoutLimitsDialog();
  } else if (choice == 2) {
    OfferSaveDrawing();
    OpenDrawingWithDialog(0);
    DrawPanelBackground();
  }
}

}  // namespace

bool IsStartPanelSwitchOn() { return (ReadStartFlags() & kShowStartPanel) != 0; }

TStartPanelLayout LayOutStartPanel() {
  // On a 1024 x 768 screen with short labels w is 400, so x runs from 312 to 712. The middle, 384,
  // is already a multiple of 16, so y runs from 272 to 495. The 80 extra pixels leave room for the
  // button column beside the text.
  int a = 320;
  for (int message : {1148, 1149, 1150, 1152}) a = std::max(a, MeasureTextWidth(GetMessageText(int16_t(message), 39)));
  const int w = a + 80;
  TStartPanelLayout layout;
  layout.x1 = int16_t((MaxX + 1) / 2 - w / 2);
  layout.x2 = int16_t(layout.x1 + w);
  layout.y1 = int16_t(((MaxY + 1) / 2) / 16 * 16 - 112);
  layout.y2 = int16_t(layout.y1 + 223);
  return layout;
}

TButtonRect StartButtonRect(const TStartPanelLayout& layout, int k) {
  // Buttons are 24 pixels square and 32 apart: with y1 at 272, button 1 starts at 320 and button 5
  // at 448.
  const int top = layout.y1 + 48 + 32 * (k - 1);
  return TButtonRect{1, int16_t(layout.x1 + 16), int16_t(top), int16_t(layout.x1 + 40), int16_t(top + 24)};
}

std::string StartButtonPicture(int k) {
  switch (k) {
    case 1: return "NEUGRAF";
    case 2: return "OEFFNEN";
    case 3: return "LETZTEGR";
    // The switch is read on each call, so the picture follows it as soon as button 4 is redrawn.
    case 4: return IsStartPanelSwitchOn() ? "AUSWAHL" : "NOTAUSW";
    case 5: return "FlaggeDeut";
    default: return "";
  }
}

// The etched frame lies d pixels outside the bevelled one. Mind the parameter order: d stands
// between x2 and y2.
void DrawInsetFrame(int x1, int y1, int x2, int d, int y2) {
  DrawBevelFrame(x1, y1, x2, y2);
  DrawEtchedFrame(x1 - d, y1 - d, x2 + d, y2 + d);
}

void DrawStartButton(int k, bool pressed) {
  if (k < 1 || k > kStartButtons) return;
  // Relies on openPanel, which RunStartScreen fills before the first drawing.
  const TButtonRect rect = StartButtonRect(openPanel, k);
  DrawCaptionButton(" ", rect, 260, pressed ? 1 : 0, 274);
  // A picture larger than the button's face (the 32 x 22 "new" picture) is
  // scaled down to fit it rather than cut.
  DrawResourcePictureFitted(rect.x1 + 4, rect.y1 + 4, 16, 16, StartButtonPicture(k));
}

void ShowStartInfoPanel(const std::string& title) {
  const std::string text = GetMessageLine(kMsgProgramStarting);
  const TLayoutRect area =
      DrawingArea.used ? DrawingArea : TLayoutRect{1, 0, 0, int16_t(std::max<int>(MaxX, 0)), int16_t(std::max<int>(MaxY, 0))};
  // A text 150 pixels wide gets the least width of 240, one of 300 gets 348.
  const int w = std::max(kInfoPanelLeastWidth, MeasureTextWidth(text) + kInfoPanelMargin);
  const int x1 = (area.x1 + area.x2) / 2 - w / 2;
  const int y1 = (area.y1 + area.y2) / 2 - kInfoPanelHeight / 2;
  DrawGreyDialogPanel(x1, y1, x1 + w, title, y1 + kInfoPanelHeight);
  SetPenColor(274);
  DrawMenuFontText(x1 + (w - MeasureTextWidth(text)) / 2, y1 + 32, text);
}

std::string StartPanelTitle() { return GetMessageText(1153, -29) + " " + GetProgramTitle(); }

void DrawStartScreen() {
  const TStartPanelLayout& p = openPanel;
  // The order counts: panel, colour bar, frame, logo and buttons share the same area, and what is
  // drawn later lies on top.
  DrawGreyDialogPanel(p.x1, p.y1, p.x2, StartPanelTitle(), p.y2);
  DrawColourGradientBar(p.x1 + 8, p.y1 + 32, p.x2 - 8, p.y2 - 8);
  DrawInsetFrame(p.x1 + 8, p.y1 + 32, p.x2 - 8, 4, p.y2 - 8);
  DrawMakerLogo(p.x1, p.y1, p.x2, 2.0f, p.y2);
  for (int k = 1; k <= kStartButtons; ++k) {
    DrawStartButton(k, false);
    SetPenColor(274);
    DrawMenuFontText(p.x1 + 48, p.y1 + 56 + 32 * (k - 1), GetMessageText(int16_t(kLabelMessages[k - 1]), 39));
  }
}

void RunStartScreen() {
  if (RedrawRequested()) return;
  if (!IsStartPanelSwitchOn()) return;
  openPanel = LayOutStartPanel();
  TPopupFrame frame{};
  frame.left = openPanel.x1;
  frame.right = openPanel.x2;
  frame.top = openPanel.y1;
  frame.bottom = openPanel.y2;
  frame.lines = kPanelRows;
  OpenPopupFrame(frame);
  DrawStartScreen();
  const uint8_t keptCursorMode = CursorMode;
  CursorMode = 4;
  // A press still held when the panel opens would otherwise count as a pick.
  WaitForButtonRelease();

  int choice = 0;
  int tested = 0;
  for (;;) {
    PollGraphicCursor();
    if (RedrawRequested()) {
      // The full redraw that follows repaints the screen under the panel.
      uint32_t handle = frame.saved;
      // The saved background is discarded instead of restored, so ClosePopupFrame is not called on
      // this way out.
      if (handle != 0) DeleteSavedBitmap(handle);
      frame.saved = 0;
      CursorMode = keptCursorMode;
      return;
    }
    // Leaves with choice still 0, so the panel closes without an action.
    if ((MouseButtonState & 4) || CloseRequested) break;
    if ((MouseButtonState & 2) == 0) {
      // Waits for the next message instead of polling in a tight loop.
      WaitForWindowMessage();
      continue;
    }
    int hit = 0;
    for (int k = 1; k <= kStartButtons && hit == 0; ++k)
      if (IsPointInButton(StartButtonRect(openPanel, k), MouseX, MouseY)) hit = k;
    if (hit == 0) {
      WaitForButtonRelease();
      continue;
    }
    tested = hit;
    if (hit == 4) {
      DrawStartButton(4, true);
      // The flag is flipped while the button is shown pressed; the redraw after the release then
      // brings the other picture.
      ToggleStartFlags(kShowStartPanel);
      WaitForButtonRelease();
      DrawStartButton(4, false);
      continue;
    }
    if (hit == 5) {
      WaitForButtonRelease();
      ChooseMenuSet();
      // Draws the whole panel anew with the texts now in force; the panel stays open for a further
      // pick.
      DrawStartScreen();
      continue;
    }
    choice = hit;
    break;
  }

  if (CursorShown) EraseMouseCursor();
  if (choice != 0) DrawStartButton(tested, true);
  CursorMode = keptCursorMode;
  WaitForButtonRelease();
  // The panel is gone and the cursor mode restored before the choice runs, so its dialogs do not
  // open on top of the panel.
  ClosePopupFrame(frame);
  ActOnStartChoice(choice);
}

void ToggleStartFlags(uint8_t mask) {
  uint8_t block0[kParamBlockSizes[0]] = {};
  GetParamBlock(0, block0, sizeof block0);
  // Exclusive or flips just the bits in mask: flags 5 with mask 4 become 1, and 5 again the next
  // time. The rest of the block is written back as read.
  block0[kStartFlagsByte] = uint8_t(block0[kStartFlagsByte] ^ mask);
  PutParamBlock(0, block0, sizeof block0);
  // The switch must survive a program that does not end normally.
  SaveParamFileSafely();
}

std::string GetOnOffText(bool on) { return GetMessageText(on ? 363 : 364, 8); }

void OpenJournalInEditor() {
  LogDatedJournalLine("Edit: ");
  OpenWorkTextFile(kJournalEditorMode);
  WaitForMouseRelease();
  RedrawState = 0;
}

bool ResetParameterFile() {
  uint8_t answer = 0;
  // A refusal returns before the file is touched.
  if (!AskYesNoTwoLines(GetMessageText(2635, 39), GetMessageText(1019, 39), answer)) return false;
  // The parameter file is read from the current folder; the empty file makes
  // the loader rebuild it with every default.
  CreateEmptyFile(kParamFileName);
  LoadParamFile();
  RedrawCurrentView(2);
  return true;
}

void SetProgramOptionsTexts(TPopupList& list, std::string (&helpLines)[kPopupHelpLines]) {
  helpLines[0] = GetMessageText(2188, -kPopupHelpLineMax);
  helpLines[1] = GetMessageText(2189, -kPopupHelpLineMax);
  list.pictureName = "ProgrammHilfe1";
  list.pictureWidth = 60;
  list.pictureHeight = 40;
  // The list refers to the caller's strings, so they have to live as long as the list is in use.
  list.helpLines = helpLines;
  list.title = GetMessageText(1251, 29);
  const bool on = IsStartPanelSwitchOn();
  // Entry i of captions and names comes back as result i + 1 in RunProgramOptionsMenu, so a new
  // order here needs the same change there.
  list.captions[0] = (GetMessageText(1155, 29) + GetOnOffText(on)).substr(0, kPopupCaptionMax);
  list.names[0] = on ? "AUSWAHL" : "NOTAUSW";
  list.captions[1] = GetMessageText(2636, 20);
  list.names[1] = "Parameter";
  list.captions[2] = GetMessageText(2837, 20);
  list.names[2] = "HILFE_W";
  list.captions[3] = GetMessageText(1008, 20);
  list.names[3] = "MenueRec";
  list.captions[4] = GetMessageText(1716, 20);
  list.names[4] = "FlaggeDeut";
  list.captions[5] = GetMessageText(3530, 39);
  list.names[5] = "FlaggeDeut";
}

uint8_t RunProgramOptionsMenu() {
  // Becomes 1 after an accepted parameter reset or the language choice and then stays 1 until the
  // menu is left; the other entries do not change it.
  uint8_t result = 0;
  std::string helpLines[kPopupHelpLines];
  TPopupList list;
  // Taken once, so the menu comes back at the same place after each choice, wherever the mouse has
  // gone.
  const int16_t x = MouseX, y = int16_t(MouseY - 32);
  for (;;) {
    InitPopupList(list);
    list.x = x;
    list.y = y;
    // The texts are filled in on each pass, so a flipped switch shows its new state when the menu
    // reopens.
    SetProgramOptionsTexts(list, helpLines);
    ShowPopupMenu(list);
    switch (list.result) {
      case 1: ToggleStartFlags(kShowStartPanel); break;
      case 2:
        if (ResetParameterFile()) result = 1;
        break;
      case 3: OpenHelpTopic(kOptionsHelpTopic); break;
      case 4: OpenJournalInEditor(); break;
      case 5:
        ChooseLanguage();
        result = 1;
        break;
      case 6: ChooseMenuSet(); break;
      default: return result;
    }
    if (CloseRequested) return result;
  }
}

void DrawVariantLogo() {
  if (VariantLogoX <= 0) return;
  std::string file;
  int n = 4;
  if (VariantNumber < 2) {
    file = "_TORV.BMP";
  } else if (VariantNumber == 12) {
    file = "_PrgTyp12N.hpx";
    n = 3;
  } else if (VariantNumber == 20) {
    n = 3;
  }
  const int W = MaxX + 1;
  // Clears the strip before drawing, starting 25 * n + 123 pixels from the right edge: with W at
  // 1024 that is x 801 for n = 4 and 826 for n = 3.
  FillColorRect(W - 25 * n - 123, 0, VariantLogoX + 120, 25, plat::Rgb(220, 220, 220));
  if (!file.empty() && TestPlainFileExists(ProgramFolderName + file)) {
    DrawBmp8File(ProgramFolderName + file, 0, VariantLogoX + 6, 24, 104, 0, 1.0f);
  } else {
    // Reached when the variant names no file or the file is not in the program folder; the picture
    // is then looked up by the program title.
    const std::string logo = "_" + GetProgramTitle();
    DrawResourceBitmap(VariantLogoX, 0, 119, 25, kRopSrcCopy, logo);
  }
}
