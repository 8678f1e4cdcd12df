// Path export as a ".LG1" vector file.
#include "paths/path_export.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "platform/full_disk.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"

namespace {

// The drawing file's copy of the job while it is prepared.
constexpr const char* kLg1WorkFile = "Lg1Work.TMP";
constexpr int16_t kMsgOptionsTitle = 3303;
constexpr int16_t kMsgLiftOption = 3301;
constexpr int16_t kMsgLiftHeight = 3302;
constexpr int16_t kMsgDropLayersTitle = 2026;
constexpr int16_t kMsgDropLayers = 2025;
constexpr int16_t kMsgDiskTooSmall1 = 717;
constexpr int16_t kMsgDiskTooSmall2 = 718;
constexpr int16_t kMsgNextDisk = 719;
constexpr int16_t kMsgContinue = 15;
constexpr int16_t kDropLayersBlock = 21;
// Offset within the 560 bytes of block 21; AskDropLayerRecords reads and writes the whole block so
// that the bytes around this one keep their values.
constexpr size_t kDropLayersByte = 283;
// In bytes, thus 100 kByte; a further disk must have more than this free before copying goes on.
constexpr int64_t kLeastFreeOnNextDisk = 102400;
// Only the step of the progress bar: 12000 records give 12000 / 5000 + 1 = 3 steps. The size of a
// piece on a disk depends on the free space, not on this.
constexpr size_t kCopyBlockRecords = 5000;
constexpr float kLiftHeightMax = 100.0f;

// Goes by the drive letter alone, in either case; a name without a drive counts as not removable.
bool IsRemovableTarget(const std::string& target) {
  if (target.size() < 2 || target[1] != ':') return false;
  // The cast is needed because toupper is undefined for negative char values, which letters
  // outside ASCII can have.
  const char d = char(std::toupper(static_cast<unsigned char>(target[0])));
  return d == 'A' || d == 'B';
}

// Counts from 1 for "A:", so "C:" gives 3; 0 stands for a name without a drive letter.
uint8_t DriveNumber(const std::string& target) {
  if (target.size() < 2 || target[1] != ':') return 0;
  return uint8_t(std::toupper(static_cast<unsigned char>(target[0])) - 'A' + 1);
}

// One piece of the target as a whole file.
bool SavePiece(const std::string& target, const std::vector<TVectorRecord>& records, size_t from, size_t to) {
  TWholeFileSave s;
  if (!BeginWholeFileSave(s, target, WholeFileTempName(target))) return false;
  // An empty range skips the write and counts as written, which gives an empty file instead of a
  // failure.
  const bool written =
      to <= from || PutWholeFileBytes(s, records.data() + from, uint32_t((to - from) * kVectorRecordSize));
  // Finishing is called after a failed write too, and is told of it through the flag.
  if (FinishWholeFileSave(s, written)) return true;
  ShowWholeFileSaveFailure(s);
  return false;
}

// Arcs, circles and curves as the points they are drawn along: a plain
// vector file is read by other programs and by our own plain-file loader
// as starts and line points, which would drop or misread curve records.
bool WriteCurvesAsPoints(const std::string& name) {
  std::vector<TVectorRecord> records;
  switch (ReadRecordsForPointExport(name, TPointExportForm::kInPlace, records)) {
    case TPointExportRead::kAsItStands: return true;
    // The file is rewritten only when curves were turned into points; otherwise it is left
    // untouched.
    case TPointExportRead::kCurvesAsPoints: return ReplaceVectorFileWhole(name, records);
    default: return false;
  }
}

}  // namespace

bool AskExportOptions() {
  TPathExportOptions o{};
  GetParamBlock(kExportOptionsBlock, &o, sizeof o);
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageLine(kMsgLiftOption);
  fields[0].kind = 'B';
  fields[0].width = 5;
  fields[0].lowerLimit = 0;
  fields[0].upperLimit = 1;
  // A stored byte other than 1 is shown as off, so the field starts within its limits.
  fields[0].value = o.lift == 1 ? 1.0f : 0.0f;
  fields[1].caption = GetMessageLine(kMsgLiftHeight);
  fields[1].kind = 'S';
  fields[1].width = 8;
  fields[1].decimals = 3;
  fields[1].lowerLimit = 0;
  fields[1].upperLimit = kLiftHeightMax;
  const float height = o.liftHeight;  // by value: the block is packed
  // A stored height outside the limits of the field is pulled in before the form shows it: 250
  // becomes 100.
  fields[1].value = std::clamp(height, 0.0f, kLiftHeightMax);
  // The form answers 3 when it is cancelled; the block then keeps its old values.
  if (RunInputForm(GetMessageLine(kMsgOptionsTitle), fields, 2) == 3) return false;
  o.lift = fields[0].value == 1.0f ? 1 : 0;
  o.liftHeight = fields[1].value;
  PutParamBlock(kExportOptionsBlock, &o, sizeof o);
  return true;
}

bool AskDropLayerRecords() {
  uint8_t block[560] = {};
  // Stops the build if the size in the table of blocks changes, since byte 283 is addressed by its
  // offset in this buffer.
  static_assert(sizeof block == kParamBlockSizes[kDropLayersBlock]);
  GetParamBlock(kDropLayersBlock, block, sizeof block);
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageLine(kMsgDropLayers);
  fields[0].kind = 'B';
  fields[0].width = 5;
  fields[0].upperLimit = 1;
  fields[0].value = block[kDropLayersByte] == 1 ? 1.0f : 0.0f;
  // Esc counts as no, and is stored as no.
  const bool yes = RunInputForm(GetMessageLine(kMsgDropLayersTitle), fields, 1) != 3 && fields[0].value == 1.0f;
  block[kDropLayersByte] = yes ? 1 : 0;
  PutParamBlock(kDropLayersBlock, block, sizeof block);
  return yes;
}

bool DropLayerChangeRecords(const std::string& name) {
  // A no is not a failure: the file stays as it is and the export goes on.
  if (!AskDropLayerRecords()) return true;
  std::vector<TVectorRecord> in, out;
  if (!ReadVectorRecords(name, -1, in)) return false;
  for (const TVectorRecord& r : in)
    if (r.type != kRecLayer) out.push_back(r);
  return ReplaceVectorFileWhole(name, out);
}

// Works in two passes: the first finds the lowest z of the 3D points and whether there are tool
// records, the second writes the new records. Curves are not handled here and would be copied as
// they are, so they have to be points already.
bool ConvertPathsTo3D(const std::string& name, uint8_t lift, float liftHeight) {
  std::vector<TVectorRecord> in;
  if (!ReadVectorRecords(name, -1, in)) return false;
  bool any3D = false, anyTool = false;
  float lowest = 0.0f;
  bool haveLowest = false;
  for (const TVectorRecord& r : in) {
    if (r.type == kRec3DPoint) {
      any3D = true;
      const float z = r.z;  // by value: the records are packed
      lowest = haveLowest ? std::min(lowest, z) : z;
      haveLowest = true;
    }
    if (r.type >= kRecTool1 && r.type <= kRecTool8) anyTool = true;
  }
  if (!any3D && !anyTool) return DropLayerChangeRecords(name);
  // Tool records but no 3D point: there is no lowest depth to set the lifts from, so the file is
  // kept unchanged.
  if (!any3D) return true;
  // The z of the lift records; with a lowest depth of 0.5 and a lift height of 2 it is -1.5.
  const float L = lowest - liftHeight;
  std::vector<TVectorRecord> out;
  out.reserve(in.size() * 2);
  // Negative means that no plunge depth is known yet; line points are copied as 2D points until a
  // feed record sets one.
  float depth = -1.0f;
  bool firstContour = true;
  // Points into "in", which must therefore not change during the loop; the result is gathered in
  // "out".
  const TVectorRecord* previous = nullptr;
  for (const TVectorRecord& r : in) {
    switch (r.type) {
      case kRecLinePoint:
        if (depth >= 0.0f) {
          // The first line point after a start also gets the start point at depth. With depth 2, a
          // start at (0,0) and a line to (10,0) give 3D points (0,0,2) and (10,0,2), so the path
          // goes down before it moves sideways.
          if (previous != nullptr && previous->type == kRecContourStart)
            out.push_back(TVectorRecord{kRec3DPoint, previous->x, previous->y, depth});
          out.push_back(TVectorRecord{kRec3DPoint, r.x, r.y, depth});
        } else {
          out.push_back(r);
        }
        break;
      case kRecContourStart:
        if (lift == 1) {
          // Lifts at the end of the last contour before crossing to the next start. With L = -1.5,
          // an end at (10,0) and a start at (20,5) give (10,0,-1.5) and (20,5,-1.5). The first
          // contour has no end to lift from.
          if (!firstContour && previous != nullptr)
            out.push_back(TVectorRecord{kRecArc, previous->x, previous->y, L});
          out.push_back(TVectorRecord{kRecArc, r.x, r.y, L});
        } else {
          out.push_back(r);
        }
        firstContour = false;
        break;
      case kRecAltContourStart:
        out.push_back(lift == 1 ? TVectorRecord{kRecArc, r.x, r.y, L} : TVectorRecord{kRecContourStart, r.x, r.y, 0});
        break;
      case kRecToolFeed:
        // A feed record counts only directly after a kRecTool6 record: its y becomes the depth of
        // the line points that follow. In other places it is left out.
        if (previous != nullptr && previous->type == kRecTool6) {
          depth = r.y;
          out.push_back(r);
        }
        break;
      case kRecLayer:
      case 158: break;
      default: out.push_back(r); break;
    }
    // This is the last record read, even if it was not written, so the tests on "previous" follow
    // the order of the source.
    previous = &r;
  }
  return ReplaceVectorFileWhole(name, out);
}

bool SetExportHeaderValues(const std::string& name, bool clearFeed) {
  std::vector<TVectorRecord> r;
  if (!ReadVectorRecords(name, -1, r)) return false;
  // Index of the last corner record that opens a block; SIZE_MAX until there is one, and a path
  // end before that is ignored.
  size_t head = SIZE_MAX;
  for (size_t i = 0; i < r.size(); ++i) {
    switch (r[i].type) {
      case kRecMinCorner:
        r[i].x = LayoutArea.minCorner.x;
        r[i].y = LayoutArea.minCorner.y;
        head = i;
        break;
      case kRecMaxCorner:
        r[i].x = LayoutArea.maxCorner.x;
        r[i].y = LayoutArea.maxCorner.y;
        break;
      case kRecPathEnd:
        // Counts both ends: a block from index 12 to index 21 holds 21 - 12 + 1 = 10 records.
        if (head != SIZE_MAX) SetRecordZInt(r[head], int32_t(i - head + 1));
        break;
      case kRecTool6:
        r[i].x = 0;
        r[i].y = 0;
        if (clearFeed) r[i].z = 0;
        break;
      default: break;
    }
  }
  return ReplaceVectorFileWhole(name, r);
}

bool CopyFileAcrossDisks(const std::string& source, const std::string& target) {
  std::vector<TVectorRecord> r;
  if (!ReadVectorRecords(source, -1, r)) return false;
  // A target on another drive is written in one piece, without the question about disk space.
  if (!IsRemovableTarget(target)) return SavePiece(target, r, 0, r.size());
  const int64_t bytes = int64_t(r.size()) * kVectorRecordSize;
  const uint8_t drive = DriveNumber(target);
  if (GetDiskFreeClamped(drive) < bytes) {
    const std::string size = std::to_string(bytes / 1024) + " kByte";
    uint8_t answer = 0;
    AskYesNoTwoLines(GetMessageLine(kMsgDiskTooSmall1) + " " + size, GetMessageLine(kMsgDiskTooSmall2), answer);
    // Anything but a yes stops here, before a piece has been written.
    if (answer != 1) return false;
  }
  size_t at = 0;
  StartProgressBar(int32_t(std::min<size_t>(r.size() / kCopyBlockRecords + 1, INT32_MAX)));
  while (at < r.size()) {
    // A negative answer is taken as 0; converted to size_t it would turn into a huge number of
    // records.
    const int64_t free = std::max<int64_t>(GetDiskFreeClamped(drive), 0);
    // Rounds down to whole records, so a record is not divided between two disks.
    const size_t fits = size_t(free / kVectorRecordSize);
    const size_t end = std::min(r.size(), at + std::max<size_t>(fits, 0));
    // Each piece is saved under the same target name, on the disk then in the drive. If not one
    // record fits, nothing is written and the next disk is asked for.
    if (end > at && !SavePiece(target, r, at, end)) return false;
    at = end;
    UpdateProgressBar(int32_t(at / kCopyBlockRecords));
    if (at >= r.size()) break;
    // The disk is full: the rest goes on the next one, asked until a disk
    // with room is in the drive or the user stops.
    for (;;) {
      uint8_t answer = 0;
      AskYesNoTwoLines(GetMessageLine(kMsgNextDisk), GetMessageLine(kMsgContinue), answer);
      if (answer != 1) return false;
      if (GetDiskFreeClamped(drive) > kLeastFreeOnNextDisk) break;
    }
  }
  return true;
}

void ExportPathsAsVectorFile(const std::string& source) {
  if (CountVectorRecordsQuiet(source) < 2) return;
  const std::string target = ChooseFileInKeptFolder(kExportFolderParamBlock, ".LG1", 0, 1);
  if (target.empty()) return;
  TPathExportOptions o{};
  GetParamBlock(kExportOptionsBlock, &o, sizeof o);
  // A work step that could not write leaves the chosen file as it was; a
  // full disk is said naming it (once: the error code is then cleared).
  const uint64_t fullDiskWrites = plat::gFullDiskWrites;
  if (o.ask == 1) {
    if (!AskExportOptions()) return;
    // Read again because the form stores its answers in the block and not in this copy.
    GetParamBlock(kExportOptionsBlock, &o, sizeof o);
  }
  // The drawing file is prepared in a copy: the job itself keeps its feeds
  // and tools for the exports that follow in the same menu.
  bool prepared = CopyVectorFile(source, kLg1WorkFile);
  // Has to come before the 3D step, which knows starts, line points and 3D points but not curves.
  if (prepared) prepared = WriteCurvesAsPoints(kLg1WorkFile);
  if (prepared && o.ask == 1) prepared = ConvertPathsTo3D(kLg1WorkFile, o.lift, o.liftHeight);
  // Comes after the 3D step, which adds and drops records; counts taken before it would no longer
  // match.
  if (prepared) prepared = SetExportHeaderValues(kLg1WorkFile, true);
  if (prepared) CopyFileAcrossDisks(kLg1WorkFile, target);
  else if (plat::gFullDiskWrites != fullDiskWrites) ShowDiskFullForSave(target);
  // The work copy goes whether the export succeeded or not; a cancelled options form returns
  // before it is made.
  DeleteFileIfExists(kLg1WorkFile);
}
