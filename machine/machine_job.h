// The machine job: what a run on a connected machine needs to know about its
// job vector file before the first move. The file (13-byte vector records
// in path blocks, each opened by a tool path header) is read once; every
// block becomes one element with the tool values of its header, the length
// and depth of its path, and the job gets its extents and the start position
// of the run.
//
// TJobElement, 140 bytes, packed: the layout of TToolRecord for its first 86
// bytes (filled from the block's header), then the run's own fields:
//   OFFSET SIZE DESCRIPTION
//        0    1 first byte of the tool record (tool defaults)
//        1   41 Name, length-prefixed, up to 40 (records 152 and 153)
//       42    4 PlungeDepth mm (156 y)
//       46    4 Clearance mm (156 z, or the clearance override)
//       50    4 TipRadius mm (150 y)
//       54    4 Angle degrees (150 z)
//       58    4 BallRadius mm (151 x)
//       62    4 ShankRadius mm (150 x)
//       66    4 FeedXY m/min (156 x)
//       70    4 FeedZ m/min (155 z)
//       74    4 SpindleSpeed rpm (157 x)
//       78    4 ToolLife mm (157 y)
//       82    2 ToolNumber (157 z rounded, modulo 100)
//       84    2 ColourNumber (colour index of record 151)
//       86   20 PassDepths: depth of passes 1 to 5, mm
//      106    1 PassFlags: bit k-1 = pass k cuts 3D points level by level
//      107    1 (spare)
//      108    4 PathLength mm: the summed length of the element's moves
//      112   28 (the rest of the tool record)
// TJobElementInfo, 12 bytes: FirstRecord (index of the element's type-150
// record in the job file), ContourCount (plunges), MaxDepth (the deepest cut:
// the plunge depth of 2D contours, the largest z of 3D points).
//
// Path lengths: the first line point (10) after a contour start (11) adds
// the plunge depth once, then every 10 adds its plane distance from the
// previous point; 3D points (12) add their distance in space. At most
// kJobElementMax elements are recorded; a longer job is cut before its
// first unrecorded block (EndRecord) and the operator is told that the rest
// is not run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"

constexpr int kJobElementMax = 200;
constexpr int32_t kJobEndOfFile = 2147483647;  // EndRecord: run to the end
constexpr int32_t kJobDefaultStartRecord = 12;  // behind a standard 12-record header
// JobState values.
constexpr int16_t kJobReady = 0;
constexpr int16_t kJobNotPrepared = -1;
constexpr int16_t kJobEmptyExtents = -2;
constexpr int16_t kJobNoHeader = -3;

#pragma pack(push, 1)
struct TJobElement {
  uint8_t ToolVersion;
  uint8_t Name[kToolNameMax + 1];  // Name[0] = length
  float PlungeDepth;
  float Clearance;
  float TipRadius;
  float Angle;
  float BallRadius;
  float ShankRadius;
  float FeedXY;
  float FeedZ;
  float SpindleSpeed;
  float ToolLife;
  int16_t ToolNumber;
  int16_t ColourNumber;
  float PassDepths[5];
  uint8_t PassFlags;
  uint8_t Spare107;
  float PathLength;
  uint8_t ToolRest[28];
};
struct TJobElementInfo {
  int32_t FirstRecord;
  int32_t ContourCount;
  float MaxDepth;
};
#pragma pack(pop)
static_assert(sizeof(TJobElement) == sizeof(TToolRecord));
static_assert(offsetof(TJobElement, PlungeDepth) == offsetof(TToolRecord, plungeDepth));
static_assert(offsetof(TJobElement, ToolNumber) == offsetof(TToolRecord, changeStation));
static_assert(offsetof(TJobElement, ColourNumber) == offsetof(TToolRecord, colorNumber));
static_assert(offsetof(TJobElement, PassDepths) == 86);
static_assert(offsetof(TJobElement, PassFlags) == 106);
static_assert(offsetof(TJobElement, PathLength) == 108);
static_assert(sizeof(TJobElementInfo) == 12);

// One machine job; the caller owns it and passes it by reference. The two
// lists hold kJobElementMax entries each while the job is prepared; element
// k of the run (1-based) is entry k - 1.
struct TMachineJob {
  std::vector<TJobElement> Elements;
  std::vector<TJobElementInfo> ElementInfos;
  int16_t ElementCount = 0;      // elements found, 0..kJobElementMax
  int16_t ChangerCodeCount = 0;  // elements whose change station carries a code of 90 or more in its hundreds
  TVectorRecord ExtentMin = {1, 0.0f, 0.0f, 0.0f};  // smallest X, Y; z the smallest Z level
  TVectorRecord ExtentMax = {5, 0.0f, 0.0f, 0.0f};  // largest X, Y, Z level
  int16_t JobState = kJobNotPrepared;
  std::string JobFileName;  // bare name in the program folder, at most 255 characters
  int16_t CopyIndex = 0;    // first repeat of the run
  int32_t StartRecord = kJobDefaultStartRecord;  // record at which the run starts reading
  int32_t EndRecord = kJobEndOfFile;             // the run stops before this record
  int16_t StartElement = 1;  // 1-based
  int16_t StartPass = 1;     // 1-based
  int32_t StartContour = 1;  // contour of the start within its element
  int16_t StartColumn = 1;   // grid copy column
  int16_t StartRow = 1;      // grid copy row
  // The last confirmed start (a cancelled start choice goes back to it).
  int32_t SavedStartRecord = kJobDefaultStartRecord;
  int16_t SavedStartElement = 1;
  int16_t SavedStartPass = 1;
  int32_t SavedStartContour = 1;
  int16_t SavedStartColumn = 1;
  int16_t SavedStartRow = 1;
  // The first record of the job file that belongs to no recorded element
  // (kJobEndOfFile when every block was recorded); EndRecord never goes
  // beyond it.
  int32_t RecordedEnd = kJobEndOfFile;
  // The record after the first tool header's type-157 record (kJobEndOfFile
  // when the scan found none). A run that reads that header passes it: the
  // path records ahead of it belong to the first element.
  int32_t FirstToolEnd = kJobEndOfFile;
  // Path records stand ahead of the first tool header (a layer sent on
  // without a tool, loose points before a path block): a whole run, and
  // each of its repeats and copies, starts at record 0 and cuts them with
  // the first tool (its depth, feeds and speed), as the NC writer does.
  bool PathAheadOfHeader = false;
};

// Builds the job from the file named in JobFileName. With includeHeaderPoints
// the x, y of header records 1 and 5 widen the extents too; a clearance
// override above 0 replaces every element's clearance. A job without a path
// header may be given a default tool (asked), whose header is then written
// into the job file (InsertToolHeaderIntoJob).
void PrepareMachineJob(TMachineJob& job, bool includeHeaderPoints, float clearanceOverride);
// The run starts at the first element, pass and contour, at the record after
// the first tool header (record 0 with path records ahead of it), and runs
// to RecordedEnd; the saved start likewise.
void ResetRunStartPosition(TMachineJob& job);
// Where each later repeat and copy of a whole run starts reading: record 0
// with path records ahead of the first tool header, else
// kJobDefaultStartRecord.
int32_t JobCopyStartRecord(const TMachineJob& job);
// The index of the record after the first type-157 record in the first 5000
// records of the job file; kJobDefaultStartRecord when there is none.
int32_t FindFirstPathRecord(const TMachineJob& job);
// Frees both lists; the counts go to 0.
void FreeMachineJob(TMachineJob& job);
// Writes the 12 header records of the first element in front of the job
// file's records and the closing type-9 record behind them (through a
// backup ".BAK" that is deleted at the end).
void InsertToolHeaderIntoJob(TMachineJob& job);

// The tool record view of an element and back (the first 140 bytes alike).
void JobElementToTool(const TJobElement& element, TToolRecord& tool);
void ToolToJobElement(const TToolRecord& tool, TJobElement& element);
// The element's name as text.
std::string JobElementName(const TJobElement& element);
