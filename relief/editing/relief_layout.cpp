// The relief's place in the drawing and its zero point.
#include "relief/editing/relief_layout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <string>

#include "cad/drawing_transforms.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_picking.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// kMsgZeroPoint is used twice, as the last entry of the layout menu and as the title of the
// zero-point panel, so both show the same message number.
constexpr int16_t kMsgLayoutTitle = 8644, kMsgZeroPoint = 8643, kMsgNoCells = 4601;
// The least side of a work area fitted to a relief of one row or column.
constexpr float kLeastWorkAreaSide = 0.1f;
constexpr uint8_t kLayoutReliefView = 7;
constexpr int kZeroFrameWidth = 133, kZeroFrameAbove = 32, kZeroFrameBelow = 107;
// The picture has to fit the panel: 16 + 101 leaves 16 pixels free on the right of 133, and 38 +
// 85 = 123 lies within the height of 32 + 107 = 139.
constexpr int kZeroPictureX = 16, kZeroPictureY = 38, kZeroPictureWidth = 101, kZeroPictureHeight = 85;
// Neighbouring points in one column of the picture are 10 pixels apart, so squares reaching 3
// pixels to each side do not overlap and the order of kZeroPoints never decides a hit.
constexpr int kZeroPointReach = 3;
constexpr int kZeroMarkColour = 12, kZeroCrossColour = 14;

// 0 at the low edge, 1 centred, 2 at the high edge, -1 none.
int ZeroIndexOf(double low, double high) {
  // The low edge is tested first, so an extent of no width lying at zero gives 0, not 1 or 2. An
  // extent of -50 .. 50 gives 1.
  if (std::fabs(low) < kZeroPointTolerance) return 0;
  if (std::fabs((low + high) / 2) < kZeroPointTolerance) return 1;
  if (std::fabs(high) < kZeroPointTolerance) return 2;
  return -1;
}

}  // namespace

// Works from the header alone and reads no cells. On false, low and high keep what the caller put
// in them, so each command returns at once without using them.
bool ReadReliefLayoutBox(TVectorRecord& low, TVectorRecord& high, bool withOrigin) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (h.rows < 1 || h.cellsPerRow < 1 || !ReliefWithinLimits(h)) {
    ShowMessageNumber(kMsgNoCells);
    return false;
  }
  // Without the origin the heights are the bare cell values in mm; X and Y include their origins
  // either way.
  const double z0 = withOrigin ? h.originZ : 0.0;
  low = TVectorRecord{kRecLinePoint, h.originX, h.originY, float(double(h.lowestCell) * h.zUnit + z0)};
  // Cells count as points, so n cells span n - 1 steps: 101 cells of 0.5 mm reach 50 mm, not 50.5.
  high = TVectorRecord{kRecLinePoint, float(h.originX + double(h.stepX) * (h.cellsPerRow - 1)),
                       float(h.originY + double(h.stepY) * (h.rows - 1)),
                       float(double(h.highestCell) * h.zUnit + z0)};
  return true;
}

// The inverse of ApplyReliefZeroPointCode. For example, the low X edge at zero, Y centred and the
// top at zero give 0 + 4 x 1 + 16 x 0 = 4.
uint8_t ReliefZeroPointCode(const TVectorRecord& low, const TVectorRecord& high) {
  const int x = ZeroIndexOf(low.x, high.x), y = ZeroIndexOf(low.y, high.y);
  // Z counts from the top: the top at zero is index 0, the bottom index 2;
  // the bottom is tested first.
  const int zFromBottom = ZeroIndexOf(low.z, high.z);
  // ZeroIndexOf numbers from the low end, so the index is mirrored: a bottom at zero gives 0 and
  // becomes 2. A flat relief at height zero therefore also reads as the bottom, 2.
  const int z = zFromBottom < 0 ? -1 : 2 - zFromBottom;
  // One axis off its three positions is enough to make the whole code a picked cell.
  if (x < 0 || y < 0 || z < 0) return kZeroPointPick;
  return uint8_t(x + 4 * y + 16 * z);
}

// Changes just the three origins. Code 21 (1, 1, 1) on a box of 100 x 60 mm with cells 0 .. 1000
// of 0.01 mm gives -50, -30 and -5. Code 128 must be handled by the caller: its three index fields
// all decode to 0, so the assert would let it through as code 0.
void ApplyReliefZeroPointCode(TReliefHeader& h, uint8_t code, const TVectorRecord& low, const TVectorRecord& high) {
  const int x = code & 3, y = (code >> 2) & 3, z = (code >> 4) & 3;
  assert(x < 3 && y < 3 && z < 3);
  // Only differences of the corners count, so it does not matter where the relief lies at the
  // moment.
  const double width = double(high.x) - low.x, height = double(high.y) - low.y;
  h.originX = float(x == 0 ? 0.0 : x == 1 ? -width / 2 : -width);
  h.originY = float(y == 0 ? 0.0 : y == 1 ? -height / 2 : -height);
  const double top = h.highestCell, bottom = h.lowestCell;
  h.originZ = float((z == 0 ? -top : z == 1 ? (-top - bottom) / 2 : -bottom) * h.zUnit);
}

// Sets the origins so that WorldPointOfCell gives (0, 0) for this cell. File rows run from the top
// down while Y runs up: of 100 rows, row 99 gets a Y origin of 0 and row 0 one of -99 steps.
void SetReliefZeroPointAtCell(TReliefHeader& h, int32_t column, int32_t row, int32_t value) {
  h.originX = float(-double(column) * h.stepX);
  h.originY = float(-double(int32_t(h.rows) - 1 - row) * h.stepY);
  h.originZ = float(-double(value) * h.zUnit);
}

uint8_t ZeroPointCodeAt(int dx, int dy, uint8_t current) {
  for (const TZeroPoint& p : kZeroPoints)
    if (std::abs(dx - p.x) <= kZeroPointReach && std::abs(dy - p.y) <= kZeroPointReach) return p.code;
  return current;
}

// The last table entry is the pick point; it stays chosen when no code matches.
void ZeroPointMark(uint8_t code, int& dx, int& dy) {
  const TZeroPoint* found = &kZeroPoints[std::size(kZeroPoints) - 1];
  for (const TZeroPoint& p : kZeroPoints)
    if (p.code == code) found = &p;
  dx = found->x;
  dy = found->y;
}

// The work area follows the relief here, while the relief's own header stays untouched. LayoutArea
// is shared with the other layout commands, so it is stored in the parameters as soon as it
// changes.
void FitWorkAreaToReliefView(bool redraw) {
  TVectorRecord low{}, high{};
  if (!ReadReliefLayoutBox(low, high, false)) return;
  // Packed fields: compared by value.
  const float x1 = low.x, y1 = low.y, x2 = high.x, y2 = high.y;
  // A relief of one column has x1 equal to x2; without the least side the view would be fitted to
  // an area of no width.
  high.x = std::max(x2, x1 + kLeastWorkAreaSide);
  high.y = std::max(y2, y1 + kLeastWorkAreaSide);
  LayoutArea = MakeExtent(low.x, low.y, high.x, high.y);
  SaveLayoutAreaToParams();
  if (redraw) RedrawFileInView("", LayoutArea, kLayoutReliefView);
  else FitViewToExtent(LayoutArea);
}

void FitWorkAreaToRelief() { FitWorkAreaToReliefView(true); }

void CentreReliefInWorkArea() {
  TVectorRecord low{}, high{};
  if (!ReadReliefLayoutBox(low, high, false)) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The distance between the two centres is added to the origin: a work area centred at 100 and a
  // relief centred at 40 move the relief by 60. The Z origin is left alone.
  const double dx = (double(LayoutArea.minCorner.x) + LayoutArea.maxCorner.x) / 2 - (double(low.x) + high.x) / 2;
  const double dy = (double(LayoutArea.minCorner.y) + LayoutArea.maxCorner.y) / 2 - (double(low.y) + high.y) / 2;
  h.originX = float(h.originX + dx);
  h.originY = float(h.originY + dy);
  WriteReliefHeader(CurrentReliefName, h);
  RedrawFileView("", kLayoutReliefView);
}

// Moves both: the work area keeps its size and is laid around zero, and the relief's X and Y
// origins become minus half its extent. A work area of 200 x 100 becomes -100 .. 100 by -50 .. 50.
void CentreWorkAreaAndRelief() {
  TVectorRecord low{}, high{};
  if (!ReadReliefLayoutBox(low, high, false)) return;
  const double w = double(LayoutArea.maxCorner.x) - LayoutArea.minCorner.x;
  const double hgt = double(LayoutArea.maxCorner.y) - LayoutArea.minCorner.y;
  LayoutArea = MakeExtent(-w / 2, -hgt / 2, w / 2, hgt / 2);
  SaveLayoutAreaToParams();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The corners were read before the change, but only their difference is used, so the old origin
  // drops out.
  h.originX = float(-(double(high.x) - low.x) / 2);
  h.originY = float(-(double(high.y) - low.y) / 2);
  WriteReliefHeader(CurrentReliefName, h);
  RedrawFileInView("", LayoutArea, kLayoutReliefView);
}

void MoveReliefByMouse() {
  TVectorRecord low{}, high{};
  if (!ReadReliefLayoutBox(low, high, false)) return;
  TPointRecord shift{};
  uint8_t status = 0;
  DragExtentFrame(MakeExtent(low.x, low.y, high.x, high.y), GetCurrentColorIndex(), shift, status);
  // Status 3 drops the drag: the header is not written, and the redraw brings the relief back
  // where it was.
  if (status == 3) {
    ClearDrawingArea();
    RedrawFileView("", kLayoutReliefView);
    return;
  }
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  h.originX += shift.x;
  h.originY += shift.y;
  WriteReliefHeader(CurrentReliefName, h);
  RedrawFileView("", kLayoutReliefView);
}

// Shows the present zero point on a picture, takes one press and either applies the code pressed
// or goes on to pick a cell. The header is written only at the end, so each earlier return leaves
// the relief as it was.
void ChooseReliefZeroPoint() {
  TVectorRecord low{}, high{};
  // The same flag decides whether the Z origin counts in the box, and so which Z position is
  // marked as the present one.
  if (!ReadReliefLayoutBox(low, high, ReliefZeroFlag != 0)) return;
  const int width = DrawingArea.x2 - DrawingArea.x1;
  TPopupFrame frame{};
  // The panel stands at the right edge of the drawing area; the limits at 0 keep its left and top
  // edges inside when the window is narrow or the mouse near the top.
  frame.left = int16_t(std::max(0, width - kZeroFrameWidth));
  frame.right = int16_t(width);
  frame.top = int16_t(std::max(0, MouseY - kZeroFrameAbove));
  frame.bottom = int16_t(frame.top + kZeroFrameAbove + kZeroFrameBelow);
  frame.lines = int16_t(LinesForHeight(frame.bottom - frame.top));
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageText(kMsgZeroPoint, -39), frame.bottom);
  const int px = frame.left + kZeroPictureX, py = frame.top + kZeroPictureY;
  DrawNamedPicture("_RELIEFNULLPUNKT", px, py, kZeroPictureWidth, kZeroPictureHeight, 0);
  uint8_t code = ReliefZeroPointCode(low, high);
  int mx = 0, my = 0;
  ZeroPointMark(code, mx, my);
  FillColorRect(px + mx - 4, py + my - 3, px + mx + 3, py + my + 3, GetColorRef(kZeroMarkColour));
  SetDrawColorAndMode(kCopyMode, kZeroCrossColour);
  DrawScreenLine(px + mx - 6, py + my, px + mx + 7, py + my);
  DrawScreenLine(px + mx, py + my - 6, px + mx, py + my + 7);
  // A button still held down here would end the loop below at once and count as the choice.
  WaitForMouseRelease();
  uint8_t buttons = 0;
  while (buttons == 0 && !CloseRequested) {
    PollGraphicCursor();
    buttons = GetMouseButtonState();
  }
  // Closing the program leaves the loop with no button set, which takes the same way out as any
  // other button: the panel closes and nothing is changed.
  const bool left = buttons == 2;
  // A press beside the points keeps the marked code and applies it again; if that is 128, the cell
  // pick starts.
  if (left) code = ZeroPointCodeAt(MouseX - px, MouseY - py, code);
  // The press must be over before the cell pick starts, since TrackReliefCursor also ends on a
  // pressed button.
  WaitForMouseRelease();
  ClosePopupFrame(frame);
  if (!left) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (code == kZeroPointPick) {
    float x = 0, y = 0;
    int32_t column = 0, row = 0, value = 0, colour = 0;
    // A press on the menus ends the pick and goes to them: no cell.
    const TPointWait pointWait;
    if (!TrackReliefCursor("", x, y, false, ReliefZeroFlag != 0, column, row, value, colour)) {
      RedrawFileView("", kLayoutReliefView);
      return;
    }
    SetReliefZeroPointAtCell(h, column, row, value);
  } else {
    ApplyReliefZeroPointCode(h, code, low, high);
  }
  ShowReliefZReferenceNotice();
  WriteReliefHeader(CurrentReliefName, h);
  RedrawFileView("", kLayoutReliefView);
}

void ShowReliefLayoutMenu() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  // The order is tied to the switch below: the result is the entry's position counted from 1, so a
  // new entry in the middle shifts the cases after it.
  static constexpr TPopupEntry kEntries[] = {
      {774, "LayBildMax"}, {775, "LayGrafZentr"}, {776, "LayRahmZentr"}, {777, "LayVersch"}, {kMsgZeroPoint, "BEZUGPRAST"}};
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgLayoutTitle);
  SetPopupEntries(list, kEntries);
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: FitWorkAreaToRelief(); break;
    case 2: CentreReliefInWorkArea(); break;
    case 3: CentreWorkAreaAndRelief(); break;
    case 4: MoveReliefByMouse(); break;
    case 5: ChooseReliefZeroPoint(); break;
    default: break;
  }
}
