// Progress display in the status row (single level, two levels, busy).
#include "frame/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"

uint8_t ProgressDisplayOn = 1;

TProgressBarState ShownProgressBar;
uint8_t ProgressBoxShown = 0;

namespace {

constexpr int kBarWidth = 167;         // pixels of a full bar; the box spans one more
constexpr int kBarHeight = 15;         // filled rows: bottom - 14 .. bottom
constexpr int kTextCentre = 83;        // percentage centred this far right of the left edge
constexpr int kTextRaise = 11;         // percentage reference row above the bottom
constexpr uint32_t kThrottleMs = 500;  // two-level redraws at most this often

constexpr int kFaceGrey = 260;
constexpr int kDoneRed = 12;
constexpr int kRestGreen = 10;
constexpr int kTextBlack = 274;

int BoxRight() { return MaxX; }
int BoxTop() { return MenuBarHeight; }

// Pascal Round of v, held inside a range that no screen position leaves.
int Nearest(double v) {
  v = std::clamp(v, -1.0e6, 1.0e6);
  return static_cast<int>(std::nearbyint(v));
}

// Screen column of step n of the total, cut to the box.
int16_t PositionOf(double n, double total) {
  int pos = Nearest(n / total * kBarWidth) + ShownProgressBar.left;
  pos = std::clamp(pos, int(ShownProgressBar.left), std::max(int(ShownProgressBar.left), BoxRight()));
  return static_cast<int16_t>(pos);
}

int PercentOf(double n, double total) { return std::clamp(Nearest(n / total * 100.0), 0, 100); }

void FillBar(int x1, int x2, int color) {
  ProgressBoxShown = 1;
  SetFillBrush(0, color);
  FillScreenRect(x1, ShownProgressBar.bottom - (kBarHeight - 1), x2, ShownProgressBar.bottom);
}

void WritePercent(int percent) {
  SetPenColor(kTextBlack);
  SetRopCopy();
  SetTextAlignment(1, 2);
  DrawScreenText(ShownProgressBar.left + kTextCentre, ShownProgressBar.bottom - kTextRaise,
                 std::to_string(percent) + "%");
  SetTextAlignment(0, 2);
}

// The throttled redraw of two-level mode.
void UpdateTwoLevelBar(int32_t n) {
  if (ShownProgressBar.total <= 0) return;
  const uint32_t now = GetTickMs();
  // A last tick of 0 means "draw at the next update".
  if (ShownProgressBar.lastRedrawTick != 0 &&
      now - static_cast<uint32_t>(ShownProgressBar.lastRedrawTick) < kThrottleMs)
    return;
  ShownProgressBar.lastRedrawTick = static_cast<int32_t>(now);

  const double step = ShownProgressBar.subRangeStart + double(n) * ShownProgressBar.subRangeScale;
  const int16_t pos = PositionOf(step, ShownProgressBar.total);
  if (pos == ShownProgressBar.fillEnd) return;
  const int percent = PercentOf(step, ShownProgressBar.total);
  const int16_t subRangeEnd =
      PositionOf(ShownProgressBar.subRangeEnd, std::max(ShownProgressBar.referenceTotal, int32_t(1)));
  FillBar(subRangeEnd, BoxRight(), kFaceGrey);
  if (pos < subRangeEnd) FillBar(pos, subRangeEnd, kRestGreen);
  FillBar(ShownProgressBar.left, pos, kDoneRed);
  WritePercent(percent);
  ShownProgressBar.fillEnd = pos;
}

}  // namespace

void ResetProgressBar() {
  ShownProgressBar.twoLevelMode = 0;
  ShownProgressBar.lastRedrawTick = 0;
  ShownProgressBar.subRangeScale = 1.0;
}

void ClearProgressBox() {
  SetFillBrush(0, kFaceGrey);
  FillScreenRect(BoxRight() - kBarWidth, BoxTop(), BoxRight(), BoxTop() + 16);
}

void ClearBarLeftByWork() {
  if (ProgressBoxShown != 0) ClearProgressBox();
}

bool CloseProgressBox() {
  if (ProgressBoxShown == 0) return false;
  ClearProgressBox();
  ProgressBoxShown = 0;
  return true;
}

void DrawEmptyProgressBar(int32_t n) {
  ProgressBoxShown = 1;
  EraseMouseCursor();
  SetRopCopy();
  ClearProgressBox();
  SetPenColor(kDoneRed);
  DrawFrameRect(BoxRight() - kBarWidth, BoxTop() + 16, BoxRight(), BoxTop());
  ShownProgressBar.left = static_cast<int16_t>(BoxRight() - kBarWidth);
  ShownProgressBar.bottom = static_cast<uint16_t>(BoxTop() + kBarHeight);
  ShownProgressBar.fillEnd = ShownProgressBar.left;
  ShownProgressBar.total = n > 0 ? n : 1;
  ShownProgressBar.referenceTotal = ShownProgressBar.total;
  ShownProgressBar.busyCount = 0;
}

void StartProgressBar(int32_t n) {
  if (ProgressDisplayOn != 0) DrawEmptyProgressBar(n);
}

void AdvanceProgressBar(int32_t n) {
  if (ProgressDisplayOn == 0 || ShownProgressBar.total <= 0) return;
  const int16_t pos = PositionOf(n, ShownProgressBar.total);
  if (pos <= ShownProgressBar.fillEnd) return;
  FillBar(ShownProgressBar.fillEnd, pos, kDoneRed);
  ShownProgressBar.fillEnd = pos;
}

void ShowProgressStep(int32_t n) {
  if (ProgressDisplayOn == 0 || ShownProgressBar.total <= 0) return;
  const int16_t pos = PositionOf(n, ShownProgressBar.total);
  if (pos <= ShownProgressBar.fillEnd) return;
  FillBar(pos, BoxRight(), kFaceGrey);
  FillBar(ShownProgressBar.left, pos, kDoneRed);
  WritePercent(PercentOf(n, ShownProgressBar.total));
  ShownProgressBar.fillEnd = pos;
}

void UpdateProgressBar(int32_t n) {
  if (ShownProgressBar.twoLevelMode)
    UpdateTwoLevelBar(n);
  else
    ShowProgressStep(n);
}

void StartProgressSubRange(int32_t a, int32_t b, int32_t c) {
  c = std::max(c, int32_t(1));
  if (b < 1)
    b = 1;
  else if (b > c)
    b = c;
  if (a < 0)
    a = 0;
  else if (a >= b)
    a = b;
  ShownProgressBar.subRangeStart = 0;
  ShownProgressBar.subRangeEnd = b;
  ShownProgressBar.referenceTotal = b;
  ShownProgressBar.overallTotal = c;
  ShownProgressBar.subRangeScale = 1.0;
  DrawEmptyProgressBar(c);
  ShownProgressBar.twoLevelMode = 1;
  ShownProgressBar.fillEnd = 0;
  UpdateProgressBar(a);
  ShownProgressBar.subRangeStart = a;
  ShownProgressBar.lastRedrawTick = 0;
}

void SetProgressSubRangeSteps(int32_t m) {
  if (!ShownProgressBar.twoLevelMode) {
    StartProgressBar(m);
    return;
  }
  // The bar keeps counting in overall steps; step i of the sub-range stands
  // for start + i x (end - start) / m of them, so step 0 shows the start and
  // step m the end. A count of 0 or less counts the sub-range as one step.
  ShownProgressBar.referenceTotal = ShownProgressBar.overallTotal;
  ShownProgressBar.total = std::max(ShownProgressBar.overallTotal, int32_t(1));
  const double width = double(ShownProgressBar.subRangeEnd) - double(ShownProgressBar.subRangeStart);
  ShownProgressBar.subRangeScale = width / double(std::max(m, int32_t(1)));
}

void EndProgressSubRanges() { ShownProgressBar.twoLevelMode = 0; }

void StepBusyIndicator() {
  if (ProgressDisplayOn == 0 || ShownProgressBar.total <= 0) return;
  ShownProgressBar.busyCount = static_cast<int16_t>(ShownProgressBar.busyCount + 1);
  if (ShownProgressBar.busyCount % ShownProgressBar.total != 0) return;
  ShownProgressBar.busyCount = 0;
  ShownProgressBar.fillEnd = static_cast<int16_t>(ShownProgressBar.fillEnd + 1);
  if (ShownProgressBar.fillEnd >= BoxRight())
    ShownProgressBar.fillEnd = static_cast<int16_t>(BoxRight() - (kBarWidth - 1));
  ProgressBoxShown = 1;
  SetDrawColorAndMode(7, 12);
  DrawScreenLine(ShownProgressBar.fillEnd, ShownProgressBar.bottom, ShownProgressBar.fillEnd,
                 ShownProgressBar.bottom - (kBarHeight - 1));
  SetRopCopy();
}
