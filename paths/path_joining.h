// Joining path ends.
//
// Drawings made of loose pieces (imported lines, traced outlines, exploded
// texts) become continuous paths: the open paths of a vector file whose ends
// lie within a tolerance are chained, reversing pieces where needed; chains
// whose ends meet are closed; then the closed contours are put behind the
// open paths, oriented by their nesting (outer counter-clockwise, holes
// clockwise).
//
// A path is a start record (type 11) and the records up to the next start;
// a start alone is no path, and a chain of one line is never closed onto
// itself. Records before the first start are copied ahead
// of the result unchanged. Other records that are neither starts nor points
// (tool blocks, headers, layer records) go with the path they stand in or
// precede and are written in front of the start of the chain or contour
// that path ends up in; those behind the last path stay at the end. The
// named file is only ever replaced whole. Errors go to ErrorCode: 100 fewer than 4 source
// records or fewer than 2 written, 101 more than kMaxJoinPaths paths, 102 a
// short write. Open ends are no error: they are counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// Fewer source records than this are too little for a joining pass.
constexpr int32_t kLeastJoinRecords = 4;
// Paths one joining pass can take.
constexpr int32_t kMaxJoinPaths = 65535;
// Gaps up to this are bridged by running straight on from the chain's end.
constexpr double kJoinStraightOnGap = 0.005;
// In linking mode a gap of at least this gets a connecting line.
constexpr double kJoinLinkGap = 0.001;
// Below this a tolerance asks for growing passes from kJoinFirstPassTolerance.
constexpr double kJoinLeastTolerance = 0.0005;
constexpr double kJoinFirstPassTolerance = 0.01;
constexpr double kJoinGrowthFactor = 4.0;
constexpr double kJoinLargestTolerance = 40.0;
constexpr double kImportJoinLargestTolerance = 1.0;

// Flags of JoinPathEnds.
constexpr int kJoinLinkMode = 1;       // a bridged gap of kJoinLinkGap or more becomes a connecting line
constexpr int kJoinQuietOpenEnds = 2;  // no report of ends left open
constexpr int kJoinGrowing = 4;        // passes with growing tolerance from t

// The joining works in memory; JoinInGrowingPasses leaves its result in
// kJoinResultFile. A file named kJoinSecondFile keeps the least record count
// of a first pass in the later growing passes as well.
constexpr const char* kJoinResultFile = "VekAR3.TMP";
constexpr const char* kJoinSecondFile = "VekAR2.TMP";

// Message after the count of ends left open.
constexpr int16_t kMsgOpenEnds = 672;
// The join command's dialog: field caption and title.
constexpr int16_t kMsgJoinTolerance = 199;
constexpr int16_t kMsgJoinTitle = 285;
constexpr float kJoinToleranceLimit = 100.0f;

// Ends left open by the last pass.
extern int32_t JoinOpenEndCount;

// Joins the paths of the named file in place (see above). drawFlag shows
// progress and draws the joined chains. Clears ErrorCode first and at the
// end; a code above 0 is reported through ReportGlobalError. The file stays
// as it was when a pass failed.
void JoinPathEnds(const std::string& name, int flags, bool drawFlag, double t);
// The same on records in memory: they become what JoinPathEnds would write
// for a file holding them, or stay as they are when a pass failed; errors,
// reports and drawing as there. No file is read or written.
void JoinPathEndsInMemory(std::vector<TVectorRecord>& records, int flags, bool drawFlag, double t);
// One joining pass from source into target; openEnds receives the number of
// chains that stayed open. On an error in the source nothing is written.
void JoinOpenPaths(const std::string& source, const std::string& target, bool linkMode, bool drawFlag,
                   int32_t& openEnds, double t);
// Passes with t, 4 t, 16 t ... while ends stay open and t <= tMax; each pass
// after the first reads the reversed result of the one before. The result
// is in kJoinResultFile.
void JoinInGrowingPasses(const std::string& name, bool linkMode, bool drawFlag, double t, double tMax);
// Closed contours (IsClosedContour of view/contour_sorting: at least 4
// points, the last within 0.001 of the first, ended exactly there; a flat
// one would be dropped by the oriented append and stays open) of source to
// closedTarget, the rest to openTarget (drawn in colour 14 with drawFlag). Each target is written aside and put in place
// whole; ErrorCode 102 when that failed, the target then as it was.
void SplitClosedAndOpenPaths(const std::string& source, const std::string& closedTarget,
                             const std::string& openTarget, bool drawFlag);
// The import's joining: growing passes from 0.01 to 1 in linking mode,
// nothing drawn or reported; any error code is cleared afterwards.
void JoinImportedPaths(const std::string& name);

// The join tolerance of parameter block 0 asked in its dialog and stored
// unless cancelled; false when cancelled.
bool EditJoinTolerance(float& tolerance);
// The main menu's join command: the store when it holds records, else the
// current layer.
void RunJoinCommand();
