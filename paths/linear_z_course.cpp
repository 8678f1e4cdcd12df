// The linear Z course; see linear_z_course.h.
#include "paths/linear_z_course.h"

#include <cmath>
#include <cstring>

#include "commands/input_wait.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/radius_compensation.h"
#include "platform/files.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kLinearZMsgNotSuited = 1289;
constexpr int16_t kLinearZMsgFormTitle = 2130;
constexpr int16_t kLinearZMsgStartHeight = 2131;
constexpr int16_t kLinearZMsgEndHeight = 2132;
constexpr int16_t kLinearZMsgPopupTitle = 699;
constexpr int16_t kLinearZMsgOffsetSharp = 2280;
constexpr int16_t kLinearZMsgOffsetRound = 2313;
constexpr int16_t kLinearZMsgCourse = 2133;
constexpr int16_t kLinearZMsgHelp[3] = {2281, 2282, 2283};
// Bounds both the form's input and the heights read from block 28, so a height accepted by one is
// accepted by the other.
constexpr float kLinearZHeightLimit = 9999.0f;
constexpr int16_t kLinearZSelectionColour = 12;
constexpr uint8_t kLinearZFormEsc = 3;
// Corner angles of the two offsets, in degrees (0.6283185 and 3.1415927 radians).
constexpr float kSharpCornerDegrees = 36.0f;
constexpr float kRoundCornerDegrees = 180.0f;

// The two record types that take a height here. Measuring and writing use the same test, so the
// length behind the slope and the length walked agree.
bool IsLinearZPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

// The finite test rejects NaN and infinity. A rejected height becomes 0 and not the nearest limit:
// 10000 gives 0, not 9999.
float SaneLinearZHeight(float z) { return std::isfinite(z) && z >= 0.0f && z <= kLinearZHeightLimit ? z : 0.0f; }

// One such record is enough to send the whole path through ConvertCurvesToLines, because
// MeasurePathLength passes over these types and would not follow their course.
bool HasLinearZCurveRecords(const std::vector<TVectorRecord>& records) {
  for (const TVectorRecord& r : records)
    if ((r.type >= 13 && r.type <= 21) || r.type == 25 || r.type == 26) return true;
  return false;
}

}  // namespace

// Points ahead of the first start are not counted; after it, previous moves along from point to
// point. Several contours and a path whose points all coincide both give 0, so callers refuse them
// with one test.
double MeasurePathLength(const std::vector<TVectorRecord>& records) {
  double length = 0;
  int starts = 0;
  TVectorRecord previous{};
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) {
      if (++starts > 1) return 0;
      previous = r;
    } else if (IsLinearZPoint(r.type) && starts == 1) {
      length += ComputeRecordDistanceXY(previous, r);
      previous = r;
    }
  }
  return length;
}

bool ComputeLinearZCourse(std::vector<TVectorRecord>& records, float startZ, float endZ) {
  const double length = MeasurePathLength(records);
  // The negated comparison refuses a NaN length as well. It stands before the insertion and the
  // division, so a refusal changes no record and the slope is never divided by 0.
  if (!(length > 0)) return false;
  size_t start = 0;
  while (start < records.size() && records[start].type != kRecContourStart) ++start;
  // The path begins with a 3D point on its start, which carries the start height.
  if (start + 1 >= records.size() || records[start + 1].type != kRec3DPoint) {
    // The copy lies at distance 0 from the start, so the walk below gives it exactly startZ. The
    // start record itself keeps its type and z.
    TVectorRecord first = records[start];
    first.type = kRec3DPoint;
    records.insert(records.begin() + std::ptrdiff_t(start) + 1, first);
  }
  // Over a length of 200 from 0 to 10 the slope is 0.05: a point 50 along gets 2.5 and the last
  // one 10. A lower end height makes the slope negative.
  const double slope = (double(endZ) - startZ) / length;
  // Summed in double and rounded to float just for storing, so the rounding does not add up over
  // many short segments.
  double z = startZ;
  TVectorRecord previous = records[start];
  for (size_t i = start + 1; i < records.size(); ++i) {
    TVectorRecord& r = records[i];
    if (!IsLinearZPoint(r.type)) continue;  // headers and tool records keep their values
    z += ComputeRecordDistanceXY(previous, r) * slope;
    previous = r;
    r.z = float(z);
    r.type = kRec3DPoint;
  }
  return true;
}

void ReadLinearZHeights(float& startZ, float& endZ) {
  uint8_t block[kLinearZBlockBytes] = {};
  GetParamBlock(kLinearZBlock, block, sizeof block);
  // Copied bytewise because offsets 279 and 283 are not aligned for a float.
  std::memcpy(&startZ, block + kLinearZStartOffset, sizeof startZ);
  std::memcpy(&endZ, block + kLinearZEndOffset, sizeof endZ);
  startZ = SaneLinearZHeight(startZ);
  endZ = SaneLinearZHeight(endZ);
}

// After a cancelled form the two parameters hold the stored heights, and the block is not written.
bool AskLinearZHeights(float& startZ, float& endZ) {
  ReadLinearZHeights(startZ, endZ);
  TInputField fields[kInputFieldEntries];
  const int16_t captions[2] = {kLinearZMsgStartHeight, kLinearZMsgEndHeight};
  const float values[2] = {startZ, endZ};
  for (int i = 0; i < 2; ++i) {
    fields[i].caption = GetMessageText(captions[i], -39);
    fields[i].kind = 'S';
    fields[i].value = values[i];
    fields[i].width = 8;
    fields[i].decimals = 3;
    fields[i].lowerLimit = 0.0f;
    fields[i].upperLimit = kLinearZHeightLimit;
  }
  if (RunInputFormWithPicture(GetMessageText(kLinearZMsgFormTitle, -39), fields, 2, 63, 192, "Edit3DLinVerlauf") == kLinearZFormEsc)
    return false;
  startZ = SaneLinearZHeight(fields[0].value);
  endZ = SaneLinearZHeight(fields[1].value);
  // The block is fetched again in full so that its other bytes go back unchanged around the two
  // heights.
  uint8_t block[kLinearZBlockBytes] = {};
  GetParamBlock(kLinearZBlock, block, sizeof block);
  std::memcpy(block + kLinearZStartOffset, &startZ, sizeof startZ);
  std::memcpy(block + kLinearZEndOffset, &endZ, sizeof endZ);
  PutParamBlock(kLinearZBlock, block, sizeof block);
  return true;
}

// Everything up to the final save works on records in memory, so a refusal or a cancelled form
// leaves the path file as it was, curves included.
int ApplyLinearZCourse(const std::string& name) {
  if (!plat::FileExists(name)) return 0;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(name, -1, records)) return 0;
  const std::string backup = MakeBackupName(name);
  if (HasLinearZCurveRecords(records)) {
    // Heights written into arc or curve records would corrupt them: the
    // curves become line points first, so every point gets its height.
    ConvertCurvesToLines(name, backup, kLinearZSelectionColour, 0);
    ReadVectorRecords(backup, -1, records);
    DeleteFileQuiet(backup);  // the points are held here: no file is left beside the path
  }
  if (!(MeasurePathLength(records) > 0)) {
    ShowTitledMessage(GetMessageText(kLinearZMsgNotSuited, -39));
    return 0;
  }
  // The start (a square) and the end (a triangle): the user sees which end
  // takes which height.
  for (const TVectorRecord& r : records)
    if (r.type == kRecContourStart) {
      DrawContourEndMark(r);
      break;
    }
  // A positive length needs a start and at least one point, so back() has a record to return.
  DrawContourEndMark(records.back());
  float startZ = 0, endZ = 0;
  if (!AskLinearZHeights(startZ, endZ)) return 0;
  if (!ComputeLinearZCourse(records, startZ, endZ)) return 0;
  // Written whole or not at all: a failed write leaves the old file and no
  // temporary beside it (the failure is told).
  if (!SaveWholeFileBytes(name, records.data(), records.size() * sizeof(TVectorRecord))) return 0;
  return 1;
}

// Entries 1 and 2 differ just in the corner angle passed on; entry 3 rewrites the store. Any other
// result does nothing but reach EnterMarkMode, which runs in all cases.
void LinearZCoursePopup() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kLinearZMsgPopupTitle, -39);
  list.keyboardChoice = 1;
  // The list refers to this array, so it has to live until ShowPopupMenu has returned.
  std::string help[kPopupHelpLines];
  for (int i = 0; i < 3; ++i) help[i] = GetMessageText(kLinearZMsgHelp[i], -39);
  list.helpLines = help;
  const int16_t items[3] = {kLinearZMsgOffsetSharp, kLinearZMsgOffsetRound, kLinearZMsgCourse};
  for (int i = 0; i < 3; ++i) {
    list.captions[i] = GetMessageText(items[i], -39);
    list.names[i] = "LiearVerl3D";
  }
  list.result = 1;
  ShowPopupMenu(list);
  if (list.result == 1 || list.result == 2) {
    RecodeContourStarts(kVectorStoreName, 0);
    float width = 0;
    AskCompensationWidth(width);
    CompensateIntoCurrentLayerAtAngle(list.result == 1 ? kSharpCornerDegrees : kRoundCornerDegrees, width);
  } else if (list.result == 3) {
    // Taken before the store is rewritten, while the flat path is still there to be kept.
    TakeUndoSnapshot(kUndoStore);
    ApplyLinearZCourse(kVectorStoreName);
  }
  EnterMarkMode();
}
