// A whole vector file with its curve records turned into line points.
//
// Arcs (13), elliptic arcs (20, 21), Bezier segments (14-16), curves through
// points (17, 18) and builder curves (25, 26) become line points (sampled by
// the walker of curve_records.h, which the view draws with too); an arc
// centre (19) and the line or 3D point after it become the arc's points, as
// the machine cuts them; headers and tool blocks (1, 5, 6, 7, 9, 22,
// 150-157), angle and path lead records (131, 132) and layer records (128,
// x wrapped to an existing layer) pass unchanged; points that repeat the point written
// before (same type and z, within kCurveMergeTolerance) are dropped; other
// types are dropped. The records are read through the one walk of records
// (model/record_walk.h) by the conversion's rules. Lines and moves are drawn
// through the world pen as they are written. Reading stops after a block
// when Esc is confirmed; the output then holds what was converted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// Options.
constexpr uint8_t kCurvesAs3DPoints = 1;       // generated points type 12 with the curve start's z
constexpr uint8_t kCurvesSnapArcEnds = 2;      // an arc ending near the contour start closes on it
// For a job a machine reads: records without a place among line points (feed
// and Z correction records, layer markers) go out as they stand, and an arc
// by its centre stays a centre record with the point that ends it (the
// machine cuts it as an arc).
constexpr uint8_t kCurvesKeepJobRecords = 4;
// A point this close (XY) to the point written before, of its type and z, is not written.
constexpr double kCurveMergeTolerance = 0.001;
// An arc end closer than this to the contour start is moved onto it.
constexpr double kArcEndSnapDistance = 0.02;

// Draws each line written in colour; a negative colour converts without
// drawing. Returns the records written; 0 with the error code of the file wrappers
// when a file cannot be opened (a torn last input record sets 1010 and is
// left out).
int64_t ConvertCurvesToLines(const std::string& inputFile, const std::string& outputFile, int16_t colour,
                             uint8_t options);

// Whether a job holds a curve a machine's moves have no words for: arcs from
// the current point (13), Bezier segments, curves through points, elliptic
// arcs (the record form of circles and ellipses) and builder curves; arcs by
// their centre (19) are cut as arcs. Read block by block up to its first
// curve: a large job is never held whole for the question.
bool JobHoldsCurves(const std::string& name);

// The job with those curves as the line points along them, its machine's
// records and arcs by their centre kept (kCurvesKeepJobRecords), in the
// scratch file; false (error code set, scratch removed) when it could not be
// made whole, Esc included: a part of a job is no job.
bool TakeJobCurvesAsLines(const std::string& job, const std::string& scratch);

// Whether records hold anything ConvertCurvesToLines turns into line points
// (a curve record of any kind or an arc centre).
bool HoldsCurveRecords(const TVectorRecord* records, int64_t count);
inline bool HoldsCurveRecords(const std::vector<TVectorRecord>& records) {
  return HoldsCurveRecords(records.data(), int64_t(records.size()));
}

// Whether a vector file holds such a record, read block by block up to the
// first (a large file is never held whole); false when it is missing or
// cannot be read.
bool FileHoldsCurveRecords(const std::string& name);

// The records converted in memory as ConvertCurvesToLines converts a file:
// the same points by the same rules. Esc is asked after every 5000 records,
// as after each block of a file; the output then holds what was converted
// and stopped, when given, says so: a caller that puts the result in place
// of its records must not take a part for the whole.
std::vector<TVectorRecord> ConvertRecordsToLines(const TVectorRecord* records, int64_t count, int16_t colour,
                                                 uint8_t options, bool* stopped = nullptr);
inline std::vector<TVectorRecord> ConvertRecordsToLines(const std::vector<TVectorRecord>& records,
                                                        int16_t colour = -1, uint8_t options = 0) {
  return ConvertRecordsToLines(records.data(), int64_t(records.size()), colour, options);
}

// Loads a whole vector file (read once) with its arcs and curves as the
// line points along them (ConvertRecordsToLines, each line drawn in colour;
// a negative colour draws nothing); false when it cannot be loaded. A file
// without curves is loaded as it stands. curves, when given, tells whether
// the file held any.
bool LoadRecordsAsLines(const std::string& name, TVectorArray& array, int16_t colour = -1, bool* curves = nullptr);

// The records of a drawing with their arcs, curves (13-18, 20, 21), builder
// curves (25, 26) and arcs about a centre (19) as the points the conversion
// gives them (after a 3D point: 3D points at its depth); every other
// record stays as it is, in its place, and nothing is merged. A curve
// before any point has no start and is left out.
std::vector<TVectorRecord> DrawingRecordsAsLines(const std::vector<TVectorRecord>& records);

// The file a command reads when it cannot say some curves of a drawing:
// the source itself when no record answers unsaid, else the scratch file
// holding the drawing as DrawingRecordsAsLines gives it (the user's file
// stays as it is). Empty when that copy could not be written. A source that
// cannot be read is given back as it is: its own reader meets the failure.
std::string DrawingWithCurvesAsLines(const std::string& source, const std::string& scratch,
                                     bool (*unsaid)(const TVectorRecord&));

// How an export whose format holds points only takes the curves of its
// source (an arc or curve left out would be a line the machine never cuts).
enum class TPointExportForm : uint8_t {
  kConverted,  // as ConvertRecordsToLines converts them, Esc asked (the engraver formats)
  kInPlace,    // as DrawingRecordsAsLines gives them (a plain vector file)
};
// A vector file read whole for such an export: its arcs and curves as the
// points along them in the form given, a file without them as it stands.
// A file that is missing or cannot be read, or a conversion Esc stopped,
// leaves records empty: a part of a drawing is no export.
enum class TPointExportRead : uint8_t { kAsItStands, kCurvesAsPoints, kUnreadable, kStopped };
TPointExportRead ReadRecordsForPointExport(const std::string& name, TPointExportForm form,
                                           std::vector<TVectorRecord>& records);
