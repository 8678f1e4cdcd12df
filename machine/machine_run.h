// The machine output run: a prepared job sent to the machine through the
// driver operations, or, without real output, only traced on the screen.
//
// Job coordinates are those of the job file (X, Y in mm, Z a depth below the
// top level, positive downwards); machine coordinates are what MoveTo gets:
// axis letters, clamping position, centring or copy offset and tool length
// applied. One run is one RunMachineJob: it opens the machine and the
// progress window, runs the job once, as repeats or as a grid of copies,
// and reports what went wrong. Every move does nothing while MachineStatus
// is non-zero; a failed copy still parks, stops the spindle and tells the
// controller to abort (the failure is set aside for that and reported
// afterwards), except after a failure of the serial line itself. The
// command in hand always goes out whole; after the operator's stop a live
// driver sends its own stop sequence instead, and nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "machine/machine_job.h"
#include "machine/machine_settings.h"
#include "machine/run_progress.h"
#include "model/vector_records.h"
#include "view/path_trace.h"

// The feeds last told the driver.
enum TFeedMode : uint8_t { kFeedModeNone = 0, kFeedRapid = 1, kFeedCutting = 2, kFeedPlunge = 3 };

// How the tool stands towards the contours of the job.
enum TContourState : uint8_t {
  kLifted = 0,        // lifted between contours
  kCutting2D = 1,     // cutting a 2D contour at CutZ
  kCutting3D = 2,     // cutting 3D points
  kAtMachineZero = 3  // at machine Z 0 after an element start, tool change or parking
};

constexpr float kUnlimitedToolLife = 3.4e38f;  // a tool life at or above it is not set

// The state of one run (all copies).
struct TRunState {
  TMachineJob* job = nullptr;
  TMachineRecord* machine = nullptr;
  bool realOutput = false;
  float machineX = 0, machineY = 0, machineZ = 0;  // machine position of the last move
  float lastX = 0, lastY = 0, lastZ = 0;           // job position of the last move
  float axisMinX = 0, axisMaxX = 0, axisMinY = 0, axisMaxY = 0, axisMinZ = 0, axisMaxZ = 0;
  float placedMinX = 0, placedMaxX = 0, placedMinY = 0, placedMaxY = 0, placedMinZ = 0, placedMaxZ = 0;
  float zeroX = 0;  // X of the clamping position plus the second-spindle shifts
  float centreOffsetX = 0, centreOffsetY = 0;
  float toolLengthOffset = 0;
  float travelZ = 0, surfaceZ = 0, cutZ = 0;
  float rapidFeed = 0, feedXY = 0, feedZ = 0;  // mm/s
  float spindleSpeed = 0;                      // rpm
  float plungeDepth = 0, clearance = 0;
  int16_t toolNumber = 0;
  int16_t spindleToolCopy = 0;
  int16_t elementIndex = 1, passIndex = 1, resumePass = 1;
  int32_t contourCounter = 0;
  int32_t recordIndex = 0;
  uint8_t feedMode = kFeedModeNone;
  bool spindleRunning = false;
  int32_t speedSent = 0;
  bool toolChangeDue = false;
  bool forceDisplay = false;
  std::string toolName;  // at most 21 characters
  TProgressWindow progress{};
  TPathTrace trace{};
  TVectorExtentsPair traceExtents{};
  int16_t traceColour = 0;
};

// The job file of a copy, read in blocks; a pass goes back by a seek.
struct TJobRecordReader {
  TFileRec file{};
  std::vector<TVectorRecord> buffer;
  int32_t bufferStart = 0;  // file index of buffer[0]
  int32_t filled = 0;       // records in the buffer
  int32_t next = 0;         // buffer index of the next record
  bool ended = false;       // the last block came back short
  bool open = false;
  bool failed = false;      // a block could not be read
};

// What one copy keeps beside the run state.
struct TRunCopy {
  TRunState* run = nullptr;
  uint8_t contourState = kAtMachineZero;
  float currentDepth = 0;
  float depthRatio = 1;
  bool levelFlag = false;
  int32_t elementStartRecord = 0;
  bool queryPosition = false;
  float copyOffsetX = 0, copyOffsetY = 0;
  TJobRecordReader file;  // the job file of the copy
  // An arc centre record (19) read: the next point ends an arc about it.
  bool arcPending = false;
  TVectorRecord arcCentre{};
  // A further pass went back to the element's first record, which is not
  // read yet.
  bool passRewound = false;
};

// --- placement, moves and feeds ------------------------------------------------------------------

// 'X', 'Y', 'Z' give x, y, z; 'x', 'y', 'z' their negatives; other letters 0.
float GetAxisValue(const TVectorRecord& point, char letter);
// One move to the job point (x, y, z); zeroZ sends machine Z 0 whatever the
// placement. A cut adds its length to the element's length done.
void MoveRunTo(TRunCopy& copy, bool rapid, bool zeroZ, float x, float y, float z);
// A move in machine coordinates; sent (rapid) only with send.
void MoveMachineDirect(TRunState& run, bool send, float x, float y, float z);
void UseRapidFeeds(TRunState& run);
void UsePlungeFeed(TRunState& run);
void UseCuttingFeed(TRunState& run);
// Lift and go to the park position; the copy's contour state becomes lifted.
void ParkMachine(TRunCopy& copy);
void StartRunTrace(TRunState& run);
// The Z levels of a pass with depth ratio r.
void SetRunLevels(TRunState& run, float ratio);
// Feeds (element values in m/min, limited by MaxFeed) and the shown feeds.
void SetRunFeeds(TRunState& run, float feedXY, float feedZ);
// The spindle stop of the run's end (real output and SendSpindleSpeed 'J').
void StopRunSpindle(TRunState& run);
// After a failure that is not the serial line's: the command in hand goes
// out whole, then park, spindle off and the controller's abort; after the
// operator's stop (kMachineStatusStopped) the driver's stop sequence where
// it has one. MachineStatus is kept.
void ShutDownAfterFailure(TRunCopy& copy);

// --- record loop and depth passes ----------------------------------------------------------------

// Runs one copy from RecordIndex to the end of the file or EndRecord.
void RunJobCopy(TRunState& run, bool parkAtEnd, bool queryPosition, float copyOffsetX, float copyOffsetY);
void BeginRunElement(TRunCopy& copy);
// True: the file was rewound for another pass of the current element.
bool AdvanceDepthPass(TRunCopy& copy);
// Where the segment from point 0 to point 1 crosses the level.
void IntersectSegmentWithLevel(float x0, float y0, float z0, float x1, float y1, float z1, float level, float& x,
                               float& y);
// One job record of the loop.
void HandleRunRecord(TRunCopy& copy, const TVectorRecord& record);

// --- copies, repeats and marking -----------------------------------------------------------------

// One complete output run of a prepared job. It reports its own failure and
// clears MachineStatus; how it ended stays in LastMachineRunStatus.
void RunMachineJob(TMachineJob& job, bool realOutput, TMachineRecord& machine);
// MachineStatus at the end of the last RunMachineJob, before its report: 0
// when the job ran to its end. A caller that must know whether a run was
// made whole sets kMachineRunNotMade before it.
extern uint16_t LastMachineRunStatus;
constexpr uint16_t kMachineRunNotMade = 0xFFFF;
void MarkJobExtents(TRunCopy& copy);
void MarkRectangle(TRunCopy& copy, float minX, float minY, float maxX, float maxY);
void MarkCornerAngle(TRunCopy& copy, float x1, float y1, float cornerX, float cornerY, float x2, float y2);
void MarkCornerPoint(TRunCopy& copy, float x, float y);
