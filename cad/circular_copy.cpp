// Circular copies of the selection and the array mode popup; see circular_copy.h.
#include "cad/circular_copy.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cad/catch_modes.h"
#include "cad/transform_drag.h"
#include "cad/selection_arrays.h"
#include "cad/snapping.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/view_transform.h"

namespace {

// Copies the selected vector records round a circle and appends them to the current layer.
// RunCircularCopy asks for the centre, measures the selection's extent, loads the kept settings
// into a panel value and lets the user edit it; unless cancelled it takes an undo snapshot and
// WriteCircularCopies makes the records. Edits go through SetCircularCopyField, which recomputes
// the values that depend on the changed one. The panel's place on screen is shared state in
// PanelFrame, so drawing and hit tests need RunCircularCopyPanel to have set it. A separate popup
// starts the array command as a row or a grid.
constexpr int16_t kSettingsBlock = 31;
constexpr int16_t kMsgEmptySelection = 82;
constexpr int16_t kMsgCentre = 1134;
constexpr int16_t kMsgTitle = 1125;
constexpr int16_t kMsgFirstLabel = 1126;  // 1126 .. 1133, one per field
constexpr int16_t kMsgShortWrite = 8;
constexpr int kFields = 8;
constexpr int kCopyPanelWidth = 336;
constexpr int kCopyPanelTop = 49;
constexpr int kCopyPanelBottom = 271;
// Cell rows are 16 pixels high, so field 0 covers y 80 to 95 and field 7 ends at 207, above the
// buttons at 216.
constexpr int kFirstFieldRow = 5;  // cell row of field 0
constexpr int kButtonTop = 216;
constexpr int kButtonBottom = 248;
// Bounds the working block of one write: a selection of 12000 records goes out as 5000, 5000 and
// 2000 for each copy.
constexpr int kCopyBlockRecords = 5000;
constexpr int16_t kTextColour = 274;
constexpr int16_t kFieldColour = 261;

// Where the panel stands while it runs (IsClickOutsideFieldBox asks it).
TPopupFrame PanelFrame{};

int FieldRow(int field) { return kFirstFieldRow + field; }
// Cells are 8 pixels wide. A panel at x 688 gives label column 88 (pixel 704) and value column 114
// (pixel 912).
int LabelColumn() { return PanelFrame.left / 8 + 2; }
int ValueColumn() { return PanelFrame.left / 8 + 28; }

// The offset and radius follow a changed centre, until the radius has been
// typed: then the centre moves alone and the radius and start stay.
void FollowCentre(TCircularCopyPanel& p) {
  // The offset must keep its last value here, since a later radius edit takes its direction from
  // it.
  if (p.radiusEdited) return;
  p.offsetX = p.objectX - p.centreX;
  p.offsetY = p.objectY - p.centreY;
  p.radius = std::hypot(p.offsetX, p.offsetY);
  p.start = CircularStartAngle(p.offsetX, p.offsetY);
}

// The field numbers here must agree with SetCircularCopyField, with the order of the label
// messages and with the shown array of EditCircularCopyFields.
std::string FieldText(const TCircularCopyPanel& p, int field) {
  switch (field) {
    case 0: return FormatRealText(8, 3, float(p.centreX));
    case 1: return FormatRealText(8, 3, float(p.centreY));
    case 2: return FormatRealText(8, 3, float(p.radius));
    case 3: return PadStringLeft(std::to_string(p.count), 8);
    case 4: return FormatRealText(8, 3, float(p.start));
    case 5: return FormatRealText(8, 3, p.total);
    case 6: return FormatRealText(8, 3, float(p.step));
    default: return FormatYesNoText(char(p.rotate));
  }
}

// Repaints the whole set because one edit can change other fields, as a new count changes the
// step.
void DrawFields(const TCircularCopyPanel& p) {
  for (int f = 0; f < kFields; ++f)
    DrawPlainCellButton(ValueColumn(), FieldRow(f), FieldText(p, f), kTextColour, kFieldColour);
}

TBox OkBox() {
  return TBox{1, int16_t(PanelFrame.left + 10), kButtonTop, int16_t(PanelFrame.left + 98), kButtonBottom};
}
TBox CancelBox() {
  return TBox{1, int16_t(PanelFrame.right - 98), kButtonTop, int16_t(PanelFrame.right - 10), kButtonBottom};
}

void DrawPanel(const TCircularCopyPanel& p) {
  const TPopupFrame& f = PanelFrame;
  DrawGreyDialogPanel(f.left, f.top, f.right, GetMessageText(kMsgTitle, -kMessageTextMax), f.bottom);
  for (int field = 0; field < kFields; ++field) {
    SetPenColor(kTextColour);
    DrawScreenText(LabelColumn() * 8, FieldRow(field) * 16 + 12, GetMessageText(int16_t(kMsgFirstLabel + field), -24));
  }
  DrawFields(p);
  DrawIconButton("OK", "OK", OkBox(), 0, kTextColour, 260);
  DrawIconButton("Abbruch", "Esc", CancelBox(), 0, kTextColour, 260);
}

// One copy's records: turned about the object centre, then moved onto the circle.
void TransformCopy(const TCircularCopyPanel& p, int k, std::vector<TVectorRecord>& block) {
  // k counts from 1, so the first copy stands at the start angle unturned. With start 90 and step
  // 60, copy 3 stands at 210 degrees and is turned by 120.
  const double a = (p.start + (k - 1) * p.step) * kDegree;
  const double t = (k - 1) * p.step * kDegree;
  // The shift leads from the object centre to the copy's place on the circle. With an untouched
  // centre, radius and start it is zero for copy 1 apart from rounding, which then lies on the
  // original.
  const double mx = p.centreX + p.radius * std::cos(a) - p.objectX;
  const double my = p.centreY + p.radius * std::sin(a) - p.objectY;
  for (TVectorRecord& r : block) {
    // Turning about the object centre leaves that centre in place, so the shift fits turned and
    // unturned copies alike. After the shift the same pivot would be wrong.
    if (p.rotate == 'J') RotateRecordAbout(r, p.objectX, p.objectY, t);
    MapRecordAxes(r, 1.0, mx, 1.0, my);
    DrawVectorRecord(r);
  }
}

}  // namespace

double CircularStartAngle(double offsetX, double offsetY) {
  if (offsetX == 0) return offsetY > 0 ? 90.0 : -90.0;
  // The arc tangent covers just -90 to 90 degrees, so the signs pick the quadrant: (-1, 1) gives
  // -45 + 180 = 135 and (1, -1) gives -45 + 360 = 315.
  double a = std::atan(offsetY / offsetX) / kDegree;
  if (offsetX < 0) {
    a += 180.0;
  } else if (offsetY < 0) {
    a += 360.0;
  }
  return a;
}

// Dividing by the count, not by the gaps, keeps a full circle from doubling its first copy: 360
// over 8 gives 45, and the last copy stands 315 degrees after the first.
double CircularStepAngle(double total, int count) { return count < 2 ? 0.0 : total / count; }

void InitCircularCopyPanel(double centreX, double centreY, const TExtentsPair& extent,
                           const TCircularCopySettings& settings, TCircularCopyPanel& panel) {
  panel = TCircularCopyPanel{};
  // Packed fields are read through copies.
  const int16_t count = settings.count;
  const float total = settings.total;
  panel.count = std::clamp<int16_t>(count, 1, kCircularCountMax);
  // A NaN would pass through the clamp unchanged, hence the test for a finite value before it.
  panel.total = std::isfinite(total) ? std::clamp(total, -kCircularAngleMax, kCircularAngleMax) : kCircularAngleMax;
  panel.rotate = settings.rotate == 'J' ? 'J' : 'N';
  panel.objectX = (double(extent.minCorner.x) + extent.maxCorner.x) / 2.0;
  panel.objectY = (double(extent.minCorner.y) + extent.maxCorner.y) / 2.0;
  panel.centreX = centreX;
  panel.centreY = centreY;
  // Needs the object and centre values set above and radiusEdited still false from the reset.
  FollowCentre(panel);
  panel.step = CircularStepAngle(panel.total, panel.count);
}

void SetCircularCopyField(TCircularCopyPanel& p, int field, double value) {
  if (!std::isfinite(value)) return;
  switch (field) {
    case 0:
      p.centreX = value;
      FollowCentre(p);
      break;
    case 1:
      p.centreY = value;
      FollowCentre(p);
      break;
    case 2: {
      // Compares at the three decimals shown, so confirming 12.346 for a radius of 12.3456 does
      // not count as a typed radius and the centre stays put.
      if (std::round(value * 1000.0) == std::round(p.radius * 1000.0)) break;
      // The offset keeps its direction (the start angle's when it has none).
      const double r = std::max(0.0, value);
      const double a = p.radius > 0 ? std::atan2(p.offsetY, p.offsetX) : p.start * kDegree;
      p.offsetX = r * std::cos(a);
      p.offsetY = r * std::sin(a);
      p.radius = r;
      p.radiusEdited = true;
      // The object stays and the centre moves along the offset: with the object at (100, 0) and
      // the centre at (0, 0), radius 40 puts the centre at (60, 0).
      p.centreX = p.objectX - p.offsetX;
      p.centreY = p.objectY - p.offsetY;
      break;
    }
    case 3:
      // Rounded and clamped while still a double, because a value outside the int16_t range could
      // not be converted.
      p.count = int16_t(std::clamp<double>(std::round(value), 1, kCircularCountMax));
      p.step = CircularStepAngle(p.total, p.count);
      break;
    case 4: p.start = std::clamp<double>(value, -kCircularAngleMax, kCircularAngleMax); break;
    case 5:
      p.total = float(std::clamp<double>(value, -kCircularAngleMax, kCircularAngleMax));
      p.step = CircularStepAngle(p.total, p.count);
      break;
    case 6:
      p.step = std::clamp<double>(value, -kCircularAngleMax, kCircularAngleMax);
      // The reverse of a total edit: the step is given and the total follows, so 5 copies at 30
      // degrees make 150.
      p.total = float(p.step * p.count);
      break;
    case 7: p.rotate = value != 0 ? 'J' : 'N'; break;
    default: break;
  }
}

bool IsClickOutsideFieldBox(int x, int y) {
  // A point inside these limits has a y from 80 to 207, so the callers' y / 16 - 5 is a valid
  // field from 0 to 7.
  return x < PanelFrame.left + 10 || x > PanelFrame.right - 10 || y < FieldRow(0) * 16 ||
         y > FieldRow(kFields - 1) * 16 + 15;
}

void EditCircularCopyFields(TCircularCopyPanel& p, int field) {
  while (field >= 0 && field < kFields && !CloseRequested) {
    uint8_t exitCode = 0;
    const int row = FieldRow(field);
    if (field == 3) {
      int16_t count = p.count;
      EditIntegerField(count, kCircularCountMax, 1, 8, ValueColumn(), row, exitCode);
      SetCircularCopyField(p, field, count);
    } else if (field == 7) {
      TChoicePair pairs[2];
      pairs[0] = {'J', FormatYesNoText('J')};
      pairs[1] = {'N', FormatYesNoText('N')};
      char rotate = char(p.rotate);
      EditYesNoField(rotate, pairs, 2, ValueColumn(), row, exitCode);
      ResolveYesNoChoice(rotate, exitCode, ValueColumn() * 8, row);
      // Any other answer leaves the setting as it was.
      if (rotate == 'J' || rotate == 'N') SetCircularCopyField(p, field, rotate == 'J' ? 1 : 0);
    } else {
      const float limit = field == 2 ? kCircularCoordinateMax
                                     : (field <= 1 ? kCircularCoordinateMax : kCircularAngleMax);
      const float low = field == 2 ? 0.0f : -limit;
      // The 0 fills the place of the count, which is edited above, so that the index equals the
      // field number.
      const double shown[] = {p.centreX, p.centreY, p.radius, 0, p.start, p.total, p.step};
      float value = float(shown[field]);
      EditRealField(value, ValueColumn(), row, limit, low, 3, exitCode);
      // An untouched value is not stored back. Otherwise the double would lose precision to the
      // float, and a step of 360 / 7 would recompute the total.
      if (value != float(shown[field])) SetCircularCopyField(p, field, value);
    }
    DrawFields(p);
    // Exit code 2 also moves to the next field below; the button state tells a click apart. A
    // click outside returns without waiting for the release, so the panel loop can still see it on
    // a button.
    if (exitCode == 2 && MouseButtonState == 2) {
      // A click: another field, or out of the field box.
      if (IsClickOutsideFieldBox(MouseX, MouseY)) return;
      // Turns the pixel row into a field: y 130 gives 130 / 16 = 8, less 5 is field 3.
      field = MouseY / 16 - kFirstFieldRow;
      WaitForMouseRelease();
      continue;
    }
    // Moving on from the last field makes the index 8 and ends the loop, while moving back stops
    // at field 0.
    switch (exitCode) {
      case 2:
      case 5:
      case 6: ++field; break;
      case 4:
      case 7: field = std::max(0, field - 1); break;
      default: return;  // Esc and the rest end the editing
    }
  }
}

void RunCircularCopyPanel(TCircularCopyPanel& p) {
  TPopupFrame& f = PanelFrame;
  f = TPopupFrame{};
  f.left = int16_t(std::max(0, MaxX + 1 - kCopyPanelWidth));
  f.right = int16_t(MaxX - 1);
  f.top = kCopyPanelTop;
  f.bottom = kCopyPanelBottom;
  f.lines = int16_t((kCopyPanelBottom - kCopyPanelTop + 2) / 16);
  const auto keptCursorMode = CursorMode;
  OpenPopupFrame(f);
  ShowArrowCursor();
  DrawPanel(p);
  // 1 means still running; the loop ends as soon as another result is set.
  p.result = 1;
  while (p.result == 1) {
    if (CloseRequested) {
      p.result = 3;
      break;
    }
    if (PollKeyPressed()) {
      uint8_t key = ReadNextKey();
      if (key == 0 && PollKeyPressed()) key = ReadNextKey();  // an extended key: its scan code
      // Result 0 still leads to the copies, since RunCircularCopy stops just on 3.
      if (key == 59) p.result = 0;
      else if (key == 27) p.result = 3;
      else if (key == 13) p.result = 2;
      continue;
    }
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState == 4) {
      p.result = 3;
    } else if (MouseButtonState == 2) {
      if (IsPointInButton(OkBox(), x, y)) {
        p.result = 2;
      } else if (IsPointInButton(CancelBox(), x, y)) {
        p.result = 3;
      } else if (!IsClickOutsideFieldBox(x, y)) {
        // Uses up the press, so that editing does not begin with the button still down.
        WaitForMouseRelease();
        EditCircularCopyFields(p, y / 16 - kFirstFieldRow);
        continue;
      }
      WaitForMouseRelease();
    } else {
      WaitForWindowMessage();
    }
  }
  WaitForMouseRelease();
  // Stored on cancel too. Centre, radius, start and step are not kept; they are derived anew at
  // the next run.
  TCircularCopySettings s{p.count, p.total, p.rotate};
  PutParamBlock(kSettingsBlock, &s, sizeof s);
  CursorMode = keptCursorMode;
  ClosePopupFrame(f);
}

int WriteCircularCopies(const TCircularCopyPanel& p) {
  std::vector<TVectorRecord> source;
  if (!ReadVectorRecords(kVectorStoreName, -1, source) || source.empty()) return 0;
  // Turned copies of an ellipse of unequal radii are made from its points.
  const bool turned = p.rotate == 'J' && CountQuarterTurns(p.step * kDegree) < 0;
  TVectorArray lines;
  if (turned && HoldsUnequalEllipse(source.data(), int32_t(source.size())) &&
      LoadFileCurvesAsLines(kVectorStoreName, GetCurrentLayerColour(), lines)) {
    source.assign(lines.records, lines.records + lines.count);
    FreeVectorBuffer(lines);
  }
  const std::string layer = GetCurrentLayerFileName();
  // Must precede the loop, as TransformCopy draws each record with the current colour and mode.
  SetDrawColorAndMode(kCopyMode, GetCurrentLayerColour());
  std::vector<TVectorRecord> block;
  int written = 0;
  for (int k = 1; k <= p.count; ++k) {
    bool failed = false;
    for (size_t from = 0; from < source.size() && !failed; from += kCopyBlockRecords) {
      const size_t to = std::min(source.size(), from + size_t(kCopyBlockRecords));
      // Taken afresh from the source for every copy, because TransformCopy changes the block in
      // place and the turns would add up.
      block.assign(source.begin() + long(from), source.begin() + long(to));
      TransformCopy(p, k, block);
      failed = !WriteVectorRecords(layer, block.data(), block.size(), true);
    }
    FlushDashedContour();
    // The failed copy is not counted. If it was the first, the result 0 makes RunCircularCopy keep
    // the selection.
    if (failed) {
      ShowMessageNumber(kMsgShortWrite);
      break;
    }
    ++written;
    if (k < p.count && CheckEscapeAbort() != 0) break;
  }
  RecountCurrentLayerRecords();
  return written;
}

void RunCircularCopy() {
  if (StoreHoldsData == 0 || CountVectorRecordsQuiet(kVectorStoreName) <= 0) {
    ShowMessageNumber(kMsgEmptySelection);
    return;
  }
  WaitForMouseRelease();
  TPointRecord centre{};
  MouseButtonState = 0;
  PromptPoint(GetMessageText(kMsgCentre, -kMessageTextMax), centre);
  if (ButtonResult == 1) {
    // The caught point, or the cursor when nothing was caught.
    std::string text;
    RunCatchModeMenu(centre, text, -2);
    centre = CursorPoint;
    // Brings the caught point to the same confirmed state as a plain click, which the test below
    // lets through.
    ButtonResult = 2;
  } else if (ButtonResult == 2) {
    SnapPointForLayer(centre, -2);
  }
  if (ButtonResult != 2) return;
  WaitForMouseRelease();
  TExtentsPair extent;
  GetVectorFileExtentOwnBuffer(kVectorStoreName, true, extent);
  TCircularCopySettings settings{};
  GetParamBlock(kSettingsBlock, &settings, sizeof settings);
  TCircularCopyPanel panel;
  InitCircularCopyPanel(centre.x, centre.y, extent, settings, panel);
  RunCircularCopyPanel(panel);
  if (panel.result == 3) return;
  // Covers both files, since the copies change the layer and the selection store is emptied
  // afterwards; it has to come before either change.
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  // Paints the selection out in the paper colour before the copies are drawn, as a copy may lie on
  // top of it.
  DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, kDrawIgnoreColours);
  if (WriteCircularCopies(panel) > 0) ClearVectorStore();
  InvalidateSnapPointCache();
}

void FillArrayModePopup(TPopupList& list) {
  // The order matters: AskArrayMode takes result 1 as the row and 2 as the grid.
  const TPopupEntry entries[] = {{1722, "REIHE"}, {574, "SCHMulti"}};
  SetPopupEntries(list, entries);
}

void AskArrayMode(int32_t value) {
  (void)value;  // the callers' context; the array command needs only the mode
  EraseMouseCursor();
  CursorMode = 4;
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(579, -kMessageTextMax);
  FillArrayModePopup(list);
  list.result = 1;
  ShowPopupMenu(list);
  if (list.result == 1) RunArrayCommand(kArrayRow);
  if (list.result == 2) RunArrayCommand(kArrayGrid);
}
