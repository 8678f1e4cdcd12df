// Placing a relief file into the current relief.
// Sections: names and texts; the insert's file and levels; the outline on
// screen; point input; turning, mirroring and the form; the choice list;
// storing; the commands.
#include "relief/operations/relief_placement.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "cad/point_markers.h"
#include "cad/snapping.h"
#include "model/drawing_file.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_insertion.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_slicing.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/texture_operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/file_previews.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Places a relief file in the current relief interactively. A command loads the insert,
// RunReliefPlacement draws its outline and runs a menu loop, and OK or cancel decides between
// storing and dropping the result. TReliefPlacement carries the state through all steps: position,
// scale, angle, mode, extents, level contours and the outline now on screen. The outline is drawn
// in XOR mode, so a change must erase it with the old values before rebuilding it. Storing passes
// the frame and parameters through the vector store into the list, so that store must stay intact
// until then.
void (*ReduceReliefFileHook)(const std::string& source, const std::string& target, int rx, int ry) = nullptr;

// --- names and texts ------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgPlaceMoveXY = 1960, kMsgPlaceFreeScale = 1961, kMsgPlaceUniformScale = 1962;
constexpr int16_t kMsgPlaceShiftX = 80, kMsgPlaceShiftY = 81;
constexpr int16_t kMsgPlaceTitle = 1964, kMsgPlaceMove = 1965, kMsgPlaceUniform = 1966, kMsgPlaceFree = 1967;
constexpr int16_t kMsgPlaceAngle = 1968, kMsgPlaceBase = 1969, kMsgPlaceMirror = 1970;
constexpr int16_t kMsgPlaceShiftXRow = 728, kMsgPlaceShiftYRow = 729, kMsgPlaceParameters = 2102;
constexpr int16_t kMsgPlaceRotateTitle = 1310, kMsgPlaceFreeAngle = 784, kMsgPlaceAngleCaption = 1000;
constexpr int16_t kMsgPlaceMirrorTitle = 1007, kMsgPlaceMirrorX = 785, kMsgPlaceMirrorY = 786,
                  kMsgPlaceMirrorZ = 1210;
constexpr int16_t kMsgPlaceMirrorAsk1 = 2023, kMsgPlaceMirrorAsk2 = 2024;
constexpr int16_t kMsgPlaceFormFirst = 2103;  // 2103 .. 2108: position, base, percentages
constexpr int16_t kMsgPlaceSizeX = 1464, kMsgPlaceSizeY = 1465, kMsgPlaceSizeZ = 1466, kMsgPlaceFormAngle = 2109;
constexpr int16_t kMsgReliefMissing = 8720;
constexpr int16_t kReliefFileDialogKind = 13;
constexpr int16_t kFloatReliefDialogKind = 0;
constexpr int16_t kOutlineColour = 85;
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kEditedFrameColour = 274;
constexpr int16_t kPanelTextColour = 13;
constexpr int kPlacementPopupTop = 160;
constexpr int kModeRowFirst = 10;  // the mode rows from row 10, then active and OK
// Rows 10 to 15 are left for the combine modes. RunReliefImportDialog decides by these numbers, so
// they must agree with the rows AddCombineModeMenuRows appends.
constexpr int kActiveRow = 16;
constexpr int kOkRow = 17;
constexpr int kAngleSpinRow = 6;
constexpr double kPointUnchanged = 0.001;
constexpr float kFormLimit = 10000.0f;
constexpr float kFormSizeLowest = 0.01f;
// Compared as a factor, not as a percentage: 0.0015 is 0.15 percentage points, so 100 changed to
// 100.1 still counts as unchanged.
constexpr double kFormScaleUnchanged = 0.0015;
constexpr int kMarkerSlot = 0;
constexpr double kFullTurn = 2 * std::numbers::pi;

std::string Text(int16_t n) { return GetMessageText(n, -39); }

std::string NameWithoutFolderAndExtension(const std::string& name) {
  std::string base = GetNameWithoutExt(name);
  // The colon counts as a separator too, so a name with only a drive, such as "C:part", also gives
  // "part".
  const size_t slash = base.find_last_of("\\/:");
  return slash == std::string::npos ? base : base.substr(slash + 1);
}

}  // namespace

// --- the insert's file and levels -------------------------------------------------------------------

void AskReliefFileName(std::string& name) {
  const std::string chosen = FloatReliefMode
                                 ? ChooseFileInKeptFolder(kReliefFolderBlock, ".HRS", kFloatReliefDialogKind, 0)
                                 : ChooseFileInKeptFolder(kReliefFolderBlock, "", kReliefFileDialogKind, 0);
  // The name must fit a property line, so a longer one is cut here. Callers take an empty result
  // as no choice made.
  name = chosen.substr(0, kPropertyLineMax);
}

// Traces the insert at evenly spaced heights and leaves the contours in p.levels for the outline.
// It works through temporary files: each level is sliced into one file, collected in another,
// thinned, and read back. Call it again whenever the insert file's heights change, before
// RebuildPlacementOutline.
void BuildInsertLevelContours(TReliefPlacement& p) {
  p.levels.clear();
  EmptyVectorFile(kInsertLevelsName);
  TReliefHeader h{};
  // QuietFileError is put back after the header reads and the reduction, so that a failure in this
  // preview work does not show up as an error of the command.
  const int16_t keptError = QuietFileError;
  ReadReliefFileHeader(p.insertName, h);
  QuietFileError = keptError;
  std::string traced = p.insertName;
  // Widened before multiplying, because rows times cells per row could overflow a 32-bit integer
  // on a large relief.
  const int64_t cells = int64_t(h.rows) * h.cellsPerRow;
  if (cells > kLevelContourCellLimit && ReduceReliefFileHook != nullptr) {
    // The integer quotient is the reduction factor for both directions, held between 2 and 50. A
    // file of 3.5 times the limit gives 3; one just above the limit gives 1, which would reduce
    // nothing and is raised to 2.
    int factor = int(std::clamp<int64_t>(cells / kLevelContourCellLimit, 2, 50));
    ReduceReliefFileHook(p.insertName, kInsertReducedName, factor, factor);
    QuietFileError = keptError;
    // Without a reduced file on disk the full insert is traced, which is slower but still gives
    // contours.
    if (TestFileExists(kInsertReducedName) != 0) traced = kInsertReducedName;
  }
  TReliefHeader t{};
  ReadReliefFileHeader(traced, t);
  QuietFileError = keptError;
  for (int i = 1; i <= kLevelContourCount; ++i) {
    // The levels start one step above the lowest cell and end exactly at the highest, since i
    // equal to the count cancels the division. The lowest height itself gets no contour. The next
    // line turns the cell value into a height through the header's unit and origin.
    const double level = double(t.highestCell - t.lowestCell) / kLevelContourCount * i + t.lowestCell;
    const float height = float(level * t.zUnit + t.originZ);
    SliceReliefToContourFile(traced, kInsertOneLevelName, t, height);
    std::vector<TVectorRecord> one;
    if (ReadVectorRecords(kInsertOneLevelName, kOutlineLevelRecordMax, one))
      WriteVectorRecords(kInsertLevelsName, one.data(), one.size(), true);
  }
  DeleteFileIfExists(kInsertOneLevelName);
  // The tolerances follow the cell step of the file that was traced, reduced or not. A step of 0.2
  // gives 0.05, 0.02 and 0.0004.
  OptimizeVectorFile(kInsertLevelsName, 2, 0, kSilentDisplay, double(t.stepX) / 4, double(t.stepX) / 10,
                     double(t.stepX) * t.stepX / 100, 0, 0);
  if (traced == kInsertReducedName) DeleteFileIfExists(kInsertReducedName);
  ReadVectorRecords(kInsertLevelsName, kOutlineLevelRecordMax, p.levels);
}

// Brings p.outline in line with the placement. It must follow every change of position, scale,
// angle, extents or levels, but only after the old outline has been erased from the screen.
void RebuildPlacementOutline(TReliefPlacement& p) {
  // The reciprocal of the view scale, so a scale of 4 gives 0.25; a scale of zero or less gives 0
  // instead of a division by zero.
  const double pixel = ViewScaleX > 0 ? 1.0 / ViewScaleX : 0.0;
  BuildReliefPlacementOutline(p.position, p.scale, p.low, p.high, p.angle, pixel, p.levels, p.outline);
}

// --- the outline on screen ----------------------------------------------------------------------

namespace {

// The same call draws and erases, because a second XOR pass over the same records restores the
// screen. If p.outline changes between the two passes, remains of the old outline stay visible.
void DrawPlacementOutline(const TReliefPlacement& p) {
  DrawVectorRecords(p.outline.data(), p.outline.size(), kXorMode, kOutlineColour, 0);
  FlushDashedContour();
}

TPointRecord MarkerPoint(const TReliefPlacement& p) { return TPointRecord{kRecLinePoint, p.position.x, p.position.y}; }

// The background is saved before the marker is drawn, so the saved pixels include the outline
// beneath it. Call this after the outline is drawn, and hide the marker before the outline is
// erased.
void ShowPlacementMarker(const TReliefPlacement& p) {
  SavePointMarkerBackground(MarkerPoint(p), kMarkerSlot);
  DrawNumberedPointMarker(MarkerPoint(p), kMarkerColour, -1, 0);
}

void HidePlacementMarker() { RestorePointMarkerBackground(kMarkerSlot); }

// The outline erased, the placement changed, the outline rebuilt and drawn.
template <typename TChange>
void ChangePlacement(TReliefPlacement& p, bool marker, TChange change) {
  // The marker comes off first because its saved background holds pixels of the old outline;
  // restored later, it would bring them back. Callers pass false for marker while it is already
  // hidden, as during point input.
  if (marker) HidePlacementMarker();
  DrawPlacementOutline(p);
  change();
  RebuildPlacementOutline(p);
  DrawPlacementOutline(p);
  if (marker) ShowPlacementMarker(p);
}

void ShowReliefFileInfo(const TReliefPlacement& p, TPopupFrame& panel) {
  OpenSidePanel(panel);
  DrawTextOnPanel(panel.textX, panel.top + 4, NameWithoutFolderAndExtension(p.chosenName));
  const TBox box{0, int16_t(panel.left + 4), int16_t(panel.top + 28), int16_t(panel.right - 4),
                 int16_t(panel.bottom - 4)};
  if (FloatReliefMode) DrawFloatReliefPreview(p.insertName, box);
  else DrawReliefPreview(p.insertName, box);
  TReliefHeader h{};
  const int16_t keptError = QuietFileError;
  ReadReliefFileHeader(p.insertName, h);
  QuietFileError = keptError;
  TVectorRecord low{}, high{};
  ComputeReliefExtentRecords(h, low, high);
  SetPenAndTextRgb(GetColorRef(kPanelTextColour));
  // This is the file's own size from its header, so it does not follow the scale of the placement.
  DrawTextOnPanel(panel.textX, panel.top + 20,
                  FormatParamNumberFixed(double(high.x) - low.x) + "mm x " + FormatParamNumberFixed(double(high.y) - low.y) + "mm");
}

}  // namespace

// --- point input -------------------------------------------------------------------------------------

bool ApplyPlacementPoint(TReliefPlacement& p, TPlacementInput mode, const TVectorRecord& point, int n,
                         const TVectorRecord& savedScale, TVectorRecord& last) {
  // A point within 0.001 of the last one on both axes is dropped, which spares a recalculation
  // while the cursor rests. Callers set last far away when the next point must count in any case.
  if (std::fabs(double(point.x) - last.x) < kPointUnchanged && std::fabs(double(point.y) - last.y) < kPointUnchanged)
    return false;
  last = point;
  const double w = double(p.high.x) - p.low.x, h = double(p.high.y) - p.low.y;
  const double px = p.position.x, py = p.position.y;
  const double a = point.x, b = point.y, c = point.z;
  // Compares the point's distance from the position with the size at the saved scale and takes the
  // smaller ratio, so neither side exceeds the distance. With a size of 100 by 50, a saved scale
  // of 2 and a point 100 and 80 away, the ratios are 0.5 and 0.8, so the factor is 0.5 and the new
  // scale 1.
  auto uniform = [&](double x, double y) {
    const double fx = std::fabs((x - px) / (w * savedScale.x)), fy = std::fabs((y - py) / (h * savedScale.y));
    return std::min(fx, fy);
  };
  auto setUniform = [&](double f) {
    // A zero size or a zero saved scale can make the ratio infinite or undefined; the scale then
    // stays as it is.
    if (!std::isfinite(f)) return;
    p.scale.x = float(savedScale.x * f);
    p.scale.y = float(savedScale.y * f);
    p.scale.z = float(savedScale.z * f);
  };
  switch (mode) {
    case TPlacementInput::kMove:
      p.position.x = float(a);
      p.position.y = float(b);
      break;
    case TPlacementInput::kShiftX:
      // With n zero the point comes from the cursor and is an absolute position. A typed number is
      // an offset: 5 typed at position 20 gives 25.
      p.position.x = n == 0 ? float(a) : float(px + a);
      break;
    case TPlacementInput::kShiftY:
      // The prompt asks for dy: one typed number is dy; of two, the second.
      p.position.y = n == 0 ? float(b) : float(py + (n == 1 ? a : b));
      break;
    case TPlacementInput::kFreeScale:
      if (n == 0) {
        // The cursor distance is divided by the unscaled size, so it sets the scale directly and
        // the saved scale plays no part. The z scale is left alone.
        p.scale.x = float(std::fabs((a - px) / w));
        p.scale.y = float(std::fabs((b - py) / h));
      } else if (n == 2 || n == 3) {
        // Typed numbers are percentages of the scale at the start of the input: 50 on a saved
        // scale of 2 gives 1. The sign is dropped, so a negative number cannot mirror the insert,
        // and z changes only when a third number is given.
        p.scale.x = float(std::fabs(a * savedScale.x / 100));
        p.scale.y = float(std::fabs(b * savedScale.y / 100));
        if (n == 3) p.scale.z = float(std::fabs(c * savedScale.z / 100));
      }
      break;
    case TPlacementInput::kUniformScale:
      // Two typed numbers are read as a point, like the cursor. Any other typed count uses the
      // factor 1, which puts the saved scale back.
      setUniform(n == 0 || n == 2 ? uniform(a, b) : 1.0);
      break;
  }
  return true;
}

namespace {

// Lets the outline follow the cursor until a point is confirmed, numbers are typed or the input is
// cancelled. Changes go straight into p, so cancelling depends on the values saved before the
// loop.
void RunPlacementPointInput(TReliefPlacement& p, TPlacementInput mode) {
  // Indexed by the value of TPlacementInput, so the order must follow that enumeration. The assert
  // checks only the range, not the order.
  static constexpr int16_t kPrompts[] = {kMsgPlaceMoveXY, kMsgPlaceFreeScale, kMsgPlaceUniformScale, kMsgPlaceShiftX,
                                         kMsgPlaceShiftY};
  const size_t m = size_t(mode);
  assert(m < std::size(kPrompts));
  ShowInputPrompt(Text(kPrompts[m]));
  const TVectorRecord savedPosition = p.position, savedScale = p.scale;
  const float savedAngle = p.angle;
  TVectorRecord last{kRecLinePoint, -1e30f, -1e30f, 0};
  std::string typed;
  // The marker stays off for the whole loop, which is why the ChangePlacement calls below pass
  // false; it returns at the new position at the end.
  HidePlacementMarker();
  for (;;) {
    // A press on the menus ends the wait as the right button does: no point.
    uint8_t buttons = PromptStepButtons(typed, true);
    // With nothing typed, 0 only moves the outline along, while 2 takes the cursor's point and
    // ends the input. Once text has been typed the cursor no longer moves the outline.
    if (buttons == 0 || (buttons == 2 && typed.empty())) {
      if (typed.empty()) {
        TPointRecord cursor{};
        SnapCursorPoint(cursor);
        const TVectorRecord point{kRecLinePoint, cursor.x, cursor.y, 0};
        ChangePlacement(p, false, [&] { ApplyPlacementPoint(p, mode, point, 0, savedScale, last); });
        if (mode == TPlacementInput::kMove)
          ShowTopBarText("APosX=" + FormatParamNumberFixed(p.position.x) + " Y=" + FormatParamNumberFixed(p.position.y));
      }
      if (buttons == 2) break;
      continue;
    }
    if (buttons == 2) {
      TCoordinateList list{};
      int count = 0;
      ParseCoordinateList(typed, list, 0, count);
      // Text that yields no number ends the input too and keeps the placement as the cursor last
      // left it.
      if (count >= 1) {
        const TVectorRecord point{kRecLinePoint, CoordinateListValue(list, 1), CoordinateListValue(list, 2),
                                  CoordinateListValue(list, 3)};
        // Reset so that a typed value is not dropped for lying close to the last cursor point.
        // Typed offsets and percentages are not even the same kind of value as that point.
        last = TVectorRecord{kRecLinePoint, -1e30f, -1e30f, 0};
        ChangePlacement(p, false, [&] { ApplyPlacementPoint(p, mode, point, count, savedScale, last); });
      }
      break;
    }
    if (buttons == 4) {
      // Undoes every step the outline made while following the cursor, since those were written
      // into p at once.
      ChangePlacement(p, false, [&] {
        p.position = savedPosition;
        p.scale = savedScale;
        p.angle = savedAngle;
      });
      break;
    }
  }
  // The placement's list comes back and holds the screen: that press only
  // ended the wait and is not kept for the menus.
  PendingMenuClick.pending = false;
  ShowPlacementMarker(p);
  RestoreGraphicArea();
}

}  // namespace

// --- turning, mirroring and the form --------------------------------------------------------------------

void TurnPlacementQuarter(TReliefPlacement& p, int direction) {
  // The angle is kept in radians and brought back once it passes a full turn: 300 degrees plus 90
  // gives 390 and becomes 30. One correction is enough as long as the angle was within a full turn
  // either way.
  p.angle = float(p.angle + direction * std::numbers::pi / 2);
  if (p.angle > kFullTurn) p.angle = float(p.angle - kFullTurn);
  if (p.angle < -kFullTurn) p.angle = float(p.angle + kFullTurn);
}

// Shows each scale twice, as a percentage and as the resulting length. TakePlacementFormValues has
// to decide afterwards which of the two the user changed.
TPlacementFormValues PlacementFormValues(const TReliefPlacement& p) {
  const double w = double(p.high.x) - p.low.x, h = double(p.high.y) - p.low.y, d = double(p.high.z) - p.low.z;
  return {p.position.x,
          p.position.y,
          p.position.z,
          p.scale.x * 100,
          p.scale.y * 100,
          p.scale.z * 100,
          float(w * p.scale.x),
          float(h * p.scale.y),
          float(d * p.scale.z),
          float(p.angle / std::numbers::pi * 180)};
}

void TakePlacementFormValues(TReliefPlacement& p, const TPlacementFormValues& v) {
  // Recomputed from p to find out which percentages were edited, so p must not change between
  // filling the form and this call.
  const TPlacementFormValues before = PlacementFormValues(p);
  const double sizes[3] = {double(p.high.x) - p.low.x, double(p.high.y) - p.low.y, double(p.high.z) - p.low.z};
  const float percents[3] = {v.percentX, v.percentY, v.percentZ};
  const float percentsBefore[3] = {before.percentX, before.percentY, before.percentZ};
  const float lengths[3] = {v.sizeX, v.sizeY, v.sizeZ};
  float factors[3] = {p.scale.x, p.scale.y, p.scale.z};  // the record is packed: no pointers into it
  p.position.x = v.x;
  p.position.y = v.y;
  p.position.z = v.base;
  for (int i = 0; i < 3; ++i) {
    // The sign is dropped, so a negative percentage scales without mirroring.
    const double factor = std::fabs(double(percents[i]) / 100);
    const bool unchanged = std::fabs(factor - std::fabs(double(percentsBefore[i]) / 100)) <= kFormScaleUnchanged;
    // An edited percentage wins over the length. With a width of 50 at 100 percent, entering a
    // length of 75 gives 1.5; entering 200 percent gives 2 whatever the length says. A side
    // without extent has no length to divide by and uses the percentage.
    if (unchanged && sizes[i] > 0) factors[i] = float(std::fabs(double(lengths[i]) / sizes[i]));
    else factors[i] = float(factor);
  }
  p.scale.x = factors[0];
  p.scale.y = factors[1];
  p.scale.z = factors[2];
  p.angle = float(double(v.degrees) / 180 * std::numbers::pi);
}

namespace {

void EditPlacementParameters(TReliefPlacement& p) {
  TPlacementFormValues v = PlacementFormValues(p);
  // These pointers, the captions and the form fields run in parallel, and the limits below go by
  // index: 6 to 8 are the lengths, 9 is the angle. A new field must be inserted at the same place
  // in all of them.
  float* values[10] = {&v.x, &v.y, &v.base, &v.percentX, &v.percentY, &v.percentZ,
                       &v.sizeX, &v.sizeY, &v.sizeZ, &v.degrees};
  const int16_t captions[10] = {kMsgPlaceFormFirst,     kMsgPlaceFormFirst + 1, kMsgPlaceFormFirst + 2,
                                kMsgPlaceFormFirst + 3, kMsgPlaceFormFirst + 4, kMsgPlaceFormFirst + 5,
                                kMsgPlaceSizeX,         kMsgPlaceSizeY,         kMsgPlaceSizeZ,
                                kMsgPlaceFormAngle};
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < 10; ++i) {
    const bool size = i >= 6 && i <= 8;
    const float lower = size ? kFormSizeLowest : (i == 9 ? -360.0f : -kFormLimit);
    const float upper = i == 9 ? 360.0f : kFormLimit;
    // A value outside the limits is clamped before the form opens. A position of 12000 appears as
    // 10000, and that is what comes back if the field is left alone.
    fields[i] = MessageRealField(captions[i], std::clamp(*values[i], lower, upper), lower, upper);
  }
  // Leaving with 3 is the cancel; v is a copy, so the placement has not been touched.
  if (RunInputForm(NameWithoutFolderAndExtension(p.chosenName), fields, 10) == 3) return;
  for (int i = 0; i < 10; ++i) *values[i] = fields[i].value;
  ChangePlacement(p, true, [&] { TakePlacementFormValues(p, v); });
}

void AskPlacementAngle(TReliefPlacement& p) {
  TSpinValue spin;
  spin.decimals = 3;
  spin.value = std::clamp(float(p.angle / std::numbers::pi * 180), -360.0f, 360.0f);
  spin.min = -360;
  spin.max = 360;
  spin.step = 1;
  ResetSpinRunState(spin);
  // The loop turns the placement itself as a live preview, so a cancel needs the starting angle.
  const float before = p.angle;
  ShowSpinValuePopup(MaxX / 8, kAngleSpinRow, Text(kMsgPlaceAngleCaption), spin);
  WaitForMouseRelease();
  ClearKeyBuffer();
  float shown = spin.value;
  do {
    HandleSpinValueEvent(spin);
    // The outline is redrawn only when the value has really changed; otherwise each pass of the
    // polling loop would erase and draw it again.
    if (spin.value != shown) {
      shown = spin.value;
      ChangePlacement(p, true, [&] { p.angle = float(double(shown) / 180 * std::numbers::pi); });
    }
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  float degrees = spin.value;
  // Text still in the entry field counts over the spin value when it parses to a finite number,
  // clamped to a full turn either way. Unreadable text leaves the spin value in force.
  if (spin.exitCode != 3 && !spin.text.empty()) {
    int16_t code = 0;
    const float typed = ParseNumberExpression(spin.text, code);
    if (code == 0 && std::isfinite(typed)) degrees = std::clamp(typed, -360.0f, 360.0f);
  }
  const float angle = spin.exitCode == 3 ? before : float(double(degrees) / 180 * std::numbers::pi);
  if (angle != p.angle) ChangePlacement(p, true, [&] { p.angle = angle; });
}

void RunPlacementRotateMenu(TReliefPlacement& p) {
  TPopupList list;
  InitPopupList(list);
  list.x = DrawingArea.x2;
  list.y = int16_t(DrawingArea.y1 + kPlacementPopupTop);
  list.title = Text(kMsgPlaceRotateTitle);
  list.captions[0] = "+90\xF8";  // the degree sign of the DOS code page
  list.names[0] = "drehep90";
  list.captions[1] = "-90\xF8";
  list.names[1] = "drehem90";
  list.captions[2] = Text(kMsgPlaceFreeAngle);
  list.names[2] = "DREHEN";
  ShowPopupMenu(list);
  if (list.result == 1 || list.result == 2)
    ChangePlacement(p, true, [&] { TurnPlacementQuarter(p, list.result == 1 ? 1 : -1); });
  else if (list.result == 3)
    AskPlacementAngle(p);
}

}  // namespace

// Mirrors p.chosenName in place, after copying the insert to the target when a new file is wanted.
// A false return comes before any change to p. The loaded insert and the outline are not refreshed
// here; RunPlacementMirrorMenu does that.
bool MirrorPlacementFile(TReliefPlacement& p, uint8_t mode, bool newFile, const std::string& target) {
  if (newFile) {
    // A copy that failed has said why; the user's own file, which may not
    // even be a relief file of ours, is never mirrored in its place.
    if (target.empty() || CopyFileInBlocksWithProgress(p.insertName, target)) return false;  // true: failed
    p.chosenName = target;
  }
  // Cleared after the first mirroring, so later ones in the same placement change the same ".HRL"
  // file without asking again.
  p.mirrorQuestion = false;
  TransformReliefFile(p.chosenName, mode);
  return true;
}

namespace {

void RunPlacementMirrorMenu(TReliefPlacement& p, TPopupFrame& panel) {
  TPopupList list;
  InitPopupList(list);
  list.x = DrawingArea.x2;
  list.y = int16_t(DrawingArea.y1 + kPlacementPopupTop);
  list.title = Text(kMsgPlaceMirrorTitle);
  list.captions[0] = Text(kMsgPlaceMirrorX);
  list.names[0] = "TeModZe";
  list.captions[1] = Text(kMsgPlaceMirrorY);
  list.names[1] = "TeModMi";
  list.captions[2] = Text(kMsgPlaceMirrorZ);
  list.names[2] = "SpiegelnZ";
  ShowPopupMenu(list);
  static constexpr uint8_t kModes[3] = {1, 2, 3};
  if (list.result < 1 || list.result > 3) return;
  const uint8_t mode = kModes[list.result - 1];
  std::string extension = p.chosenName.size() >= 4 ? p.chosenName.substr(p.chosenName.size() - 4) : "";
  UpperCaseString(extension);
  // A file with another extension must go to a new ".HRL" file. An ".HRL" file is mirrored in
  // place unless the user, asked once per placement, wants a new one.
  bool newFile = extension != ".HRL";
  if (!newFile && p.mirrorQuestion) newFile = AskYesNo(Text(kMsgPlaceMirrorAsk1) + "\r\n" + Text(kMsgPlaceMirrorAsk2)) != 0;
  std::string target;
  if (newFile) {
    RunFileDialog(GetFileFolder(p.chosenName), ".HRL", kReliefFileDialogKind, target, 1);
    if (target.empty()) return;
  }
  if (!MirrorPlacementFile(p, mode, newFile, target)) return;
  // The old marker and outline are erased while p still holds the values they were drawn with.
  // Only then are the insert reloaded and its extents and levels read again, and the new outline
  // needs both.
  HidePlacementMarker();
  DrawPlacementOutline(p);
  std::string name = p.chosenName;
  LoadReliefIntoInsertFile(name);
  ClosePopupFrame(panel);
  ShowReliefFileInfo(p, panel);
  GetReliefFileSizeBox(p.insertName, p.low, p.high);
  BuildInsertLevelContours(p);
  RebuildPlacementOutline(p);
  DrawPlacementOutline(p);
  ShowPlacementMarker(p);
}

}  // namespace

// --- the choice list ----------------------------------------------------------------------------------

namespace {

// Built anew for each showing, since the captions carry the current base height and angle. The
// order of the rows is fixed by the switch in RunReliefImportDialog, where the entry at index 0
// comes back as row 1.
void FillPlacementList(const TReliefPlacement& p, TPopupList& list) {
  InitPopupList(list);
  list.x = DrawingArea.x2;
  list.y = int16_t(DrawingArea.y1 + kPlacementPopupTop);
  list.title = Text(kMsgPlaceTitle);
  struct TRow {
    std::string caption;
    const char* key;
  };
  const TRow rows[9] = {{Text(kMsgPlaceMove), "SchiebeXY"},
                        {Text(kMsgPlaceShiftXRow), "SCHIEBEN"},
                        {Text(kMsgPlaceShiftYRow), "SCHIEBEY"},
                        {Text(kMsgPlaceBase) + " " + FormatParamNumberFixed(p.position.z), "GrenzeUnten"},
                        {Text(kMsgPlaceUniform), "MASS"},
                        {Text(kMsgPlaceFree), "MASS"},
                        {Text(kMsgPlaceAngle) + " " + FormatParamNumberFixed(p.angle / std::numbers::pi * 180), "DREHEN"},
                        {Text(kMsgPlaceMirror), "Spiegeln"},
                        {Text(kMsgPlaceParameters), "Parameter"}};
  for (int i = 0; i < 9; ++i) {
    list.captions[i] = rows[i].caption.substr(0, kPopupCaptionMax);
    list.names[i] = rows[i].key;
    list.states[i] = 17;
  }
  AddCombineModeMenuRows(list, kModeRowFirst, p.mode, !p.editing, true, "ReliefImport");
}

void RunReliefImportDialog(TReliefPlacement& p) {
  TPopupFrame panel{};
  ShowReliefFileInfo(p, panel);
  ShowPlacementMarker(p);
  // State 2 means store and 3 means drop. RunReliefPlacement sets the state to 0 beforehand,
  // without which the menu would not open.
  while (p.state != 2 && p.state != 3) {
    TPopupList list;
    FillPlacementList(p, list);
    ShowPopupMenu(list);
    const int row = list.result;
    // A close request or a menu left without a row counts as a cancel, so the loop cannot keep the
    // program from ending.
    if (CloseRequested || row <= 0) {
      p.state = 3;
      break;
    }
    switch (row) {
      case 1: RunPlacementPointInput(p, TPlacementInput::kMove); break;
      case 2: RunPlacementPointInput(p, TPlacementInput::kShiftX); break;
      case 3: RunPlacementPointInput(p, TPlacementInput::kShiftY); break;
      case 4: {
        // Entered in a copy, so a value that is not finite never reaches the placement.
        float base = p.position.z;
        InputValueOrPickHeight(Text(kMsgPlaceBase), base, 0, 0);
        if (std::isfinite(base)) p.position.z = base;
        break;
      }
      case 5: RunPlacementPointInput(p, TPlacementInput::kUniformScale); break;
      case 6: RunPlacementPointInput(p, TPlacementInput::kFreeScale); break;
      case 7: RunPlacementRotateMenu(p); break;
      case 8: RunPlacementMirrorMenu(p, panel); break;
      case 9: {
        TPopupFrame raster{};
        ShowReliefRasterWindow(raster, p.insertName, false);
        EditPlacementParameters(p);
        ClosePopupFrame(raster);
        break;
      }
      // Flips only the inactive bit; the combine mode beneath it is kept for when the operation is
      // made active again.
      case kActiveRow: p.mode = uint8_t(p.mode ^ kRelInactive); break;
      case kOkRow: p.state = 2; break;
      default:
        if (row >= kModeRowFirst && row < kActiveRow) {
          // The menu row becomes an index from 0, so row 12 asks for index 2. A negative answer
          // changes nothing, and a valid mode replaces the old one while the inactive bit stays.
          const int mode = CombineModeOfMenuRow(kModeRowFirst, row - kModeRowFirst);
          if (mode >= 0) p.mode = uint8_t((p.mode & kRelInactive) | mode);
        }
        break;
    }
  }
  HidePlacementMarker();
  ClosePopupFrame(panel);
}

}  // namespace

// --- storing ------------------------------------------------------------------------------------------

void StorePlacementFrame(const TReliefPlacement& p) {
  std::vector<TVectorRecord> store;
  ReadVectorRecords(kVectorStoreName, 1, store);
  // The z of the first record carries the object number. It has to be read before the write below
  // replaces the store, or an edited operation would lose its link to its properties. An empty
  // store gives 0.
  const float number = store.empty() ? 0.0f : store[0].z;
  assert(p.outline.size() >= size_t(kPlacementFrameRecords));
  TVectorRecord frame[kPlacementFrameRecords];
  // Only the leading outline points form the frame; the level contours behind them are left out.
  // The last record repeats the first point and closes the contour.
  std::copy_n(p.outline.begin(), kPlacementFrameRecords - 1, frame);
  frame[0].type = kRecContourStart;
  frame[0].z = number;
  frame[kPlacementFrameRecords - 1] = TVectorRecord{kRecLinePoint, frame[0].x, frame[0].y, 0};
  WriteVectorRecords(kVectorStoreName, frame, kPlacementFrameRecords, false);
}

// Moves the contour from the vector store into the list. A known object number is encoded as its
// mark; with 0 the mark already standing in the first record is used, so the parameters must be
// written to the store beforehand.
void WriteOperationContourToList(int32_t objectNumber) {
  std::vector<TVectorRecord> store;
  ReadVectorRecords(kVectorStoreName, 1, store);
  float mark = 0;
  if (objectNumber != 0) EncodeObjectNumberInZ(objectNumber, mark);
  else if (!store.empty()) mark = store[0].z;
  WriteVectorStoreIntoListFile(mark);
}

void ShowMissingReliefNotice(const std::string& name) {
  ShowPromptLine(1, "Relief " + name + " " + GetMessageText(kMsgReliefMissing, 29), 261, 274);
  PlayEventSound(99);
}

bool RewriteInsertReliefProperties(const std::string& name, const TVectorRecord& position, const TVectorRecord& scale,
                                   TReliefCombineMode mode, float angle, int32_t objectNumber) {
  // Without a positive number there is no operation whose line could be rewritten. Otherwise the
  // whole line is built anew, so every parameter has to be passed, even unchanged ones.
  if (objectNumber <= 0) return false;
  TReliefInsertParams params;
  params.fileName = name;
  params.position = position;
  params.scale = scale;
  params.mode = mode;
  params.angle = angle;
  StoreReliefPropertyText(objectNumber, BuildReliefInsertText(params));
  return true;
}

namespace {

void StorePlacement(TReliefPlacement& p) {
  // Only a new, active placement is combined here. An edited or inactive one is just recorded with
  // its frame and parameters.
  if (!p.editing && !(p.mode & kRelInactive)) {
    InsertReliefIntoCurrentRelief(p.position, p.scale, p.mode, p.outline.data(), true, true, p.insertName, p.angle);
  }
  StorePlacementFrame(p);
  TReliefInsertParams params;
  params.fileName = p.chosenName;
  params.position = p.position;
  params.scale = p.scale;
  params.mode = p.mode;
  params.angle = p.angle;
  // Writing the parameters may overwrite ErrorCode, so an earlier error, such as one from the
  // insertion, is put back unless the write reports its own.
  const int16_t keptError = int16_t(ErrorCode);
  WriteReliefInsertParams(kVectorStoreName, params);
  if (ErrorCode == 0) ErrorCode = keptError;
  WriteOperationContourToList(p.objectNumber);
  ClearVectorStore();
  RedrawFileView("", kReliefViewKind);
}

}  // namespace

// --- the commands ---------------------------------------------------------------------------------------

void RunReliefPlacement(TReliefPlacement& p) {
  if (p.insertName.empty()) return;
  TReliefHeader h{};
  const int16_t keptError = QuietFileError;
  ReadReliefFileHeader(p.insertName, h);
  QuietFileError = keptError;
  // The insert is placed by p.position, so an origin of its own would shift it. The finite tests
  // are needed as well, because a NaN compares false with the limit and would slip through.
  if (std::fabs(h.originX) > 0.0001f || std::fabs(h.originY) > 0.0001f || !std::isfinite(h.originX) ||
      !std::isfinite(h.originY)) {
    h.originX = 0;
    h.originY = 0;
    WriteReliefFileHeader(p.insertName, h);
    QuietFileError = keptError;
  }
  {
    std::vector<TVectorRecord> store;
    ReadVectorRecords(kVectorStoreName, 1, store);
    // Only an edited operation already has a number; 0 makes WriteOperationContourToList use the
    // mark in the store instead.
    p.objectNumber = p.editing && !store.empty() ? DecodeObjectNumberFromZ(store[0].z) : 0;
  }
  GetReliefFileSizeBox(p.insertName, p.low, p.high);
  BuildInsertLevelContours(p);
  RebuildPlacementOutline(p);
  DrawPlacementOutline(p);
  p.state = 0;
  p.mirrorQuestion = true;
  RunReliefImportDialog(p);
  // The second XOR pass removes the outline on either way out, before the view is stored or
  // redrawn.
  DrawPlacementOutline(p);
  if (p.state == 2) {
    DeleteFileIfExists(kReliefSafetyCopyName);  // only this placement's copy becomes the operation's
    StorePlacement(p);
  } else if (p.editing) {
    // A cancelled edit shows the operation's frame in the list colour again. The list itself was
    // not changed, so emptying the working store is enough.
    DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
    ClearVectorStore();
  } else {
    ClearVectorStore();
    RedrawFileView("", kReliefViewKind);
  }
  p.outline.clear();
  p.outline.shrink_to_fit();
}

void RunInsertReliefCommand() {
  if (!RequireCurrentRelief()) return;
  TReliefPlacement p;
  AskReliefFileName(p.chosenName);
  if (p.chosenName.empty()) return;
  // Cleared only after a file has been chosen, so a cancelled dialog leaves the vector store as it
  // was.
  ClearVectorStore();
  p.insertName = p.chosenName;
  LoadReliefIntoInsertFile(p.insertName);
  RunReliefPlacement(p);
  DeleteFileIfExists(kInsertCopyName);
  CheckReliefHeightRange();
}

void EditInsertReliefOperation() {
  int32_t n = 0;
  // Editing needs a result of 1 and a positive object number, because the parameters are looked up
  // by that number. Otherwise the selection is left as it is.
  if (ClassifyContoursInFile(kVectorStoreName, 1, n) != 1 || n <= 0) return;
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditedFrameColour, 0);
  TReliefInsertParams params;
  ReadReliefInsertParams(n, params);
  TReliefPlacement p;
  p.editing = true;
  p.chosenName = params.fileName;
  ResolveProjectReliefFile(p.chosenName, kPropertyLineMax);
  p.position = params.position;
  p.scale = params.scale;
  p.angle = params.angle;
  p.mode = params.mode;
  // The file could not be resolved, so the highlighted frame goes back to the list colour and the
  // stored operation stays unchanged.
  if (p.chosenName.empty()) {
    DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
    ClearVectorStore();
    return;
  }
  p.insertName = p.chosenName;
  LoadReliefIntoInsertFile(p.insertName);
  RunReliefPlacement(p);
  DeleteFileIfExists(kInsertCopyName);
}

void InsertReliefEntry(uint8_t mode) {
  if (mode != 0) RunInsertReliefCommand();
  else EditInsertReliefOperation();
}
