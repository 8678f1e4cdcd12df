// A whole vector file with its curve records turned into line points (see
// curves_to_lines.h).
#include "view/curves_to_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/data_slots.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/curve_records.h"
#include "model/record_walk.h"
#include "model/model_hooks.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "view/world_lines.h"

namespace {

// Records per write of the output: few large writes cost less than many small.
constexpr int32_t kCurveOutputRecords = 8 * kSlotBlockRecords;

struct TCurveConversion {
  uint8_t options = 0;
  std::vector<TVectorRecord>* memory = nullptr;  // set: the output goes here, not to a file
  int outSlot = 0;
  TRecordBuffer out;
  int32_t outFilled = 0;
  int64_t written = 0;
  bool writeFailed = false;
  TVectorRecord lastWritten = kNoCurvePoint;
  TVectorRecord pendingStart = kNoCurvePoint;
  bool startPending = false;
  TVectorRecord snapStart = kNoCurvePoint;
  bool snapValid = false;
  bool draw = true;  // a negative colour converts without drawing
  TRecordWalk walk;  // its walker's current point is the start of the next curve
};

// Within the merge tolerance in XY. Either difference alone above it decides
// without the square root (the distance is never below either).
bool WithinMergeTolerance(const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  if (std::fabs(dx) > kCurveMergeTolerance || std::fabs(dy) > kCurveMergeTolerance) return false;
  return std::hypot(dx, dy) <= kCurveMergeTolerance;
}

void FlushOutput(TCurveConversion& c) {
  if (c.memory != nullptr || c.outFilled == 0 || c.writeFailed) return;
  int32_t count = 0;
  WriteDataFileSlot(c.outSlot, c.out, c.outFilled, count);
  if (count != c.outFilled) c.writeFailed = true;
  c.written += count;
  c.outFilled = 0;
}

void PutOutput(TCurveConversion& c, const TVectorRecord& r) {
  if (c.memory != nullptr) {
    c.memory->push_back(r);
    ++c.written;
    return;
  }
  if (c.writeFailed) return;
  std::memcpy(&c.out.bytes[size_t(c.outFilled) * kVectorRecordSize], &r, kVectorRecordSize);
  if (++c.outFilled == kCurveOutputRecords) FlushOutput(c);
}

// A point through the merge rule: written and drawn, or only made current.
void AddPoint(TCurveConversion& c, const TVectorRecord& r) {
  const TVectorRecord& last = c.lastWritten;
  if (r.type == last.type && r.z == last.z && WithinMergeTolerance(r, last)) {
    c.walk.ends.walker.current = r;
    return;
  }
  PutOutput(c, r);
  const bool line = r.type == kRecLinePoint || r.type == kRec3DPoint;
  const bool start = r.type == kRecContourStart || r.type == kRecAltContourStart;
  if (c.draw && line) DrawLineToWorldPoint(r.x, r.y);
  else if (c.draw && start) MovePenToWorldPoint(r.x, r.y);
  c.lastWritten = r;
  c.walk.ends.walker.current = r;
}

// The pending contour start before a point of height z: written unless it
// lies on the pen position with that z. Either way it is settled, so that it
// cannot turn up later in the middle of its contour.
void SettleStart(TCurveConversion& c, float z) {
  if (!c.startPending) return;
  c.startPending = false;
  const TVectorRecord& s = c.pendingStart;
  if (s.z == z && WithinMergeTolerance(s, c.lastWritten)) return;
  AddPoint(c, s);
}

// --- the walk's sink ---

void SettleBeforeCurve(void* context, const TVectorRecord* end) {
  TCurveConversion& c = *static_cast<TCurveConversion*>(context);
  const float z = end != nullptr ? float(end->z) : float(c.pendingStart.z);  // packed fields: by value
  SettleStart(c, z);
}

void TakeCurvePoint(void* context, const TVectorRecord& p) { AddPoint(*static_cast<TCurveConversion*>(context), p); }

// With snapping: an arc end within kArcEndSnapDistance of the contour start
// is replaced by the start itself.
void SnapArcEnd(void* context, TVectorRecord& end) {
  const TCurveConversion& c = *static_cast<const TCurveConversion*>(context);
  if (!c.snapValid) return;
  const double d = std::hypot(double(c.snapStart.x) - end.x, double(c.snapStart.y) - end.y);
  if (d > 0.0 && d < kArcEndSnapDistance) end.x = c.snapStart.x, end.y = c.snapStart.y;
}

// x to the nearest integer, then to an existing layer (non-numbers to 0).
float WrapLayerRecordNumber(float x) {
  const double rounded = std::nearbyint(double(x));
  if (!(rounded >= 0.0)) return 0.0f;
  const int32_t n = rounded > 2.0e9 ? INT32_MAX : static_cast<int32_t>(rounded);
  return static_cast<float>(WrapLayerNumber(n));
}

// Each record the walk leaves to the conversion: all but curve records and,
// outside a job, arc centres, which the walk makes points of.
void ConvertRecord(void* context, const TVectorRecord& r) {
  TCurveConversion& c = *static_cast<TCurveConversion*>(context);
  const bool job = (c.options & kCurvesKeepJobRecords) != 0;
  switch (r.type) {
    case kRecArcCentre:  // a job's: the machine cuts it as an arc
      SettleStart(c, c.pendingStart.z);
      PutOutput(c, r);
      c.lastWritten = r;  // the arc's end point is never merged away (a whole circle ends where it began)
      break;
    case kRecMinCorner: case kRecMaxCorner: case kRecPathFactor: case kRecPathLayer: case kRecPathEnd:
    case kRecPassThrough: case kRecTool1: case kRecToolColour: case kRecToolName1: case kRecToolName2:
    case kRecTool5: case kRecTool6: case kRecToolFeed: case kRecTool8: case kRecAngles: case kRecPathLead:
      PutOutput(c, r);
      break;
    case kRecLinePoint: case kRec3DPoint:
      SettleStart(c, r.z);
      AddPoint(c, r);
      break;
    case kRecContourStart:  // current when it is the first point, else when it is settled
      c.pendingStart = r;
      c.startPending = true;
      if (c.options & kCurvesSnapArcEnds) c.snapStart = r, c.snapValid = true;
      break;
    case kRecAltContourStart: AddPoint(c, r); break;
    case kRecLayer: {
      TVectorRecord layer = r;
      if (!job) layer.x = WrapLayerRecordNumber(r.x);
      c.lastWritten = kNoCurvePoint;
      PutOutput(c, layer);
      break;
    }
    default:  // other records have no place among line points, but a job's machine reads them
      if (job) PutOutput(c, r);
      break;
  }
}

// The settings of one conversion; the pen set up when it draws. The walk
// runs on through frame records (they pass as they stand).
void StartConversion(TCurveConversion& c, int16_t colour, uint8_t options) {
  c.options = options;
  c.draw = colour >= 0;
  c.walk.rules.frameEndsWalk = false;
  c.walk.rules.startWaitsForReader = true;
  c.walk.rules.arcCentresStay = (options & kCurvesKeepJobRecords) != 0;
  c.walk.ends.walker.pointsAs3D = (options & kCurvesAs3DPoints) != 0;
  c.walk.sink = TRecordWalkSink{&c, TakeCurvePoint, ConvertRecord, SettleBeforeCurve,
                                (options & kCurvesSnapArcEnds) != 0 ? SnapArcEnd : nullptr};
  if (c.draw) {
    SetLinePenMode(kCopyMode, colour);
    MovePenToWorldPoint(0.0f, 0.0f);
  }
}

}  // namespace

bool HoldsCurveRecords(const TVectorRecord* records, int64_t count) {
  return std::any_of(records, records + std::max<int64_t>(count, 0),
                     [](const TVectorRecord& r) { return IsLineWalkRecordType(r.type); });
}

int64_t ConvertCurvesToLines(const std::string& inputFile, const std::string& outputFile, int16_t colour,
                             uint8_t options) {
  int inSlot = 0;
  OpenDataFileSlot(inputFile, 1, inSlot, 0);
  if (inSlot == 0) return 0;
  TCurveConversion c;
  OpenDataFileSlot(outputFile, 2, c.outSlot, 0);
  if (c.outSlot == 0) {
    CloseDataFileSlot(inSlot);
    return 0;
  }
  TRecordBuffer in;
  AllocRecordBuffer(1, in, 1);
  AllocRecordBuffer(2, c.out, 1);
  c.out.bytes.resize(size_t(kCurveOutputRecords) * kVectorRecordSize);
  StartConversion(c, colour, options);
  int32_t read = 0;
  do {
    read = 0;
    ReadDataFileSlot(inSlot, in, kSlotBlockRecords, read);
    for (int32_t i = 0; i < read && !c.writeFailed; ++i) {
      TVectorRecord r;
      std::memcpy(&r, &in.bytes[size_t(i) * kVectorRecordSize], kVectorRecordSize);
      WalkRecord(c.walk, r);
    }
  } while (read == kSlotBlockRecords && !c.writeFailed && ModelUiDoor.checkEscape() == 0);
  FinishRecordWalk(c.walk);
  FlushOutput(c);
  AllocRecordBuffer(1, in, 0);
  AllocRecordBuffer(2, c.out, 0);
  CloseDataFileSlot(c.outSlot);
  CloseDataFileSlot(inSlot);
  return c.written;
}

bool JobHoldsCurves(const std::string& name) {
  return VectorFileHoldsRecord(name, [](const TVectorRecord& r) { return IsCurveRecordType(r.type); });
}

bool TakeJobCurvesAsLines(const std::string& job, const std::string& scratch) {
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  QuietFileError = 0;
  const int64_t written = ConvertCurvesToLines(job, scratch, -1, kCurvesKeepJobRecords);
  if (written > 0 && ErrorCode == 0 && QuietFileError == 0) {
    ErrorCode = before;
    return true;
  }
  if (ErrorCode == 0) ErrorCode = 1011;
  DeleteFileQuiet(scratch);
  return false;
}

bool FileHoldsCurveRecords(const std::string& name) {
  return VectorFileHoldsRecord(name, [](const TVectorRecord& r) { return HoldsCurveRecords(&r, 1); });
}

std::vector<TVectorRecord> ConvertRecordsToLines(const TVectorRecord* records, int64_t count, int16_t colour,
                                                 uint8_t options, bool* stopped) {
  std::vector<TVectorRecord> out;
  TCurveConversion c;
  c.memory = &out;
  StartConversion(c, colour, options);
  out.reserve(size_t(std::max<int64_t>(count, 0)));
  if (stopped != nullptr) *stopped = false;
  for (int64_t begin = 0; begin < count; begin += kSlotBlockRecords) {
    const int64_t end = std::min<int64_t>(count, begin + kSlotBlockRecords);
    for (int64_t i = begin; i < end; ++i) WalkRecord(c.walk, records[i]);
    // Esc is asked after every whole block, as the file's conversion asks it.
    if (end - begin == kSlotBlockRecords && ModelUiDoor.checkEscape() != 0) {
      if (stopped != nullptr) *stopped = end < count;
      break;
    }
  }
  FinishRecordWalk(c.walk);
  return out;
}

bool LoadRecordsAsLines(const std::string& name, TVectorArray& array, int16_t colour, bool* curves) {
  if (curves != nullptr) *curves = false;
  if (!LoadRecordArrayWhole(name, array)) return false;
  if (!HoldsCurveRecords(array.records, array.count)) return true;
  if (curves != nullptr) *curves = true;
  const std::vector<TVectorRecord> lines = ConvertRecordsToLines(array.records, array.count, colour, 0);
  FreeRecordArray(array);
  if (lines.size() > size_t(INT32_MAX) || !AllocRecordArray(array, int32_t(lines.size()))) return false;
  std::copy(lines.begin(), lines.end(), array.records);
  return true;
}

std::vector<TVectorRecord> DrawingRecordsAsLines(const std::vector<TVectorRecord>& records) {
  // Builder curves too: left as records they would drop out of their
  // contours, which the conversion of a file makes points of as well.
  // The walk runs on through frame records, as the conversion does.
  TRecordWalkRules rules;
  rules.frameEndsWalk = false;
  rules.curvesKeep3DDepth = true;  // a curve continuing a 3D path keeps its start's depth
  return RecordsWithCurvesAsPoints(records, rules);
}

std::string DrawingWithCurvesAsLines(const std::string& source, const std::string& scratch,
                                     bool (*unsaid)(const TVectorRecord&)) {
  if (!VectorFileHoldsRecord(source, unsaid)) return source;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) return source;
  records = DrawingRecordsAsLines(records);
  if (!WriteVectorRecords(scratch, records.data(), records.size(), false)) return {};
  return scratch;
}

TPointExportRead ReadRecordsForPointExport(const std::string& name, TPointExportForm form,
                                           std::vector<TVectorRecord>& records) {
  if (!plat::FileExists(name) || !ReadVectorRecords(name, -1, records)) {
    records.clear();
    return TPointExportRead::kUnreadable;
  }
  if (!HoldsCurveRecords(records)) return TPointExportRead::kAsItStands;
  if (form == TPointExportForm::kInPlace) {
    records = DrawingRecordsAsLines(records);
    return TPointExportRead::kCurvesAsPoints;
  }
  bool stopped = false;
  records = ConvertRecordsToLines(records.data(), int64_t(records.size()), -1, 0, &stopped);
  if (!stopped) return TPointExportRead::kCurvesAsPoints;
  records.clear();
  return TPointExportRead::kStopped;
}
