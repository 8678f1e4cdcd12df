#include "view/z_top_shift.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/curve_records.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "view/extents.h"

namespace {

constexpr uint32_t kShiftBlock = 5000;
constexpr uint32_t kShiftOutBlock = 1000;

// The plunge depth of tool n of the tool table; 0 for a number outside it.
float ToolPlungeDepth(int32_t n) {
  TToolRecord tools[200] = {};
  static_assert(sizeof tools == 28000);
  GetParamBlock(15, tools, sizeof tools);
  return n >= 0 && n < 200 ? tools[n].plungeDepth : 0.0f;
}

}  // namespace

void OfferZTopShift(const std::string& fileName, int32_t toolNumber) {
  TVectorExtentsPair e;
  GetVectorFileExtent3D(fileName, true, e);
  const float top = e.maxCorner.z;
  if (std::fabs(top) > 0.01f) AskZTopShift(fileName, toolNumber, top);
}

void AskZTopShift(const std::string& fileName, int32_t toolNumber, float top) {
  char number[32];
  snprintf(number, sizeof number, "%8.3f", double(top));
  const std::string text = GetMessageText(kMsgLowerTopQuestion, -39) + "\r\n" + number + "mm\r\n" +
                           GetMessageText(kMsgLowerTopAction, -39);
  if (AskYesNo(text) != 0) ShiftFileZTop(fileName, toolNumber, top);
}

void ShiftFileZTop(const std::string& fileName, int32_t toolNumber, float top) {
  float depth = ToolPlungeDepth(toolNumber);
  bool afterStart = true;
  TVectorRecord start{kRecContourStart, 0, 0, 0};
  const std::string backup = MakeBackupName(fileName);
  // A file that cannot be moved aside stays as it is: neither a stale backup
  // is read nor the file emptied. The checked wrappers have fetched their I/O
  // results, so the files' states tell what opened.
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  RenameFileReplacing(fileName, backup);
  if (ErrorCode != 0) return;
  TFileRec in, out;
  AssignFileChecked(in, backup);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (!IsOpen(in)) return;  // the backup keeps the contents, ErrorCode the failure
  AssignFileChecked(out, fileName);
  RewriteFileChecked(out, kVectorRecordSize);
  if (!IsOpen(out)) {
    CloseFileChecked(in);
    return;
  }
  StartProgressBar(GetFileSizeChecked(in));
  TRecordFileWriter w;
  StartRecordFileWriter(w, out, kVectorRecordSize, kShiftOutBlock, WriteBlockCheckedCall);
  std::vector<TVectorRecord> block(kShiftBlock);
  int32_t done = 0;
  // The plunge at a contour's start: a 3D copy of the start at the depth,
  // before the first line or curve that leaves it (an arc leaves from
  // the point before it, so the plunge goes before the arc).
  auto plungeAtStart = [&] {
    if (!afterStart) return;
    TVectorRecord copy = start;
    copy.type = kRec3DPoint;
    copy.z = depth - top;
    PutRecord(w, &copy);
    afterStart = false;
  };
  for (;;) {
    const uint16_t got = ReadBlockChecked(in, block.data(), kShiftBlock);
    for (uint16_t i = 0; i < got; ++i) {
      TVectorRecord r = block[i];
      if (IsLineWalkRecordType(r.type)) plungeAtStart();
      switch (r.type) {
        case kRecLinePoint:
          plungeAtStart();
          r.type = kRec3DPoint;
          r.z = depth - top;
          break;
        case kRecContourStart:
          if (r.z > 0.0f) r.z = 0.0f;
          start = r;
          afterStart = true;
          break;
        case kRec3DPoint:
          r.z = r.z - top;
          afterStart = false;
          break;
        case kRecToolFeed:
          depth = r.y;
          r.y = r.y - top;
          break;
        default:
          break;
      }
      PutRecord(w, &r);
    }
    done += got;
    ShowProgressStep(done);
    if (got < kShiftBlock) break;  // the end, or a failed read (ErrorCode)
  }
  FlushRecordFileWriter(w);
  CloseFileChecked(out);
  CloseFileChecked(in);
  // The backup goes only when the new file holds everything: no read, write
  // or close failed on the way.
  if (ErrorCode != 0 || w.failed) return;
  DeleteFileIfExists(backup);
  ErrorCode = before;
}
