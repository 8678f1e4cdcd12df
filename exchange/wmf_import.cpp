// The WMF import (see wmf_import.h).
#include "exchange/wmf_import.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/import_report.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kWmfInputFolderBlock = 50;
constexpr int kWmfDialogKind = 0;  // the caller's own extension
constexpr int16_t kMsgWmfOpenFailed = 2042;
constexpr int kWmfDrawCopyMode = 13;
constexpr int64_t kWmfEscapeEvery = 256;  // records between two looks at Esc

// Built from single bytes, low byte first, so p may stand at an odd address and the machine's byte
// order does not matter: 34 12 gives 0x1234.
uint16_t WmfWord(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t WmfSigned(const uint8_t* p) { return int16_t(WmfWord(p)); }
uint32_t WmfLong(const uint8_t* p) { return uint32_t(WmfWord(p)) | (uint32_t(WmfWord(p + 2)) << 16); }

// n points from p (checked by the caller) as one contour.
void PutWmfContour(const uint8_t* p, size_t n, std::vector<TVectorRecord>& out) {
  for (size_t i = 0; i < n; ++i, p += 4) {
    TVectorRecord r;
    ZeroVectorRecord(r);
    r.type = i == 0 ? kRecContourStart : kRecLinePoint;
    r.x = float(WmfSigned(p) * kWmfMmPerUnit);
    r.y = float(WmfSigned(p + 2) * kWmfMmPerUnit);
    out.push_back(r);
  }
}

// A polygon or polyline's parameters; false when the count does not fit.
bool ReadWmfPoly(const uint8_t* p, size_t bytes, std::vector<TVectorRecord>& out) {
  if (bytes < 2) return false;
  const int16_t n = WmfSigned(p);
  // The count is checked before anything is put, so a refused record leaves out unchanged. Three
  // points need 2 + 3 * 4 = 14 bytes; with 13, (13 - 2) / 4 is 2 and the record is refused.
  if (n < 1 || size_t(n) > (bytes - 2) / 4) return false;
  PutWmfContour(p + 2, size_t(n), out);
  return true;
}

// The data are a count m, then m point counts, then the points of all polygons in a row. The first
// pass only adds up and checks the counts, the second puts the contours, so a bad count never
// leaves half a record in out.
bool ReadWmfPolyPolygon(const uint8_t* p, size_t bytes, std::vector<TVectorRecord>& out) {
  if (bytes < 2) return false;
  const int16_t m = WmfSigned(p);
  if (m < 1 || size_t(m) > (bytes - 2) / 2) return false;
  size_t points = 0;
  for (int16_t i = 0; i < m; ++i) {
    const int16_t n = WmfSigned(p + 2 + 2 * size_t(i));
    if (n < 0) return false;
    points += size_t(n);
  }
  // With m = 2 and counts 3 and 4 the points begin at byte 6 and take 28 bytes, so the parameters
  // need at least 34. The check of m above keeps bytes - first from going below 0.
  const size_t first = 2 + 2 * size_t(m);
  if (points > (bytes - first) / 4) return false;
  const uint8_t* at = p + first;
  for (int16_t i = 0; i < m; ++i) {
    const size_t n = size_t(WmfSigned(p + 2 + 2 * size_t(i)));
    PutWmfContour(at, n, out);  // a polygon of 0 points puts nothing
    at += 4 * n;
  }
  return true;
}

}  // namespace

// Walks from record head to record head, a head being a 32-bit size in words and a 16-bit
// function. Polygons, polylines and polypolygons become contours; other functions are stepped over
// and count as read. What was collected before a stop stays in out.
TWmfReadResult ReadWmfBytes(const uint8_t* data, size_t size, std::vector<TVectorRecord>& out, TWmfProgress progress,
                            void* context) {
  TWmfReadResult result;
  size_t at = 0;
  if (size >= 4 && WmfLong(data) == kWmfPlaceableKey) {
    result.placeable = true;
    at = kWmfPlaceableHeaderBytes;
  }
  if (size < at + 4) {
    result.stop = kWmfStopNoHeader;
    return result;
  }
  const size_t headerWords = WmfWord(data + at + 2);
  // The header gives its own length in words, so 9 moves on by 18 bytes; the minimum of 4 covers
  // the two words already read.
  at += std::max<size_t>(4, 2 * headerWords);
  for (;;) {
    // A header length can carry at past the end; without the minimum the unsigned subtraction
    // would wrap and the check would pass.
    if (size - std::min(at, size) < 2 * kWmfRecordHeadWords) {
      result.stop = kWmfStopFileEnd;
      return result;
    }
    const uint8_t* head = data + at;
    const uint64_t words = WmfLong(head);
    const uint16_t function = WmfWord(head + 4);
    if (progress != nullptr && !progress(context, at)) {
      result.stop = kWmfStopAsked;
      return result;
    }
    // Tested before the size, so an end record closes the file properly whatever its size field
    // says.
    if (function == kWmfEnd) {
      result.stop = kWmfStopEndRecord;
      return result;
    }
    // The size includes the head itself. A smaller one would land inside the same record, and 0
    // would repeat it forever.
    if (words < kWmfRecordHeadWords) {
      result.stop = kWmfStopBadSize;  // the reading could not move on
      return result;
    }
    // Doubled in 64 bits, since a size of 0x80000000 words would wrap to 0 in 32 bits.
    const uint64_t bytes = 2 * words;
    if (bytes > size - at) {
      result.stop = kWmfStopFileEnd;  // the record reaches past the file
      return result;
    }
    ++result.records;
    const uint8_t* parameters = head + 2 * kWmfRecordHeadWords;
    const size_t parameterBytes = size_t(bytes) - 2 * kWmfRecordHeadWords;
    bool read = true;
    if (function == kWmfPolygon || function == kWmfPolyline || function == kWmfPolyPolygon) {
      if (parameterBytes > kWmfParameterBytesMax) read = false;
      else if (function == kWmfPolyPolygon) read = ReadWmfPolyPolygon(parameters, parameterBytes, out);
      else read = ReadWmfPoly(parameters, parameterBytes, out);
    }
    // Records are numbered from 1, and only the first skipped one is remembered. Reading goes on
    // behind it, since its size is known even when its parameters do not fit.
    if (!read && result.firstSkipped < 0) result.firstSkipped = result.records;
    if (!read) ++result.skipped;
    at += size_t(bytes);
  }
}

namespace {

struct TWmfProgressState {
  int64_t records = 0;
  bool stopped = false;
};

bool WmfProgressStep(void* context, size_t position) {
  TWmfProgressState& s = *static_cast<TWmfProgressState*>(context);
  UpdateProgressBar(int32_t(std::min<size_t>(position, size_t(std::numeric_limits<int32_t>::max()))));
  // Esc is looked at on call 256, 512 and so on; once stopped is set, the step keeps returning
  // false.
  if (++s.records % kWmfEscapeEvery == 0 && CheckEscapeAbort() == 1) s.stopped = true;
  return !s.stopped;
}

}  // namespace

void ReadWmfFile(const std::string& metafile, const std::string& target) {
  const int64_t size = GetFileByteSize(metafile);
  std::vector<uint8_t> bytes;
  // The reading call takes the length as int32_t, so a larger file is refused here, before memory
  // is asked for.
  const bool readable = FileExistsPlain(metafile) && size <= std::numeric_limits<int32_t>::max();
  if (readable) bytes.resize(size_t(size));
  const TErrorCode before = ErrorCode;
  // An empty file counts as readable and skips the read; ReadWmfBytes then stops for want of a
  // header, and the report says so.
  if (!readable || (size > 0 && !ReadFileBytes(metafile, bytes.data(), int32_t(size)))) {
    ErrorCode = before;
    ShowTitledMessage(GetMessageLine(kMsgWmfOpenFailed));
    return;
  }
  StartProgressBar(int32_t(size));
  TWmfProgressState state;
  std::vector<TVectorRecord> records;
  const TWmfReadResult result = ReadWmfBytes(bytes.data(), bytes.size(), records, WmfProgressStep, &state);
  ResetProgressBar();
  // A cut or damaged metafile keeps what came before, and says so.
  TImportReport report = StartImportReport(metafile);
  report.kept = result.records - result.skipped;
  report.badValueAt = result.firstSkipped;
  if (result.stop == kWmfStopFileEnd || result.stop == kWmfStopBadSize || result.stop == kWmfStopNoHeader)
    report.endedAfter = result.records;
  // After Esc there is no report, but the contours read so far are still appended and drawn below.
  if (result.stop != kWmfStopAsked) ShowImportReport(report);
  if (!records.empty()) {
    TVectorArray array;
    // The array points into the vector's own memory, so records must stay alive and unchanged
    // until the append is done.
    array.records = records.data();
    array.count = int32_t(std::min<size_t>(records.size(), size_t(std::numeric_limits<int32_t>::max())));
    array.capacity = array.count;
    AppendVectorBufferToFile(target, array);
    SetDrawColorAndMode(kWmfDrawCopyMode, GetCurrentLayerColour());
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
  }
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void RunWmfImport(const std::string& target) {
  const std::string name = ChooseFileInKeptFolder(kWmfInputFolderBlock, ".WMF", kWmfDialogKind, 0);
  if (name.empty()) return;
  ReadWmfFile(name, target);
}
