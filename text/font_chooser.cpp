// The font chooser.
#include "text/font_chooser.h"

#include <algorithm>
#include <vector>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "text/font_preview.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr int kMsgChooserTitle = 350;
constexpr int kMsgChooserHint = 4320;
constexpr int kChooserPanelWidth = 426;
constexpr int kChooserPanelTop = 65;
constexpr int kChooserPanelBottom = 308;
constexpr int kSavedTextRows = 20;
constexpr int kDoubleClickHundredths = 40;
constexpr int kRepeatFirst = 40;  // hundredths before a held step button repeats
constexpr int kRepeatNext = 5;    // hundredths between repeats

// State of one chooser run. Entry numbers count from 1, so entry i is entries[i - 1] and count is
// the first number past the end. With an empty index count stays 1 and no entry exists.
struct TChooser {
  TFontChooserLayout layout;
  std::vector<TFontIndexEntry> entries;
  int count = 1;    // entries + 1
  int top = 1;      // first shown entry
  int marked = 1;   // marked entry
  int held = -1;    // box handled in the previous poll while the button stayed down
  int delay = 0;    // hundredths before a step button acts again
  uint8_t stamp = 0;
  std::string sample;
};

bool EntryExists(const TChooser& c, int i) { return i >= 1 && i < c.count; }

void FrameBox(int x1, int y1, int x2, int y2) { DrawFrameRect(x1, y1, x2 + 1, y2 + 1); }

// Gives only the hundredths within the current second, so the clock wraps at 100.
int HundredthsNow() {
  uint16_t h = 0;
  GetTimeHundredths(h);
  return h % 100;
}

// Allows for one wrap: start 90 and now 10 gives -80, corrected to 20. Spans of a second or more
// cannot be told apart, so limits must stay below 100.
int HundredthsSince(int start) {
  int d = HundredthsNow() - start;
  if (d < 0) d += 100;
  return d;
}

void DrawList(const TChooser& c) {
  const TButtonRect& list = c.layout.boxes[kChooserList];
  SetRopCopy();
  FillColorRect(list.x1 + 1, list.y1 + 1, list.x2 - 1, list.y2 - 1, GetColorRef(261));
  SetPenColor(274);
  for (int i = 1; i <= kChooserLines && EntryExists(c, c.top + i - 1); ++i)
    DrawScreenText(c.layout.left + 8, 69 + kChooserLineHeight * i, FormatFontListLine(c.entries[c.top + i - 2]));
  // The step buttons scroll without moving the mark, so the marked entry may lie outside the nine
  // lines and is then not highlighted.
  const int shown = c.marked - c.top;
  if (shown >= 0 && shown < kChooserLines && EntryExists(c, c.marked)) {
    // For the first line b is 86: the bar covers y 82 to 95 and the text sits at 85, exactly over
    // the normal text drawn by the loop above.
    const int b = 70 + kChooserLineHeight * (shown + 1);
    FillColorRect(list.x1 + 1, b - 4, list.x2 - 1, b + 9, GetColorRef(274));
    SetPenColor(261);
    DrawScreenText(c.layout.left + 8, b - 1, FormatFontListLine(c.entries[c.marked - 1]));
  }
}

void ShowPreview(const TChooser& c) {
  const std::string file = EntryExists(c, c.marked) ? GetFullPath(c.entries[c.marked - 1].fileName) : "";
  DrawFontPreview(c.layout.boxes[kChooserPreview], file, c.sample);
}

void DrawPanel(const TChooser& c) {
  const int x0 = c.layout.left, w = c.layout.right;
  DrawGreyDialogPanel(x0, kChooserPanelTop, w, "", kChooserPanelBottom);
  SetRopCopy();
  SetPenColor(274);
  DrawScreenText(x0 + 8, 70, GetMessageText(kMsgChooserTitle, 21) + " " + GetMessageText(kMsgChooserHint, -29));
  SetPenColor(8);
  FrameBox(x0 + 4, 81, x0 + 374, 224);
  TButtonRect lineUp{}, pageUp{}, pageDown{}, lineDown{};  // the hit bounds are the layout's
  DrawScrollBarButtons(x0 + 374, 81, 224, 17, lineUp, pageUp, pageDown, lineDown);
  DrawCaptionButton("OK", c.layout.boxes[kChooserOk], 260, 0, 274);
}

// The mark of the given current name: the entry whose file name equals the
// part behind the last backslash, else entry 1.
void MarkCurrentName(TChooser& c, const std::string& name) {
  c.marked = 1;
  c.top = 1;
  if (name.empty() || c.count <= 1) return;
  const size_t slash = name.rfind('\\');
  const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  for (int i = 1; i < c.count; ++i)
    if (c.entries[i - 1].fileName == bare) {
      c.marked = i;
      break;
    }
  // Puts the mark on the top line unless that would leave the last page partly empty. With 20
  // entries (count 21) and mark 18, top becomes 12; short lists stay at 1.
  c.top = std::max(1, std::min(c.marked, c.count - kChooserLines));
}

// True when the left button goes down again within the double-click time.
bool IsDoubleClick() {
  // Both waits, for the release and for the second press, share this one start time, so together
  // they must fit into 40 hundredths.
  const int start = HundredthsNow();
  while (MouseButtonState == 2 && HundredthsSince(start) < kDoubleClickHundredths && !CloseRequested) {
    DelayMs(1);
    PollMouseCursor();
  }
  while (MouseButtonState != 2 && HundredthsSince(start) < kDoubleClickHundredths && !CloseRequested) {
    DelayMs(1);
    PollMouseCursor();
  }
  return MouseButtonState == 2 && HundredthsSince(start) < kDoubleClickHundredths;
}

// Callers that also scroll must set top first, as DrawList uses it.
void Remark(TChooser& c, int marked) {
  if (marked == c.marked) return;
  c.marked = marked;
  DrawList(c);
  ShowPreview(c);
}

void HandleKey(TChooser& c, uint8_t scan) {
  int m = c.marked, t = c.top;
  const int n = c.count;
  switch (scan) {
    case kScanUp:
      if (m > 1) --m;
      if (m < t) t = m;
      break;
    case kScanPgUp:
      m = m > kChooserLines ? m - kChooserLines : 1;
      if (m < t) t = m;
      break;
    case kScanDown:
      if (m < n - 1) ++m;
      // Keeps the mark on the last of the nine lines: mark 10 with top 1 gives top 2, showing 2 to
      // 10.
      if (m >= t + kChooserLines) t = m - 8;
      break;
    case kScanPgDn:
      // A full page only while entries remain, otherwise the last entry: with count 21, mark 10
      // goes to 19 and mark 12 to 20.
      m = m < n - 10 ? m + kChooserLines : n - 1;
      if (m >= t + kChooserLines) t = m - 8;
      break;
    default: return;
  }
  // On an empty list Page Down yields entry 0, which is refused here. A key that leaves the mark
  // alone does not scroll either.
  if (m == c.marked || !EntryExists(c, m)) return;
  c.top = t;
  Remark(c, m);
}

void StepButton(TChooser& c, int box) {
  if (CheckTimerElapsed(c.stamp, c.delay)) {
    const int before = c.top;
    if (box == kChooserLineUp && c.top > 1) --c.top;
    if (box == kChooserPageUp && c.top > 1) c.top = c.top > kChooserLines ? c.top - kChooserLines : 1;
    if (box == kChooserLineDown && c.count >= c.top + kChooserLines) ++c.top;
    // Paging ends at top = count - 8, the same limit as single steps: with count 21, top 3 goes to
    // 12 and top 4 to 13.
    if (box == kChooserPageDown && c.count >= c.top + kChooserLines)
      c.top = c.count >= c.top + 2 * kChooserLines ? c.top + kChooserLines : c.count - 8;
    if (c.top != before) DrawList(c);
    // The first step sets a long wait of 40 hundredths; while the same box stays held, further
    // steps follow every 5. Releasing the button resets both fields in the poll loop, so a new
    // click acts at once.
    c.delay = c.held == box ? kRepeatNext : kRepeatFirst;
    c.held = box;
  }
}

// One press of the left button; true when it picked the marked entry.
bool HandleLeftButton(TChooser& c) {
  // Neighbouring boxes share an edge line, and the first hit in enum order wins: y 98 counts as
  // line up, not page up.
  int hit = -1;
  for (int i = 0; i < kChooserBoxCount && hit < 0; ++i)
    if (IsPointInButton(c.layout.boxes[i], MouseX, MouseY)) hit = i;
  switch (hit) {
    case kChooserList: {
      // A press on the list is handled once; holding the button down does nothing more until it is
      // released.
      if (c.held == kChooserList) return false;
      // Nine lines of 16 pixels: y 100 with top 5 gives 19 / 16 = 1, so entry 6.
      const int line = (MouseY - kChooserListTop) / kChooserLineHeight + c.top;
      c.held = kChooserList;
      if (!EntryExists(c, line)) return false;
      // A single click is marked only after the double-click time has run out. On a double click
      // no redraw is needed, because the chooser closes.
      if (IsDoubleClick()) {
        c.marked = line;
        return true;
      }
      Remark(c, line);
      return false;
    }
    case kChooserLineUp: case kChooserPageUp: case kChooserLineDown: case kChooserPageDown:
      StepButton(c, hit);
      return false;
    case kChooserOk: return true;
    default: return false;
  }
}

}  // namespace

TFontChooserLayout LayOutFontChooser(int w) {
  TFontChooserLayout l;
  // All boxes hang on the right edge: w 1024 puts the panel's left edge at 598.
  const int x0 = w - kChooserPanelWidth;
  l.left = x0;
  l.right = w;
  auto box = [](int x1, int y1, int x2, int y2) {
    return TButtonRect{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
  };
  l.boxes[kChooserList] = box(x0 + 4, 81, x0 + 356, 224);
  l.boxes[kChooserLineUp] = box(x0 + 357, 81, x0 + 374, 98);
  l.boxes[kChooserPageUp] = box(x0 + 357, 98, x0 + 374, 115);
  l.boxes[kChooserPageDown] = box(x0 + 357, 190, x0 + 374, 207);
  l.boxes[kChooserLineDown] = box(x0 + 357, 207, x0 + 374, 224);
  l.boxes[kChooserOk] = box(w - 48, 81, w - 4, 114);
  l.boxes[kChooserPreview] = box(x0 + 4, 228, w - 4, 304);
  return l;
}

std::string FormatFontListLine(const TFontIndexEntry& entry) {
  // Drops the last four characters whatever they are, so "ARIAL.HZE" gives "ARIAL"; names shorter
  // than four would not allow the cut and become empty.
  std::string file = entry.fileName.size() > kFontFileNameMax || entry.fileName.size() < 4
                         ? std::string()
                         : entry.fileName.substr(0, entry.fileName.size() - 4);
  file.resize(9, ' ');
  const std::string font = entry.fontName.size() > kFontNameMax ? std::string() : entry.fontName;
  return file + ": " + font;
}

void ChooseFontFile(std::string& name, const std::string& sample) {
  TChooser c;
  c.sample = sample;
  c.layout = LayOutFontChooser(DrawingArea.x2);
  // The cursor is removed first so that its picture is not saved with the background and put back
  // later.
  if (CursorShown) EraseMouseCursor();
  uint32_t saved = 0;
  SaveScreenBlock(c.layout.left, c.layout.right, kChooserPanelTop, saved, kSavedTextRows);
  ShowArrowCursor();
  DrawPanel(c);

  c.entries = ReadFontIndexFile(true);
  c.count = static_cast<int>(c.entries.size()) + 1;
  MarkCurrentName(c, name);
  DrawList(c);
  ShowPreview(c);
  c.delay = kRepeatNext;
  c.stamp = static_cast<uint8_t>(HundredthsNow());
  // Otherwise the click that opened the chooser could count as a click in it.
  WaitForMouseRelease();

  const TErrorCode errorBefore = ErrorCode;  // Esc in the poll counts as an abort
  bool picked = false;
  for (;;) {
    // Cleared on each pass so that only an abort from this poll ends the loop.
    ButtonResult = 0;
    PollMouseCursor();
    if (CloseRequested || ButtonResult == 4 || MouseButtonState == 4) break;
    if (!ExtendedKeyFlag && CursorKeyCode == 13) {
      picked = true;
      break;
    }
    if (MouseButtonState == 2) {
      if (HandleLeftButton(c)) {
        picked = true;
        break;
      }
      // While the button is down the loop keeps polling instead of waiting for a message, so that
      // a held step button can repeat.
      DelayMs(1);
      continue;
    }
    c.delay = 0;
    c.held = -1;
    if (ExtendedKeyFlag) HandleKey(c, CursorKeyCode);
    else WaitForWindowMessage();
  }
  ErrorCode = errorBefore;
  // Overwrites name on a cancel too, so callers who want to keep the old font pass a copy.
  name = picked && EntryExists(c, c.marked) ? c.entries[c.marked - 1].fileName : std::string();

  if (CursorShown) EraseMouseCursor();
  RestoreScreenBlock(c.layout.left, kChooserPanelTop, saved);
  ShowArrowCursor();
  WaitForMouseRelease();
}
