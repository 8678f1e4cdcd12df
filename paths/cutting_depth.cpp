// The cutting-depth command; see cutting_depth.h.
//
// Sections: settings - the split - block counts - the form - the command.
#include "paths/cutting_depth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/depth_passes.h"
#include "paths/path_record_writer.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"

namespace {

// Offsets of the fields in block 0.
constexpr size_t kMirrorAt = 58, kDepthAt = 62, kModeAt = 66, kAngleAt = 68, kSeparateAt = 94;
// kSeparateAt is the highest of the offsets and its field is one byte, so this one check covers
// all five fields.
static_assert(kSeparateAt < kCuttingDepthBlockSize);

// Messages: form title and captions, the question about several tool
// blocks, the depth that is too small, the tool popup.
constexpr int16_t kMsgFormTitle = 742;
constexpr int16_t kMsgMirror = 1879, kMsgDepthPerPass = 1880, kMsgAngle = 1881, kMsgSeparately = 1075;
constexpr int16_t kMsgMode = 2596, kMsgModeCounted = 2597, kMsgModeFixed = 2598;
constexpr int16_t kMsgBlocks1 = 1882, kMsgBlocks2 = 1883, kMsgBlocks3 = 1884, kMsgBlocks4 = 1885, kMsgGoOn = 15;
constexpr int16_t kMsgNoDepth = 1272, kMsgNoDepth2 = 2027;
constexpr int16_t kMsgToolPopup = 1782;

// Upper limit of the mirror depth in the form, and of the cap on the depth per pass.
constexpr float kMostFieldValue = 9999.0f;
constexpr float kLeastPlungeAngle = 5.0f, kMostPlungeAngle = 90.0f;
// A tool's own depth per pass counts from this on.
constexpr float kLeastToolPassDepth = 0.01f;
// A group's passes: the count leaves this much of the depth out (a depth of
// exactly n steps gives n passes).
constexpr double kCountSlack = 0.002;

bool IsToolValueRecord(uint8_t type) {
  return type == kRecTool1 || type == kRecToolColour || type == kRecTool6 || type == kRecToolFeed ||
         type == kRecTool8;
}

// Writes each record back at its position (the renewed counts of the
// blocks), in place.
template <typename TList>
void PatchBlockCounts(const std::string& name, const TList& counts) {
  // The file is opened with the record size as its unit, so c.at counts records, not bytes. A
  // failed write ends the loop, but the file is still closed.
  TFileRec f{};
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 2);
  if (!plat::IsOpen(f)) return;
  for (const auto& c : counts) {
    plat::Seek(f, c.at);
    if (WriteBlockChecked(f, &c.head, 1) != 1) break;
  }
  CloseFileChecked(f);
}

}  // namespace

// --- settings -----------------------------------------------------------------------------

void LoadCuttingDepthSettings(TCuttingDepthSettings& s) {
  // The fields are copied bytewise because offsets such as 58 are not aligned for a float. The
  // numbers are taken as stored; EditCuttingDepthSettings brings them into range.
  uint8_t block[kCuttingDepthBlockSize];
  GetParamBlock(kCuttingDepthBlock, block, sizeof block);
  std::memcpy(&s.mirrorDepth, block + kMirrorAt, 4);
  std::memcpy(&s.depthPerPass, block + kDepthAt, 4);
  std::memcpy(&s.passMode, block + kModeAt, 2);
  std::memcpy(&s.plungeAngle, block + kAngleAt, 4);
  s.separately = char(block[kSeparateAt]) == 'J' ? 'J' : 'N';
}

void StoreCuttingDepthSettings(const TCuttingDepthSettings& s) {
  uint8_t block[kCuttingDepthBlockSize];
  // The whole block is read first, so that writing it back keeps the bytes between the five
  // fields.
  GetParamBlock(kCuttingDepthBlock, block, sizeof block);
  std::memcpy(block + kMirrorAt, &s.mirrorDepth, 4);
  std::memcpy(block + kDepthAt, &s.depthPerPass, 4);
  std::memcpy(block + kModeAt, &s.passMode, 2);
  std::memcpy(block + kAngleAt, &s.plungeAngle, 4);
  block[kSeparateAt] = uint8_t(s.separately);
  PutParamBlock(kCuttingDepthBlock, block, sizeof block);
}

// --- the split ------------------------------------------------------------------------------

void CutContourGroupsInPasses(const std::string& source, TToolRecord& tool, const TCuttingDepthSettings& s,
                              uint8_t& aborted) {
  // Collects points into a group and, when the group ends, writes its passes to the result file;
  // other records are copied between the groups. The source is only read here: the caller copies
  // the result over it once aborted and ErrorCode are both 0.
  aborted = 0;
  TFileRec in{};
  AssignFileChecked(in, source);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (!plat::IsOpen(in)) return;
  CloseFileChecked(in);
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) {
    // A failed read must leave an error behind, or the caller would take the result file for a
    // good one and copy it over the source.
    if (ErrorCode == 0) ErrorCode = 1;
    return;
  }
  // Arcs and curves are cut along their points: the passes lower points.
  if (HoldsCurveRecords(records)) records = DrawingRecordsAsLines(records);
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, kCuttingDepthResult, false, -1, false, kPassWriterBlock)) return;

  std::vector<TVectorRecord> group;
  // Turns true at the first line or 3D point; a contour start alone does not make a group worth
  // cutting.
  bool open = false;
  double depth = 0;
  const bool separately = s.separately == 'J';
  // Writes the collected group, then empties it and resets open and depth so the next group starts
  // without the old depth.
  auto cut = [&] {
    uint8_t stopped = 0;
    bool cutDone = false;
    if (depth >= kLeastPassDepth) {
      // A depth per pass that is no number or too small counts one pass.
      const double passes = s.depthPerPass >= kLeastPassDepth ? std::trunc((depth - kCountSlack) / s.depthPerPass) + 1
                                                              : 1.0;
      // Depth 5 at 2 per pass gives trunc(4.998 / 2) + 1 = 3 passes, depth 4 gives 2. The clamp
      // comes before the conversion because a double too large for int32_t has no defined result.
      // In mode 2 the count is 0 and the step is left to depthPerPass.
      const int32_t count = s.passMode == 2 ? 0 : int32_t(std::clamp(passes, 1.0, double(kMostPasses)));
      cutDone = RunDepthPassesOnRecords(group, out, count, kPassLinear, 0, depth, s.mirrorDepth, s.depthPerPass,
                                        s.plungeAngle, tool, stopped);
    }
    // After a stop nothing more of the group is written; the group is dropped and aborted ends the
    // main loop.
    if (!cutDone && stopped == 0) {
      // Flat (or refused): the group as it is, lowered by the mirror depth.
      for (TVectorRecord r : group) {
        // Line points keep their z, since their depth comes from the tool's plungeDepth and not
        // from the record.
        if (s.mirrorDepth > 0 && (r.type == kRec3DPoint || r.type == kRecAltContourStart)) r.z += s.mirrorDepth;
        PutPathRecord(out, r);
      }
    }
    aborted = stopped;
    group.clear();
    open = false;
    depth = 0;
  };

  // The path blocks written: the position of each type-1 record whose header
  // (1, 5, 6, 7) came whole, and the record itself, counted at its type 9.
  struct TBlockCount {
    int64_t at;
    TVectorRecord head;
  };
  std::vector<TBlockCount> counts;
  // A position of -1 means that no block is waiting for its type 9.
  TBlockCount open1{-1, {}};
  int headerRun = 0;
  auto putOther = [&](const TVectorRecord& r) {
    static constexpr uint8_t kHeaderTypes[4] = {kRecMinCorner, kRecMaxCorner, kRecPathFactor, kRecPathLayer};
    if (r.type == kRecMinCorner) {
      // Taken before the record is written, so out.written is the index this record is about to
      // get.
      open1 = TBlockCount{out.written, r};
      headerRun = 1;
    } else if (headerRun >= 1 && headerRun < 4) {
      // headerRun is the number of header records matched so far and also the index of the next
      // type expected. A wrong type sets it to 0, and that block's count stays as the file had it.
      headerRun = r.type == kHeaderTypes[headerRun] ? headerRun + 1 : 0;
    }
    if (r.type == kRecPathEnd && headerRun == 4 && open1.at >= 0) {
      // Counts both ends: a type 1 at index 10 and a type 9 about to go to 25 give 16. The passes
      // in between are included, as they were written through the same writer.
      SetRecordZInt(open1.head, int32_t(std::min<int64_t>(out.written - open1.at + 1, INT32_MAX)));
      counts.push_back(open1);
      // Cleared so that a further type 9 without a new header does not count the same block again.
      open1.at = -1;
      headerRun = 0;
    }
    PutPathRecord(out, r);
  };

  for (size_t i = 0; aborted == 0 && i < records.size(); ++i) {
    // A copy, because the passes mark is set in it before it is written.
    TVectorRecord r = records[i];
    switch (r.type) {
      case kRecLinePoint:
        open = true;
        group.push_back(r);
        // A line point lies at the plunge depth of the tool read last, so the tool records must be
        // taken in file order.
        depth = std::max(depth, double(tool.plungeDepth));
        break;
      case kRecContourStart:
        // The group is cut before the new start is stored, so that the start opens the next group.
        // Without "separately" several contours share one group and its deepest depth.
        if (open && separately) cut();
        if (aborted == 0) group.push_back(r);
        break;
      case kRec3DPoint:
        open = true;
        group.push_back(r);
        // A z that is no number fails the comparison and leaves the depth as it was.
        if (r.z > depth) depth = r.z;
        break;
      default:
        if (IsToolValueRecord(r.type)) {
          ReadToolHeaderRecord(r, tool);
          // Set after the tool has read the record, so the tool sees the y of the file and only
          // the output carries the mark.
          if (r.type == kRecTool6) r.y = 1.0f;
        } else if (open) {
          // The passes have to go out before the record that ended the group, or the file's order
          // would change.
          cut();
        }
        // The cut just made may have been stopped; then this record stays out too.
        if (aborted == 0) putOther(r);
        break;
    }
  }
  // The records can end without one that closes the group, so the last group is cut here.
  if (aborted == 0 && open) cut();
  ClosePathRecordWriter(out);
  // A block's length is known only at its type 9, when its type 1 is long written. The counts are
  // therefore patched into the file once the writer has closed it.
  if (aborted == 0 && !counts.empty()) PatchBlockCounts(kCuttingDepthResult, counts);
}

// --- block counts -------------------------------------------------------------------------------

void RecountPathBlocks(const std::string& name) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(name, -1, records)) return;
  // A block header: types 1, 5, 6, 7 in a row; its count runs to the first
  // type-9 record after it.
  bool changed = false;
  // The limit i + 3 keeps the test of four types in a row inside the list.
  for (size_t i = 0; i + 3 < records.size(); ++i) {
    if (records[i].type != kRecMinCorner || records[i + 1].type != kRecMaxCorner ||
        records[i + 2].type != kRecPathFactor || records[i + 3].type != kRecPathLayer)
      continue;
    size_t end = i + 4;
    while (end < records.size() && records[end].type != kRecPathEnd) ++end;
    // With no type 9 from here to the end, no later header can have one either, so the search
    // stops.
    if (end == records.size()) break;
    // Both ends count: a header at index 0 and a type 9 at index 9 give 10.
    const int32_t count = int32_t(end - i + 1);
    if (GetRecordZInt(records[i]) != count) {
      SetRecordZInt(records[i], count);
      changed = true;
    }
    // The loop's own step then goes on behind the type 9, so blocks do not overlap.
    i = end;
  }
  // A file whose counts are already right is not written again.
  if (changed) WriteVectorRecords(name, records.data(), records.size(), false);
}

// --- the form ---------------------------------------------------------------------------------

bool EditCuttingDepthSettings(TCuttingDepthSettings& s, double deepest, const TToolRecord& tool, bool showTool) {
  TPopupFrame popup{};
  if (showTool) {
    popup.left = 8;
    popup.right = 8 + 260;
    popup.top = 60;
    popup.lines = 14;
    // The panel ends on the last row of its saved lines, which the close
    // gives back.
    popup.bottom = int16_t(popup.top + 16 * popup.lines - 1);
    // With 14 lines of 16 rows the panel runs from row 60 to row 283. The frame is opened before
    // anything is drawn and closed on both ways out.
    OpenPopupFrame(popup);
    DrawGreyDialogPanel(popup.left, popup.top, popup.right, GetMessageLine(kMsgToolPopup), popup.bottom);
    DrawToolPicture(popup.left + 8, popup.top + 28, popup.right - 8, popup.bottom - 8, 2, tool);
  }
  // A deepest point of 0.5 caps a stored 2 at 0.5. The lower bound keeps the cap from falling
  // below the field's low limit, which std::clamp needs.
  const float cap = float(std::clamp(deepest, double(kLeastPassDepth), double(kMostFieldValue)));
  TInputField f[kInputFieldEntries];
  auto real = [](TInputField& field, int16_t caption, float value, float low, float high) {
    field = MessageRealField(caption, std::clamp(value, low, high), low, high);
    // std::clamp lets a value that is no number through, so such a field is set to its low limit.
    if (!std::isfinite(value)) field.value = low;
  };
  real(f[0], kMsgMirror, s.mirrorDepth, 0.0f, kMostFieldValue);
  real(f[1], kMsgDepthPerPass, s.depthPerPass, float(kLeastPassDepth), cap);
  real(f[2], kMsgAngle, s.plungeAngle, kLeastPlungeAngle, kMostPlungeAngle);
  f[3].caption = GetMessageText(kMsgSeparately, -kInputCaptionMax);
  f[3].kind = 'B';
  // The yes/no field holds 1 or 0 and is turned back into 'J' or 'N' after the form.
  f[3].value = s.separately == 'J' ? 1.0f : 0.0f;
  f[3].lowerLimit = 0;
  f[3].upperLimit = 1;
  f[3].width = 8;
  f[4].caption = GetMessageText(kMsgMode, -kInputCaptionMax);
  f[4].kind = 'A';
  f[4].value = s.passMode == 2 ? 2.0f : 1.0f;
  f[4].lowerLimit = 1;
  f[4].upperLimit = 2;
  f[4].width = 8;
  // The list belongs to this function and must outlive the form, which offers its two options.
  NewFieldChoiceList(f[4].choiceList);
  SetFieldChoiceOption(*f[4].choiceList, 1, GetMessageText(kMsgModeCounted, -20));
  SetFieldChoiceOption(*f[4].choiceList, 2, GetMessageText(kMsgModeFixed, -20));
  const uint8_t code = RunInputFormWithPicture(GetMessageLine(kMsgFormTitle), f, 5, 150, 90, "SchichtEdit");
  // Runs before the cancel test, so the choice list is freed on Esc as well; deleting a null
  // pointer does nothing.
  for (TInputField& field : f) {
    delete field.choiceList;
    field.choiceList = nullptr;
  }
  if (showTool) ClosePopupFrame(popup);
  // Leaves s and the stored block untouched, since both are written only below.
  if (code == 3) return false;
  s.mirrorDepth = f[0].value;
  s.depthPerPass = std::min(f[1].value, cap);
  s.plungeAngle = f[2].value;
  s.separately = f[3].value == 1.0f ? 'J' : 'N';
  // Whatever is not 2 after rounding becomes mode 1, so only these two values are stored.
  s.passMode = int16_t(std::lround(f[4].value)) == 2 ? 2 : 1;
  StoreCuttingDepthSettings(s);
  return true;
}

// --- the command ---------------------------------------------------------------------------------

void RunCuttingDepthCommand(int storeFlag) {
  std::string source;
  TToolRecord tool;
  if (storeFlag == 1) {
    source = kVectorStoreName;
    ReadFirstToolOfFile(source, tool);
  } else {
    ChooseEditSourceFile(source);
    if (source.empty()) return;
    if (!AskStripToolAnd3DRecords(source, GetCurrentLayerColour(), 2)) return;
    ReadToolRecord(tool, CurrentLayer);
  }
  // Also true when the user's choice above led to the store. The flag decides on the undo snapshot
  // and on where the result goes.
  const bool fromStore = source == kVectorStoreName;

  TCuttingDepthSettings s;
  LoadCuttingDepthSettings(s);
  // The stored value would otherwise put the last run's shift into the form again.
  s.mirrorDepth = 0;
  // The tool's own depth per pass replaces the stored one only below its plunge depth: 2 at a
  // plunge of 6 is taken, 6 at 6 is not.
  if (tool.extra[1] >= kLeastToolPassDepth && tool.extra[1] < tool.plungeDepth) s.depthPerPass = tool.extra[1];

  double deepest = 0;
  const int32_t blocks = GetPathDepthAndToolCount(source, deepest);
  // A depth that is no number would slip through the comparison alone, so it is tested first.
  if (!std::isfinite(deepest) || deepest > kDeepestPassDepth) {
    ShowMessageNumber(kMsgPassDepthInvalid);
    return;
  }
  if (blocks >= 1) {
    // Proposes a single pass: at a depth of 12, trunc(11.998 / 12) + 1 = 1. This overrides the
    // tool's own value set above.
    s.depthPerPass = float(deepest);
    if (blocks > 1) {
      const std::string question = GetMessageLine(kMsgBlocks1) + "\r\n" + std::to_string(blocks) + " " +
                                   GetMessageLine(kMsgBlocks2) + "\r\n" + GetMessageLine(kMsgBlocks3) + "\r\n" +
                                   GetMessageLine(kMsgBlocks4) + "\r\n" + GetMessageLine(kMsgGoOn);
      if (AskYesNo(question) == 0) return;
    }
  } else {
    // Without tool blocks the depth of line points rests on the tool read before, so its values
    // are confirmed and its plunge depth joins the search for the deepest.
    if (!ConfirmToolValues(tool, kToolCheckAll)) return;
    deepest = std::max(deepest, double(tool.plungeDepth));
    if (deepest < kLeastPassDepth) {
      ShowTitledMessage(GetMessageLine(kMsgNoDepth) + " " + FormatRealText(0, 3, float(deepest)) + "\r\n" +
                        GetMessageLine(kMsgNoDepth2));
      return;
    }
  }
  if (!EditCuttingDepthSettings(s, deepest, tool, blocks == 0 || storeFlag == 1)) return;
  // Written as a negation so that a depth per pass that is no number is refused too.
  if (!(s.depthPerPass >= kLeastPassDepth)) {
    ShowMessageNumber(kMsgPassTooSmall);
    return;
  }

  // Taken after the last question, so a cancelled command leaves no snapshot, and before the first
  // change to layer or store.
  TakeUndoSnapshot(kUndoCurrentLayer | (fromStore ? kUndoStore : 0));
  uint8_t aborted = 0;
  // Only a failure of the split keeps the source as it was: an Esc that
  // closed a menu or list before (here or in the calling list) is no
  // failure of the passes.
  ErrorCode = 0;
  CutContourGroupsInPasses(source, tool, s, aborted);
  if (aborted == 0 && ErrorCode == 0) {
    if (storeFlag == 1) {
      // With storeFlag 1 the passes replace the store's contents and the layer is left alone.
      CopyVectorFile(kCuttingDepthResult, kVectorStoreName);
    } else if (!fromStore) {
      CopyVectorFile(kCuttingDepthResult, source);
      LayerRecordCounts[CurrentLayer] = CountVectorRecordsQuiet(source);
    } else {
      // Paths chosen from the store move into the current layer: the result is appended, the store
      // emptied and the layer's record count renewed.
      AppendToCurrentLayer(kCuttingDepthResult);
      ClearVectorStore();
      LayerRecordCounts[CurrentLayer] = CountVectorRecordsQuiet(GetCurrentLayerFileName());
    }
  }
  RedrawFileView("", 2);
}
