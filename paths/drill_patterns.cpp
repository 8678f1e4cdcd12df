// Drill patterns.
#include "paths/drill_patterns.h"

#include <cmath>
#include <cstring>

#include "cad/contour_points.h"
#include "cad/drawing_transforms.h"
#include "cad/mouse_selection.h"
#include "cad/selection_arrays.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/drill_cycles.h"
#include "paths/drill_dialog.h"
#include "paths/multi_head_drilling.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kTooMany = 27;
constexpr int16_t kMenuTitle = 2660;
constexpr int16_t kHelpFirst = 2661;
constexpr int16_t kHelpSecond = 2662;
constexpr int16_t kSingleTitle = 2663;
constexpr int16_t kCircleTitle = 2664;
constexpr int16_t kArrayTitle = 2665;
constexpr int16_t kExtentTitle = 2666;
constexpr int16_t kContourTitle = 2667;
constexpr int16_t kDiameterCaption = 2668;
constexpr int16_t kStartAngleCaption = 2669;
constexpr int16_t kCountCaption = 2670;
constexpr int16_t kRowEntry = 2786;
constexpr int16_t kEveryPointEntry = 2787;
constexpr int16_t kMultiHeadEntry = 6160;
constexpr int16_t kCentreText = 1980;
constexpr int16_t kFourText = 2640;
constexpr int16_t kEightText = 2641;
constexpr int16_t kInsetX = 2637;
constexpr int16_t kInsetY = 2638;
constexpr int16_t kInsetTitle = 2639;
constexpr int kMarkerColour = 12;

// Serves both as menu caption and as dialog title, so the two read alike.
std::string ExtentText(int16_t n) { return GetMessageLine(kExtentTitle) + " " + GetMessageLine(n); }

// Drawn in XOR mode, so a second call with the same kind and point takes the marker off again.
// Callers must pair the calls on each way out once the marker is drawn.
void DrawMarker(int kind, const TPointRecord& p) {
  SetDrawColorAndMode(kXorMode, kMarkerColour);
  DrawPointMarker(kind, p.x, p.y);
}

// A confirmed position, or false.
bool AskPosition(int16_t prompt, TPointRecord& p) {
  p = TPointRecord{0, 0, 0};
  InputPositionOrPick(GetMessageLine(prompt), p);
  return p.type == 10;
}

// The drilling dialog and, unless cancelled, the cycles.
void DrillHoles(const std::string& title, const std::vector<TPointRecord>& holes, TDrillField* fields = nullptr,
                int count = 0) {
  TDrillValues values;
  uint8_t exitCode = 0;
  EditDrillParameters(title, fields, count, values, exitCode);
  // The dialog comes first even for an empty list, so its values are stored although nothing is
  // drilled.
  if (exitCode == 3 || holes.empty()) return;
  WriteDrillCycles(holes.data(), int32_t(holes.size()), values);
}

// Copied bytewise because the offset need not be aligned for a float. A value that is not finite,
// negative or above 10000 reads as 0, which keeps the inset form's starting values within its
// limits.
float Block0Float(int offset) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  float v = 0;
  std::memcpy(&v, block + offset, sizeof v);
  return std::isfinite(v) && v >= 0 && v <= 10000 ? v : 0.0f;
}

}  // namespace

bool AskDrillArrayValues(int kind, TDrillArray& values) {
  // The array form of the selection arrays: a row's count, or the counts in
  // x and y, and the steps.
  TArrayParameters p;
  p.countX = int(std::lround(values.countX));
  p.countY = int(std::lround(values.countY));
  p.dx = values.dx;
  p.dy = values.dy;
  uint8_t status = 3;
  AskArrayParameters(kind, p, status);
  // Status 2 alone counts as accepted; it starts at 3, so a form that leaves it untouched is a
  // cancel and the caller's values stay as they were.
  if (status != 2) return false;
  values.countX = float(p.countX);
  // A row has one count, so countY repeats countX; RowOrGridHoles reads countY only for kind 1.
  values.countY = float(kind == 1 ? p.countY : p.countX);
  values.dx = p.dx;
  values.dy = p.dy;
  return true;
}

// Holes run counterclockwise from the start angle. Four holes from 45 degrees on diameter 100
// around the origin give radius 50 and steps of 90 degrees: (35.355, 35.355), then (-35.355,
// 35.355) and so on. The count is rounded to the nearest whole number; below 1 or above the limit
// the list comes back empty, which the caller takes as nothing to drill.
std::vector<TPointRecord> BoltCircleHoles(float cx, float cy, float count, float startDegrees, float diameter) {
  std::vector<TPointRecord> holes;
  const long n = std::isfinite(count) ? std::lround(count) : 0;
  if (n < 1 || n > kMaxDrillHoles) return holes;
  const double r = diameter / 2.0, a = startDegrees * kPi / 180.0, step = 2 * kPi / double(n);
  for (long k = 0; k < n; ++k)
    holes.push_back({10, float(cx + r * std::cos(a + double(k) * step)), float(cy + r * std::sin(a + double(k) * step))});
  return holes;
}

// False means only that there are too many holes. Counts that round to less than 1 give true with
// an empty list, so callers must still test for that.
bool RowOrGridHoles(int kind, float x0, float y0, const TDrillArray& a, std::vector<TPointRecord>& holes) {
  holes.clear();
  const double nx = std::isfinite(a.countX) ? std::round(a.countX) : 0;
  const double ny = kind == 1 ? (std::isfinite(a.countY) ? std::round(a.countY) : 0) : 1;
  if (nx < 1 || ny < 1) return true;
  // The product is formed in double, so large counts are compared with the limit before they are
  // turned into integers.
  if (nx * ny > kMaxDrillHoles) return false;
  for (long j = 0; j < long(ny); ++j) {
    for (long i = 0; i < long(nx); ++i) {
      // Odd grid rows run backwards, which saves the long way back between rows: with three
      // columns the order is 0, 1, 2 and then 2, 1, 0.
      const long k = (kind == 1 && j % 2 == 1) ? long(nx) - 1 - i : i;
      if (kind == 1)
        holes.push_back({10, float(x0 + double(k) * a.dx), float(y0 + double(j) * a.dy)});
      else
        holes.push_back({10, float(x0 + double(k) * a.dx), float(y0 + double(k) * a.dy)});
    }
  }
  return true;
}

// Goes round the extent from the minimum corner, with the side middles slotted in between so that
// neighbouring holes follow each other. For an extent of 100 by 60 from the origin and insets 10
// and 5 the corners are (10, 5), (90, 5), (90, 55), (10, 55); eight adds (50, 5), (90, 30), (50,
// 55) and (10, 30).
std::vector<TPointRecord> ExtentCornerHoles(const TExtentsPair& e, float dx, float dy, bool eight) {
  const float x1 = e.minCorner.x, y1 = e.minCorner.y, x2 = e.maxCorner.x, y2 = e.maxCorner.y;
  const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  std::vector<TPointRecord> h;
  h.push_back({10, x1 + dx, y1 + dy});
  if (eight) h.push_back({10, mx, y1 + dy});
  h.push_back({10, x2 - dx, y1 + dy});
  if (eight) h.push_back({10, x2 - dx, my});
  h.push_back({10, x2 - dx, y2 - dy});
  if (eight) h.push_back({10, mx, y2 - dy});
  h.push_back({10, x1 + dx, y2 - dy});
  if (eight) h.push_back({10, x1 + dx, my});
  return h;
}

void CollectSelectionHoles(bool everyPoint, std::vector<TPointRecord>& holes) {
  holes.clear();
  if (StoreHoldsData == 0) return;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreName, -1, records);
  if (records.size() < 2) return;
  // Every point: where each record ends as drawn, an arc's and an elliptic
  // arc's end included (no record holds it); centres, radii and control
  // points are no holes.
  TEndTracker ends;
  for (const TVectorRecord& r : records) {
    // Tested before the record is tracked, because the question is whether a curve start was known
    // when the arc began; tracking moves the walker on.
    const bool arcEnd = everyPoint && (r.type == kRecArc || r.type == kRecEllipticArc) && HasCurveStart(ends.walker);
    TrackRecordEnd(ends, r);
    const bool take = r.type == kRecContourStart ||
                      (everyPoint && (IsLineOr3DPointType(r.type) || r.type == kRecBezierEnd ||
                                      r.type == kRecSplinePoint || r.type == kRecCurvePieceEnd));
    if (!take && !arcEnd) continue;
    // Reaching the limit ends the collection after the message; the holes gathered so far stay in
    // the list.
    if (holes.size() >= size_t(kMaxDrillHoles)) {
      ShowTitledMessage(GetMessageLine(kTooMany));
      return;
    }
    // A taken record holds its own point. For an arc the end comes from the walker, which tracking
    // has just moved there.
    const TVectorRecord& at = take ? r : ends.walker.current;
    holes.push_back({10, at.x, at.y});
  }
}

bool AskPatternEdgeDistances(float& dx, float& dy) {
  TInputField f[kInputFieldEntries];
  const int16_t captions[2] = {kInsetX, kInsetY};
  const int offsets[2] = {kCornerInsetXOffset, kCornerInsetYOffset};
  for (int i = 0; i < 2; ++i) {
    f[i].caption = GetMessageText(captions[i], -kInputCaptionMax);
    f[i].kind = 'S';
    f[i].value = Block0Float(offsets[i]);
    f[i].lowerLimit = 0;
    f[i].upperLimit = 10000;
    f[i].width = 8;
    f[i].decimals = 3;
  }
  // Leaving here on cancel keeps both the caller's distances and the stored ones unchanged.
  if (RunInputForm(GetMessageLine(kInsetTitle), f, 2) == 3) return false;
  dx = f[0].value;
  dy = f[1].value;
  // The whole block is read again and only the two insets are replaced, so the other settings in
  // block 0 survive the write. The stored insets are the form's starting values next time.
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  std::memcpy(block + kCornerInsetXOffset, &dx, sizeof dx);
  std::memcpy(block + kCornerInsetYOffset, &dy, sizeof dy);
  PutParamBlock(0, block, sizeof block);
  return true;
}

void DrillSingleHole() {
  TPointRecord p{};
  if (!AskPosition(kSingleTitle, p)) return;
  DrawMarker(7, p);
  TDrillValues values;
  uint8_t exitCode = 0;
  EditDrillParameters(GetMessageLine(kSingleTitle), nullptr, 0, values, exitCode);
  // Takes the marker off before the exit code is looked at, so a cancelled dialog leaves none
  // behind.
  DrawMarker(7, p);
  if (exitCode != 3) WriteDrillCycles(&p, 1, values);
}

void DrillBoltCircle() {
  TPointRecord c{};
  if (!AskPosition(kCircleTitle, c)) return;
  DrawMarker(3, c);
  // Each entry is caption, lower limit, upper limit and starting value. The order matters: the
  // entries are read back below by index as count, start angle and diameter.
  TDrillField fields[3] = {{kCountCaption, 1, 20000, 8}, {kStartAngleCaption, -360, 360, 0},
                           {kDiameterCaption, 0.01f, 10000, 50}};
  TDrillValues values;
  uint8_t exitCode = 0;
  EditDrillParameters(GetMessageLine(kCircleTitle), fields, 3, values, exitCode);
  DrawMarker(3, c);
  if (exitCode == 3) return;
  // Computed only after the dialog, since count, angle and diameter are its extra fields.
  const auto holes = BoltCircleHoles(c.x, c.y, fields[0].value, fields[1].value, fields[2].value);
  if (!holes.empty()) WriteDrillCycles(holes.data(), int32_t(holes.size()), values);
}

void DrillRowOrGrid(int kind) {
  TPointRecord p0{};
  if (!AskPosition(kArrayTitle, p0)) return;
  DrawMarker(3, p0);
  TDrillArray a;
  const bool asked = AskDrillArrayValues(kind, a);
  std::vector<TPointRecord> holes;
  if (asked && !RowOrGridHoles(kind, p0.x, p0.y, a, holes)) {
    // More holes than the list holds: refused before anything is drilled.
    DrawMarker(3, p0);
    ShowTitledMessage(GetMessageLine(kTooMany));
    return;
  }
  TDrillValues values;
  // Starts as cancelled, so that when the array form was left the drilling dialog is skipped but
  // the marker is still removed before the return.
  uint8_t exitCode = 3;
  if (asked) EditDrillParameters(GetMessageLine(kArrayTitle), nullptr, 0, values, exitCode);
  DrawMarker(3, p0);
  if (exitCode == 3 || holes.empty()) return;
  WriteDrillCycles(holes.data(), int32_t(holes.size()), values);
}

void DrillAtExtentCentre() {
  TExtentsPair e{};
  GetAllLayersDrawingExtent(e);
  // A single hole midway between the extent's corners: x from 0 to 100 and y from 0 to 60 give
  // (50, 30).
  DrillHoles(ExtentText(kCentreText),
             {{10, (e.minCorner.x + e.maxCorner.x) / 2, (e.minCorner.y + e.maxCorner.y) / 2}});
}

void DrillAtExtentCorners(bool eight) {
  float dx = 0, dy = 0;
  // The distances are asked and stored before the drilling dialog, so they are kept even if that
  // dialog is cancelled.
  if (!AskPatternEdgeDistances(dx, dy)) return;
  TExtentsPair e{};
  GetAllLayersDrawingExtent(e);
  DrillHoles(ExtentText(eight ? kEightText : kFourText), ExtentCornerHoles(e, dx, dy, eight));
}

void DrillAtSelectionPoints(bool everyPoint) {
  if (!EnsureSelectionInStore()) return;
  // The contours stay in the drawing; a layer that cannot take them whole
  // ends the command with the layer and the marking as they were.
  if (!AppendRecordFileWhole(kVectorStoreName, GetCurrentLayerFileName(), 0, -1)) return;
  // The contours have already been appended to the current layer, so clearing the store on this
  // way out drops only the marked copy.
  if (!everyPoint && !RunPointsAlongContours()) {
    ClearVectorStore();
    RedrawCurrentView(2);
    return;
  }
  std::vector<TPointRecord> holes;
  CollectSelectionHoles(everyPoint, holes);
  // The holes are in their own list by now, so the store can be emptied before the dialog opens;
  // cancelling there needs no further clearing. The redraw follows in each case, with or without
  // holes.
  ClearVectorStore();
  if (!holes.empty()) DrillHoles(GetMessageLine(kContourTitle), holes);
  RedrawCurrentView(2);
}

void RunDrillPatternMenu() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageLine(kMenuTitle);
  list.result = 1;
  const std::string help[kPopupHelpLines] = {GetMessageLine(kMenuTitle), GetMessageLine(kHelpFirst),
                                             GetMessageLine(kHelpSecond)};
  // The list refers to this local array, so the array has to live until the menu has been shown.
  list.helpLines = help;
  // Captions, icons and the cases below share one order: entry i answers as case i + 1. A new
  // entry must be put at the same place in all three.
  const std::string captions[10] = {
      GetMessageLine(kSingleTitle), GetMessageLine(kCircleTitle),  GetMessageLine(kRowEntry),
      GetMessageLine(kArrayTitle),  ExtentText(kCentreText),       ExtentText(kFourText),
      ExtentText(kEightText),       GetMessageLine(kContourTitle), GetMessageLine(kEveryPointEntry),
      GetMessageLine(kMultiHeadEntry)};
  const char* icons[10] = {"ZeBohrung",    "ReihePolar",  "_BORREIHE", "_BOHRMATRIX",   "BohrungZentr",
                           "BohrungEcke", "BohrungRand", "Linientyp", "_BOHRANPOLYGON", "MehrkopfBohr"};
  for (int i = 0; i < 10; ++i) {
    // Captions are cut to 19 characters for the menu; the dialogs show the full titles.
    list.captions[i] = captions[i].substr(0, 19);
    list.names[i] = icons[i];
  }
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: DrillSingleHole(); break;
    case 2: DrillBoltCircle(); break;
    case 3: DrillRowOrGrid(0); break;
    case 4: DrillRowOrGrid(1); break;
    case 5: DrillAtExtentCentre(); break;
    case 6: DrillAtExtentCorners(false); break;
    case 7: DrillAtExtentCorners(true); break;
    case 8: DrillAtSelectionPoints(false); break;
    case 9: DrillAtSelectionPoints(true); break;
    case 10: SetUpMultiHeadDrilling(); break;
    default: break;
  }
}
