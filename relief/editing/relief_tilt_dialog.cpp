// The scale, mirror and tilt menu and the tilt with its live preview.
#include "relief/editing/relief_tilt_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "frame/decimal_text.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_state.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/core/step_value_panel.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/redraw.h"

namespace {

constexpr uint8_t kTiltReliefView = 7;
constexpr uint8_t kTransformChosenStyle = 1, kTransformOtherStyle = 2, kTransformEndStyle = 33;
constexpr int16_t kMsgTransformEnd = 1950, kMsgTransformEndRecordOnly = 787, kMsgTransformTurn = 784,
                  kMsgTransformWriteFailed = 8;
constexpr const char* kTiltPreviewName = "RELAR1.TMR";
// The width both places the panel at the right edge and ends the preview 8 pixels before it, so
// the two do not overlap.
constexpr int kTiltPanelWidth = 184;
constexpr int kTiltPanelTopRow = 10;

// Up to 3 decimals, trailing zeros dropped.
std::string TransformNumber(float x) { return TrimmedDecimalText(double(x), 3); }

double TiltRadians(float degrees) { return double(degrees) * std::numbers::pi / 180.0; }

// Shared by the repair of stored blocks and the check of typed values. Zero, negative, infinite
// and NaN values all fail.
bool TransformValueUsable(float v) { return std::isfinite(v) && v > 0; }

// The preview works on its own file, shrunk until the longer side fits the drawing area. With a
// length of 800, a relief of 4000 by 2000 is shrunk by 0.2 to 800 by 400. Smaller reliefs are
// copied unscaled, as is any relief when the area leaves no positive length.
void MakeTiltPreviewCopy() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const int length = DrawingArea.x2 - DrawingArea.x1 - 8;
  const int m = std::max<int>(h.rows, h.cellsPerRow);
  if (m > length && length > 0) ShrinkRelief16File(CurrentReliefName, kTiltPreviewName, double(length) / m);
  else CopyFileInBlocksWithProgress(CurrentReliefName, kTiltPreviewName);
}

// The work grid still holds the tilt of the previous pass, so it is filled with the lowest cell
// value before each new one. Tilting always starts from the untouched preview, so repeated angle
// changes do not add up.
void DrawTiltPreview(const TReliefGrid& preview, TReliefGrid& work, float angleX, float angleY, bool scaleHeights) {
  FillRelief16(work, preview.header.lowestCell);
  TiltReliefGrid(preview, work, scaleHeights, TiltRadians(angleX), TiltRadians(angleY), false);
  const int x1 = DrawingArea.x1 + 4, y1 = DrawingArea.y1 + 4;
  DrawReliefRowsAsPixels(work, x1, y1, DrawingArea.x2 - kTiltPanelWidth - 8, DrawingArea.y2 - 4);
}

}  // namespace

// Each field is repaired on its own, so one bad value does not discard the others. An all-zero
// block comes out with scales and reduction 1, angles 0 and the scale action.
void RepairReliefTransformBlock(TReliefTransformBlock& b) {
  for (float& s : b.scale)
    if (!TransformValueUsable(s)) s = 1.0f;
  if (!TransformValueUsable(b.reduction) || b.reduction > 1.0f) b.reduction = 1.0f;
  // An angle beyond the limit is reset, not clamped: 90 stays, 90.5 becomes 0.
  for (float* a : {&b.angleX, &b.angleY})
    if (!std::isfinite(*a) || std::fabs(*a) > kTiltDialogLimit) *a = 0;
  // Only the ends of the range are tested. The unused codes 2 and 4 pass and end in the default
  // case of ApplyReliefTransformAction.
  if (b.action < kReliefTransformScale || b.action > kReliefTransformTilt) b.action = kReliefTransformScale;
}

void ReadReliefTransformBlock(TReliefTransformBlock& b) {
  GetParamBlock(kReliefTransformBlock, &b, sizeof b);
  RepairReliefTransformBlock(b);
}

// The relief is loaded, tilted into a second grid of the same size and then merged back by copy.
// Failing to load or to allocate returns before the merge, so the current relief is unchanged.
void TiltCurrentRelief(bool progress, float angleX, float angleY) {
  // The merge below writes over the current relief: the undo copy first.
  if (CopyFileInBlocksWithProgress(CurrentReliefName, kCurrentReliefBackupName)) return;
  TReliefGrid source;
  if (!LoadRelief16CheckedReversed(CurrentReliefName, source)) return;
  TReliefGrid tilted;
  tilted.header = source.header;
  if (!AllocateRelief16Rows(tilted)) {
    FreeReliefRows(source);
    return;
  }
  // Gives cells that the tilt does not write the lowest value of the source.
  FillRelief16(tilted, source.header.lowestCell);
  // This grid comes from the reversed loader and takes angle Y negated, while the preview uses the
  // plain loader and angle Y as it is. A change to loader or sign here has to be checked against
  // the preview.
  TiltReliefGrid(source, tilted, false, TiltRadians(angleX), -TiltRadians(angleY), progress);
  FreeReliefRows(source);
  ErrorCode = 0;
  CloseReliefWorkBuffer(tilted, -1, kRelCopy);
}

// The caller's angles change only when the panel ends with OK. The preview is only read, while
// work is overwritten in every pass and must have rows of the preview's size.
void RunReliefTiltDialog(float& angleX, float& angleY, bool scaleHeights, const TReliefGrid& preview,
                         TReliefGrid& work, uint8_t& endCode) {
  std::array<TStepValueRow, 2> rows;
  const char* captions[2] = {"Winkel X", "Winkel Y"};
  const float values[2] = {angleX, angleY};
  for (int i = 0; i < 2; ++i) {
    // Brings the starting angles inside the limits given to the panel.
    rows[size_t(i)].value = std::clamp(values[i], -kTiltDialogLimit, kTiltDialogLimit);
    rows[size_t(i)].lowerLimit = -kTiltDialogLimit;
    rows[size_t(i)].upperLimit = kTiltDialogLimit;
    rows[size_t(i)].step = 1;
    rows[size_t(i)].decimals = 3;
    rows[size_t(i)].caption = captions[i];
  }
  // Divided by 8 to turn pixels into character columns. A drawing area narrower than the panel
  // starts at column 0.
  const int left = std::max(0, (DrawingArea.x2 - kTiltPanelWidth) / 8);
  TPopupFrame panel{};
  OpenStepValuePanel(left, left + 2, kTiltPanelTopRow, rows, panel, "Relief neigen");
  endCode = kStepValueRunning;
  // A panel that returns with the code still running leads to another pass, which draws the
  // preview with the new angles. The frame is closed at the end of each pass and the panel drawn
  // again after the preview.
  while (endCode == kStepValueRunning) {
    DrawTiltPreview(preview, work, rows[0].value, rows[1].value, scaleHeights);
    DrawStepValuePanel(rows, panel, "Relief neigen");
    RunStepValuePanel(rows, endCode);
    ClosePopupFrame(panel);
    // Comes after the panel so that it overrides even an OK: closing the program never takes over
    // the angles.
    if (CloseRequested) endCode = kStepValueCancel;
  }
  if (endCode == kStepValueOk) {
    angleX = rows[0].value;
    angleY = rows[1].value;
  }
}

// Builds the preview file and two grids of equal size, runs the dialog and releases all three. The
// angles are written back only on OK.
bool RunReliefTiltEntry(float& angleX, float& angleY) {
  MakeTiltPreviewCopy();
  TReliefGrid preview;
  if (!LoadRelief16Checked(kTiltPreviewName, preview)) return false;
  TReliefGrid work;
  // The allocation takes its row and cell counts from this header, so it is copied first.
  work.header = preview.header;
  if (!AllocateRelief16Rows(work)) {
    FreeReliefRows(preview);
    return false;
  }
  ClearProgressBox();
  float x = angleX, y = angleY;
  uint8_t code = 0;
  RunReliefTiltDialog(x, y, false, preview, work, code);
  FreeReliefRows(work);
  FreeReliefRows(preview);
  DeleteFileIfExists(kTiltPreviewName);
  // The preview was drawn over the file view, so the view is restored after a cancel as well.
  RedrawFileView("", kTiltReliefView);
  if (code != kStepValueOk) return false;
  angleX = x;
  angleY = y;
  return true;
}

// Every known action ends in a redraw, even one that changed nothing; an unknown code returns
// without it.
void ApplyReliefTransformAction(const TReliefTransformBlock& b) {
  const std::string name = GetCurrentReliefFileName();
  switch (b.action) {
    case kReliefTransformScale: {
      TReliefHeader h{};
      ReadReliefHeader(name, h);
      float factor = 1;
      // The block stores factors and the resize takes percent, so 1.2 goes in as 120. The header
      // is written only when the resize reports success.
      if (ApplyReliefResize(h, name, 'S', b.scale[0] * 100, b.scale[1] * 100, b.scale[2] * 100, factor))
        BackupAndWriteReliefHeader(h);
      break;
    }
    case kReliefTransformReduce:
      // A reduction of 1 means full size and is skipped.
      if (b.reduction > 0 && b.reduction < 1) ShrinkCurrentRelief(b.reduction);
      break;
    case kReliefTransformMirrorX:
    case kReliefTransformMirrorX + 1:
    case kReliefTransformMirrorX + 2:
    // Maps codes 5 to 8 onto kMirrorX and the three values after it, so both sequences must stay
    // consecutive and in the same order.
    case kReliefTransformMirrorX + 3: TransformReliefFile(name, uint8_t(kMirrorX + (b.action - kReliefTransformMirrorX))); break;
    case kReliefTransformMirrorX + 4: RotateCurrentRelief90(kTurnPlus90); break;
    case kReliefTransformTurnMinus90: RotateCurrentRelief90(kTurnMinus90); break;
    case kReliefTransformTilt: TiltCurrentRelief(true, b.angleX, b.angleY); break;
    default: return;
  }
  RedrawFileView("", kTiltReliefView);
}

namespace {

// A cancel keeps the old scales. After OK each value is checked separately, so an unusable one
// leaves only its own axis as it was.
void EditReliefScalePercent(TReliefTransformBlock& b) {
  float values[3] = {b.scale[0] * 100, b.scale[1] * 100, b.scale[2] * 100};
  if (!RunResizeValuesPanel('S', values)) return;
  for (int i = 0; i < 3; ++i)
    if (TransformValueUsable(values[i])) b.scale[i] = values[i] / 100;
}

void EditReliefReducePercent(TReliefTransformBlock& b) {
  // The question starts at 100 percent, not at the stored reduction. An answer of 50 is stored as
  // 0.5.
  float value = 100;
  if (AskShrinkValue(463, 39, value, 100, 1)) b.reduction = std::fabs(value) / 100;
}

// Built anew for each showing, so the captions carry the current values and the last chosen entry
// is marked.
void FillTransformMenu(TPopupList& list, const TReliefTransformBlock& b, bool forCurrent) {
  InitPopupList(list);
  list.x = DrawingArea.x2;
  list.y = int16_t(DrawingArea.y1 + 32);
  list.result = 1;
  list.title = "skalieren/spiegeln/neigen";
  list.captions[0] = "skalieren x,y,z[%]:" + TransformNumber(b.scale[0] * 100) + ", " +
                     TransformNumber(b.scale[1] * 100) + ", " + TransformNumber(b.scale[2] * 100);
  list.names[0] = "SkalierProz";
  list.captions[1] = "reduzieren xy[%]:" + TransformNumber(b.reduction * 100);
  list.names[1] = "Reduzieren";
  const int16_t mirrors[4] = {785, 786, 1210, 2454};
  const char* mirrorIcons[4] = {"TeModZe", "TeModMi", "SpiegelnZ", "SpiegelnZ"};
  for (int i = 0; i < 4; ++i) {
    list.captions[2 + i] = GetMessageText(mirrors[i], -39);
    list.names[2 + i] = mirrorIcons[i];
  }
  const std::string turn = GetMessageText(kMsgTransformTurn, -39);
  // 0xF8 is the degree sign of the DOS code page.
  list.captions[6] = turn + " +90\xF8";
  list.names[6] = "drehep90";
  list.captions[7] = turn + " -90\xF8";
  list.names[7] = "drehem90";
  list.captions[8] = "neigen x,y[\xF8]:" + TransformNumber(b.angleX) + ", " + TransformNumber(b.angleY);
  list.names[8] = "_VTR_NEIGUNG";
  list.captions[9] = GetMessageText(forCurrent ? kMsgTransformEnd : kMsgTransformEndRecordOnly, -39);
  list.names[9] = "VERZERRENXYZ";
  // Action codes in menu order. The table must match kEntryCodes in ShowReliefTransformDialog, or
  // the mark would stand on a different entry than the one carried out.
  static constexpr uint8_t kCodes[9] = {kReliefTransformScale, kReliefTransformReduce, 5, 6, 7, 8, 9, 10, kReliefTransformTilt};
  for (int i = 0; i < 9; ++i) list.states[i] = kCodes[i] == b.action ? kTransformChosenStyle : kTransformOtherStyle;
  list.states[9] = kTransformEndStyle;
}

}  // namespace

// All changes are made in a local block, which is stored only after the last entry is chosen.
void ShowReliefTransformDialog(bool forCurrent) {
  if (forCurrent && !RequireCurrentRelief()) return;
  TReliefTransformBlock b{};
  ReadReliefTransformBlock(b);
  b.cleared = 0;
  static constexpr uint8_t kEntryCodes[9] = {kReliefTransformScale, kReliefTransformReduce, 5, 6, 7, 8, 9, 10, kReliefTransformTilt};
  for (;;) {
    TPopupList list;
    FillTransformMenu(list, b, forCurrent);
    ShowPopupMenu(list);
    const int entry = list.result;
    if (entry < 1 || entry > 10 || CloseRequested) return;  // a cancel stores nothing
    if (entry == 10) break;
    // Set before the value dialog opens, so the entry counts as chosen even if that dialog is
    // cancelled; only its values then stay as they were.
    b.action = kEntryCodes[entry - 1];
    if (entry == 1) EditReliefScalePercent(b);
    else if (entry == 2) EditReliefReducePercent(b);
    else if (entry == 9) RunReliefTiltEntry(b.angleX, b.angleY);
  }
  // The block is stored afterwards whether or not the action succeeded. The height range is
  // checked last because scaling and tilting can change the heights.
  if (forCurrent) ApplyReliefTransformAction(b);
  PutParamBlock(kReliefTransformBlock, &b, sizeof b);
  if (forCurrent) CheckReliefHeightRange();
}

void RunReliefTiltScaleDialog() { ShowReliefTransformDialog(true); }
