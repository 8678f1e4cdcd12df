// Export from a chosen position: two tools of the export helper window that
// shorten a job's path file before it is exported, so that an interrupted
// job can be finished or one tool run again.
//
// A path file is made of tool blocks: twelve header records (types 1, 5, 6,
// 7, 150-157; the first carries the block's record count as a 32-bit
// integer in its y field), contours (a contour starts with type 11, 13 or 27
// and goes on with draw records 10 or 12) and a closing record of type 9.
//
// ExportFromPosition lets the user choose where the job starts (an object or
// a point clicked, or a tool, contour, record or path length entered) while a
// marker follows the choice; on confirmation the file begins at that record
// behind the header of the tool active there. KeepToolBlock keeps one tool's
// block. Both rewrite the file as a whole-file save: a failure (a full disk)
// leaves the job byte for byte as it was. A job with more contours or tool
// blocks than the index holds is refused with a message and left unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr int kJobIndexContours = 99999;
constexpr int kJobIndexTools = 200;

constexpr int16_t kMsgPositionTitle = 854;
constexpr int16_t kMsgPositionHelp1 = 2920;  // 2920-2922: the popup's help lines
constexpr int16_t kMsgPositionByObject = 2923;
constexpr int16_t kMsgPositionByPoint = 2924;
constexpr int16_t kMsgPositionByContour = 2925;
constexpr int16_t kMsgPositionByRecord = 2926;
constexpr int16_t kMsgPositionByTool = 6672;    // "Ab Werkzeug"
constexpr int16_t kMsgPositionByLength = 1050;
constexpr int16_t kMsgPositionOk = 787;
constexpr int16_t kMsgPositionAsk = 1972;
constexpr int16_t kMsgPositionAsk2 = 44;
constexpr int16_t kMsgPositionPoint = 32;
constexpr int16_t kMsgPositionObject = 6673;    // "Objekt anklicken"
constexpr int16_t kMsgPositionSpinTool = 6674;  // "Werkzeug Nr."
constexpr int16_t kMsgPositionSpinContour = 845;
constexpr int16_t kMsgPositionSpinRecord = 846;
constexpr int16_t kMsgPositionSpinLength = 2919;
constexpr int16_t kMsgKeepToolNothing = 42;
constexpr int16_t kMsgKeepToolTitle = 2442;
constexpr int16_t kMsgJobTooLarge = 6675;       // more contours or tools than the index holds
constexpr int16_t kMsgJobNotChanged = 6676;     // "Auftrag bleibt unverändert"

struct TJobContourEntry {
  int32_t start;     // record number of its first record (11, 13 or 27)
  int32_t lastDraw;  // record number of its last draw record
  float length;      // in the XY plane, mm
};
struct TJobToolEntry {
  int32_t start;    // record number of its type-1 record
  int32_t closing;  // record number of its closing record
  float length;     // summed length of its contours
};
struct TJobIndex {
  int32_t contourCount = 0;
  int32_t toolBlockCount = 0;  // type-157 records
  int32_t recordCount = 0;
  float totalLength = 0;
  int32_t toolCount = 0;  // closing records
  TJobContourEntry contours[kJobIndexContours];
  TJobToolEntry tools[kJobIndexTools];
};

// Fills the index (record numbers from 0). False when the file cannot be
// read, or when it has more contours or tool blocks than the index holds
// (the index then says nothing about the rest of the file).
bool BuildJobIndex(const std::string& file, TJobIndex& index);
std::unique_ptr<TJobIndex> NewJobIndex();

// A position in the job: four linked values.
struct TJobPosition {
  int32_t tool = 0;
  int32_t contour = 0;
  int32_t record = 0;
  double length = 0;
};
TJobPosition JobPositionByTool(const TJobIndex& index, int32_t tool);
TJobPosition JobPositionByContour(const TJobIndex& index, int32_t contour);
// By record and by length the file is read for the segments of one contour.
TJobPosition JobPositionByRecord(const TJobIndex& index, const std::string& file, int32_t record);
TJobPosition JobPositionByLength(const TJobIndex& index, const std::string& file, double length);

// Rewrites the file to begin with the twelve header records at
// headerStart, then the record at max(record, headerStart + 12) as a move
// (10 becomes 11; a 3D point 12 is preceded by a move 11 to it; 11, 13, 27
// stay; other types are dropped; an arc centre 19 starts the cut at the
// point the arc begins from), then the rest of the file; the first
// header's count is that of the records up to the first closing record.
// False (the file unchanged) when headerStart is no tool header or the
// rewrite failed (told in a box).
bool CutJobAtRecord(const std::string& file, int32_t headerStart, int32_t record);
// Rewrites the file to hold only the records from blockStart up to and
// including the next closing record. False (unchanged) on a failure.
bool KeepJobRecords(const std::string& file, int32_t blockStart);

// The two tools of the export helper window.
void ExportFromPosition(const std::string& file);
void KeepToolBlock(const std::string& file);
