// The NC writer's pre-passes on a scratch copy of the job: the quarter turn
// of dialect 46 (shown through the writer's preview as it is written) and
// the centre records of the rotary axis.
#include "machine/nc_job_prepasses.h"

#include <algorithm>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "machine/nc_preview.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "view/view_transform.h"

namespace {

constexpr uint16_t kPrepassBlockRecords = 5000;

bool IsPrepassPointRecord(uint8_t type) { return type == 10 || type == 11 || type == 12 || type == 27; }
bool IsPrepassStartRecord(uint8_t type) { return type == 11 || type == 27; }

}  // namespace

namespace {

// Reads up to want records of the turn's source; false, with the failure
// reported (1011, its cause and the file), when the read failed or brought
// fewer records than the file held when it was opened.
bool ReadTurnBlock(TFileRec& source, std::vector<TVectorRecord>& buffer, uint16_t want, int32_t left, uint16_t& got) {
  got = ReadBlockChecked(source, buffer.data(), want);
  if (ErrorCode != 0) return false;
  if (got < std::min<int32_t>(want, left)) {
    FailShortRead(source);
    return false;
  }
  return true;
}

// The extent records (1: minimum, 5: maximum) among the first 13 records.
bool FindTurnExtent(const std::vector<TVectorRecord>& buffer, uint16_t got, TExtentsPair& turned) {
  bool haveMin = false;
  bool haveMax = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (uint16_t i = 0; i < got && !haveMax; ++i) {
    if (buffer[i].type == 1) {
      minX = buffer[i].x;
      minY = buffer[i].y;
      haveMin = true;
    } else if (buffer[i].type == 5) {
      maxX = buffer[i].x;
      maxY = buffer[i].y;
      haveMax = true;
    }
  }
  turned = TExtentsPair{{1, -maxY, minX}, {5, -minY, maxX}};
  return haveMin && haveMax;
}

void TurnBlock(std::vector<TVectorRecord>& buffer, uint16_t got) {
  for (uint16_t i = 0; i < got; ++i) {
    TVectorRecord& r = buffer[i];
    if (IsPrepassPointRecord(r.type)) {
      const float x = r.x;
      r.x = -r.y;
      r.y = x;
      if (IsPrepassStartRecord(r.type)) NcPreview.MoveTo(r.x, r.y);
      else NcPreview.LineTo(r.x, r.y);
    } else if (r.type == 19) {
      // The centre turns with the arc's points, or the arc changes its radius.
      const float x = r.x;
      r.x = -r.y;
      r.y = x;
    } else if (r.type == 151) {
      NcPreview.TurnedJobPen(GetRecordColorIndex(r));
    }
  }
}

// The turn with ErrorCode clear at its start: it stops at the first failure.
void TurnJobFile(TFileRec& source, TFileRec& target) {
  const int32_t total = GetFileSizeChecked(source);
  if (ErrorCode != 0) return;
  std::vector<TVectorRecord> buffer(kPrepassBlockRecords);
  uint16_t got = 0;
  if (!ReadTurnBlock(source, buffer, 13, total, got)) return;
  TExtentsPair turned{};
  const bool fitted = FindTurnExtent(buffer, got, turned);
  ResetFileChecked(source, kVectorRecordSize, 0);  // back to the start
  if (ErrorCode != 0) return;
  NcPreview.TurnedJobBegins(fitted, turned);
  int32_t done = 0;
  do {
    if (!ReadTurnBlock(source, buffer, kPrepassBlockRecords, total - done, got)) return;
    done += got;
    TurnBlock(buffer, got);
    if (got > 0 && WriteBlockChecked(target, buffer.data(), got) < got) {
      if (ErrorCode == 0) FailShortWrite(target);
      return;
    }
  } while (got == kPrepassBlockRecords);
}

}  // namespace

bool RotateJobForDialect46(const std::string& sourceName, const std::string& targetName) {
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TFileRec source;
  if (!OpenExistingFileChecked(source, sourceName, kVectorRecordSize, 0)) return false;
  TFileRec target;
  AssignFileChecked(target, targetName);
  RewriteFileChecked(target, kVectorRecordSize);
  if (ErrorCode != 0) {
    CloseFileChecked(source);
    return false;
  }
  TurnJobFile(source, target);
  const TErrorCode failure = ErrorCode;
  CloseFileChecked(source);
  CloseFileChecked(target);
  if (failure != 0) ErrorCode = failure;  // the first failure is the one told
  if (ErrorCode != 0) return false;
  ErrorCode = before;
  return true;
}

void AddContourCentreRecords(const std::string& fileName, float rotaryScale) {
  TVectorArray job;
  LoadVectorFileToBuffer(fileName, job);
  if (job.records == nullptr) return;  // the file stays as it was
  TFileRec file;
  AssignFileChecked(file, fileName);
  RewriteFileChecked(file, kVectorRecordSize);
  if (ErrorCode != 0) {
    FreeVectorBuffer(job);
    return;
  }
  // Every block is tried, each failure reported by the checked layer.
  TRecordFileWriter out;
  StartRecordFileWriter(out, file, kVectorRecordSize, kPrepassBlockRecords, WriteBlockCheckedCall, false);
  auto put = [&out](const TVectorRecord& r) { PutRecord(out, &r); };
  // Writes the group a..b (b exclusive) framed by its centre records. An
  // empty group or a lone contour start writes nothing.
  auto closeGroup = [&](int32_t a, int32_t b) {
    if (a >= b || (b - a == 1 && IsPrepassStartRecord(job.records[a].type))) return;
    float minX = 100000.0f, maxX = -100000.0f, minY = 100000.0f, maxY = -100000.0f;
    for (int32_t i = a; i < b; ++i) {
      const TVectorRecord& r = job.records[i];
      if (!IsPrepassPointRecord(r.type)) continue;
      const float x = r.x;
      const float y = r.y;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    const float centreY = (minY + maxY) / 2.0f;
    put(TVectorRecord{132, centreY * rotaryScale, centreY, 0.0f});
    put(TVectorRecord{134, (minX + maxX) / 2.0f, centreY, 0.0f});
    PutRecords(out, job.records + a, b - a);
    put(TVectorRecord{130, 0.0f, 0.0f, 0.0f});
  };
  int32_t groupStart = 0;
  for (int32_t i = 0; i < job.count; ++i) {
    const uint8_t type = job.records[i].type;
    if (IsPrepassStartRecord(type)) {
      closeGroup(groupStart, i);
      groupStart = i;
    } else if (type != 10 && type != 12) {
      // Any other record ends the group and is copied once; the next group
      // begins behind it.
      closeGroup(groupStart, i);
      PutRecord(out, &job.records[i]);
      groupStart = i + 1;
    }
  }
  closeGroup(groupStart, job.count);
  FlushRecordFileWriter(out);
  CloseFileChecked(file);
  FreeVectorBuffer(job);
}
