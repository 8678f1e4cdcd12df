// The relief correction filter and the tool offset.
#include "relief/editing/relief_correction_filter.h"

#include <cmath>
#include <cstring>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_cutouts.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_reshape_menus.h"
#include "relief/machining/tool_compensation.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"

namespace {

// Fills grooves by running the tool compensation twice with a Z mirror after each pass, on a
// relief that was first widened and is finally cut back to its own grid. The menu command reads
// the stored values, lets the user edit them, stores them and then takes the 16-bit or the float
// path. Both paths move the current relief to a backup, filter from that backup into the current
// name, and rely on the command to restore it after a failure. Steps report through shared error
// words, ErrorCode and QuietFileError, so where these are cleared matters. The tool offset at the
// end is a single pass with its own restore.
constexpr int kCorrectionModeAt = 10, kCorrectionRadiusAt = 16, kCorrectionFormAt = 20;
constexpr int16_t kMsgCorrectionTitle = 1976, kMsgCorrectionRadius = 2456, kMsgCorrectionForm = 2457,
                  kMsgCorrectionFlat = 2458, kMsgCorrectionBall = 2459, kMsgCorrectionMode = 2340,
                  kMsgCorrectionExact = 1741, kMsgCorrectionSharp = 1728;
constexpr uint8_t kCorrectionReliefView = 7;
constexpr int16_t kCorrectionToolColour = 12;
constexpr const char* kCorrectionWork = "RELAR1.TMR";
constexpr const char* kCorrectionWorkBackup = "RELAR1.BAK";
constexpr const char* kCorrectionFloatWork = "SRELAR1.TMR";
constexpr const char* kCorrectionFloatWorkBackup = "SRELAR1.BAK";

// The cutter of a pass: shank radius R, angle 0; a flat cutter has tip
// radius R, a ball cutter ball radius R.
TToolRecord CorrectionTool(uint8_t form, float radius) {
  TToolRecord tool{};
  SetToolRecordDefaults(tool, kCorrectionToolColour);
  tool.shankRadius = radius;
  tool.angle = 0;
  // Any form other than 1 is treated as flat. With R = 0.5, form 0 gives tip 0.5 and ball 0, and
  // form 1 gives tip 0 and ball 0.5.
  tool.tipRadius = form == 1 ? 0 : radius;
  tool.ballRadius = form == 1 ? radius : 0;
  return tool;
}

// The cell box of the unwidened relief in the widened one. The cut leaves
// its end column and end row out: the right edge moves right by one step
// and the lower edge down by one (file rows count from the top).
void CorrectionCutBox(const std::string& widened, const TReliefHeader& original, int32_t (&cells)[4]) {
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(original, low, high, false);
  // Without these two steps the cut would come out one column and one row short, and the 16-bit
  // filter would refuse it when it compares the counts with the original header.
  high.x += original.stepX;
  low.y -= original.stepY;
  ReliefAreaToCells(widened, low, high, cells);
}

}  // namespace

TCorrectionFilterValues CorrectionValuesFromBlock(const uint8_t (&block)[kCorrectionBlockSize]) {
  TCorrectionFilterValues v;
  // Copied bytewise, since a position in a byte array need not be aligned for the value's type.
  std::memcpy(&v.mode, block + kCorrectionModeAt, sizeof v.mode);
  std::memcpy(&v.radius, block + kCorrectionRadiusAt, sizeof v.radius);
  v.form = block[kCorrectionFormAt];
  if (v.mode != 2 && v.mode != 3) v.mode = 2;
  // Written as a negated range test so that NaN, which fails both comparisons, is replaced as
  // well. A value outside the range is not clamped: 25 becomes 0.1, not 10.
  if (!(v.radius >= kCorrectionRadiusMin && v.radius <= kCorrectionRadiusMax)) v.radius = 0.1f;
  if (v.form > 1) v.form = 0;
  return v;
}

void CorrectionValuesToBlock(const TCorrectionFilterValues& v, uint8_t (&block)[kCorrectionBlockSize]) {
  std::memcpy(block + kCorrectionModeAt, &v.mode, sizeof v.mode);
  std::memcpy(block + kCorrectionRadiusAt, &v.radius, sizeof v.radius);
  block[kCorrectionFormAt] = v.form;
}

void ReadCorrectionFilterValues(TCorrectionFilterValues& v) {
  uint8_t block[kCorrectionBlockSize] = {};
  GetParamBlock(kCorrectionBlock, block, sizeof block);
  v = CorrectionValuesFromBlock(block);
}

void StoreCorrectionFilterValues(const TCorrectionFilterValues& v) {
  uint8_t block[kCorrectionBlockSize] = {};
  // The block is shared with another dialog, so its present bytes are fetched first and only the
  // mode, radius and form are overlaid. Writing a fresh block would wipe the other dialog's
  // values.
  GetParamBlock(kCorrectionBlock, block, sizeof block);
  CorrectionValuesToBlock(v, block);
  PutParamBlock(kCorrectionBlock, block, sizeof block);
}

// The choice is rounded first: 1.6 counts as 2 and gives mode 3. Anything that does not round to 2
// gives mode 2.
int16_t CorrectionModeFromChoice(float choice) { return std::nearbyint(choice) == 2 ? 3 : 2; }
float CorrectionChoiceFromMode(int16_t mode) { return mode == 3 ? 2.0f : 1.0f; }

bool EditReliefCorrectionFilter(TCorrectionFilterValues& v) {
  TInputField fields[kInputFieldEntries];
  SetMessageField(fields[0], kMsgCorrectionRadius, 'S', v.radius, kCorrectionRadiusMin, kCorrectionRadiusMax, 8, 3,
                  "", 0, 0);
  // The form is stored as 0 or 1 but offered as choice 1 or 2, hence the + 1 here and the reverse
  // mapping after the dialog.
  SetMessageField(fields[1], kMsgCorrectionForm, 'A', float(v.form + 1), 1.0f, 2.0f, 8, 0, "", 0, 0);
  NewFieldChoiceList(fields[1].choiceList);
  SetFieldChoiceOption(*fields[1].choiceList, 1, GetMessageText(kMsgCorrectionFlat, 39));
  SetFieldChoiceOption(*fields[1].choiceList, 2, GetMessageText(kMsgCorrectionBall, 39));
  SetMessageField(fields[2], kMsgCorrectionMode, 'A', CorrectionChoiceFromMode(v.mode), 1.0f, 2.0f, 8, 0, "", 0, 0);
  NewFieldChoiceList(fields[2].choiceList);
  SetFieldChoiceOption(*fields[2].choiceList, 1, GetMessageText(kMsgCorrectionExact, 39));
  SetFieldChoiceOption(*fields[2].choiceList, 2, GetMessageText(kMsgCorrectionSharp, 39));
  const std::string title = GetMessageText(kMsgCorrectionTitle, -39) + " 2";
  // Result 3 is the cancel; v has not been changed up to this point.
  if (RunInputFormWithPicture(title, fields, 3, 80, 180, "RelKorrFilter") == 3) return false;
  // The radius is tested again after the form closes; a value outside the range, or NaN, leaves
  // the previous radius in place.
  const float radius = TakenFieldValue(fields[0], v.radius);
  if (radius >= kCorrectionRadiusMin && radius <= kCorrectionRadiusMax) v.radius = radius;
  v.form = std::nearbyint(fields[1].value) == 2 ? 1 : 0;
  v.mode = CorrectionModeFromChoice(fields[2].value);
  return true;
}

bool CompensateReliefFileForTool(int16_t mode, uint8_t form, const std::string& source, float radius,
                                 const std::string& target) {
  const TToolRecord tool = CorrectionTool(form, radius);
  // Cleared so that an error from an earlier step is not still standing when the pass starts.
  // ErrorCode is only set here on failure, not cleared, so resetting it is up to the caller.
  QuietFileError = 0;
  CompensateReliefForTool(source, target, TCompensationMethod(mode), tool.tipRadius, tool.angle, tool.ballRadius,
                          tool.shankRadius);
  const TCompensationResult result = TakeCompensationResult();
  if (result == 0) return true;
  ShowCompensationError(result);
  ErrorCode = kCorrectionToolError;
  return false;
}

bool CorrectionFilterReliefFile16(const std::string& input, const std::string& output, int16_t mode, float radius,
                                  uint8_t form) {
  // The return value at the end also depends on ErrorCode, so a code left by an earlier command
  // would make a good run look failed.
  ErrorCode = 0;
  TReliefHeader h{};
  ReadReliefFileHeader(input, h);
  QuietFileError = 0;
  if (!ReliefFileMatchesHeader(input, h) || IsFloatRelief(h)) {
    ShowMessageNumber(kMsgReliefIncomplete);
    ErrorCode = kCorrectionToolError;
    return false;
  }
  // Widen: a flat border of width R at the lowest cell. The border takes
  // its height with origin Z when the relief Z-zero flag is set.
  const float lowest = float(h.lowestCell) * h.zUnit + (ReliefZeroFlag != 0 ? h.originZ : 0.0f);
  // The output file doubles as a work file: it holds the widened relief until the final cut
  // overwrites it. That is why it must differ from the input, and why a failed run can leave a
  // widened relief under the output name.
  AddReliefBorderFiles('N', input, output, lowest, radius);
  if (QuietFileError != 0) {
    ShowMessageNumber(QuietFileError == kBorderTooWideError ? kMsgNoData : 28);
    QuietFileError = 0;
    ErrorCode = kCorrectionToolError;
    return false;
  }
  // A pass raises each cell to the highest the cutter's surface demands. As a simplified flat case
  // with a window of three cells, a groove 5, 0, 5 becomes 5, 5, 5, while a single peak 0, 5, 0
  // spreads to 5, 5, 5.
  bool ok = CompensateReliefFileForTool(mode, form, output, radius, kCorrectionWork);
  if (ok) {
    // Mirroring turns heights into depths, so the second pass lowers what the first one spread. In
    // the same example the peak shrinks back to 0, 5, 0, but the filled groove stays at 5, 5, 5
    // because nothing low is left beside it.
    TransformReliefFile(kCorrectionWork, kMirrorZ);  // through "RELAR1.BAK"
    ok = CompensateReliefFileForTool(mode, form, kCorrectionWork, radius, kCorrectionWorkBackup);
  }
  if (ok) {
    // The second mirror restores the sign of the heights and writes back into the first work file,
    // from which the cut is taken.
    TransformReliefRows(kCorrectionWorkBackup, kCorrectionWork, kMirrorZ);
    UpdateReliefFileHeightRange(kCorrectionWork);
    int32_t cells[4] = {0, 0, 0, 0};
    CorrectionCutBox(kCorrectionWork, h, cells);
    CommandSubMode = 1;
    ok = CopyReliefSubArea(kCorrectionWork, output, cells[0], cells[1], cells[2], cells[3], false, true);
    // Steps a header cannot mean (far too large, denormal) put the box
    // elsewhere: a result that is not the relief's own grid is refused.
    TReliefHeader cut{};
    if (ok) ReadReliefFileHeader(output, cut);
    // Only the counts are compared with the original header. A mismatch means the box did not land
    // on the original area, and the output is reported as failed although it has been written.
    if (ok && (QuietFileError != 0 || cut.rows != h.rows || cut.cellsPerRow != h.cellsPerRow)) {
      QuietFileError = 0;
      ShowMessageNumber(kMsgReliefIncomplete);
      ok = false;
    }
    if (!ok) ErrorCode = kCorrectionToolError;
  }
  // Reached by successful and failed passes alike. The two early returns above happen before
  // either work file is written.
  DeleteFileIfExists(kCorrectionWork);
  DeleteFileIfExists(kCorrectionWorkBackup);
  // Also reports failure when a step whose own result is not examined here has set ErrorCode.
  return ok && ErrorCode == 0;
}

void ApplyReliefCorrectionFilter16(int16_t mode, uint8_t form, bool redraw, float radius) {
  CommandSubMode = -1;
  ClearDrawingArea();
  // Must precede the filter: the backup becomes its input and the current name becomes free for
  // its output.
  RenameReliefToBackup();
  DeleteObjectReliefCopies();
  // Redraws on success only; after a failure the menu command restores the relief first and then
  // redraws.
  if (CorrectionFilterReliefFile16(kCurrentReliefBackupName, CurrentReliefName, mode, radius, form) && redraw)
    RedrawFileView("", kCorrectionReliefView);
}

void CorrectionFilterReliefFile32(const std::string& input, const std::string& output, int16_t mode, float radius,
                                  uint8_t form) {
  // Cleared before the header is read, so a failed header read already stops the steps below. Each
  // step runs only while this word is 0, so the first failure skips all the later ones.
  QuietFileError = 0;
  TReliefHeader h{};
  ReadReliefFileHeader(input, h);
  TVectorRecord low{}, high{};
  ComputeReliefExtentRecords(h, low, high);
  const TToolRecord tool = CorrectionTool(form, radius);
  const auto pass = [&](const char* from, const char* to) {
    CompensateFloatReliefFile(from, to, TCompensationMethod(mode), tool.tipRadius, tool.angle, tool.ballRadius,
                              tool.shankRadius);
  };
  // Unlike the 16-bit filter, the widened relief goes into a work file, and the output is first
  // touched by the cut at the end. A failure before the cut therefore leaves no output, which is
  // what the menu command tests for.
  if (QuietFileError == 0) AddReliefBorderFiles('N', input, kCorrectionFloatWork, low.z, radius);
  if (QuietFileError == 0) pass(kCorrectionFloatWork, kCorrectionFloatWorkBackup);
  // The two work files swap roles at each step: border in the first, pass into the second, mirror
  // into the first, then the same pair again, so the cut reads from the first.
  if (QuietFileError == 0) TransformReliefFileInMemory(kCorrectionFloatWorkBackup, kCorrectionFloatWork, kMirrorZ);
  if (QuietFileError == 0) pass(kCorrectionFloatWork, kCorrectionFloatWorkBackup);
  if (QuietFileError == 0) TransformReliefFileInMemory(kCorrectionFloatWorkBackup, kCorrectionFloatWork, kMirrorZ);
  if (QuietFileError == 0) {
    int32_t cells[4] = {0, 0, 0, 0};
    CorrectionCutBox(kCorrectionFloatWork, h, cells);
    CutFloatReliefRectangle(kCorrectionFloatWork, output, cells[0], cells[1], cells[2], cells[3], false, true);
  }
  DeleteFileQuiet(kCorrectionFloatWork);
  DeleteFileQuiet(kCorrectionFloatWorkBackup);
}

void ApplyReliefCorrectionFilter32(int16_t mode, uint8_t form, float radius) {
  CommandSubMode = -1;
  ClearDrawingArea();
  // If the move fails the filter is not run, as its input would not be there; the view is redrawn
  // either way.
  if (MoveCurrentReliefToBackup()) {
    DeleteObjectReliefCopies();
    CorrectionFilterReliefFile32(GetCurrentReliefBackupName(), GetCurrentReliefFileName(), mode, radius, form);
  }
  CommandSubMode = 1;
  RedrawFileView("", kCorrectionReliefView);
}

void RunReliefCorrectionFilter() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowTitledMessage(GetMessageText(3178, -39));
    return;
  }
  // Cleared before the dialog because the 16-bit path below decides by this word whether to
  // restore the backup.
  ErrorCode = 0;
  TCorrectionFilterValues v;
  ReadCorrectionFilterValues(v);
  if (!EditReliefCorrectionFilter(v)) return;
  // Stored before the filter runs, so the entered values are kept for the next time even if the
  // filter fails. A cancelled dialog stores nothing.
  StoreCorrectionFilterValues(v);
  if (FloatReliefMode) {
    ApplyReliefCorrectionFilter32(v.mode, v.form, v.radius);
    // Nothing written: the relief comes back from the backup.
    if (!IsReliefFileNonEmpty(GetCurrentReliefFileName()))
      RenameFileReplacing(GetCurrentReliefBackupName(), GetCurrentReliefFileName());
    return;
  }
  ApplyReliefCorrectionFilter16(v.mode, v.form, true, v.radius);
  // The current name may hold a widened or partial relief at this point. The backup is copied over
  // it, not renamed, so the backup file remains.
  if (ErrorCode > 0) {
    CopyFileInBlocksWithProgress(kCurrentReliefBackupName, CurrentReliefName);
    RedrawFileView("", kCorrectionReliefView);
  }
}

void ApplyReliefToolOffset(int16_t mode, float radius) {
  const std::string current = GetCurrentReliefFileName();
  // The relief is moved away first so that the pass can read the backup and write under the
  // current name.
  RenameFileReplacing(current, kCurrentReliefBackupName);
  TToolRecord tool{};
  SetToolRecordDefaults(tool, kCorrectionToolColour);
  tool.ballRadius = radius;
  tool.shankRadius = radius;
  QuietFileError = 0;
  // One pass without a mirror, so the result is the raised surface itself and grooves and peaks
  // both change. Tip radius and angle are passed as SetToolRecordDefaults leaves them.
  CompensateReliefForTool(kCurrentReliefBackupName, current, TCompensationMethod(mode), tool.tipRadius, tool.angle,
                          tool.ballRadius, tool.shankRadius);
  const TCompensationResult result = TakeCompensationResult();
  if (result != 0) {
    // The relief comes back whole, and the user learns why nothing changed.
    RenameFileReplacing(kCurrentReliefBackupName, current);
    ShowCompensationError(result);
  } else {
    UpdateReliefFileHeightRange(current);
  }
}
