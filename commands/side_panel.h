// The side panel as the menu style shows it: a side menu drawn as the text
// list (commands/side_menu.h), as the icon panel (commands/icon_panel.h) or
// both; the menu bar's titles (commands/menu_bar.h) open their side menu
// here, and the delayed hint closes when the mouse leaves every menu area.
// It sits above the three menus, below the input wait.
#pragma once

#include <cstdint>

// LoadSideMenu, then draws by the menu style; CommandWord := 0.
void ShowSideMenu(int16_t n);
// Draws the loaded side menu by the menu style (as ShowSideMenu, without
// loading).
void DrawSideMenuByStyle();
// Redraws the side menu when SideMenuRedrawRequest is set and clears it.
void RedrawSideMenuIfRequested();
// Mouse handling of the bar (only while bit 0 of MenuBarMode is set): a left
// press on a title highlights it and opens its page as the side menu (with
// menu style 2 as a popup under the title).
void HandleMenuBarClick();
// Closes the hint when the mouse lies over none of the menu areas of the
// current menu style (side text list, icon panel, menu bar).
void CloseHintOutsideMenus();
