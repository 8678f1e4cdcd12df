// Machine job preparation: one pass over the job vector file.
//
// Sections: element helpers; the scan of the file; the default tool of a
// job without header and its header written into the file; the start
// position.
#include "machine/machine_job.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "machine/nc_blocks.h"
#include "model/record_walk.h"
#include "model/tool_header_records.h"
#include "paths/tool_table.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kReadingToolsMessage = 554;
constexpr int16_t kNoHeaderQuestion = 841;
constexpr int16_t kNoHeaderQuestion2 = 1925;
constexpr int16_t kToolTitleMessage = 540;
constexpr int16_t kNothingToDoMessage = 42;
constexpr int16_t kTooManyElementsMessage = 4830;  // only the first 200 tool blocks run
constexpr int32_t kProgressBarAbove = 10000;       // records
constexpr int kChangerCodeHundreds = 89;           // a station of 9000 or more carries a changer code
constexpr float kEmptyLow = 10000.0f;
constexpr float kEmptyHigh = -10000.0f;

void SetElementName(TJobElement& e, const std::string& name) {
  const size_t n = std::min(name.size(), static_cast<size_t>(kToolNameMax));
  e.Name[0] = static_cast<uint8_t>(n);
  std::memcpy(e.Name + 1, name.data(), n);
}

void SetPassDepths(TJobElement& e, float depth) {
  for (int k = 0; k < 5; ++k) e.PassDepths[k] = depth;
}

// By value: the packed record fields must not be bound to references.
float Larger(float a, float b) { return a > b ? a : b; }
float Smaller(float a, float b) { return a < b ? a : b; }

double PlaneDistance(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

double SpaceDistance(const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// --- the scan -----------------------------------------------------------------------
struct TJobScan {
  TMachineJob& job;
  bool includeHeaderPoints;
  float clearanceOverride;
  bool headerSeen = false;
  bool newContour = true;
  bool cut = false;  // the 201st block began: the rest is not recorded
  TVectorRecord previous = {0, 0.0f, 0.0f, 0.0f};
  bool arcPending = false;  // a centre record (19) waits for the point that ends its arc
  TVectorRecord arcCentre = {0, 0.0f, 0.0f, 0.0f};
  double pathLength = 0.0;  // of the current element, summed in double: long paths
  float minX = kEmptyLow, minY = kEmptyLow, maxX = kEmptyHigh, maxY = kEmptyHigh;

  TJobElement& Element() {
    assert(job.ElementCount >= 0 && job.ElementCount < kJobElementMax);
    return job.Elements[static_cast<size_t>(job.ElementCount)];
  }
  TJobElementInfo& Info() {
    assert(job.ElementCount >= 0 && job.ElementCount < kJobElementMax);
    return job.ElementInfos[static_cast<size_t>(job.ElementCount)];
  }
  void WidenXY(float x, float y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  // The arc's reach beyond its ends, as the run cuts it: an arc bulges
  // past the box of its end points (the machine's area and the copies'
  // spacing are checked against this box).
  void WidenByArc(const TVectorRecord& centre, const TVectorRecord& end) {
    WidenExtentByArc(centre, previous.x, previous.y, end, IsArcCentreCounterClockwise(centre), minX, minY, maxX, maxY);
  }
  // An arc from the current point (13): x radius, y start angle, z sweep.
  void TakeArcFromCurrent(const TVectorRecord& r) {
    TArcFromPoint arc;
    if (!ReadArcFromPoint(previous.x, previous.y, r, arc) || arc.radius == 0.0 || arc.sweep == 0.0) return;
    const double radius = arc.radius, cx = arc.cx, cy = arc.cy;
    const TVectorRecord end{10, arc.endX, arc.endY, 0.0f};
    if (std::fabs(arc.sweep) >= kTwoPi) {
      WidenXY(float(cx - radius), float(cy - radius));
      WidenXY(float(cx + radius), float(cy + radius));
    } else {
      WidenByArc(TVectorRecord{19, float(cx), float(cy), arc.sweep > 0.0 ? 1.0f : 0.0f}, end);
    }
    WidenXY(end.x, end.y);
    AddLength(radius * std::fabs(arc.sweep));
    previous.x = end.x;
    previous.y = end.y;
  }
  void AddLength(double d) {
    pathLength += d;
    Element().PathLength = float(pathLength);
  }
  // The current element is complete; false when it was the last one the
  // lists hold.
  bool CloseElement() {
    SetPassDepths(Element(), Info().MaxDepth);
    pathLength = 0.0;
    job.ElementCount += 1;
    return job.ElementCount < kJobElementMax;
  }
  // One record at absolute index; false stops the scan.
  bool Take(const TVectorRecord& r, int32_t index);
};

// Records a run cuts (lines, contour starts, 3D points, arcs and centres).
bool IsJobPathRecord(uint8_t type) {
  return type == 10 || type == 11 || type == 12 || type == 13 || type == 19 || type == 27;
}

bool TJobScan::Take(const TVectorRecord& r, int32_t index) {
  if (!headerSeen && IsJobPathRecord(r.type)) job.PathAheadOfHeader = true;
  if (arcPending && (r.type == 10 || r.type == 12)) WidenByArc(arcCentre, r);
  if (EndsPendingArcCentre(r.type)) arcPending = false;
  switch (r.type) {
    case kRecArcCentre:
      arcCentre = r;
      arcPending = true;
      break;
    case kRecArc:
      TakeArcFromCurrent(r);
      break;
    case 1:
      if (headerSeen && !CloseElement()) {
        // This record opens a block beyond the lists: the run ends before it.
        job.RecordedEnd = index;
        cut = true;
        return false;
      }
      if (includeHeaderPoints) WidenXY(r.x, r.y);
      break;
    case 5:
      if (includeHeaderPoints) WidenXY(r.x, r.y);
      break;
    case 10: {
      WidenXY(r.x, r.y);
      TJobElement& e = Element();
      if (newContour) {
        newContour = false;
        AddLength(e.PlungeDepth);
        Info().ContourCount += 1;
        Info().MaxDepth = Larger(Info().MaxDepth, e.PlungeDepth);
      }
      AddLength(PlaneDistance(previous, r));
      previous = r;
      previous.z = 0.0f;
      break;
    }
    case 11:
    case kRecAltContourStart:  // moves like 11: no cut to it, a plunge after it
      WidenXY(r.x, r.y);
      previous = r;
      previous.z = 0.0f;
      newContour = true;
      break;
    case 12: {
      if (newContour) {
        Info().ContourCount += 1;
        newContour = false;
      }
      TJobElement& e = Element();
      AddLength(SpaceDistance(previous, r));
      previous = r;
      WidenXY(r.x, r.y);
      Info().MaxDepth = Larger(Info().MaxDepth, r.z);
      const float level = r.z + e.Clearance;
      job.ExtentMin.z = Smaller(job.ExtentMin.z, level);
      job.ExtentMax.z = Larger(job.ExtentMax.z, level);
      break;
    }
    case kRecTool1:
      Element().ShankRadius = r.x;
      Element().TipRadius = r.y;
      Element().Angle = r.z;
      Info().FirstRecord = index;
      break;
    case kRecToolColour:
      Element().BallRadius = r.x;
      Element().ColourNumber = GetRecordColorIndex(r);
      break;
    case kRecToolName1:
      SetElementName(Element(), GetNameRecordPiece(r));
      break;
    case kRecToolName2:
      SetElementName(Element(), JobElementName(Element()) + GetNameRecordPiece(r));
      break;
    case kRecTool6:
      Element().FeedZ = r.z;
      break;
    case kRecToolFeed: {
      TJobElement& e = Element();
      e.FeedXY = r.x;
      e.PlungeDepth = r.y;
      e.Clearance = clearanceOverride > 0.0f ? clearanceOverride : r.z;
      job.ExtentMax.z = Larger(job.ExtentMax.z, e.PlungeDepth + e.Clearance);
      break;
    }
    case kRecTool8: {
      TJobElement& e = Element();
      e.SpindleSpeed = r.x;
      e.ToolLife = r.y;
      const int32_t n = ChangeStationOfValue(r.z);
      e.ToolNumber = static_cast<int16_t>(n % 100);
      if (n >= 100 && n / 100 > kChangerCodeHundreds) job.ChangerCodeCount += 1;
      if (!headerSeen) job.FirstToolEnd = index + 1;
      headerSeen = true;
      break;
    }
    default:
      break;
  }
  return true;
}

// Reads the whole file (or up to its 201st block) into the job.
void ScanJobFile(TJobScan& scan) {
  TMachineJob& job = scan.job;
  int slot = 0;
  OpenDataFileSlot(job.JobFileName, 1, slot, 0);
  if (slot == 0) return;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  ShowInputPrompt(GetMessageText(kReadingToolsMessage, -39));
  const int32_t total = DataFileSlotSize(slot);
  const bool bar = total > kProgressBarAbove;
  if (bar) StartProgressBar(total);
  int32_t before = 0;
  int32_t got = 0;
  do {
    got = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
    got = std::clamp<int32_t>(got, 0, kSlotBlockRecords);
    for (int32_t i = 0; i < got; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * kVectorRecordSize, kVectorRecordSize);
      if (!scan.Take(r, before + i)) break;
    }
    before += got;
    if (bar) AdvanceProgressBar(before);
  } while (got == kSlotBlockRecords && !scan.cut);
  CloseDataFileSlot(slot);
  AllocRecordBuffer(1, buffer, 0);
}

void InitElementLists(TMachineJob& job) {
  TToolRecord tool;
  std::memset(&tool, 0, sizeof tool);
  SetToolRecordDefaults(tool, 0);
  TJobElement first;
  ToolToJobElement(tool, first);
  job.Elements.assign(kJobElementMax, first);
  job.ElementInfos.assign(kJobElementMax, TJobElementInfo{0, 0, 0.0f});
}

// The default tool of a job without header.
void SetDefaultJobTool(TJobElement& e) {
  SetElementName(e, "Export Grafik");
  e.PlungeDepth = 1.0f;
  e.Clearance = 1.0f;
  e.TipRadius = 0.1f;
  e.Angle = 10.0f;
  e.BallRadius = 0.0f;
  e.ShankRadius = 2.0f;
  e.FeedXY = 1.0f;
  e.FeedZ = 0.8f;
  e.SpindleSpeed = 10000.0f;
  e.ToolLife = 0.0f;
  e.ToolNumber = 1;
  e.ColourNumber = MapLayerToColorIndex(0);
}

void PrepareJob(TMachineJob& job, bool includeHeaderPoints, float clearanceOverride, bool offerDefaultTool);

// A job without header: offers the default tool; when it is confirmed, its
// header goes into the file and the job is measured again from the file, so
// that depths and path lengths are those of the confirmed tool.
enum class TDefaultToolOutcome { kDeclined, kMeasuredAgain, kKept };
TDefaultToolOutcome OfferDefaultTool(TMachineJob& job, bool includeHeaderPoints, float clearanceOverride) {
  uint8_t answer = 0;
  AskYesNoTwoLines(GetMessageText(kNoHeaderQuestion, -39), GetMessageText(kNoHeaderQuestion2, -39), answer);
  if (answer != 1) return TDefaultToolOutcome::kDeclined;
  TJobElement& first = job.Elements[0];
  SetDefaultJobTool(first);
  job.ElementCount = 1;
  std::vector<TToolRecord> tools(kToolCount);
  static_assert(kToolCount == kJobElementMax);
  for (size_t i = 0; i < tools.size(); ++i) JobElementToTool(job.Elements[i], tools[i]);
  int16_t index = 0;
  const bool confirmed =
      ShowToolListDialog(GetMessageText(kToolTitleMessage, -39), tools.data(), index, 0, GetToolEditorGroup());
  if (!confirmed || !AreToolValuesComplete(tools[0])) return TDefaultToolOutcome::kKept;
  const TJobElement before = first;
  ToolToJobElement(tools[0], first);
  first.PassFlags = before.PassFlags;
  first.PathLength = before.PathLength;
  SetPassDepths(first, first.PlungeDepth);
  job.ExtentMax.z = Larger(job.ExtentMax.z, first.PlungeDepth + first.Clearance);
  const TErrorCode errorBefore = ErrorCode;
  ErrorCode = 0;
  InsertToolHeaderIntoJob(job);
  const bool written = ErrorCode == 0;
  if (errorBefore != 0) ErrorCode = errorBefore;
  // A job whose header could not be written stays not ready: the file is
  // as it was, without a tool.
  if (!written) return TDefaultToolOutcome::kKept;
  job.JobState = kJobReady;
  PrepareJob(job, includeHeaderPoints, clearanceOverride, false);
  return TDefaultToolOutcome::kMeasuredAgain;
}

void PrepareJob(TMachineJob& job, bool includeHeaderPoints, float clearanceOverride, bool offerDefaultTool) {
  job.FirstToolEnd = kJobEndOfFile;
  job.PathAheadOfHeader = false;
  InitElementLists(job);
  job.RecordedEnd = kJobEndOfFile;
  ResetRunStartPosition(job);
  job.CopyIndex = 0;
  job.ElementCount = 0;
  job.ChangerCodeCount = 0;
  job.JobState = kJobReady;
  job.ExtentMin = {1, kEmptyLow, kEmptyLow, 0.0f};
  job.ExtentMax = {5, kEmptyHigh, kEmptyHigh, kEmptyHigh};

  TJobScan scan{job, includeHeaderPoints, clearanceOverride};
  ScanJobFile(scan);
  if (scan.headerSeen && !scan.cut) scan.CloseElement();
  // Path records ahead of the first tool header are cut with the first tool.
  if (!scan.headerSeen) job.PathAheadOfHeader = false;
  if (job.PathAheadOfHeader) job.StartRecord = job.SavedStartRecord = 0;
  job.ExtentMin.x = scan.minX;
  job.ExtentMin.y = scan.minY;
  job.ExtentMax.x = scan.maxX;
  job.ExtentMax.y = scan.maxY;
  if (scan.cut) {
    // The run stops before the first block that has no element.
    job.EndRecord = std::min(job.EndRecord, job.RecordedEnd);
    ShowTitledMessage(GetMessageText(kTooManyElementsMessage, -39));
  }

  if (scan.minX >= scan.maxX && scan.minY >= scan.maxY) job.JobState = kJobEmptyExtents;
  if (!scan.headerSeen) job.JobState = kJobNoHeader;
  if (job.JobState == kJobNoHeader && offerDefaultTool &&
      OfferDefaultTool(job, includeHeaderPoints, clearanceOverride) != TDefaultToolOutcome::kKept)
    return;
  if (job.JobState == kJobEmptyExtents) ShowMessageNumber(kNothingToDoMessage);
  WaitForMouseRelease();
  DrawPanelBackground();
}

}  // namespace

// --- elements --------------------------------------------------------------------------
void JobElementToTool(const TJobElement& element, TToolRecord& tool) { std::memcpy(&tool, &element, sizeof tool); }

void ToolToJobElement(const TToolRecord& tool, TJobElement& element) { std::memcpy(&element, &tool, sizeof element); }

std::string JobElementName(const TJobElement& element) {
  const size_t n = std::min<size_t>(element.Name[0], kToolNameMax);
  return std::string(reinterpret_cast<const char*>(element.Name + 1), n);
}

// --- preparation -------------------------------------------------------------------------
void PrepareMachineJob(TMachineJob& job, bool includeHeaderPoints, float clearanceOverride) {
  PrepareJob(job, includeHeaderPoints, clearanceOverride, true);
}

void FreeMachineJob(TMachineJob& job) {
  job.Elements.clear();
  job.Elements.shrink_to_fit();
  job.ElementInfos.clear();
  job.ElementInfos.shrink_to_fit();
  job.ElementCount = 0;
  job.ChangerCodeCount = 0;
}

void InsertToolHeaderIntoJob(TMachineJob& job) {
  if (job.Elements.empty()) return;
  const std::string backup = MakeBackupName(job.JobFileName);
  RenameFileReplacing(job.JobFileName, backup);
  if (ErrorCode != 0) return;
  int source = 0, target = 0;
  OpenDataFileSlot(backup, 1, source, 0);
  if (source != 0) OpenDataFileSlot(job.JobFileName, 2, target, 2);
  bool ok = source != 0 && target != 0;
  TRecordBuffer buffer;
  AllocRecordBuffer(2, buffer, 1);
  TToolRecord tool;
  JobElementToTool(job.Elements[0], tool);
  TToolPathHeader header;
  BuildToolHeaderBlock(0, tool, header, 0.0f);
  // The writes go through the buffer: 12 header records, the file, the end record.
  auto writeRecords = [&](const TVectorRecord* records, int32_t n) {
    std::memcpy(buffer.bytes.data(), records, size_t(n) * kVectorRecordSize);
    int32_t done = 0;
    WriteDataFileSlot(target, buffer, n, done);
    ok = ok && done == n && ErrorCode == 0;
  };
  if (ok) writeRecords(header.records, 12);
  int32_t got = 0;
  while (ok) {
    got = 0;
    ReadDataFileSlot(source, buffer, kSlotBlockRecords, got);
    if (ErrorCode != 0 || got < 0 || got > kSlotBlockRecords) {
      ok = false;
      break;
    }
    if (got > 0) {
      int32_t done = 0;
      WriteDataFileSlot(target, buffer, got, done);
      ok = done == got && ErrorCode == 0;
    }
    if (got < kSlotBlockRecords) break;
  }
  if (ok) writeRecords(&header.records[12], 1);
  if (target != 0) CloseDataFileSlot(target);
  if (source != 0) CloseDataFileSlot(source);
  AllocRecordBuffer(2, buffer, 0);
  if (ok && ErrorCode == 0) {
    DeleteFileIfExists(backup);
    return;
  }
  // Keep the user's job: the backup goes back in place of the half-written file.
  const TErrorCode failure = ErrorCode != 0 ? ErrorCode : 1011;
  ErrorCode = 0;
  RenameFileReplacing(backup, job.JobFileName);
  ErrorCode = failure;
}

// --- start position ----------------------------------------------------------------------
void ResetRunStartPosition(TMachineJob& job) {
  job.StartElement = 1;
  job.StartPass = 1;
  job.StartContour = 1;
  job.StartRecord = job.PathAheadOfHeader ? 0 : FindFirstPathRecord(job);
  job.EndRecord = job.RecordedEnd;
  job.StartColumn = 1;
  job.StartRow = 1;
  job.SavedStartElement = 1;
  job.SavedStartPass = 1;
  job.SavedStartContour = 1;
  job.SavedStartColumn = 1;
  job.SavedStartRow = 1;
  job.SavedStartRecord = JobCopyStartRecord(job);
}

int32_t JobCopyStartRecord(const TMachineJob& job) { return job.PathAheadOfHeader ? 0 : kJobDefaultStartRecord; }

int32_t FindFirstPathRecord(const TMachineJob& job) {
  int slot = 0;
  OpenDataFileSlot(job.JobFileName, 1, slot, 0);
  if (slot == 0) return kJobDefaultStartRecord;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t got = 0;
  ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
  got = std::clamp<int32_t>(got, 0, kSlotBlockRecords);
  int32_t found = kJobDefaultStartRecord;
  for (int32_t i = 0; i < got; ++i) {
    if (buffer.bytes[size_t(i) * kVectorRecordSize] == kRecTool8) {
      found = i + 1;
      break;
    }
  }
  CloseDataFileSlot(slot);
  AllocRecordBuffer(1, buffer, 0);
  return found;
}
