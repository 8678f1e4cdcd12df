// The draft angle: the shape check, the deepened base, the sloped foot and
// the command.
#include "relief/machining/relief_draft_angle.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_slicing.h"
#include "relief/machining/tool_compensation.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/relief_along_path.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Drafts the current relief in up to three steps picked in a form: walls, then base, then foot.
// The order is fixed because each step works on the relief file the step before it left. The wall
// and base steps move that file to the shared backup name and write their result anew from there.
// A separate copy, taken before the first step, becomes the backup at the end and also replaces
// the relief when the wall or base step fails.
constexpr int16_t kMsgDraftTitle = 8645, kMsgDraftAngle = 1195, kMsgDraftWalls = 8646, kMsgDraftMode = 8647,
                  kMsgDraftDepth = 8648, kMsgDraftBase = 2714, kMsgDraftBorder = 1212, kMsgDraftNoBase = 8649,
                  kMsgDraftExact = 1741, kMsgDraftSharp = 1728;
constexpr const char* kDraftBeforeName = "RELAR1.BAK";
constexpr uint8_t kDraftReliefView = 7;
constexpr uint8_t kMirrorInZ = 3;
constexpr float kDraftShankRadius = 5.0f;
constexpr int kDraftCheckRows = 5, kDraftCheckPass = 6;
constexpr int16_t kDraftFailed = 10;
constexpr int32_t kDraftLowestCell = -32766, kDraftHighestCell = 32767;
constexpr const char* kDraftProfileName = "#Schraeg.LG1";
constexpr int16_t kDraftOutlineMinRecords = 4;
constexpr double kDraftOutlineFine = 0.001;
constexpr uint8_t kDraftOutlineColour = 12;
constexpr int kDraftOutlineCopyMode = 13;
constexpr float kDraftProfileEndX = 10.0f;

// Leaves filterBytes as they are: the parameter block is shared, and the command writes all of it
// back.
void DraftDefaults(TDraftAngleValues& v) {
  v.angle = 2.0f;
  v.depth = 1.0f;
  v.walls = 1;
  v.mode = 2;
  v.baseContour = 1;
  v.border = 1;
}

bool EditDraftAngleValues(TDraftAngleValues& v) {
  TInputField f[kInputFieldEntries];
  SetMessageField(f[0], kMsgDraftAngle, 'S', v.angle, 0, 45, 8, 3, "ENTFSCHRAEGE", 64, 80);
  SetMessageField(f[1], kMsgDraftWalls, 'B', v.walls != 0 ? 1 : 0, 0, 1, 5, 0, "ENTFSCHRAEGE", 64, 80);
  // The choice list counts from 1, so the stored modes 2 and 3 appear as choices 1 and 2; reading
  // the form back reverses this.
  SetMessageField(f[2], kMsgDraftMode, 'A', v.mode == 3 ? 2 : 1, 1, 2, 8, 0, "ENTFSCHRAEGE", 64, 80);
  NewFieldChoiceList(f[2].choiceList);
  SetFieldChoiceOption(*f[2].choiceList, 1, GetMessageLine(kMsgDraftExact));
  SetFieldChoiceOption(*f[2].choiceList, 2, GetMessageLine(kMsgDraftSharp));
  SetMessageField(f[3], kMsgDraftDepth, 'S', v.depth, 0, 1000, 8, 3, "ENTFSCHRAEGE", 64, 80);
  SetMessageField(f[4], kMsgDraftBase, 'B', v.baseContour != 0 ? 1 : 0, 0, 1, 5, 0, "ENTFSCHRAEGE", 64, 80);
  SetMessageField(f[5], kMsgDraftBorder, 'B', v.border != 0 ? 1 : 0, 0, 1, 5, 0, "ENTFSCHRAEGE", 64, 80);
  // Result 3 leaves v untouched, and the command then ends before it stores or changes anything.
  if (RunInputFormWithPicture(GetMessageLine(kMsgDraftTitle), f, 6, 64, 80, "ENTFSCHRAEGE") == 3) return false;
  v.angle = std::clamp(f[0].value, 0.0f, 45.0f);
  v.walls = int16_t(f[1].value != 0);
  v.mode = int16_t(std::nearbyint(f[2].value) == 2 ? 3 : 2);
  v.depth = std::clamp(f[3].value, 0.0f, 1000.0f);
  v.baseContour = int16_t(f[4].value != 0);
  v.border = int16_t(f[5].value != 0);
  return true;
}

}  // namespace

bool CheckReliefStandsOnBase(const std::string& name) {
  TReliefCellFile f;
  if (!f.Open(name, false) || !f.Complete()) return false;
  const int32_t rows = f.h.rows, cols = f.h.cellsPerRow;
  if (rows == 0 || cols == 0) return false;
  // With cells from 0 to 1000 the limit is 100, so a row whose first or last cell is 100 or more
  // scores nothing. When lowest and highest are equal, the limit is the lowest cell itself.
  const int32_t t = f.h.lowestCell + (int32_t(f.h.highestCell) - f.h.lowestCell) / 10;
  std::vector<int16_t> row(static_cast<size_t>(cols));
  int total = 0;
  for (int k = 1; k <= kDraftCheckRows; ++k) {
    // 600 rows give rows 100, 200, 300, 400 and 500. Integer division rounds down, so a relief of
    // 3 rows is sampled at 0, 1, 1, 2 and 2.
    if (!f.ReadRow(rows * k / (kDraftCheckRows + 1), row.data())) return false;
    const int16_t first = row.front(), last = row.back();
    if (first >= t || last >= t) continue;
    bool raised = false;
    for (int32_t c = 1; c + 1 < cols && !raised; ++c) raised = row[size_t(c)] > first || row[size_t(c)] > last;
    total += cols <= 2 || !raised ? 1 : 2;
  }
  // The highest total is 10. Three raised rows are enough, and so are one raised row and four
  // level ones.
  return total >= kDraftCheckPass;
}

// Source and target must be different files: the source is read a second time while the target is
// being written.
bool DeepenReliefBase(const std::string& source, const std::string& target, float depth) {
  TReliefCellFile in;
  if (!in.Open(source, false) || !in.Complete()) return false;
  const TReliefHeader& h = in.h;
  const double u = h.zUnit, oz = h.originZ;
  const double z1 = h.lowestCell * u + oz, z2 = h.highestCell * u + oz;
  // Heights from 0 to 5 with depth 1 give low -1 and range 6. The new origin is then 2, and cells
  // run from -3 to +3 divided by the new unit, using both signs of the 16-bit cell evenly.
  const double threshold = z1 + u, low = z1 - depth, range = z2 - low;
  // A header without a usable Z unit or origin has no heights to deepen.
  if (!(u > 0) || !std::isfinite(oz) || !(depth >= 0) || !std::isfinite(range) || !(range < 1e9)) return false;
  // Half the range is what a cell must reach on either side of the origin; the factor 1.2 leaves
  // headroom before cells saturate.
  const double unit = ChooseZUnitForRange(float(range / 2 * 1.2));
  const double origin = range / 2 + low;
  const auto deepen = [&](int16_t c) {
    if (c == kNoHeightCell) return c;
    double g = c * u + oz;
    // Compared as heights, not cells. Only cells below lowest plus one unit sink, so a cell one
    // step up keeps its height and the edge of the base becomes a drop of the full depth.
    if (g < threshold) g -= depth;
    return int16_t(std::clamp<double>(std::nearbyint((g - origin) / unit), kDraftLowestCell, kDraftHighestCell));
  };
  std::vector<int16_t> row(h.cellsPerRow);
  // Pass 1: the new range.
  int32_t lowest = kDraftHighestCell, highest = kDraftLowestCell;
  // The header goes out before the rows and carries the new extremes, so they have to be known
  // before anything is written.
  for (int32_t r = 0; r < h.rows; ++r) {
    if (!in.ReadRow(r, row.data())) return false;
    for (int16_t c : row)
      if (c != kNoHeightCell) {
        lowest = std::min<int32_t>(lowest, deepen(c));
        highest = std::max<int32_t>(highest, deepen(c));
      }
  }
  TReliefHeader out = h;
  out.zUnit = float(unit);
  out.originZ = float(origin);
  const double half = std::trunc(range / 2 / unit);
  // When no cell has a height, lowest is still above highest, and the limits come from the
  // computed range instead, one cell wider at each end.
  out.lowestCell = int16_t(lowest <= highest ? lowest : std::max<double>(-half - 1, kDraftLowestCell));
  out.highestCell = int16_t(lowest <= highest ? highest : std::min<double>(half + 1, kDraftHighestCell));
  // Pass 2: header and rows.
  plat::TPasFile o;
  plat::Assign(o, target);
  QuietFileError = 0;
  RewriteFileQuiet(o, 2);
  if (o.state < plat::kFileInput) return false;
  uint32_t count = 0;
  // The file is opened with 2-byte records, so the header counts as half its bytes and a row as
  // one record per cell.
  BlockWriteQuiet(o, &out, kReliefHeaderBytes / 2, count);
  bool ok = count == kReliefHeaderBytes / 2;
  for (int32_t r = 0; r < h.rows && ok; ++r) {
    ok = in.ReadRow(r, row.data());
    for (int16_t& c : row) c = deepen(c);
    if (ok) BlockWriteQuiet(o, row.data(), uint32_t(row.size()), count);
    ok = ok && count == row.size() && QuietFileError == 0;
  }
  CloseFileQuiet(o);
  return ok && QuietFileError == 0;
}

bool DraftReliefWalls(float angle, int16_t mode) {
  // The mirror must come before the rename, so that the backup the compensation reads is the
  // mirrored relief.
  TransformReliefFile(CurrentReliefName, kMirrorInZ);
  RenameReliefToBackup();
  TToolRecord tool{};
  SetToolRecordDefaults(tool, 1);
  tool.angle = angle;
  tool.shankRadius = kDraftShankRadius;
  const TCompensationMethod method = mode == 3 ? kCompensateSeparable : kCompensateFull;
  CompensateReliefForTool(kCurrentReliefBackupName, CurrentReliefName, method, tool.tipRadius, tool.angle,
                          tool.ballRadius, tool.shankRadius);
  // Fetched straight after the compensation; zero means success, and other values go to the error
  // message.
  const TCompensationResult result = TakeCompensationResult();
  if (result != 0) {
    ShowCompensationError(result);
    RenameFileReplacing(kCurrentReliefBackupName, CurrentReliefName);
    return false;
  }
  TransformReliefFile(CurrentReliefName, kMirrorInZ);
  return true;
}

bool MakeDraftBaseContour(float angle, float depth, bool border) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The header starts zeroed, so one that could not be read ends here too.
  if (!(h.zUnit > 0) || h.rows == 0 || h.cellsPerRow == 0) return false;
  // The outline one unit above the lowest cell, the slice's height counted
  // from the Z origin as the relief's own heights are.
  const double base = h.lowestCell * double(h.zUnit);
  // Sliced before the border and chamfer change the relief, so the outline is that of the raised
  // part alone. Note that base leaves out the Z origin, which is added here.
  SliceReliefToContourFile(CurrentReliefName, kVectorStoreName, h, float(base + h.zUnit + h.originZ));
  // Tolerances follow the cell size: a step of 0.3 gives t = 0.01 and 2 * t * t = 0.0002.
  const double t = double(h.stepX) / 30;
  OptimizeVectorFile(kVectorStoreName, kDraftOutlineMinRecords, 1, kSilentDisplay, kDraftOutlineFine,
                     kDraftOutlineFine, 2 * t * t, t, t);
  const bool outline = CountFileRecords(kVectorStoreName) >= kDraftOutlineMinRecords;
  if (outline) DrawVectorFile(kVectorStoreName, kDraftOutlineCopyMode, kDraftOutlineColour, 0);
  if (border) {
    // An angle of 45 degrees and depth 10 give a width of 10; 2 degrees and depth 1 give about
    // 0.035. With depth 0 no border is added.
    const float width = float(std::tan(angle * kPi / 180.0) * depth);
    const float z1 = float(base + (ReliefZeroFlag != 0 ? h.originZ : 0.0f));
    QuietFileError = 0;
    if (width > 0) AddReliefBorder('N', z1, width);
    // Cleared again so that a file error met while adding the border does not carry over into the
    // chamfer.
    QuietFileError = 0;
  }
  // The chamfer: the depth at the outline, 0 at the draft's width outward.
  if (!outline || !WriteProfileFromParams(kDraftProfileName, 0, kShapeChamfer, depth, 0, angle, 0, kDraftProfileEndX, 0, 0, 0,
                              0, kShapeBezierSteps))
    return false;
  ApplyZProfileToPaths(kDraftProfileName, 0, 1, kRelMax, float(base), 1, 0);
  // The profile is only a work file for the stamping above.
  DeleteFileIfExists(kDraftProfileName);
  return true;
}

void ApplyReliefDemouldingSlope() {
  if (!RequireCurrentRelief()) return;
  ErrorCode = 0;
  // A relief that fails the check can still be drafted if the user says yes.
  if (!CheckReliefStandsOnBase(CurrentReliefName) &&
      !AskYesNo(GetMessageText(kMsgDraftNoBase, -39)))
    return;
  TDraftAngleValues v{};
  DraftDefaults(v);
  GetParamBlock(kDraftAngleBlock, &v, sizeof v);
  // A block never written (or spoilt) holds no valid compensation mode.
  if (!std::isfinite(v.angle) || !std::isfinite(v.depth) || (v.mode != 2 && v.mode != 3)) DraftDefaults(v);
  if (!EditDraftAngleValues(v)) return;
  PutParamBlock(kDraftAngleBlock, &v, sizeof v);
  DeleteObjectReliefCopies();
  // A nonzero result means the copy failed. The command stops here, as without that copy the steps
  // below could not be undone.
  if (CopyFileInBlocksWithProgress(CurrentReliefName, kDraftBeforeName)) return;
  CommandSubMode = -1;
  // A failed step sets the error, and the steps after it are skipped. Angle 0 leaves only the
  // deepening; depth 0 leaves out just that step.
  int16_t error = 0;
  if (v.angle > 0 && v.walls == 1 && !DraftReliefWalls(v.angle, v.mode)) error = kDraftFailed;
  if (v.depth > 0 && error == 0) {
    RenameReliefToBackup();
    ShowReliefZReferenceNotice();
    if (!DeepenReliefBase(kCurrentReliefBackupName, CurrentReliefName, v.depth)) error = kDraftFailed;
  }
  // The result is not checked: a relief without an outline to stamp along keeps its new walls and
  // base and does not count as failed.
  if (v.angle > 0 && v.baseContour == 1 && error == 0) MakeDraftBaseContour(v.angle, v.depth, v.border == 1);
  // The steps have overwritten the backup with their own intermediate reliefs. This puts the
  // relief from before the command there, and on an error it is copied back over the current one,
  // whatever state the failed step left.
  RenameFileReplacing(kDraftBeforeName, kCurrentReliefBackupName);
  if (error > 0) CopyFileInBlocksWithProgress(kCurrentReliefBackupName, CurrentReliefName);
  else CommandSubMode = 1;
  RedrawFileView("", kDraftReliefView);
}
