// One copy of a machine job: the job file read record by record from the
// run's start record, path records turned into moves with a small contour
// state, depth passes that rewind to the element's first path record, tool
// life replacements in the middle of a contour and the progress window.
//
// Sections: the job file; records (moves, arcs, the record handler, depth
// passes, the element's start); the copy's run.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/checked_files.h"
#include "frame/math_constants.h"
#include "machine/machine_driver.h"
#include "machine/machine_run.h"
#include "machine/nc_blocks.h"
#include "machine/run_tool_change.h"
#include "machine/serial_port.h"
#include "model/arcs_to_points.h"
#include "model/geometry_tolerances.h"
#include "model/tool_header_records.h"

namespace {

constexpr int32_t kJobReadBlock = 1024;  // records per read of the job file

// --- the job file ------------------------------------------------------------------------------

void CloseJobFile(TJobRecordReader& r) {
  if (r.open) CloseFileChecked(r.file);
  r.open = false;
}

// Goes to record index; beyond the end of the file is the end.
void SeekJobFile(TJobRecordReader& r, int32_t index) {
  if (!r.open) return;
  if (index >= r.bufferStart && index < r.bufferStart + r.filled) {
    r.next = index - r.bufferStart;
    return;
  }
  const int32_t size = GetFileSizeChecked(r.file);
  index = std::clamp(index, 0, std::max(size, 0));
  plat::Seek(r.file, index);
  r.bufferStart = index;
  r.filled = 0;
  r.next = 0;
  r.ended = false;
}

bool OpenJobFile(TJobRecordReader& r, const std::string& name, int32_t index) {
  const TErrorCode before = ErrorCode;
  const bool ok = OpenExistingFileChecked(r.file, name, sizeof(TVectorRecord), 0);
  if (ok) ErrorCode = before;
  r.open = ok;
  r.failed = !ok;
  r.buffer.resize(kJobReadBlock);
  r.bufferStart = 0;
  r.filled = 0;
  r.next = 0;
  r.ended = false;
  SeekJobFile(r, index);
  return ok;
}

// Fills the buffer when it is used up; true while a record waits.
bool JobRecordWaits(TJobRecordReader& r) {
  if (r.next < r.filled) return true;
  if (r.ended || !r.open || r.failed) return false;
  r.bufferStart += r.filled;
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  r.filled = ReadBlockChecked(r.file, r.buffer.data(), uint16_t(kJobReadBlock));
  if (ErrorCode != 0 && ErrorCode != -1) {
    r.failed = true;
    r.filled = 0;
  } else {
    ErrorCode = before;
  }
  r.next = 0;
  r.ended = r.filled < kJobReadBlock;
  return r.filled > 0;
}

// --- records -----------------------------------------------------------------------------------

void NewContour(TRunCopy& copy) {
  if (copy.run->realOutput) NoteNewContour(*copy.run->machine);
}

// The first cut of a new contour was made.
void CountContour(TRunState& run) {
  ++run.contourCounter;
  run.progress.ContourNumber = int16_t(std::clamp(run.contourCounter, int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

void Rapid(TRunCopy& copy, float x, float y, float z) { MoveRunTo(copy, true, false, x, y, z); }
void Cut(TRunCopy& copy, float x, float y, float z) { MoveRunTo(copy, false, false, x, y, z); }
void ToMachineZero(TRunCopy& copy, float x, float y) { MoveRunTo(copy, true, true, x, y, copy.run->lastZ); }

// From machine Z 0 above (x, y) down to the surface, ready to plunge.
void ApproachFromMachineZero(TRunCopy& copy, float x, float y) {
  TRunState& run = *copy.run;
  NewContour(copy);
  ToMachineZero(copy, x, y);
  Rapid(copy, x, y, run.travelZ);
  Rapid(copy, x, y, run.surfaceZ);
  UsePlungeFeed(run);
}

void LineTo(TRunCopy& copy, float x, float y) {
  TRunState& run = *copy.run;
  const float lx = run.lastX, ly = run.lastY;
  switch (copy.contourState) {
    case kLifted:
      NewContour(copy);
      Rapid(copy, lx, ly, run.surfaceZ);
      UsePlungeFeed(run);
      Cut(copy, lx, ly, run.cutZ);
      CountContour(run);
      UseCuttingFeed(run);
      Cut(copy, x, y, run.cutZ);
      copy.contourState = kCutting2D;
      break;
    case kCutting2D:
      UseCuttingFeed(run);
      Cut(copy, x, y, run.cutZ);
      break;
    case kCutting3D:
      UseCuttingFeed(run);
      Cut(copy, lx, ly, run.cutZ);
      Cut(copy, x, y, run.cutZ);
      break;
    default:
      ApproachFromMachineZero(copy, x, y);
      Cut(copy, x, y, run.cutZ);
      CountContour(run);
      copy.contourState = kCutting2D;
      break;
  }
}

void ContourStart(TRunCopy& copy, float x, float y) {
  TRunState& run = *copy.run;
  switch (copy.contourState) {
    case kLifted:
      break;
    case kCutting2D:
    case kCutting3D:
      UseRapidFeeds(run);
      Rapid(copy, run.lastX, run.lastY, run.travelZ);
      break;
    default:
      ToMachineZero(copy, x, y);
      break;
  }
  Rapid(copy, x, y, run.travelZ);
  copy.contourState = kLifted;
}

void PointTo(TRunCopy& copy, float x, float y, float z) {
  TRunState& run = *copy.run;
  const bool byLevel = copy.levelFlag && copy.depthRatio < 1.0f;
  const float passDepth = byLevel ? std::min(z, copy.currentDepth) : z * copy.depthRatio;
  switch (copy.contourState) {
    case kLifted: {
      NewContour(copy);
      float depth = 0;
      if (byLevel && z >= copy.currentDepth) {
        float ex = 0, ey = 0;
        IntersectSegmentWithLevel(run.lastX, run.lastY, run.surfaceZ, x, y, z + run.surfaceZ,
                                  copy.currentDepth + run.surfaceZ, ex, ey);
        Rapid(copy, ex, ey, run.travelZ);
        Rapid(copy, ex, ey, run.surfaceZ);
        if (ex != x || ey != y) {
          UseCuttingFeed(run);
        } else {
          UsePlungeFeed(run);
        }
        depth = copy.currentDepth;
      } else {
        const float lx = run.lastX, ly = run.lastY;
        Rapid(copy, lx, ly, run.travelZ);
        Rapid(copy, lx, ly, run.surfaceZ);
        if (x != lx || y != ly) {
          UseCuttingFeed(run);
        } else {
          UsePlungeFeed(run);
        }
        depth = byLevel ? z : z * copy.depthRatio;
      }
      Cut(copy, x, y, run.surfaceZ + depth);
      CountContour(run);
      break;
    }
    case kCutting2D:
    case kCutting3D:
      UseCuttingFeed(run);
      Cut(copy, x, y, run.surfaceZ + passDepth);
      break;
    default:
      ApproachFromMachineZero(copy, x, y);
      Cut(copy, x, y, run.surfaceZ + passDepth);
      CountContour(run);
      break;
  }
  copy.contourState = kCutting3D;
}

// A used-up tool life: the replacement tool, and back down where the cut
// stopped.
void ChangeToReplacementTool(TRunCopy& copy) {
  TRunState& run = *copy.run;
  run.toolChangeDue = false;
  run.progress.LengthDone = 0.0f;
  run.toolNumber = int16_t(std::clamp(int32_t(run.toolNumber) + run.machine->replacementToolStep,
                                      int32_t(INT16_MIN), int32_t(INT16_MAX)));
  if (copy.contourState == kLifted) {
    PrepareToolForElement(copy);
    return;
  }
  const uint8_t state = copy.contourState;
  const float x = run.lastX, y = run.lastY, z = run.lastZ;
  UseRapidFeeds(run);
  Rapid(copy, x, y, run.travelZ);
  PrepareToolForElement(copy);
  Rapid(copy, x, y, run.surfaceZ);
  UsePlungeFeed(run);
  Cut(copy, x, y, z);
  UseCuttingFeed(run);
  copy.contourState = state;
}

const TJobElement& CurrentElement(const TRunState& run) { return run.job->Elements[size_t(run.elementIndex - 1)]; }

const TJobElementInfo& CurrentInfo(const TRunState& run) {
  return run.job->ElementInfos[size_t(run.elementIndex - 1)];
}

// Leaves a copy that failed: the machine is lifted, parked and stopped
// (unless the serial line broke), the file closed.
void EndFailedCopy(TRunCopy& copy) {
  ShutDownAfterFailure(copy);
  CloseJobFile(copy.file);
}

// The work-area check of a copy; false (MachineStatus set) when the placed
// job leaves the work area.
bool JobFitsWorkArea(TRunCopy& copy, const TClampPosition& p) {
  const TMachineRecord& m = *copy.run->machine;
  const TMachineJob& job = *copy.run->job;
  if (m.workAreaCheck != 'J') return true;
  uint16_t failed = 0;
  if (job.ExtentMin.x + p.x + copy.copyOffsetX < 0.0f) failed = 4 + 256 * 1;
  if (job.ExtentMin.y + p.y + copy.copyOffsetY < 0.0f) failed = 4 + 256 * 2;
  if (job.ExtentMin.z + p.z < 0.0f) failed = 4 + 256 * 3;
  if (job.ExtentMax.x + p.x + copy.copyOffsetX > m.workAreaX) failed = 4 + 256 * 4;
  if (job.ExtentMax.y + p.y + copy.copyOffsetY > m.workAreaY) failed = 4 + 256 * 5;
  if (job.ExtentMax.z + p.z > m.workAreaZ) failed = 4 + 256 * 6;
  if (failed != 0) MachineStatus = failed;
  return failed == 0;
}

}  // namespace

void IntersectSegmentWithLevel(float x0, float y0, float z0, float x1, float y1, float z1, float level, float& x,
                               float& y) {
  if (z1 == z0) {
    x = x1;
    y = y1;
    return;
  }
  const double t = (double(level) - z0) / (double(z1) - z0);
  if (y1 != y0) {
    const double yy = y0 + t * (double(y1) - y0);
    y = float(yy);
    x = float(x0 + (double(x1) - x0) * (yy - y0) / (double(y1) - y0));
  } else {
    x = float(x0 + t * (double(x1) - x0));
    y = y0;
  }
}

namespace {

// How far the chords of an arc the run cuts as points may lie inside it, mm.
constexpr double kRunArcChordHeight = 0.005;

// The points of an arc from the last point (run.lastX, lastY): about the
// centre of a type-19 record to (x, y), counter-clockwise when its z is not
// 0 as the NC writer reads it, the whole circle when the end is the start;
// or, for a type-13 record, of its radius from its start angle by its sweep
// (radians). Chords stay within kRunArcChordHeight of the arc; the end
// point last; count 0 when the arc has no length.
void SampleRunArc(const TRunState& run, const TVectorRecord& arc, float x, float y, TVectorRecord* points,
                  uint16_t& count) {
  const double x0 = run.lastX, y0 = run.lastY;
  double radius = 0, a0 = 0, sweep = 0;
  if (arc.type == kRecArc) {
    radius = std::fabs(double(arc.x));
    a0 = arc.y;
    sweep = arc.z;
  } else {
    const double cx = arc.x, cy = arc.y;
    radius = std::hypot(x0 - cx, y0 - cy);
    a0 = std::atan2(y0 - cy, x0 - cx);
    sweep = std::atan2(double(y) - cy, double(x) - cx) - a0;
    const bool ccw = IsArcCentreCounterClockwise(arc);
    if (ccw && sweep <= 0.0) sweep += 2.0 * kPi;
    if (!ccw && sweep >= 0.0) sweep -= 2.0 * kPi;
  }
  int32_t n = 0;
  ApproximateArcToChordPoints(points, n, x0, y0, 0.0f, radius, a0, sweep, kRunArcChordHeight);
  assert(n >= 0 && n <= kMaxSampledPoints);
  count = uint16_t(n);
  // A centre record's arc ends where its point record says.
  if (count > 0 && arc.type == kRecArcCentre) points[count - 1].x = x, points[count - 1].y = y;
}

// A line or 3D point that ends an arc (a centre record before it): the arc
// is cut as its points.
void ArcTo(TRunCopy& copy, const TVectorRecord& arc, const TVectorRecord& end) {
  TVectorRecord points[kMaxSampledPoints];
  uint16_t count = 0;
  SampleRunArc(*copy.run, arc, end.x, end.y, points, count);
  for (uint16_t i = 0; i < count && MachineStatus == 0; ++i) {
    if (end.type == kRec3DPoint) PointTo(copy, points[i].x, points[i].y, end.z);
    else LineTo(copy, points[i].x, points[i].y);
  }
  if (count == 0) {
    if (end.type == kRec3DPoint) PointTo(copy, end.x, end.y, end.z);
    else LineTo(copy, end.x, end.y);
  }
}

}  // namespace

void HandleRunRecord(TRunCopy& copy, const TVectorRecord& r) {
  TRunState& run = *copy.run;
  if (copy.passRewound) {
    copy.passRewound = false;
    // A path that begins with a point, not a contour start: the next pass
    // lifts where the last one ended and goes down at that first point,
    // not straight back to it through the work.
    const bool point = r.type == kRecLinePoint || r.type == kRec3DPoint;
    if (point && (copy.contourState == kCutting2D || copy.contourState == kCutting3D)) ContourStart(copy, r.x, r.y);
  }
  if (copy.arcPending && (r.type == kRecLinePoint || r.type == kRec3DPoint)) {
    copy.arcPending = false;
    ArcTo(copy, copy.arcCentre, r);
    return;
  }
  if (EndsPendingArcCentre(r.type)) copy.arcPending = false;
  switch (r.type) {
    case 10:
      LineTo(copy, r.x, r.y);
      break;
    case kRecArcCentre:
      copy.arcPending = true;
      copy.arcCentre = r;
      break;
    case kRecArc: {
      // An arc from the current point: its points, the last its end.
      TVectorRecord points[kMaxSampledPoints];
      uint16_t count = 0;
      SampleRunArc(run, r, 0.0f, 0.0f, points, count);
      for (uint16_t i = 0; i < count && MachineStatus == 0; ++i) LineTo(copy, points[i].x, points[i].y);
      break;
    }
    case 11:
    case 27:  // a contour start like 11: lifted and approached, never dragged
      ContourStart(copy, r.x, r.y);
      break;
    case 12:
      PointTo(copy, r.x, r.y, r.z);
      break;
    case 133:
      if (run.realOutput) SwitchOutput(*run.machine, r.x, r.y);
      break;
    case kRecTool6: {
      // A Z feed inside the path (a hole's first plunge slowed and the
      // tool's Z feed after it) governs the plunges that follow, within the
      // machine's upper feed limit; 0 or less is none: the plunge feed stays.
      const float feed = r.z, most = run.machine->maxFeed;  // copies: the records are packed
      if (feed > 0.0f && std::isfinite(feed)) run.feedZ = std::min(feed, most) / 0.06f;
      break;
    }
    case kRecToolFeed: {
      // A feed inside the path (a lead's slower exit and the full feed
      // after it) keeps to the machine's upper feed limit like the
      // element's; a feed of 0 or less is none: the cutting feed stays.
      const float feed = r.x, most = run.machine->maxFeed;  // copies: the records are packed
      if (feed > 0.0f && std::isfinite(feed)) run.feedXY = std::min(feed, most) / 0.06f;
      break;
    }
    case kRecTool8:
      // The first tool header after path records ahead of it: those records
      // are the first element's, cut with this tool; it goes on.
      if (run.recordIndex == run.job->FirstToolEnd) break;
      run.feedMode = kFeedModeNone;
      if (!AdvanceDepthPass(copy)) {
        ++run.elementIndex;
        BeginRunElement(copy);
      }
      run.forceDisplay = true;
      break;
    default:
      break;
  }
}

bool AdvanceDepthPass(TRunCopy& copy) {
  if (MachineStatus != 0) return false;
  TRunState& run = *copy.run;
  const TJobElement& e = CurrentElement(run);
  const double maxDepth = CurrentInfo(run).MaxDepth;
  double d = copy.currentDepth;
  copy.levelFlag = false;
  bool result = false;
  // A pass depth within 0.001 mm of the depth reached is no new pass.
  for (int k = 1; k <= 5; ++k) {
    const double depth = e.PassDepths[k - 1];
    if (std::nearbyint(depth * 1000.0) / 1000.0 - 0.001 > d) {
      run.passIndex = int16_t(k);
      copy.levelFlag = ((e.PassFlags >> (k - 1)) & 1) != 0;
      d = depth;
      result = true;
      break;
    }
  }
  if (!result && std::nearbyint(maxDepth * 1000.0) / 1000.0 - 0.001 > d) {
    d = maxDepth;
    result = true;
  }
  d = std::min(d, maxDepth);
  if (d > copy.currentDepth) {
    copy.currentDepth = float(d);
  } else {
    result = false;
  }
  if (maxDepth > 0.0) {
    copy.depthRatio = float(copy.currentDepth / maxDepth);
  } else {
    copy.depthRatio = 1.0f;
    result = false;
  }
  if (result) {
    run.recordIndex = copy.elementStartRecord;
    SeekJobFile(copy.file, run.recordIndex);
    copy.passRewound = true;
    run.contourCounter = 0;
    // The next element's header may have changed the feed on the way.
    SetRunFeeds(run, e.FeedXY, e.FeedZ);
  }
  SetRunLevels(run, copy.depthRatio);
  return result;
}

void BeginRunElement(TRunCopy& copy) {
  TRunState& run = *copy.run;
  TMachineRecord& m = *run.machine;
  if (copy.queryPosition) {
    if (run.realOutput) {
      TVectorRecord position{10, m.lastPositionX, m.lastPositionY, 0.0f};
      ReadMachinePosition(position, m);
      MoveMachineDirect(run, true, position.x, position.y, 0.0f);
    }
    copy.queryPosition = false;
  } else {
    ToMachineZero(copy, run.lastX, run.lastY);
  }
  copy.contourState = kAtMachineZero;
  if (run.job->ElementCount < 1 || run.job->Elements.size() < size_t(run.job->ElementCount) ||
      run.job->ElementInfos.size() < size_t(run.job->ElementCount)) {
    MachineStatus = 2;
    return;
  }
  run.elementIndex = std::clamp(run.elementIndex, int16_t(1), run.job->ElementCount);
  const TJobElement& e = CurrentElement(run);
  const TJobElementInfo& info = CurrentInfo(run);
  run.traceColour = e.ColourNumber;
  run.trace.cuttingColour = e.ColourNumber;
  run.toolName = JobElementName(e).substr(0, 21);
  run.spindleSpeed = e.SpindleSpeed;
  run.plungeDepth = e.PlungeDepth;
  run.clearance = e.Clearance;
  run.toolNumber = e.ToolNumber;
  run.progress.ToolLife = e.ToolLife > 1.0f ? e.ToolLife : kUnlimitedToolLife;
  run.progress.ElementLength = e.PathLength;
  run.progress.ContourCount = int16_t(std::clamp(info.ContourCount, int32_t(INT16_MIN), int32_t(INT16_MAX)));
  run.progress.LargestDepth = info.MaxDepth;
  run.contourCounter = 0;
  SetRunFeeds(run, e.FeedXY, e.FeedZ);
  PrepareToolForElement(copy);
  if (MachineStatus != 0) return;
  if (run.resumePass < 2) {
    copy.currentDepth = 0.0f;
  } else {
    // Resuming at pass k starts from the depth of pass k - 1.
    const int before = std::clamp(int(run.passIndex) - 1, 0, 5);
    copy.currentDepth = before == 0 ? 0.0f : e.PassDepths[before - 1];
    run.resumePass = 1;
  }
  copy.elementStartRecord = run.recordIndex;
  AdvanceDepthPass(copy);
  run.progress.ContourNumber = int16_t(std::clamp(run.contourCounter, int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

namespace {

// While a copy runs, a wait on a held line first brings the run panel up
// to date: the operator sees where the job stands when the machine holds.
TProgressWindow* ProgressAtHold = nullptr;

void ShowProgressAtHold() {
  if (ProgressAtHold != nullptr) UpdateProgressWindow(*ProgressAtHold, true);
}

class THoldShowsProgress {
 public:
  explicit THoldShowsProgress(TProgressWindow& p) : keptHook_(SerialHoldBegins), keptProgress_(ProgressAtHold) {
    ProgressAtHold = &p;
    SerialHoldBegins = ShowProgressAtHold;
  }
  ~THoldShowsProgress() {
    SerialHoldBegins = keptHook_;
    ProgressAtHold = keptProgress_;
  }
  THoldShowsProgress(const THoldShowsProgress&) = delete;
  THoldShowsProgress& operator=(const THoldShowsProgress&) = delete;

 private:
  void (*keptHook_)();
  TProgressWindow* keptProgress_;
};

}  // namespace

void RunJobCopy(TRunState& run, bool parkAtEnd, bool queryPosition, float copyOffsetX, float copyOffsetY) {
  TMachineRecord& m = *run.machine;
  TMachineJob& job = *run.job;
  TRunCopy copy;
  copy.run = &run;
  copy.queryPosition = queryPosition;
  copy.copyOffsetX = copyOffsetX;
  copy.copyOffsetY = copyOffsetY;
  run.feedMode = kFeedModeNone;
  run.toolName.clear();
  run.spindleRunning = false;
  const TClampPosition& p = m.clampPositions[UsedClampPosition(m) - 1];
  run.zeroX = p.x;
  run.placedMinX = run.axisMinX + p.x + copyOffsetX;
  run.placedMaxX = run.axisMaxX + p.x + copyOffsetX;
  run.placedMinY = run.axisMinY + p.y + copyOffsetY;
  run.placedMaxY = run.axisMaxY + p.y + copyOffsetY;
  run.placedMinZ = run.axisMinZ + p.z;
  run.placedMaxZ = run.axisMaxZ + p.z;
  if (!JobFitsWorkArea(copy, p)) return;
  run.centreOffsetX = p.centreX == 'J' ? p.x - (run.placedMinX + run.placedMaxX) / 2.0f : 0.0f;
  run.centreOffsetY = p.centreY == 'J' ? p.y - (run.placedMinY + run.placedMaxY) / 2.0f : 0.0f;
  if (!OpenJobFile(copy.file, job.JobFileName, run.recordIndex)) {
    MachineStatus = 1;
    return;
  }
  const THoldShowsProgress holdShowsProgress(run.progress);
  BeginRunElement(copy);
  if (MachineStatus != 0) {
    EndFailedCopy(copy);
    return;
  }
  TVectorRecord record{};
  while (MachineStatus == 0 && run.recordIndex < job.EndRecord && JobRecordWaits(copy.file)) {
    record = copy.file.buffer[size_t(copy.file.next++)];
    ++run.recordIndex;
    HandleRunRecord(copy, record);
    if (run.toolChangeDue) ChangeToReplacementTool(copy);
    // The last record of the file, or of a part run, ends the pass.
    if (MachineStatus == 0 && (run.recordIndex >= job.EndRecord || !JobRecordWaits(copy.file))) {
      if (copy.file.failed) break;
      AdvanceDepthPass(copy);
    }
    if (MachineStatus != 0) {
      EndFailedCopy(copy);
      return;
    }
    if (ErrorCode == -1) {  // a serial wait wrote over the display
      ErrorCode = 0;
      run.forceDisplay = true;
    }
    if (run.forceDisplay || run.recordIndex % 4 == 0) {
      UpdateProgressWindow(run.progress, run.forceDisplay);
      run.forceDisplay = false;
      if (run.progress.AbortFlag != 0) {
        MachineStatus = kMachineStatusStopped;
        EndFailedCopy(copy);
        return;
      }
    }
  }
  if (copy.file.failed && MachineStatus == 0) {
    MachineStatus = 1;
    EndFailedCopy(copy);
    return;
  }
  UseRapidFeeds(run);
  Rapid(copy, run.lastX, run.lastY, run.travelZ);
  copy.contourState = kLifted;
  MarkJobExtents(copy);
  if (MachineStatus != 0) {
    EndFailedCopy(copy);
    return;
  }
  if (parkAtEnd) ParkMachine(copy);
  StopRunSpindle(run);
  CloseJobFile(copy.file);
  run.elementIndex = 1;
}
