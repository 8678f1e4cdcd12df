// Baublys ".DIG" files: the export and the import.
#include "exchange/dig_file.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "exchange/import_records.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/geometry_tolerances.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kDigImportFolderBlock = 50;
constexpr int16_t kDigExportFolderBlock = 11;
constexpr int16_t kMsgDigWriteFailed = 8;
constexpr int kDigDrawMode = 13;
constexpr char kDigPointLetter = 'G';
constexpr char kDigEndLetter = '#';
// About half a megabyte per write and read: each call has its own cost in
// the file system, which at small blocks outweighs the records.
constexpr size_t kDigWriteRecords = 8 * 2184;
constexpr uint16_t kDigReadRecords = 8 * 2184;
constexpr size_t kDigProgressRecords = 40000;
constexpr double kDigUnitsPerMm = 100.0;

// x * 100 rounded to the nearest (a half to the even neighbour); false when
// the value is no number or does not fit 32 bits.
bool DigUnits(float mm, int32_t& units) {
  const double scaled = double(mm) * kDigUnitsPerMm;
  // Below 2^51 the sum with 1.5 * 2^52 keeps no fraction bits: it rounds
  // as nearbyint does, halves to even, without the library call.
  constexpr double kShift = 6755399441055744.0;
  const double v = std::fabs(scaled) < 2251799813685248.0 ? (scaled + kShift) - kShift : std::nearbyint(scaled);
  if (!std::isfinite(v) || v < double(std::numeric_limits<int32_t>::min()) ||
      v > double(std::numeric_limits<int32_t>::max()))
    return false;
  units = int32_t(v);
  return true;
}

// TestPointsCoincide's test (XY distance below the tolerance) without its
// square root: the writer asks it of every point.
bool DigPointsCoincide(const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  if (!(std::fabs(dx) < kCoincideTolerance) || !(std::fabs(dy) < kCoincideTolerance)) return false;
  return dx * dx + dy * dy < kCoincideTolerance * kCoincideTolerance;
}

}  // namespace

bool MakeDigRecord(const TVectorRecord& in, TDigWriting& state, TDigRecord& out) {
  if (!IsContourPointType(in.type)) return false;
  if (DigPointsCoincide(in, state.previous)) return false;
  int32_t x = 0, y = 0;
  if (!DigUnits(in.x, x) || !DigUnits(in.y, y)) return false;  // a damaged point is never written
  std::memset(&out, 0, sizeof out);
  out.letter = kDigPointLetter;
  out.x = x;
  out.y = y;
  out.start = in.type == kRecContourStart ? 1 : 0;
  if (in.type == kRec3DPoint) state.threeD = true;
  state.previous = in;
  return true;
}

bool ReadDigRecord(const TDigRecord& in, TVectorRecord& out) {
  if (in.letter != 'G' && in.letter != 'g') return false;
  out = {in.start != 0 ? kRecContourStart : kRecLinePoint, float(double(in.x) / kDigUnitsPerMm),
         float(double(in.y) / kDigUnitsPerMm), 0};
  return true;
}

namespace {

bool WriteDigPoints(const std::string& target, const std::vector<TVectorRecord>& records) {
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, target)) return false;
  StartProgressBar(int32_t(std::min<size_t>(records.size(), INT32_MAX)));
  // The records are made where they wait: a record built apart and copied
  // in would be read back before its bytes were all stored.
  std::vector<TDigRecord> waiting(kDigWriteRecords + 1);
  size_t used = 0;
  TDigWriting state;
  bool failed = false;
  auto flush = [&] {
    if (used > 0 && !failed) failed = !PutWholeFileBytes(save, waiting.data(), uint32_t(used * sizeof(TDigRecord)));
    used = 0;
  };
  for (size_t i = 0; i < records.size() && !failed; ++i) {
    if (used >= kDigWriteRecords) flush();
    if (MakeDigRecord(records[i], state, waiting[used])) ++used;
    if ((i + 1) % kDigProgressRecords == 0 || i + 1 == records.size()) AdvanceProgressBar(int32_t(i + 1));
  }
  TDigRecord& end = waiting[used++];
  std::memset(&end, 0, sizeof end);
  end.letter = kDigEndLetter;
  flush();
  const bool saved = FinishWholeFileSave(save, !failed);
  if (!saved) ShowWholeFileSaveFailure(save);
  if (state.threeD && saved) {
    ShowTitledMessage(GetMessageText(kMsgDigThreeD, -39));
  }
  return saved;
}

}  // namespace

bool WriteDigFile(const std::string& target, const std::string& vectorFile) {
  std::vector<TVectorRecord> records;
  switch (ReadRecordsForPointExport(vectorFile, TPointExportForm::kConverted, records)) {
    case TPointExportRead::kUnreadable: ShowMessageNumber(kMsgDigWriteFailed); return false;
    case TPointExportRead::kStopped: return false;
    default: return WriteDigPoints(target, records);
  }
}

void ExportDigFile(const std::string& vectorFile) {
  if (!ExportSourceHoldsRecords(vectorFile, 2)) return;
  const int32_t count = CountFileRecords(vectorFile);
  const std::string target = ChooseFileInKeptFolder(kDigExportFolderBlock, ".DIG", 0, 1);
  if (target.empty()) return;
  const int64_t free = plat::DiskFreeBytesAt(target);
  if (free >= 0 && free < int64_t(kDigRecordBytes) * count) {
    ShowDiskFullForSave(target);  // the old file stays
    return;
  }
  WriteDigFile(target, vectorFile);
}

void ReadDigFile(const std::string& source, const std::string& target) {
  TFileRec in;
  if (!OpenExistingFileChecked(in, source, kDigRecordBytes, 0)) return;
  EraseMouseCursor();
  TImportRecords out;
  if (OpenImportTarget(out, target)) {
    SetDrawColorAndMode(kDigDrawMode, GetCurrentLayerColour());
    std::vector<TDigRecord> block(kDigReadRecords);
    std::vector<TVectorRecord> made(kDigReadRecords);
    StartProgressBar(GetFileSizeChecked(in));
    int32_t done = 0;
    // A block at a time: converted, drawn, then kept.
    out.draw = false;
    for (;;) {
      const uint16_t got = ReadBlockChecked(in, block.data(), kDigReadRecords);
      done += got;
      AdvanceProgressBar(done);
      size_t count = 0;
      for (uint16_t i = 0; i < got; ++i) count += ReadDigRecord(block[i], made[count]) ? 1 : 0;
      DrawVectorRecordRun(made.data(), count);
      AddImportRecords(out, made.data(), count);
      if (got < kDigReadRecords || out.failed) break;
    }
    CloseImportTarget(out);
  }
  CloseFileChecked(in);
  if (out.failed) ShowMessageNumber(kMsgDigWriteFailed);
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void ImportDigFile(const std::string& target) {
  const std::string source = ChooseFileInKeptFolder(kDigImportFolderBlock, ".DIG", 0, 0);
  if (source.empty()) return;
  ReadDigFile(source, target);
}
