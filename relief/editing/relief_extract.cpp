// The relief extract: the box's values in the three units, the part copied
// or cut by the ellipse, the dialog and the command on marked contours.
#include "relief/editing/relief_extract.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "cad/selection_handles.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_tolerances.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_limits.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Turns a dragged rectangle into a part of the current relief. ExtractReliefPart picks the
// rectangle, loads the stored settings and runs the dialog, whose loop edits the box and settings
// by reference until an entry ends it. The box is held in mm in each unit; values are converted
// only for showing, limiting and storing. A rectangle is copied by cells from the backup file into
// the current one, while an ellipse goes through the vector store and a contour cut. Both ways
// rely on the current relief having been moved to its backup before a copy is written.
constexpr int16_t kMsgExtractShape = 8628, kMsgExtractTitle = 8635, kMsgExtractUnit = 8636,
                  kMsgExtractApply = 8637, kMsgExtractSaveAs = 8640, kMsgExtractLimitTitle = 8641,
                  kMsgExtractSavePart = 8642, kMsgExtractUpper = 1213, kMsgExtractLower = 1214;
constexpr int16_t kMsgExtractRectangle = 1278, kMsgExtractEllipse = 1279;
// Captions of x0, y0, x1, y1, width and height.
constexpr int16_t kMsgExtractValues[6] = {8629, 8630, 8631, 8632, 8633, 8634};
// Indexed by unit 0 and 1; cells have a fixed text in ExtractUnitText and no entry here.
constexpr int16_t kMsgExtractUnits[2] = {8638, 8639};
constexpr uint8_t kExtractReliefView = 7;
constexpr int kExtractBoxColour = 14, kExtractSpinRow = 6;
// None of these may be 0, because 0 is what keeps the dialog loop running.
constexpr int kExtractResultSave = 1, kExtractResultApply = 2, kExtractResultCancel = 3;
constexpr uint8_t kExtractStyleUnit = 'A', kExtractStyleEnd = '!';

double ExtractStep(const TReliefHeader& h, TExtractValue kind) {
  return kind == kExtractX0 || kind == kExtractX1 || kind == kExtractWidth ? double(h.stepX) : double(h.stepY);
}
// A width or height also falls through to the Y origin, but the callers use the origin for edges
// only, since a size does not depend on where the relief lies.
double ExtractOrigin(const TReliefHeader& h, TExtractValue kind) {
  return kind == kExtractX0 || kind == kExtractX1 ? double(h.originX) : double(h.originY);
}

std::string ExtractUnitText(int unit) {
  return unit == 2 ? std::string("Pix.") : GetMessageLine(kMsgExtractUnits[unit == 1 ? 1 : 0]);
}

std::string ExtractValueText(const TReliefHeader& h, const TExtractBox& box, int unit, TExtractValue kind) {
  const double v = ExtractBoxValue(h, box, unit, kind);
  // Cells return before the zeros are trimmed, as the trimming would turn 10 cells into 1.
  if (unit == 2) return FormatRealText(1, 0, float(std::nearbyint(v)));
  // Trailing zeros go first and then a bare point: 12.500 becomes 12.5, and 100.000 stops at the
  // point and becomes 100.
  std::string text = FormatRealText(1, 3, float(v));
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Storing an edge does not keep the corners in order, so the copy and the ellipse take their lower
// and upper corners from here and not from the box directly.
TExtentsPair ExtractExtent(const TExtractBox& box) {
  TExtentsPair e{};
  e.minCorner.x = std::min(box.x0, box.x1);
  e.minCorner.y = std::min(box.y0, box.y1);
  e.maxCorner.x = std::max(box.x0, box.x1);
  e.maxCorner.y = std::max(box.y0, box.y1);
  return e;
}

// The box in xor: drawn twice it is gone.
void DrawExtractBoxXor(const TExtractBox& box, int shape) {
  // Erasing works only with the same box and the same shape that were drawn, so callers draw once
  // with the old values, change them, and draw again.
  int16_t ax = 0, ay = 0, bx = 0, by = 0;
  WorldToScreen(box.x0, box.y0, ax, ay);
  WorldToScreen(box.x1, box.y1, bx, by);
  SetDrawColorAndMode(kXorMode, kExtractBoxColour);
  if (shape == 1) {
    DrawEllipseOutline(std::min(ax, bx), std::max(ay, by), std::max(ax, bx), std::min(ay, by));
  } else {
    MoveToScreenPoint(ax, ay);
    LineToScreenPoint(bx, ay);
    LineToScreenPoint(bx, by);
    LineToScreenPoint(ax, by);
    LineToScreenPoint(ax, ay);
  }
  // Leaves the normal drawing mode behind, so that later drawing does not go on in xor.
  SetRopCopy();
}

// The prompt line: the relief's extent in the unit.
void ShowExtractExtentPrompt(const TReliefHeader& h, int unit) {
  // The order x0, y0, x1, y1 matches the first four captions in kMsgExtractValues. With origin 0,
  // 100 cells and a step of 0.1 the X range reads 0 to 10 mm, in unit 1 -0.05 to 10.05 mm, and in
  // unit 2 0 to 100 cells.
  double edges[4] = {h.originX, h.originY, h.cellsPerRow * double(h.stepX) + h.originX,
                     h.rows * double(h.stepY) + h.originY};
  if (unit == 1) {
    edges[0] -= h.stepX / 2.0, edges[1] -= h.stepY / 2.0, edges[2] += h.stepX / 2.0, edges[3] += h.stepY / 2.0;
  } else if (unit == 2) {
    edges[0] = edges[1] = 0, edges[2] = h.cellsPerRow, edges[3] = h.rows;
  }
  std::string text = GetMessageLine(kMsgExtractShape) + "  ";
  for (int i = 0; i < 4; ++i) {
    text += GetMessageLine(kMsgExtractValues[i]) + ": " + FormatRealText(1, unit == 2 ? 0 : 3, float(edges[i])) +
            (unit == 2 ? " Pix." : " mm") + (i < 3 ? "  " : "");
  }
  ShowInputPrompt(text);
}

// One value edited in the spin popup, the box following it live; Esc
// brings the box back.
void EditExtractValue(const TReliefHeader& h, TExtractBox& box, const TExtractSettings& s, TExtractValue kind) {
  double lower = 0, upper = 0, step = 0;
  ExtractValueLimits(h, box, s.unit, kind, lower, upper, step);
  TSpinValue spin;
  spin.decimals = s.unit == 2 ? 0 : 3;
  spin.min = float(lower);
  // The upper limit is raised to the lower one if need be, because std::clamp below requires its
  // limits in order.
  spin.max = float(std::max(lower, upper));
  spin.step = float(step);
  spin.value = float(std::clamp(ExtractBoxValue(h, box, s.unit, kind), double(spin.min), double(spin.max)));
  if (s.unit == 2) spin.value = std::nearbyint(spin.value);
  ResetSpinRunState(spin);
  // Each new value is applied to this copy and not to the last box shown, so rounding does not add
  // up while the value is spun, and Esc has the exact box to return to.
  const TExtractBox entered = box;
  const std::string caption = GetMessageLine(kMsgExtractValues[kind]) + " " + ExtractUnitText(s.unit);
  ShowSpinValuePopup(DrawingArea.x2 / 8, kExtractSpinRow, caption, spin);
  WaitForMouseRelease();
  ClearKeyBuffer();
  // Starts at the clamped and rounded value, so confirming it untouched stores nothing and the box
  // keeps its unrounded edges.
  float shown = spin.value;
  do {
    HandleSpinValueEvent(spin);
    // A NaN differs from every number including itself, so without the finite test it would be
    // stored into the box.
    if (spin.value != shown && std::isfinite(spin.value)) {
      DrawExtractBoxXor(box, s.shape);
      box = entered;
      StoreExtractValue(h, box, s.unit, kind, spin.value);
      DrawExtractBoxXor(box, s.shape);
      shown = spin.value;
    }
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  // Exit code 3 is the cancelled edit; other nonzero codes keep the last value stored.
  if (spin.exitCode == 3) {
    DrawExtractBoxXor(box, s.shape);
    box = entered;
    DrawExtractBoxXor(box, s.shape);
  }
}

// The limit menu of a saved part: 0 after a limit, 2 save, 3 cancelled.
int ShowExtractLimitMenu() {
  static constexpr TPopupEntry kEntries[] = {
      {kMsgExtractUpper, "GrenzeOben"}, {kMsgExtractLower, "GrenzeUnten"}, {kMsgExtractSavePart, "EXPGRAFI"}};
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgExtractLimitTitle);
  SetPopupEntries(list, kEntries);
  ShowPopupMenu(list);
  // These return values are not the kExtractResult constants: 2 means save here but apply there.
  // SaveReliefExtract repeats the menu for as long as 0 comes back.
  switch (list.result) {
    case 1: ApplyPickedReliefLimit(0); return 0;
    case 2: ApplyPickedReliefLimit(1); return 0;
    case 3: return 2;
    default: return 3;
  }
}

int RunReliefExtractDialog(const TReliefHeader& h, TExtractBox& box, TExtractSettings& s) {
  // Stored settings can start the dialog in unit 1 without passing through SwitchExtractUnit, so
  // the widening it would have done is made up here; leaving unit 1 later narrows the box again.
  if (s.unit == 1) {
    box.x0 -= h.stepX / 2, box.y0 -= h.stepY / 2, box.x1 += h.stepX / 2, box.y1 += h.stepY / 2;
  }
  ShowExtractExtentPrompt(h, s.unit);
  DrawExtractBoxXor(box, s.shape);
  int result = 0;
  while (result == 0) {
    // The list is built anew on each pass, because its captions carry the current shape, unit and
    // values.
    TPopupList list;
    InitPopupList(list);
    list.x = DrawingArea.x2;
    list.y = int16_t(DrawingArea.y1 + 32);
    list.title = GetMessageLine(kMsgExtractTitle);
    list.captions[0] = GetMessageLine(kMsgExtractShape) + ": " +
                       GetMessageLine(s.shape == 1 ? kMsgExtractEllipse : kMsgExtractRectangle);
    list.names[0] = "_RELAUSZGRENZE";
    // The display order differs from the enum order, width and height coming first, so both the
    // captions and the chosen entry must go through this table.
    const TExtractValue order[6] = {kExtractWidth, kExtractHeight, kExtractX0, kExtractY0, kExtractX1, kExtractY1};
    const char* const icons[6] = {"_RELAUSZBREITE", "_RELAUSZHOEHE", "_RELAUSZX0",
                                  "_RELAUSZY0",     "_RELAUSZX1",    "_RELAUSZY1"};
    const char* const leads[6] = {"", "", "x0 ", "y0 ", "x1 ", "y1 "};
    for (int i = 0; i < 6; ++i) {
      list.captions[1 + i] = std::string(leads[i]) + GetMessageLine(kMsgExtractValues[order[i]]) + ": " +
                             ExtractValueText(h, box, s.unit, order[i]);
      list.names[1 + i] = icons[i];
    }
    list.captions[7] = GetMessageLine(kMsgExtractUnit) + ": " + ExtractUnitText(s.unit);
    list.names[7] = "Parameter";
    list.states[7] = kExtractStyleUnit;
    list.captions[8] = GetMessageLine(kMsgExtractSaveAs);
    list.names[8] = "SpeichUnter";
    list.states[8] = kExtractStyleEnd;
    list.captions[9] = GetMessageLine(kMsgExtractApply);
    list.names[9] = "Auszug";
    list.states[9] = kExtractStyleEnd;
    ShowPopupMenu(list);
    if (list.result == 1) {
      // The old shape has to be erased before the flag changes; after the change the ellipse would
      // be drawn over a rectangle still on the screen.
      DrawExtractBoxXor(box, s.shape);
      s.shape = int16_t(s.shape == 1 ? 0 : 1);
      DrawExtractBoxXor(box, s.shape);
    } else if (list.result >= 2 && list.result <= 7) {
      // Entries count from 1 and the shape is entry 1, so entry 2 is order[0], the width, and
      // entry 7 is order[5], the edge y1.
      EditExtractValue(h, box, s, order[list.result - 2]);
    } else if (list.result == 8) {
      SwitchExtractUnit(h, box, s.unit);
      ShowExtractExtentPrompt(h, s.unit);
    } else if (list.result == 9) {
      result = kExtractResultSave;
    } else if (list.result == 10) {
      result = kExtractResultApply;
    } else if (list.result <= 0 || CloseRequested) {
      result = kExtractResultCancel;
    }
  }
  DrawExtractBoxXor(box, s.shape);
  return result;
}

}  // namespace

// Example with origin 0, step 0.5 and a box from x0 = 2 to x1 = 5: the width is 3 mm, 3.5 in unit
// 1 and 6 cells; x0 reads 2, 1.75 and 4, and x1 reads 5, 5.25 and 10. The size is signed, so it is
// negative when the second corner lies below the first.
double ExtractBoxValue(const TReliefHeader& h, const TExtractBox& box, int unit, TExtractValue kind) {
  const double edges[4] = {box.x0, box.y0, box.x1, box.y1};
  const double step = ExtractStep(h, kind);
  if (kind == kExtractWidth || kind == kExtractHeight) {
    const double size = kind == kExtractWidth ? double(box.x1) - box.x0 : double(box.y1) - box.y0;
    if (unit == 2) return size / step;
    return unit == 1 ? size + step : size;
  }
  // The kind is used as an index into the four edges, so the enum must keep its edges at 0 to 3 in
  // this order.
  assert(kind >= kExtractX0 && kind <= kExtractY1);
  const double v = edges[kind];
  if (unit == 2) return (v - ExtractOrigin(h, kind)) / step;
  if (unit == 1) return kind == kExtractX0 || kind == kExtractY0 ? v - step / 2 : v + step / 2;
  return v;
}

// The inverse of ExtractBoxValue for the same unit; a change to one formula needs the matching
// change in the other, or a value would shift when it is stored and shown again. An edge moves
// alone, while a size moves two edges.
void StoreExtractValue(const TReliefHeader& h, TExtractBox& box, int unit, TExtractValue kind, double value) {
  const double step = ExtractStep(h, kind);
  if (kind == kExtractWidth || kind == kExtractHeight) {
    const double size = unit == 2 ? value * step : unit == 1 ? value - step : value;
    float& low = kind == kExtractWidth ? box.x0 : box.y0;
    float& high = kind == kExtractWidth ? box.x1 : box.y1;
    // Half the change goes to each side. A box from 2 to 5 given a width of 4 has grow 0.5 and
    // becomes 1.5 to 5.5; a smaller width gives a negative grow and draws both edges in.
    const double grow = (size - (double(high) - low)) / 2;
    low = float(low - grow);
    high = float(high + grow);
    return;
  }
  double v = value;
  if (unit == 2) v = value * step + ExtractOrigin(h, kind);
  else if (unit == 1) v = kind == kExtractX0 || kind == kExtractY0 ? value + step / 2 : value - step / 2;
  // The same order as the edges read in ExtractBoxValue, indexed by the enum value.
  float* edges[4] = {&box.x0, &box.y0, &box.x1, &box.y1};
  *edges[kind] = float(v);
}

void ExtractValueLimits(const TReliefHeader& h, const TExtractBox& box, int unit, TExtractValue kind, double& lower,
                        double& upper, double& step) {
  const double s = ExtractStep(h, kind), origin = ExtractOrigin(h, kind);
  const bool inX = kind == kExtractX0 || kind == kExtractX1 || kind == kExtractWidth;
  const int32_t count = inX ? h.cellsPerRow : h.rows;
  // An edge is limited by the opposite edge on its axis, so that the two cannot meet or cross
  // while one is being edited. Sizes have no partner and return before it is used.
  const TExtractValue partner = kind == kExtractX0   ? kExtractX1
                                : kind == kExtractX1 ? kExtractX0
                                : kind == kExtractY0 ? kExtractY1
                                                     : kExtractY0;
  const bool first = kind == kExtractX0 || kind == kExtractY0;
  if (kind == kExtractWidth || kind == kExtractHeight) {
    if (unit == 2) lower = 1, upper = count, step = 1;
    else if (unit == 1) lower = 2 * s, upper = (s + 1) * count, step = 2 * s;
    else lower = s, upper = count * s, step = 2 * s;
    return;
  }
  // Read in the same unit as the limits, so the half steps of unit 1 are already contained in it.
  const double other = ExtractBoxValue(h, box, unit, partner);
  if (unit == 2) {
    step = 1;
    // The first edge runs from the relief's start up to one cell before its partner, the second
    // edge from one cell after its partner.
    lower = first ? 0 : other + 1;
    upper = first ? other - 1 : count - 1;
  } else if (unit == 1) {
    step = s;
    // The distance is two steps here because the shown edges lie one step further apart than the
    // stored ones. With step 0.5 and x1 = 5, shown as 5.25, x0 may reach 4.25, which is stored as
    // 4.5, one step before x1 as in the other units.
    lower = first ? origin - s / 2 : other + 2 * s;
    upper = first ? other - 2 * s : count * s + origin + s / 2;
  } else {
    step = s;
    lower = first ? origin : other + s;
    upper = first ? other - s : count * s + origin;
  }
}

// Only the change into unit 1 and the change out of it move the box; from cells back to mm it
// stays. With step 0.5 a box from 2 to 5 becomes 1.75 to 5.25 and then 2 to 5 again. The box and
// unit must change together, so the unit should not be set without this method once the dialog
// runs.
void SwitchExtractUnit(const TReliefHeader& h, TExtractBox& box, int16_t& unit) {
  const float hx = h.stepX / 2, hy = h.stepY / 2;
  if (unit == 0) {
    box.x0 -= hx, box.y0 -= hy, box.x1 += hx, box.y1 += hy;
    unit = 1;
  } else if (unit == 1) {
    box.x0 += hx, box.y0 += hy, box.x1 -= hx, box.y1 -= hy;
    unit = 2;
  } else {
    unit = 0;
  }
}

bool CopyExtractRectangle(const std::string& source, const std::string& target, const TExtractBox& box) {
  // Orders the corners first, so a box whose edges have changed sides still gives a lower and an
  // upper corner for the cell lookup.
  const TExtentsPair e = ExtractExtent(box);
  const TVectorRecord low{0, e.minCorner.x, e.minCorner.y, 0}, high{0, e.maxCorner.x, e.maxCorner.y, 0};
  int32_t cells[4] = {0, 0, 0, 0};
  ReliefAreaToCells(source, low, high, cells);
  // The copy's ends are exclusive.
  return CopyReliefSubArea(source, target, cells[0], cells[1], cells[2] + 1, cells[3] + 1, false, false);
}

bool WriteExtractEllipseToStore(const TExtractBox& box) {
  std::vector<TVectorRecord> records(size_t(kMaxSampledPoints) + 1);
  uint16_t count = 0;
  ApproximateEllipseInBox(ExtractExtent(box), records.data(), count);
  assert(count <= records.size());
  const bool written = count > 0 && WriteVectorRecords(kVectorStoreName, records.data(), count, false);
  // Set on failure too, so that the flag does not go on announcing contours from an earlier
  // command.
  StoreHoldsData = written ? 1 : 0;
  return written;
}

void SaveReliefExtract(const TExtractBox& box, const TExtractSettings& s) {
  if (s.shape == 1) {
    // SaveReliefInsideContours passes the same true to save the part, while ApplyReliefExtract
    // passes false to replace the relief.
    if (WriteExtractEllipseToStore(box)) CutReliefToStoreContours(true);
  } else if (MoveCurrentReliefToBackup()) {
    // The backup is the source because the move has just taken the file away from the current
    // name; the part is then written under that name, where the view and the save dialog work on
    // it.
    if (CopyExtractRectangle(GetCurrentReliefBackupName(), CurrentReliefName, box)) {
      RedrawFileView("", kExtractReliefView);
      int answer = 0;
      // The menu returns after each limit, so several can be set before saving. A close request
      // ends the loop as well, and nothing is saved unless the answer was 2.
      do answer = ShowExtractLimitMenu();
      while (answer != 2 && answer != 3 && !CloseRequested);
      if (answer == 2) SaveReliefWithFileDialog();
    }
    // Runs after saving, after cancelling and after a failed copy alike. Skipping it on one of
    // these paths would leave the part, or no relief at all, under the current name.
    RenameFileReplacing(GetCurrentReliefBackupName(), CurrentReliefName);
  }
  RedrawFileView("", kExtractReliefView);
}

// Unlike SaveReliefExtract, a successful copy is not followed by a rename: the part stays current
// and the backup keeps the whole relief for undo.
void ApplyReliefExtract(const TExtractBox& box, const TExtractSettings& s) {
  if (s.shape == 1) {
    if (WriteExtractEllipseToStore(box)) CutReliefToStoreContours(false);
  } else if (MoveCurrentReliefToBackup()) {
    // A failed copy leaves the relief as it was.
    if (!CopyExtractRectangle(GetCurrentReliefBackupName(), CurrentReliefName, box))
      RenameFileReplacing(GetCurrentReliefBackupName(), CurrentReliefName);
  }
  RedrawFileView("", kExtractReliefView);
}

void ExtractReliefPart() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TExtentsPair rectangle{};
  bool picked = false;
  PickRectangle(rectangle, picked);
  if (!picked) return;
  DrawExtentFrame(rectangle);
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  TExtractBox box{rectangle.minCorner.x, rectangle.minCorner.y, rectangle.maxCorner.x, rectangle.maxCorner.y};
  TExtractSettings s;
  GetParamBlock(kExtractSettingsBlock, &s, sizeof s);
  // The stored block may hold other numbers, so both settings are brought into range before use: a
  // shape other than 1 becomes the rectangle, a unit of 7 becomes 2 and one of -1 becomes 0.
  s.shape = int16_t(s.shape == 1 ? 1 : 0);
  s.unit = int16_t(std::clamp<int16_t>(s.unit, 0, 2));
  const int result = RunReliefExtractDialog(h, box, s);
  if (result == kExtractResultSave || result == kExtractResultApply) {
    // Stored before the part is made, so the choice is remembered even if the copy or the cut then
    // fails.
    PutParamBlock(kExtractSettingsBlock, &s, sizeof s);
    if (result == kExtractResultSave) SaveReliefExtract(box, s);
    else ApplyReliefExtract(box, s);
  } else {
    // The other two results redraw inside their own methods; a cancelled dialog has to clear the
    // picked frame here.
    RedrawFileView("", kExtractReliefView);
  }
  ResetDrawingArea();
}

void SaveReliefInsideContours() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  MarkContoursForRelief();
  // The flag left by the marking tells whether there are contours to cut with; without them the
  // relief is not touched.
  if (StoreHoldsData == 0) return;
  CutReliefToStoreContours(true);
  RedrawFileView("", kExtractReliefView);
  // Comes after the redraw, so that the contours drawn with the copy lie on the fresh view and are
  // not painted over.
  CopyOrAppendRecordFile(kVectorStoreName, kScratchStoreName, kCopyDraw, 11);
}
