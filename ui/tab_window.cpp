/*
 * Runs a modal window of tabs over one page, whose content the caller draws. LayOutTabWindow
 * computes the geometry, OpenTabWindow saves the screen and paints the panel from it, and
 * RunTabWindow blocks until a click or key settles the next SelectedTab. Every step works on the
 * same TTabWindow, so the window has to be opened before it is run, and closed with the same Frame
 * to restore the screen. The selected tab is shown by painting over the line between it and the
 * page; a change of tab therefore redraws that line first.
 */
#include "ui/tab_window.h"

#include "frame/main_window.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr plat::TColorRef kPageColour = plat::Rgb(230, 208, 97);
constexpr plat::TColorRef kPageDark = plat::Rgb(107, 61, 4);
constexpr plat::TColorRef kPageLight = plat::Rgb(230, 230, 210);

}  // namespace

void DrawWindowTab(const TButtonRect& tab, const std::string& caption) {
  if (caption.empty()) return;
  SetRopCopy();
  SetPenRgb(kPageDark);
  MoveToScreenPoint(tab.x1 + 1, tab.y2);
  LineToScreenPoint(tab.x2, tab.y2);
  LineToScreenPoint(tab.x2, tab.y1);
  SetPenColor(274);
  SetTextAlignment(1, 2);
  // The caption is centred on the tab and cut after kTabCaptionMax characters. The alignment is
  // global drawing state, so it is set back afterwards for the texts that follow.
  DrawMenuFontText(TabCaptionX(tab), TabCaptionTop(tab), caption.substr(0, kTabCaptionMax));
  SetTextAlignment(0, 2);
}

// Paints three pixel rows around the tab's lower edge in the page colour, which removes the edge
// and the light line one row below it.
void MarkSelectedTab(const TButtonRect& tab) { FillColorRect(tab.x1 + 1, tab.y2 - 1, tab.x2 - 1, tab.y2 + 1, kPageColour); }

int TabCaptionX(const TButtonRect& tab) { return (tab.x1 + tab.x2) / 2; }

int TabCaptionTop(const TButtonRect& tab) { return (tab.y1 + tab.y2) / 2 - 4; }

void LayOutTabWindow(TTabWindow& window, int screenWidth, int screenHeight) {
  int left = (screenWidth + 1) / 2 - kTabWindowWidth / 2;
  // Rounded down to a multiple of 8 pixels: a width of 1000 gives 500 - 288 = 212 and then 208.
  left = left < 0 ? 0 : left - left % 8;
  const int right = left + kTabWindowWidth;
  // A height of 768 gives t = 160, top 136 and bottom 564. At 480 the top would be -8, so it
  // becomes 0 and t 24, which keeps the 24 pixels of title above t.
  int t = (((screenHeight + 1) / 2) / 16 - 12) * 16 - 32;
  int top = t - 24;
  if (top < 0) {
    top = 0;
    t = 24;
  }
  const int bottom = t + 404;

  window.Frame = TPopupFrame{};
  window.Frame.left = int16_t(left);
  window.Frame.right = int16_t(right);
  window.Frame.top = int16_t(top);
  window.Frame.bottom = int16_t(bottom);
  window.Frame.lines = int16_t((bottom - top + 15) / 16);
  window.CloseButton = TButtonRect{1, int16_t(right - 26), int16_t(top + 4), int16_t(right - 3), int16_t(top + 26)};
  for (int i = 0; i < kTabCount; ++i)
    window.Tabs[i] = TButtonRect{1, int16_t(left + 9 + i * kTabWidth), int16_t(t + 7),
                                 int16_t(left + 9 + (i + 1) * kTabWidth), int16_t(t + 39)};
  TTabPageArea& page = window.PageArea;
  page.Left = window.Tabs[0].x1;
  page.Right = window.Tabs[kTabCount - 1].x2;
  page.Top = int16_t(t + 39);
  page.Bottom = int16_t(bottom - 6);
}

void OpenTabWindow(TTabWindow& window) {
  EraseMouseCursor();
  LayOutTabWindow(window, MaxX + 1, MaxY + 1);
  const int left = window.Frame.left, right = window.Frame.right;
  const int top = window.Frame.top, bottom = window.Frame.bottom;
  const int t = window.Tabs[0].y1 - 7;
  OpenPopupFrame(window.Frame);
  DrawShadedDialogPanel(left, top, right, window.Title, bottom);

  DrawCaptionButton("", window.CloseButton, 260, 0, 274);
  DrawResourceBitmap(window.CloseButton.x1 + 3, window.CloseButton.y1 + 3, 16, 16, kRopSrcCopy, "Abbruch");

  // Searches down from the last tab. Empty captions at the end thus take no clicks, as
  // RunTabWindow tests tabs up to this index.
  window.TabCount = kTabCount - 1;
  while (window.TabCount > 0 && window.TabCaptions[window.TabCount].empty()) --window.TabCount;

  const TTabPageArea& page = window.PageArea;
  FillColorRect(page.Left + 1, t + 8, page.Right - 1, page.Bottom - 1, kPageColour);
  DrawMakerLogo(left, top, right, 1.4f, bottom);

  SetRopCopy();
  // Dark lines at the right and bottom and light ones at the left and top make the page look
  // raised.
  SetPenRgb(kPageDark);
  DrawScreenLine(page.Left, page.Bottom, page.Right + 1, page.Bottom);
  DrawScreenLine(page.Left + 1, page.Bottom - 1, page.Right, page.Bottom - 1);
  DrawScreenLine(page.Right, t + 7, page.Right, page.Bottom);
  DrawScreenLine(page.Right - 1, t + 8, page.Right - 1, page.Bottom - 1);
  SetPenRgb(kPageLight);
  DrawScreenLine(page.Left, t + 7, page.Right, t + 7);
  DrawScreenLine(page.Left + 1, t + 8, page.Right - 1, t + 8);
  DrawScreenLine(page.Left, t + 7, page.Left, page.Bottom);
  DrawScreenLine(page.Left + 1, t + 8, page.Left + 1, page.Bottom - 1);
  DrawScreenLine(page.Left + 1, page.Top + 1, page.Right - 1, page.Top + 1);

  // The tabs are drawn before the mark, because their lower edges would cover it.
  for (int i = 0; i < kTabCount; ++i) DrawWindowTab(window.Tabs[i], window.TabCaptions[i]);
  window.SelectedTab = 0;
  MarkSelectedTab(window.Tabs[0]);
}

void RunTabWindow(TTabWindow& window) {
  EraseMouseCursor();
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = 4;
  if (window.SelectedTab >= 0 && window.SelectedTab < kTabCount) MarkSelectedTab(window.Tabs[window.SelectedTab]);
  for (bool done = false; !done;) {
    ButtonResult = 0;
    PollMouseCursor();
    // A close request counts as the right button and so ends the run; otherwise the result of the
    // poll goes before the plain button state.
    const uint8_t buttons = CloseRequested ? 4 : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    const bool f1 = ExtendedKeyFlag != 0 && CursorKeyCode == 59;
    if (buttons == 2) {
      if (IsPointInButton(window.CloseButton, MouseX, MouseY)) {
        window.SelectedTab = -1;
        done = true;
      }
      for (int i = 0; i <= window.TabCount && !done; ++i) {
        if (!IsPointInButton(window.Tabs[i], MouseX, MouseY)) continue;
        const int previous = window.SelectedTab;
        // Redrawing the old tab brings back its lower edge, and the line below restores the page's
        // top across its full width. Just then is the new tab joined to the page; in the other
        // order its mark would be painted over.
        if (previous >= 0 && previous < kTabCount) DrawWindowTab(window.Tabs[previous], window.TabCaptions[previous]);
        SetRopCopy();
        SetPenColor(15);
        DrawScreenLine(window.PageArea.Left + 1, window.PageArea.Top + 1, window.PageArea.Right - 1,
                       window.PageArea.Top + 1);
        window.SelectedTab = int8_t(i);
        MarkSelectedTab(window.Tabs[i]);
        done = true;
      }
    } else if (buttons == 4 || f1) {
      window.SelectedTab = -1;
      done = true;
    }
    if (!done) WaitForWindowMessage();
  }
  EraseMouseCursor();
  CursorMode = savedCursorMode;
}

void CloseTabWindow(TTabWindow& window) {
  EraseMouseCursor();
  ClosePopupFrame(window.Frame);
}
