// The radius-and-height dialog; see radius_height_dialog.h.
#include "cad/radius_height_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// Runs a panel in which two of an arc's radius, height and chord width are typed and the third
// follows from them. RunArcDialog copies the caller's values into a TArcDialog, then loops:
// EditRow handles the current row, and its exit code moves to another row or ends the dialog. An
// edited measure passes through RecomputeArcDialogValues before DrawValues shows the set again, so
// numbers and colours stay in step with the chosen pair. On OK the side is folded into the sign of
// the height.
constexpr int kArcPanelWidth = 264;
constexpr int kArcPanelTop = 49;
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 64;
constexpr int kEtchedLineY = 152;
constexpr int kFirstTextRow = 10;
constexpr int kLabelColumnOffset = 3;
constexpr int kFieldColumnOffset = 21;
constexpr int kRowBoxOffset = 160;
constexpr int kRowBoxWidth = 80;
constexpr int kRowBoxHeight = 15;
constexpr float kValueMax = 9999.999f;
constexpr int16_t kGivenColour = 261;
constexpr int16_t kComputedColour = 260;
constexpr int16_t kTextColour = 274;
constexpr int kRows = 6;
const char* const kPairTexts[3] = {"   R + H", "   R + W", "   H + W"};

enum TArcRow { kRowPair = 1, kRowRadius, kRowHeight, kRowWidth, kRowSide, kRowThird };

// State of one run, shared by the drawing, editing and click helpers. The two columns count
// character cells 8 px wide, whereas the frame is in pixels.
struct TArcDialog {
  TArcDialogValues values;
  TPopupFrame frame{};
  TBox cancelBox{}, okBox{};
  bool offerThird = false;
  int labelColumn = 0;
  int fieldColumn = 0;
};

// Rows count from 1 and text rows are 16 px high, so row 1 is text row 10 at y = 160, just below
// the etched line at 152.
int TextRow(int row) { return kFirstTextRow + row - 1; }

// The click area of a field. It starts 160 px right of the label, while the field itself starts 21
// cells or 168 px to the right, so the 8 px before the field count as well.
TBox RowBox(const TArcDialog& d, int row) {
  const int x1 = d.labelColumn * 8 + kRowBoxOffset, y1 = TextRow(row) * 16;
  return TBox{1, int16_t(x1), int16_t(y1), int16_t(x1 + kRowBoxWidth), int16_t(y1 + kRowBoxHeight)};
}

// The row of the value the pair computes.
int ComputedRow(int pair) {
  switch (pair) {
    case kArcPairRadiusWidth: return kRowHeight;
    case kArcPairHeightWidth: return kRowRadius;
    default: return kRowWidth;
  }
}

void DrawSidePicture(const TArcDialog& d) {
  const TPopupFrame& f = d.frame;
  FillColorRect(f.left + 8, f.top + 29, f.left + 8 + kPictureWidth, f.top + 29 + kPictureHeight, GetColorRef(260));
  DrawResourcePictureFitted(f.left + 8, f.top + 29, kPictureWidth, kPictureHeight,
                            d.values.side == 'J' ? "RadBildE" : "RadBildV");
}

void DrawValue(const TArcDialog& d, int row, float value) {
  // The colour separates the computed value from the given ones, so ComputedRow must agree with
  // RowSkipped, which keeps that same row from being edited.
  const int16_t box = ComputedRow(d.values.pair) == row ? kComputedColour : kGivenColour;
  DrawPlainCellButton(d.fieldColumn, TextRow(row), FormatRealText(8, 3, value), kTextColour, box);
}

void DrawValues(const TArcDialog& d) {
  const TArcDialogValues& v = d.values;
  // The pair is clamped before it indexes the texts, since a value outside 1 to 3 would read
  // beyond the array.
  DrawPlainCellButton(d.fieldColumn, TextRow(kRowPair), kPairTexts[std::clamp(v.pair, 1, 3) - 1], kTextColour,
                      kGivenColour);
  DrawValue(d, kRowRadius, v.radius);
  DrawValue(d, kRowHeight, v.height);
  DrawValue(d, kRowWidth, v.width);
  DrawPlainCellButton(d.fieldColumn, TextRow(kRowSide), FormatYesNoText(v.side), kTextColour, kGivenColour);
  if (d.offerThird) DrawValue(d, kRowThird, v.third);
}

void DrawDialog(TArcDialog& d) {
  const TPopupFrame& f = d.frame;
  DrawGreyDialogPanel(f.left, f.top, f.right, GetMessageText(kMsgArcDialogCaption, -39), f.bottom);
  PlaceCancelButton(f.right - 26, f.top + 4, d.cancelBox);
  PlaceOkButton(f.right - 48, f.top + 4, d.okBox);
  DrawSidePicture(d);
  DrawResourcePictureFitted(f.left + 110, f.top + 29, kPictureWidth, kPictureHeight, "RadBildVerz");
  DrawEtchedLine(f.left + 4, kEtchedLineY, f.right - 4);
  const int16_t labels[kRows] = {kMsgArcPairLabel, kMsgArcRadiusLabel, kMsgArcHeightLabel,
                                 kMsgArcWidthLabel, kMsgArcSideLabel,   kMsgArcThirdLabel};
  for (int row = 1; row <= kRows; ++row) {
    // The third value is the last row, so the loop can end here instead of skipping one row.
    if (row == kRowThird && !d.offerThird) break;
    SetPenColor(kTextColour);
    DrawScreenText(d.labelColumn * 8, TextRow(row) * 16 + 12, GetMessageText(labels[row - 1], -20));
  }
  DrawValues(d);
}

// True for the row the pair computes, and for the third value when it is not offered. A new pair
// needs a case both here and in ComputedRow.
bool RowSkipped(const TArcDialog& d, int row) {
  switch (row) {
    case kRowRadius: return d.values.pair == kArcPairHeightWidth;
    case kRowHeight: return d.values.pair == kArcPairRadiusWidth;
    case kRowWidth: return d.values.pair == kArcPairRadiusHeight;
    case kRowThird: return !d.offerThird;
    default: return false;
  }
}

// The pair chosen from the dropped list; the next row is the first value it gives.
uint8_t EditPairRow(TArcDialog& d, int& row) {
  TFieldChoiceList list;
  list.Column = int16_t(d.fieldColumn);
  list.Row = int16_t(TextRow(kRowPair));
  list.Width = 8;
  list.Chosen = int16_t(d.values.pair);
  for (int i = 0; i < 3; ++i) list.Options[i] = kPairTexts[i];
  RunFieldChoiceList(list, true);
  WaitForMouseRelease();
  if (list.ExitCode == kChoiceCancel) return 3;
  if (list.ExitCode == kChoicePicked || list.ExitCode == kChoiceEnter) {
    d.values.pair = std::clamp<int>(list.Chosen, 1, 3);
    // The row is set here and 0 returned, so the main loop does not advance a second time. Pair 3
    // computes the radius and therefore starts on the height.
    row = d.values.pair == kArcPairHeightWidth ? kRowHeight : kRowRadius;
    RecomputeArcDialogValues(d.values);
    DrawValues(d);
    return 0;
  }
  return list.ExitCode;
}

uint8_t EditRow(TArcDialog& d, int& row) {
  TArcDialogValues& v = d.values;
  uint8_t exitCode = 0;
  const int textRow = TextRow(row);
  switch (row) {
    case kRowPair: return EditPairRow(d, row);
    case kRowRadius:
    case kRowHeight:
    case kRowWidth: {
      // The field edits the chosen member in place, so its old number is kept in case the entry is
      // refused.
      float& value = row == kRowRadius ? v.radius : row == kRowHeight ? v.height : v.width;
      const float before = value;
      EditRealField(value, d.fieldColumn, textRow, kValueMax, 0.0f, 3, exitCode);
      // Height and chord give no radius for a flat arc: the height is refused.
      if (v.pair == kArcPairHeightWidth && row == kRowHeight && value < kArcValueGap) {
        ShowErrorText(GetMessageText(kMsgArcFlatRefused, -39));
        value = before;
      }
      RecomputeArcDialogValues(v);
      break;
    }
    case kRowSide: {
      TChoicePair pairs[2];
      pairs[0] = {'J', FormatYesNoText('J')};
      pairs[1] = {'N', FormatYesNoText('N')};
      char side = v.side;
      EditYesNoField(side, pairs, 2, d.fieldColumn, textRow, exitCode);
      ResolveYesNoChoice(side, exitCode, d.fieldColumn * 8, textRow);
      // An answer other than J or N leaves the side as it was, and the picture is redrawn only
      // when the side really changes.
      if ((side == 'J' || side == 'N') && side != v.side) {
        v.side = side;
        DrawSidePicture(d);
      }
      break;
    }
    default:
      EditRealField(v.third, d.fieldColumn, textRow, kValueMax, 0.0f, 3, exitCode);
      break;
  }
  // The whole set is redrawn because one edit also changes the computed value and may raise the
  // other given one, as when a height typed above the radius lifts the radius.
  DrawValues(d);
  return exitCode;
}

// A click that ended a field: 8 OK, 3 cancel, or 0 with the row clicked made current.
uint8_t HandleClick(const TArcDialog& d, int& row) {
  // The position is read before waiting for the release, since the mouse may move in the meantime.
  const int x = MouseX, y = MouseY;
  WaitForMouseRelease();
  if (IsPointInButton(d.okBox, x, y)) return 8;
  if (IsPointInButton(d.cancelBox, x, y)) return 3;
  // A click beside the fields leaves row unchanged, so the same field is edited again. A click on
  // the computed row does set row, and the main loop then steps past it.
  for (int r = 1; r <= kRows; ++r)
    if (!(r == kRowThird && !d.offerThird) && IsPointInButton(RowBox(d, r), x, y)) row = r;
  return 0;
}

}  // namespace

// Input that is not finite counts as 0. Radius 5 and height -2 give side J, height 2 and width 2 *
// sqrt(25 - 9) = 8; radius 5 and height 9 are cut to a height of 4.9999. With radius 0 the upper
// limit is negative, and the outer maximum brings the height back to 0.
void PrepareArcDialogValues(float radius, float height, float third, TArcDialogValues& v) {
  v = TArcDialogValues{};
  v.third = third;
  v.radius = std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f;
  v.side = height >= 0 || !std::isfinite(height) ? 'N' : 'J';
  double h = std::isfinite(height) ? std::fabs(double(height)) : 0.0;
  h = std::max(0.0, std::min(h, double(v.radius) - kArcValueGap));
  v.height = float(h);
  const double r = v.radius;
  v.width = float(2.0 * std::sqrt(std::max(0.0, r * r - (r - h) * (r - h))));
}

// All cases rest on r * r = (r - h) * (r - h) + (w / 2) * (w / 2). For radius 5, height 2 and
// width 8, pair 1 gives 2 * sqrt(25 - 9) = 8, pair 2 gives 5 - sqrt(25 - 16) = 2 and pair 3 gives
// (4 + 16) / 4 = 5. Pair 2 subtracts the root, so it yields the flatter of the two possible arcs.
void RecomputeArcDialogValues(TArcDialogValues& v) {
  double r = v.radius, h = v.height, w = v.width;
  switch (v.pair) {
    case kArcPairRadiusWidth:
      if (r < w / 2.0 + kArcValueGap) r = w / 2.0 + kArcValueGap;
      h = r - std::sqrt(std::max(0.0, r * r - (w / 2.0) * (w / 2.0)));
      break;
    case kArcPairHeightWidth:
      if (h < kArcValueGap) h = kArcValueGap;
      r = (h * h + (w / 2.0) * (w / 2.0)) / (2.0 * h);
      break;
    default:
      if (r < h + kArcValueGap) r = h + kArcValueGap;
      w = 2.0 * std::sqrt(std::max(0.0, r * r - (r - h) * (r - h)));
      break;
  }
  // The three values are stored together or not at all, so a result that is not finite leaves the
  // previous consistent set.
  if (std::isfinite(r) && std::isfinite(h) && std::isfinite(w)) {
    v.radius = float(r);
    v.height = float(h);
    v.width = float(w);
  }
}

bool RunArcDialog(float& radius, float& height, float& third) {
  const float keptRadius = radius, keptHeight = height, keptThird = third;
  TArcDialog d;
  PrepareArcDialogValues(radius, height, third, d.values);
  d.offerThird = third >= 0;
  const int rows = d.offerThird ? 14 : 13;
  TPopupFrame& f = d.frame;
  f.left = int16_t(std::max(0, MaxX + 1 - kArcPanelWidth));
  f.right = int16_t(MaxX - 1);  // inside the window, as the other panels at its right edge
  f.top = int16_t(kArcPanelTop);
  // 13 rows put the bottom at 49 + 208 - 2 = 255, and the third value adds another 16 px.
  f.bottom = int16_t(kArcPanelTop + 16 * rows - 2);
  f.lines = int16_t(rows);
  const auto keptCursorMode = CursorMode;
  OpenPopupFrame(f);
  ShowArrowCursor();
  // Positions are rounded down to whole cells here. With MaxX = 1023 the left edge is 760, the
  // label column 95 + 3 = 98 and the field column 119.
  d.labelColumn = f.left / 8 + kLabelColumnOffset;
  d.fieldColumn = d.labelColumn + kFieldColumnOffset;
  DrawDialog(d);

  int row = kRowPair, step = 1;
  uint8_t result = 0;  // 3 cancel, 8 OK
  while (result == 0) {
    if (CloseRequested) {
      result = 3;
      break;
    }
    if (RowSkipped(d, row)) {
      // Without a third value the last row is the side; otherwise skipped
      // rows are passed in the direction of the move.
      row = row == kRowThird ? kRowSide : std::clamp(row + step, 1, kRows);
      continue;
    }
    uint8_t exitCode = EditRow(d, row);
    // Code 2 covers both a click and a plain step forward. MouseButtonState tells them apart, and
    // HandleClick then replaces the code by 0, 3 or 8.
    if (exitCode == 2 && MouseButtonState == 2) exitCode = HandleClick(d, row);
    switch (exitCode) {
      case 2:
      case 5:
      case 6:
        step = 1;
        row = std::min(row + 1, kRows);
        break;
      case 4:
      case 7:
        step = -1;
        row = std::max(row - 1, 1);
        break;
      case 3:
      case 8: result = exitCode; break;
      default: break;
    }
  }
  ClosePopupFrame(f);
  CursorMode = keptCursorMode;
  WaitForMouseRelease();
  if (result != 8) {
    radius = keptRadius;
    height = keptHeight;
    third = keptThird;
    return false;
  }
  radius = d.values.radius;
  height = d.values.side == 'J' ? -d.values.height : d.values.height;
  // A negative third value was not offered, so the caller's variable is left alone.
  if (d.offerThird) third = d.values.third;
  return true;
}

bool AskRadiusAndHeight(float& radius, float& height, float& third) { return RunArcDialog(radius, height, third); }
