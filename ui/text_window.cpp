// The scrolling text window and its content.
// Sections: content (load, measure, paint, free); the window (keys, mouse,
// modal loop).
#include "ui/text_window.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "frame/codepage.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "platform/window.h"
#include "ui/buttons_controls.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "view/character_cells.h"

// Shows a list of marked-up text lines in a modal, scrollable window. LoadTextWindowContent must
// come first: it copies the lines into this global, measures them and decides whether a scroll bar
// is needed. ShowTextWindow then places the window, installs TextWindowMessage as the message
// filter and loops; keys, wheel and clicks change TextWindowFirstRow and mark the run dirty, and
// the loop repaints. Painting takes the first character of a line as its style, with '&' for a
// picture that may span several rows. The content outlives the window until it is freed or the
// next load replaces it.
TTextWindowContent* TextWindowContent = nullptr;
int32_t TextWindowFirstRow = 0;

namespace {

constexpr plat::TColorRef kTextWindowBackground = plat::Rgb(255, 255, 200);

// Rows a line takes: a picture line its picture's, every other line one.
int TextWindowRowsOfLine(const std::string& line) {
  if (line.empty() || line[0] != '&') return 1;
  std::string name;
  int rows = 0, height = 0, width = 0;
  ParsePictureLine(line, name, rows, height, width);
  return rows;
}

// Counts from 0, unlike the rows measured at load, and is not limited to the window height; the
// scroll range is taken from it.
int TextWindowTotalRows(const TTextWindowContent& c) {
  int rows = 0;
  for (const std::string& line : c.lines) rows += TextWindowRowsOfLine(line);
  return rows;
}

// Accepts whole numbers from 1 to 32767 only, so "12a", "0" and "-5" fail. On failure value is
// left as it was.
bool ReadPictureLineNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v <= 0 || v > 32767) return false;
  value = int(v);
  return true;
}

}  // namespace

// Splits at runs of spaces after dropping the marker, so a picture name cannot contain a space.
// "&a.bmp 120 60" gives name "a.bmp", width 120 and height 60, which at 14 pixels a row is (60 +
// 13) / 14 = 5 rows.
void ParsePictureLine(const std::string& line, std::string& name, int& rows, int& height, int& width) {
  width = kPictureLineDefaultWidth;
  height = kPictureLineDefaultHeight;
  const std::string rest = line.empty() ? std::string() : line.substr(1);
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != ' ') ++j;
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j;
  }
  name = parts.empty() ? std::string() : parts[0];
  // Read into locals first, so that one good and one bad number change neither default; both sizes
  // count or none.
  int w = 0, h = 0;
  if (parts.size() >= 3 && ReadPictureLineNumber(parts[1], w) && ReadPictureLineNumber(parts[2], h)) {
    width = w;
    height = h;
  }
  rows = (height + kTextWindowRowHeight - 1) / kTextWindowRowHeight;
}

// Replaces the loaded content and sizes the window for it. Lines beyond kTextWindowLinesMax are
// dropped and longer lines are cut to 100 characters before measuring, so the measured text is the
// text that gets painted.
void LoadTextWindowContent(const std::string& title, const std::vector<std::string>& lines, int windowWidth,
                           int windowHeight) {
  FreeTextWindowContent();
  TextWindowContent = new TTextWindowContent();
  TTextWindowContent& c = *TextWindowContent;
  const size_t count = std::min<size_t>(lines.size(), kTextWindowLinesMax);
  c.lines.assign(lines.begin(), lines.begin() + long(count));
  for (std::string& line : c.lines)
    if (line.size() > 100) line.resize(100);
  c.lineCount = int32_t(count);
  // The first 6 characters of the title are skipped and up to 18 after them are shown in quotes; a
  // title of 6 characters or fewer shows as an empty pair of quotes.
  std::string shown = title.size() > 6 ? title.substr(6, 18) : std::string();
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  shown = "'" + shown + "'";
  int width = MeasureTextWidth(shown) + 48;
  // Ten plain lines end at 9, and 9 x 14 + 27 = 153 pixels hold them all: the last one is painted
  // 130 pixels down.
  int rows = -1;
  for (const std::string& line : c.lines) {
    if (!line.empty() && line[0] == '%') {
      // These lines are drawn with DrawScreenText instead of the set font, so they are measured at
      // 8 pixels a character, marker included.
      width = std::max(width, int(line.size()) * 8);
      rows += 1;
    } else if (!line.empty() && line[0] == '&') {
      std::string name;
      int pictureRows = 0, height = 0, pictureWidth = 0;
      ParsePictureLine(line, name, pictureRows, height, pictureWidth);
      width = std::max(width, pictureWidth);
      rows += pictureRows;
    } else {
      width = std::max(width, MeasureTextWidth(line));
      rows += 1;
    }
  }
  // A window height of 600 gives 42 - 4 = 38 rows unless kTextWindowRowsMax is smaller. Content
  // above the limit gets the scroll bar, whose width is added before the total width is capped.
  const int limit = std::min(windowHeight / kTextWindowRowHeight - 4, kTextWindowRowsMax);
  if (rows > limit) {
    c.scroll = 1;
    width += kTextWindowScrollBarWidth;
    rows = limit;
  }
  width = std::min(width, windowWidth - 8);
  c.left = 0;
  c.top = 0;
  c.right = int16_t(width + 14);
  c.bottom = int16_t(rows * kTextWindowRowHeight + 27);
  c.rows = int16_t(std::max(rows, 0));
  c.title = shown.substr(0, 40);
  c.firstLine = 0;
  c.originX = 8;
  c.originY = 14;
  TextWindowFirstRow = 0;
  WaitForMouseRelease();
  if (CursorShown) EraseMouseCursor();
}

void LoadTextWindowContent(const std::string& title, const std::vector<std::string>& lines) {
  LoadTextWindowContent(title, lines, MaxX + 1, MaxY + 1);
}

bool GetTextWindowGeometry(int32_t& left, int32_t& top, int32_t& width, int32_t& height, int32_t& firstLine,
                           int32_t& contentHeight, std::string& title, int titleMax) {
  // Without content the outputs stay untouched. contentHeight is 0 unless there is a scroll bar;
  // with one, 50 lines give 50 x 14 + 27 = 727.
  if (TextWindowContent == nullptr) return false;
  const TTextWindowContent& c = *TextWindowContent;
  left = c.left;
  top = c.top;
  width = c.right - c.left;
  height = c.bottom - c.top;
  firstLine = c.firstLine;
  contentHeight = c.scroll ? c.lineCount * kTextWindowRowHeight + 27 : 0;
  title = c.title.substr(0, size_t(std::max(titleMax, 0)));
  return true;
}

// Paints the content with its upper left corner at x, y, beginning at row firstRow. It walks the
// lines from the start on each call because picture lines make the row of a line depend on those
// before it.
void PaintTextWindowContent(int x, int y, int firstRow) {
  if (TextWindowContent == nullptr) return;
  const TTextWindowContent& c = *TextWindowContent;
  const int width = c.right - c.left, height = c.bottom - c.top;
  FillColorRect(x, y, x + width - 1, y + height - 1, kTextWindowBackground);
  DrawMakerLogo(x, y, x + width - 1 - (c.scroll ? kTextWindowScrollBarWidth : 0), 3.0f, y + height - 1);
  int row = 0;
  for (const std::string& line : c.lines) {
    const int rows = TextWindowRowsOfLine(line);
    const int shownRow = row - firstRow;
    row += rows;
    // The line lies wholly above the view. A picture that is only partly above gets past this test
    // but is painted only once its top row is in view.
    if (shownRow + rows <= 0) continue;
    // The rows count from -1, and the window's height (rows x 14 + 27)
    // holds one row more than they say: without that row the last line of
    // every window without scroll bar was never drawn.
    if (shownRow > c.rows) break;
    // With originY 14 the first shown row is painted at y + 4 and the fourth at y + 46.
    const int ty = y + c.originY + kTextWindowRowHeight * shownRow - 10;
    const int tx = x + c.originX;
    // An empty line has already taken its row above, so it leaves a gap without drawing.
    if (line.empty()) continue;
    switch (line[0]) {
      case '!':
        SetPenColor(12);
        DrawTextInSetFont(tx, ty, line.substr(1));
        break;
      case '|':
        SetPenColor(1);
        DrawTextInSetFont(tx, ty, line.substr(1));
        break;
      case '%':
        SetPenColor(274);
        DrawScreenText(tx, ty, line.substr(1));
        break;
      case '&': {
        std::string name;
        int pictureRows = 0, ph = 0, pw = 0;
        ParsePictureLine(line, name, pictureRows, ph, pw);
        if (shownRow >= 0) {
          DrawPictureFileInFrame(name, TBox{1, int16_t(tx), int16_t(ty), int16_t(tx + pw - 1), int16_t(ty + ph - 1)},
                                 0);
        }
        break;
      }
      default:
        SetPenColor(274);
        DrawTextInSetFont(tx, ty, line);
        break;
    }
  }
  SetPenColor(274);
}

// The pointer is cleared so that later calls see that nothing is loaded. Not to be called while
// ShowTextWindow runs, which reads the content throughout its loop.
void FreeTextWindowContent() {
  delete TextWindowContent;
  TextWindowContent = nullptr;
}

// --- the window -------------------------------------------------------------------------------

namespace {

// State of one ShowTextWindow call, held on its stack. The message filter sets closeAsked and
// dirty, and the loop acts on them; dirty starts true so that the first pass draws the window.
struct TTextWindowRun {
  TTextWindowPlace place;
  int clientLeft = 0, clientTop = 0;
  int totalRows = 0;
  bool closeAsked = false;
  bool dirty = true;
};
// The way from the message filter to the running window; null while none is open.
TTextWindowRun* ActiveTextWindow = nullptr;

// Centres the window, or puts it at 0 when it is larger than the screen. With MaxX 1023 and a
// content width of 300, left is 362 and right 663, both border columns, which leaves exactly 300
// pixels between them.
TTextWindowPlace TextWindowPlaceFor(const TTextWindowContent& c) {
  TTextWindowPlace p;
  const int width = c.right - c.left, height = c.bottom - c.top + kTextWindowCaptionHeight;
  p.left = std::max(0, (MaxX + 1 - width) / 2);
  p.top = std::max(0, (MaxY + 1 - height) / 2);
  p.right = p.left + width + 1;
  p.bottom = p.top + height + 1;
  p.closeRight = p.right - 4;
  p.closeLeft = p.closeRight - 14;
  p.closeTop = p.top + 3;
  p.closeBottom = p.top + kTextWindowCaptionHeight - 4;
  return p;
}

// Clamps the target, so callers may ask for more than there is: with 60 rows in all and 38 shown
// the first row stays within 0 to 22. Only a real change causes a repaint.
void ScrollTextWindowBy(TTextWindowRun& run, int rows) {
  const int shown = TextWindowContent->rows;
  const int last = std::max(0, run.totalRows - shown);
  const int next = std::clamp(TextWindowFirstRow + rows, 0, last);
  if (next != TextWindowFirstRow) {
    TextWindowFirstRow = next;
    run.dirty = true;
  }
}

void DrawTextWindowForm(TTextWindowRun& run) {
  const TTextWindowContent& c = *TextWindowContent;
  const TTextWindowPlace& p = run.place;
  DrawTitleBar(p.left, p.top, p.right, c.title, 1, p.top + kTextWindowCaptionHeight - 1);
  SetPenColor(274);
  FillColorRect(p.closeLeft, p.closeTop, p.closeRight, p.closeBottom, plat::Rgb(192, 192, 192));
  DrawFrameRect(p.closeLeft, p.closeTop, p.closeRight + 1, p.closeBottom + 1);
  DrawScreenLine(p.closeLeft + 3, p.closeTop + 3, p.closeRight - 2, p.closeBottom - 2);
  DrawScreenLine(p.closeRight - 3, p.closeTop + 3, p.closeLeft + 2, p.closeBottom - 2);
  // The content is painted from 0, 0 inside this clip window, which keeps long lines and the extra
  // last row off the frame. The scroll bar uses window coordinates again, so the clip has to be
  // reset before it.
  SetClipWindow(run.clientLeft, run.clientTop, p.right - 1, p.bottom - 1);
  PaintTextWindowContent(0, 0, TextWindowFirstRow);
  ClipToClientArea();
  if (c.scroll) {
    const int x1 = p.right - 1 - kTextWindowScrollBarWidth, y1 = run.clientTop, y2 = p.bottom - 1;
    FillColorRect(x1, y1, p.right - 1, y2, plat::Rgb(224, 224, 224));
    const int track = y2 - y1 - 2 * kTextWindowScrollBarWidth;
    const int thumb = kTextWindowScrollBarWidth;
    // At least 1, because the thumb position is divided by it. With a track of 200, a thumb of 16
    // and row 11 of 22, the thumb sits 184 x 11 / 22 = 92 pixels down the track.
    const int last = std::max(1, run.totalRows - c.rows);
    const int ty = y1 + kTextWindowScrollBarWidth + (track - thumb) * TextWindowFirstRow / last;
    FillColorRect(x1 + 2, ty, p.right - 3, ty + thumb - 1, plat::Rgb(160, 160, 160));
    SetPenColor(274);
    DrawFrameRect(x1, y1, p.right, y1 + kTextWindowScrollBarWidth);
    DrawFrameRect(x1, y2 - kTextWindowScrollBarWidth + 1, p.right, y2 + 1);
  }
  SetPenColor(274);
  DrawFrameRect(p.left, p.top, p.right + 1, p.bottom + 1);
  run.dirty = false;
}

// Runs while messages are being fetched, so it only records: keys go into the key buffer,
// scrolling and closing into the run. True is returned for the messages dealt with here, false for
// the rest.
bool TextWindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  TTextWindowRun* run = ActiveTextWindow;
  if (run == nullptr) return false;
  switch (message) {
    case plat::kMsgKeyDown:
    case plat::kMsgSysKeyDown: {
      // Rebuilt at each key press from the current key state: 8 for Ctrl, 4 for Shift. A negative
      // GetKeyState means the key is down.
      MouseKeyFlags = 0;
      if (plat::GetKeyState(plat::kVkControl) < 0) MouseKeyFlags = uint8_t(MouseKeyFlags | 8);
      if (plat::GetKeyState(plat::kVkShift) < 0) MouseKeyFlags = uint8_t(MouseKeyFlags | 4);
      PushTextWindowKey(wParam, message == plat::kMsgSysKeyDown);
      return true;
    }
    case plat::kMsgKeyUp:
    case plat::kMsgSysKeyUp:
    case plat::kMsgSysChar:
      return true;
    case plat::kMsgChar:
      PushKeyCode(MapAnsiCharToOem(uint8_t(wParam & 0xFF)));
      return true;
    case plat::kMsgRButtonUp:
      // Returns false although it is noted here, so the release is not withheld from the usual
      // handling.
      run->closeAsked = true;
      return false;
    case plat::kMsgMouseWheel: {
      const int16_t delta = int16_t((wParam >> 16) & 0xFFFF);
      WheelDelta = delta;
      // Bit 2 of the low word says that the right button is held while the wheel turns, which
      // closes the window instead of scrolling.
      if (wParam & 2) run->closeAsked = true;
      else ScrollTextWindowBy(*run, delta > 0 ? -3 : 3);
      (void)lParam;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Puts special keys into the buffer as two bytes, a 0 and then the scan code, the form the loop in
// ShowTextWindow looks for; F3 gives 0 and kScanF1 + 2. False means nothing was pushed: plain
// letters and digits arrive through the character message instead.
bool PushTextWindowKey(uint32_t virtualKey, bool alt) {
  struct TTextWindowKeyCode {
    uint32_t key;
    uint8_t code;
  };
  static constexpr TTextWindowKeyCode kTextWindowKeys[] = {
      {plat::kVkPrior, kScanPgUp}, {plat::kVkNext, kScanPgDn}, {plat::kVkEnd, kScanEnd},
      {plat::kVkHome, kScanHome},  {plat::kVkDelete, kScanDel}, {plat::kVkLeft, kScanLeft},
      {plat::kVkUp, kScanUp},      {plat::kVkRight, kScanRight}, {plat::kVkDown, kScanDown},
  };
  for (const TTextWindowKeyCode& k : kTextWindowKeys) {
    if (k.key != virtualKey) continue;
    PushKeyCode(0);
    PushKeyCode(k.code);
    return true;
  }
  if (virtualKey >= uint32_t(plat::kVkF1) && virtualKey <= uint32_t(plat::kVkF12)) {
    PushKeyCode(0);
    PushKeyCode(uint8_t(kScanF1 + (virtualKey - plat::kVkF1)));
    return true;
  }
  const bool digit = virtualKey >= '0' && virtualKey <= '9';
  const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
  if (alt && (digit || letter)) {
    PushAltKeyCode(uint8_t(virtualKey));
    return true;
  }
  return false;
}

// Computed by the same function ShowTextWindow uses, so it also answers before the window opens;
// all zero without content.
TTextWindowPlace GetTextWindowPlace() {
  if (TextWindowContent == nullptr) return TTextWindowPlace{};
  return TextWindowPlaceFor(*TextWindowContent);
}

// Runs until the close box, a right click or CloseRequested ends it; any mode but 0 does nothing.
// The content stays loaded afterwards.
void ShowTextWindow(int16_t mode) {
  if (TextWindowContent == nullptr || mode != 0) return;
  TTextWindowRun run;
  run.place = TextWindowPlaceFor(*TextWindowContent);
  run.clientLeft = run.place.left + 1;
  run.clientTop = run.place.top + kTextWindowCaptionHeight;
  run.totalRows = TextWindowTotalRows(*TextWindowContent);
  TextWindowFirstRow = 0;
  TPopupFrame frame{};
  frame.left = int16_t(run.place.left);
  frame.top = int16_t(run.place.top);
  frame.right = int16_t(run.place.right + 1);
  frame.bottom = int16_t(run.place.bottom + 1);
  frame.lines = int16_t(LinesForHeight(run.place.bottom - run.place.top + 2) + 1);
  OpenPopupFrame(frame);
  ClearKeyBuffer();
  // The previous run and filter are put back at the end. The pointer must not outlive this call,
  // since run is a local.
  TTextWindowRun* kept = ActiveTextWindow;
  TMessageFilter keptFilter = ModalMessageFilter;
  ActiveTextWindow = &run;
  ModalMessageFilter = TextWindowMessage;
  // One row less than is counted as shown, so neighbouring pages overlap; 38 rows page by 37.
  const int page = std::max(1, int(TextWindowContent->rows) - 1);
  while (!run.closeAsked && !CloseRequested) {
    if (run.dirty) DrawTextWindowForm(run);
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    // Polling may have let the filter ask for closing, so this is checked before any click is
    // handled.
    if (run.closeAsked) break;
    if (MouseButtonState == 2) {
      const TTextWindowPlace& p = run.place;
      if (x >= p.closeLeft && x <= p.closeRight && y >= p.closeTop && y <= p.closeBottom) {
        WaitForMouseRelease();
        break;
      }
      if (TextWindowContent->scroll && x >= p.right - 1 - kTextWindowScrollBarWidth && x <= p.right &&
          y >= run.clientTop && y <= p.bottom) {
        // The bar has no dragging: a click in its upper half pages up, one in the lower half pages
        // down.
        const int middle = (run.clientTop + p.bottom) / 2;
        ScrollTextWindowBy(run, y < middle ? -page : page);
      }
      WaitForMouseRelease();
      continue;
    }
    // The paging keys scroll; every other key waits in the buffer and is
    // dropped when the window closes.
    bool scrolled = false;
    for (int i = 0; i + 1 < KeyCount; ++i) {
      if (KeyBuffer[i] != 0) continue;
      int by = 0;
      switch (KeyBuffer[i + 1]) {
        case kScanPgDn: by = page; break;
        case kScanPgUp: by = -page; break;
        case kScanDown: by = 1; break;
        case kScanUp: by = -1; break;
        case kScanHome: by = -run.totalRows; break;
        case kScanEnd: by = run.totalRows; break;
        default: break;
      }
      // Steps over both bytes of the pair, so that the scan code is not taken for the start of
      // another key.
      if (by == 0) {
        ++i;
        continue;
      }
      ScrollTextWindowBy(run, by);
      // Closes the gap left by the handled pair: with 6 bytes and i at 2, the 2 bytes from 4 on
      // move to 2. The step back of i then makes the loop look at this position again.
      std::memmove(KeyBuffer + i, KeyBuffer + i + 2, size_t(KeyCount - i - 2));
      KeyCount = int16_t(KeyCount - 2);
      scrolled = true;
      --i;
    }
    if (scrolled) continue;
    // Sleeps only when nothing needs drawing; the filter may have scrolled during the poll, and
    // that repaint would otherwise wait for the next message.
    if (!run.dirty) WaitForWindowMessage();
  }
  ModalMessageFilter = keptFilter;
  ActiveTextWindow = kept;
  ClosePopupFrame(frame);
  ClearKeyBuffer();
  MouseButtonState = 0;
  // The presses made in the window (the closing right click, a click on
  // the close box or the scroll bar) were the window's: none of them waits
  // for the main window as a click of its own.
  int16_t pressX = 0, pressY = 0;
  TakeMousePresses(pressX, pressY);
}
