// The side panel by the menu style, the menu bar's clicks and the hint's
// menu areas.
#include "commands/side_panel.h"

#include "commands/hints.h"
#include "commands/icon_panel.h"
#include "commands/menu_bar.h"
#include "commands/menu_pages.h"
#include "commands/side_menu.h"
#include "commands/state_icons.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/layer_colours.h"
#include "ui/buttons_controls.h"
#include "ui/graphic_controls.h"

namespace {
void FillAndDrawIconPanel(int16_t group) {
  FillIconPanelForMenu(group);
  DrawIconPanel();
}

void DrawByStyle(int16_t group) {
  switch (CurrentMenuStyle()) {
    case 2:
      FillAndDrawIconPanel(group);
      if (IconPanelShown == 0) DrawSideTextList();
      break;
    case 3:
      // The part drawn last stays in front.
      if (IconPanelInFront == 1 && IconPanelShown != 0) {
        DrawSideTextList();
        FillAndDrawIconPanel(group);
      } else {
        FillAndDrawIconPanel(group);
        DrawSideTextList();
      }
      break;
    default: DrawSideTextList(); break;
  }
}

void RedrawLayerButton() { DrawLayerButton(CurrentLayer, 0); }

bool MouseOverMenus() {
  const int x = MouseX, y = MouseY;
  if (IsPointInButton(MenuBarBox, x, y)) return true;
  const uint8_t style = CurrentMenuStyle();
  if (style != 2 || !IconPanelShown) {
    if (IsOverSideTextList(x, y)) return true;
  }
  if (style != 1 && IconPanelShown && IsPointInButton(IconPanelState.box, x, y)) return true;
  return false;
}
}  // namespace

void DrawSideMenuByStyle() { DrawByStyle(SideMenuNumber); }

void ShowSideMenu(int16_t n) {
  LoadSideMenu(n);
  IconPanelState.page = 0;
  DrawByStyle(n);
  CommandWord = 0;
  RedrawLayerButton();
}

void RedrawSideMenuIfRequested() {
  if (SideMenuRedrawRequest == 0) return;
  DrawSideMenuByStyle();
  SideMenuRedrawRequest = 0;
}

// --- the menu bar and the hint ----------------------------------------------------------

void HandleMenuBarClick() {
  if ((MenuBarMode & 1) == 0) return;
  if ((MouseButtonState & 2) == 0) {
    if (MouseX < MenuBarActiveWidth()) ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
    return;
  }
  // A press opens a page: the bar's hint goes first, not left under it.
  CloseHint();
  for (;;) {
    if (MouseX >= MenuBarActiveWidth()) return;
    const int k = MenuBarTitleAt(MouseX);
    if (k != HighlightedTitle) {
      DrawMenuBarTitles();
      HighlightMenuTitle(k, true);
      HighlightedTitle = uint8_t(k);
      CommandWord = 0;
    }
    const int16_t code = MenuBarTitles[k - 1].code;
    if (SideMenuNumber != code - 9900) {
      ShowSideMenu(int16_t(code - 9900));
      MouseButtonState = 0;
    }
    if (CurrentMenuStyle() == 2 && code >= 9900) RunMenuPagePopup(MenuBarTitles[k - 1].startPixel, code - 9900);
    if (CurrentMenuStyle() != 2 || CommandWord != 0 || CloseRequested) return;
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    // Sliding on: the popup ended by a left press that is still on the bar.
    if ((MouseButtonState & 2) == 0 || !IsPointInButton(MenuBarBox, mx, my)) return;
  }
}

void CloseHintOutsideMenus() {
  if (!MouseOverMenus()) ShowDelayedHint(0, 0);
}
