// The progress window of a machine run.
#include "machine/run_progress.h"

#include <algorithm>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {

// Shows the state of a machine run in a popup at the right screen edge and lets the operator stop
// it. Opening lays out the rows, draws the start values and notes the start tick, so it must come
// before any update. The run then writes its counters, feeds and lengths into the TProgressWindow
// and calls the update repeatedly, which compares them with the Shown copies and draws what
// differs. The answer to the stop question goes back through AbortFlag; nothing here ends the run
// itself.
constexpr int16_t kCaptionMessage = 827;
constexpr int16_t kStopQuestion = 29;
constexpr int16_t kStopHintMessage = 371;
constexpr int kProgressTextColour = 274;
constexpr int kHintColour = 12;
constexpr int kLineCount = 28;
constexpr int kHeight = kLineCount * 16 - 1;  // y2 = y1 + 447
constexpr int kSmallScreenHeight = 550;
constexpr int kTopOnSmallScreen = 4;
constexpr int kTopOnLargeScreen = 52;
constexpr int kGroupLeft = 4, kGroupRight = 163, kHeadingX = 12, kIconX = 12;
constexpr int kIconSize = 16;
constexpr int kHintRow = 416;
constexpr double kFirstCountedFraction = 0.001;  // no estimate up to here
constexpr double kSlowStartFraction = 0.55;      // the estimate is raised below this
constexpr uint32_t kCloseDelayMs = 500;
const plat::TColorRef kValueFace = plat::Rgb(192, 192, 192);

// Group frames and headings, relative to y1.
struct TProgressGroup {
  int top, bottom;
  int16_t heading;
  int headingRow;
};
constexpr TProgressGroup kGroups[] = {
    {30, 74, 828, 40},     // copy
    {78, 122, 830, 88},    // contour
    {126, 202, 829, 136},  // percent and lengths
    {206, 282, 2471, 216}, // times
    {286, 346, 2472, 296}, // feeds
    {350, 394, 834, 360},  // spindle speed
};

std::string Decimals3(float value) {
  std::string text = FormatRealText(10, 3, value);
  TrimLeadingBlanks(text);
  return text;
}

std::string NoDecimals(float value) {
  std::string text = FormatRealText(10, 0, value);
  TrimLeadingBlanks(text);
  return text;
}

// Part seconds are dropped: 59999 ms counts as 59 s. The cap keeps a huge early estimate from
// overflowing the 32-bit seconds.
std::string TimeText(int64_t ms) { return FormatHoursMinutesSeconds(int32_t(std::min<int64_t>(ms / 1000, INT32_MAX))); }

bool InsideFrame(const TProgressWindow& p, int x, int y) {
  return x >= p.Frame.left && x <= p.Frame.right && y >= p.Frame.top && y <= p.Frame.bottom;
}

// The stop question on a left click inside the window or a right click
// anywhere: a button held now, or a click made and released since the last
// look (the run looks every few records, and not while the machine holds
// the line).
void CheckStopClick(TProgressWindow& p) {
  PollMouseCursor();
  const uint8_t buttons = GetMouseButtonState();
  int16_t pressX = 0, pressY = 0;
  const uint8_t pressed = TakeMousePresses(pressX, pressY);
  // A held button is judged by where the mouse is now, a click already released by where it was
  // pressed, since the mouse may have left the window meanwhile. Bit 2 is the left button, bit 4
  // the right.
  const bool leftInside =
      ((buttons & 2) != 0 && InsideFrame(p, MouseX, MouseY)) || ((pressed & 2) != 0 && InsideFrame(p, pressX, pressY));
  if (leftInside || ((buttons | pressed) & 4) != 0) {
    uint8_t answer = 0;
    AskYesNoMessage(kStopQuestion, answer);
    p.AbortFlag = answer;
    TakeMousePresses(pressX, pressY);  // the clicks that answered the question
  }
  if (p.AbortFlag == 0) CursorShown = false;
}

void DrawTimes(const TProgressWindow& p, const TRunTimeEstimate& t) {
  DrawProgressValue(p, p.RowElapsed, TimeText(t.elapsedMs));
  DrawProgressValue(p, p.RowRemaining, TimeText(t.remainingMs));
  DrawProgressValue(p, p.RowTotal, TimeText(t.totalMs));
}

}  // namespace

// --- drawing pieces -------------------------------------------------------------------------
void DrawProgressLabel(int x, int row, const std::string& text) {
  SetPenColor(kProgressTextColour);
  DrawScreenText(x, row, text);
}

// The field is filled first because a shorter text would leave digits of a longer one standing.
// Values end at the right edge of the field; the alignment is global state, so it is set back to
// left for the labels and headings drawn next.
void DrawProgressValue(const TProgressWindow& p, int row, const std::string& text) {
  FillColorRect(p.ValueLeft, row, p.ValueRight, row + 10, kValueFace);
  SetPenColor(kProgressTextColour);
  SetTextAlignment(2, 2);
  DrawScreenText(p.ValueRight, row, text);
  SetTextAlignment(0, 2);
}

void DrawProgressIcon(int x, int row, const std::string& picture) {
  // The 16 pixel picture starts 4 above the row, so it spans row - 4 to row + 11 around the value
  // field of row to row + 10.
  DrawResourceBitmap(x, row - 4, kIconSize, kIconSize, kRopSrcCopy, picture);
}

// --- estimate -----------------------------------------------------------------------------------
double RaisedRunFraction(double p) {
  if (p >= kSlowStartFraction) return p;
  const double q = (kSlowStartFraction - p) / kSlowStartFraction;
  return p * (1.0 + q * q);
}

bool EstimateRunTimes(double p, int64_t elapsedMs, TRunTimeEstimate& estimate) {
  // Written as a negated comparison so that a NaN is refused too. On false the estimate is left
  // untouched and the caller draws no times; the limit also keeps the division below away from 0.
  if (!(p > kFirstCountedFraction)) return false;
  estimate.elapsedMs = elapsedMs;
  estimate.totalMs = RoundNearest(double(elapsedMs) / RaisedRunFraction(p));
  estimate.remainingMs = estimate.totalMs - elapsedMs;
  return true;
}

// --- the window -----------------------------------------------------------------------------------
void OpenProgressWindow(TProgressWindow& p) {
  // The last column is MaxX: the window's right edge stays on the screen.
  const int x1 = MaxX + 1 - kProgressWindowWidth;
  const int x2 = MaxX;
  // MaxY is the last row, so the height is MaxY + 1: 480 rows put the window at 4 to 451, 600 rows
  // at 52 to 499.
  const int y1 = MaxY + 1 <= kSmallScreenHeight ? kTopOnSmallScreen : kTopOnLargeScreen;
  p.Frame = TPopupFrame{};
  p.Frame.left = int16_t(x1);
  p.Frame.right = int16_t(x2);
  p.Frame.top = int16_t(y1);
  p.Frame.bottom = int16_t(y1 + kHeight);
  p.Frame.lines = kLineCount;
  p.LineCount = kLineCount;
  p.ValueLeft = int16_t(x1 + 28);
  p.ValueRight = int16_t(x2 - 12);
  p.TextColumn = int16_t(x1 / 8 + 2);
  p.TextRow = int16_t(y1 / 16);
  // These offsets must agree with kGroups: the first value row of a group lies 16 below its
  // heading, further ones 16 apart. The times have their heading at 216 and values at 232, 248 and
  // 264, so moving a group means changing both places.
  p.RowCopy = int16_t(y1 + 56);
  p.RowContour = int16_t(y1 + 104);
  p.RowPercent = int16_t(y1 + 152);
  p.RowLengthDone = int16_t(y1 + 168);
  p.RowElementLength = int16_t(y1 + 184);
  p.RowElapsed = int16_t(y1 + 232);
  p.RowRemaining = int16_t(y1 + 248);
  p.RowTotal = int16_t(y1 + 264);
  p.RowFeedXY = int16_t(y1 + 312);
  p.RowFeedZ = int16_t(y1 + 328);
  p.RowSpindle = int16_t(y1 + 376);

  OpenPopupFrame(p.Frame);
  DrawGreyDialogPanel(x1, y1, x2, GetMessageText(kCaptionMessage, -39), y1 + kHeight);
  for (const TProgressGroup& g : kGroups) {
    DrawRaisedEdge(x1 + kGroupLeft, y1 + g.top, x1 + kGroupRight, y1 + g.bottom);
    DrawProgressLabel(x1 + kHeadingX, y1 + g.headingRow, GetMessageText(g.heading, -39));
  }
  // Each row: its picture or label, then its start value.
  struct TRowStart {
    int16_t row;
    const char* picture;
    const char* label;
    std::string text;
  };
  const TRowStart rows[] = {
      {p.RowCopy, nullptr, nullptr, std::to_string(p.CopyCounter)},
      {p.RowContour, nullptr, nullptr, std::to_string(p.ContourNumber)},
      {p.RowPercent, "Prozent", nullptr, "0"},
      {p.RowLengthDone, "Millimeter", nullptr, NoDecimals(p.LengthDone)},
      {p.RowElementLength, "Summe", nullptr, NoDecimals(p.ElementLength)},
      {p.RowElapsed, "ZeitVerstrichen", nullptr, "0"},
      {p.RowRemaining, "ZeitBenoetigt", nullptr, "0"},
      {p.RowTotal, "Summe", nullptr, "0"},
      {p.RowFeedXY, nullptr, "xy", Decimals3(p.FeedXY)},
      {p.RowFeedZ, nullptr, "z", Decimals3(p.FeedZ)},
      {p.RowSpindle, "Werkzeug", nullptr, NoDecimals(float(p.SpindleSpeed))},
  };
  for (const TRowStart& r : rows) {
    if (r.picture != nullptr) DrawProgressIcon(x1 + kIconX, r.row, r.picture);
    if (r.label != nullptr) DrawProgressLabel(x1 + kIconX, r.row, r.label);
    DrawProgressValue(p, r.row, r.text);
  }
  SetPenColor(kHintColour);
  DrawScreenText(x1 + kHeadingX, y1 + kHintRow, GetMessageText(kStopHintMessage, -39));
  SetRopCopy();

  p.ShownCopyCounter = p.CopyCounter;
  p.ShownLengthDone = p.LengthDone;
  p.ShownContourNumber = p.ContourNumber;
  p.ShownFeedXY = p.FeedXY;
  p.ShownFeedZ = p.FeedZ;
  // These two start at 0, not at the value drawn above, so a spindle speed other than 0 is drawn
  // again by the first update and the element length with the first progress in length.
  p.ShownElementLength = 0.0f;
  p.ShownSpindleSpeed = 0;
  const uint32_t tick = GetTickMs();
  p.LastTimeSlot = int32_t(tick / 1000);
  p.StartTick = int32_t(tick);
  p.PendingRedraws = 0;
  p.LastPercent = 0;
  p.AbortFlag = 0;
  // A button still held from starting the run would be taken for a stop click by the first update.
  WaitForMouseRelease();
  int16_t pressX = 0, pressY = 0;
  TakeMousePresses(pressX, pressY);  // the click that started the run
}

namespace {

// Copy, contour, feeds and spindle speed, each when it changed: they
// change seldom and are shown as the run goes.
void DrawChangedRunValues(TProgressWindow& p) {
  // A value added to this window needs its place in this test as well as its own block below;
  // otherwise it would be redrawn only when another one changes. The early return leaves the mouse
  // cursor alone while nothing is drawn.
  const bool changed = p.CopyCounter != p.ShownCopyCounter || p.ContourNumber != p.ShownContourNumber ||
                       p.FeedXY != p.ShownFeedXY || p.FeedZ != p.ShownFeedZ ||
                       p.SpindleSpeed != p.ShownSpindleSpeed;
  if (!changed) return;
  EraseMouseCursor();
  if (p.CopyCounter != p.ShownCopyCounter) {
    DrawProgressValue(p, p.RowCopy, std::to_string(p.CopyCounter));
    p.ShownCopyCounter = p.CopyCounter;
  }
  if (p.ContourNumber != p.ShownContourNumber) {
    DrawProgressValue(p, p.RowContour, std::to_string(p.ContourNumber));
    p.ShownContourNumber = p.ContourNumber;
  }
  if (p.FeedXY != p.ShownFeedXY) {
    DrawProgressValue(p, p.RowFeedXY, Decimals3(p.FeedXY));
    p.ShownFeedXY = p.FeedXY;
  }
  if (p.FeedZ != p.ShownFeedZ) {
    DrawProgressValue(p, p.RowFeedZ, Decimals3(p.FeedZ));
    p.ShownFeedZ = p.FeedZ;
  }
  if (p.SpindleSpeed != p.ShownSpindleSpeed) {
    DrawProgressValue(p, p.RowSpindle, NoDecimals(float(p.SpindleSpeed)));
    p.ShownSpindleSpeed = p.SpindleSpeed;
  }
}

}  // namespace

void UpdateProgressWindow(TProgressWindow& p, bool force) {
  // The stop question comes first: an element without length (a job of
  // points only, say) must still let the operator stop the run.
  CheckStopClick(p);
  DrawChangedRunValues(p);

  const uint32_t now = GetTickMs();
  const int32_t slot = int32_t(now / kProgressSlotMs);
  if (force || slot != p.LastTimeSlot) {
    // Below only zero or not zero matters, so several requests end in one redraw and the count may
    // stop at 255.
    if (p.PendingRedraws < 255) p.PendingRedraws += 1;
    p.LastTimeSlot = slot;
  }
  // Lengths and times need the element's length: a redraw asked for before
  // it is known stays pending.
  if (p.ElementLength <= 0.0f) return;
  if (p.PendingRedraws == 0) return;
  p.PendingRedraws = 0;
  EraseMouseCursor();

  const double fraction = double(p.LengthDone) / double(p.ElementLength);
  // Percent and lengths are redrawn only when the run has advanced, while the times below are
  // renewed at each redraw because they grow even when the length stands still.
  if (p.LengthDone != p.ShownLengthDone) {
    const int32_t percent = RoundNearest(fraction * 100.0);
    // Small steps often round to the same percent: 49 of 400 mm gives 12, and 51 of 400 mm gives
    // 13.
    if (percent != p.LastPercent) {
      DrawProgressValue(p, p.RowPercent, FormatLongText(percent, 3));
      p.LastPercent = percent;
    }
    DrawProgressValue(p, p.RowLengthDone, NoDecimals(p.LengthDone));
    if (p.ElementLength != p.ShownElementLength) DrawProgressValue(p, p.RowElementLength, NoDecimals(p.ElementLength));
    p.ShownLengthDone = p.LengthDone;
    p.ShownElementLength = p.ElementLength;
  }
  TRunTimeEstimate estimate;
  // The unsigned subtraction stays right when the tick counter wraps: a start at 4294967000 and
  // now at 500 give 796 ms.
  if (EstimateRunTimes(fraction, int64_t(now - uint32_t(p.StartTick)), estimate)) DrawTimes(p, estimate);
}

void CloseProgressWindow(TProgressWindow& p) {
  // The pause leaves the last values readable for half a second. The frame closed afterwards must
  // be the one the opening filled in.
  DelayMs(kCloseDelayMs);
  EraseMouseCursor();
  ClosePopupFrame(p.Frame);
}
