// The EPS export: a vector file written as Encapsulated PostScript in the
// Adobe Illustrator exchange form, so that drawing programs open its
// contours as paths.
//
// Settings (parameter block 0, 153 bytes):
//   byte 148  1 the points as they are, 2 contours fitted with arcs and
//             written as curves (default 2)
//   byte 147  flavour: 1 Corel5 (paths stroked: "s" closed, "S" open),
//             2 Corel8 (filled and stroked: "b", "B"); any other value
//             writes no path end (default 2)
//   byte 27   float, the arc fitting's tolerance in mm (0.01)
//
// The file (lines end with CR LF): a fixed header with the bounding box of
// the source in points, then "u", the black stroke colour and the width
// 0.215, the paths, "U", "%%Trailer", "_E end". A path is "x y m", then
// "x y L" per line point and "x1 y1 x2 y2 x3 y3 c" per Bezier segment, and
// its end. Numbers are points (mm x 72 / 25.4) within -32768 .. 32767,
// three decimals ("28.346", "0.000"). A path ends after 1001 segments and
// the next goes on from its last point. A tool record 150 sets the width
// (twice its tip radius, at least 0.215 points).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int16_t kEpsSettingsBlock = 0;
constexpr uint16_t kEpsSettingsBlockSize = 153;
constexpr int kEpsFormOffset = 148;
constexpr int kEpsFlavourOffset = 147;
constexpr int kEpsToleranceOffset = 27;
constexpr int kEpsPointsAsTheyAre = 1;
constexpr int kEpsArcsAsCurves = 2;
constexpr int kEpsCorel5 = 1;
constexpr int kEpsCorel8 = 2;
constexpr double kEpsPointsPerMm = 72.0 / 25.4;
constexpr double kEpsLargestPoint = 32767.0;
constexpr double kEpsSmallestPoint = -32768.0;
constexpr double kEpsThinnestLine = 0.215;  // points
constexpr int kEpsPathSegmentsMax = 1000;   // a path is split when its count passes this
constexpr const char* kEpsCurveFile = "VekAR2.TMP";
constexpr const char* kEpsCopyFile = "VekAR3.TMP";
constexpr const char* kEpsLinesFile = "VekAR4.TMP";  // the drawing with the curves EPS has no form for as points
// A source up to this size is read once into memory for the header's box
// and the paths; a larger one is read twice, in blocks. Tests lower it to
// take the block road with a small source.
constexpr size_t kEpsWholeSourceBytesMaxAtStart = size_t(64) << 20;
extern size_t EpsWholeSourceBytesMax;

// Export of code 3102: AskEpsOptions; when confirmed AskEpsTargetFile; when
// a target was chosen RunEpsExport.
void ExportEpsFile(const std::string& fileName);
// The options form over block 0; false when cancelled (nothing stored).
bool AskEpsOptions();
// The save dialog in the folder of block 11 (".EPS"), the folder stored
// back; target empty when cancelled.
void AskEpsTargetFile(std::string& target);
// The export with the settings of block 0. Arcs are always written as
// Bezier curves (form 1 converts them in memory; form 2 fits the contours
// with arcs into a copy first when the tolerance is above 0); curves EPS
// has no form for (arcs about a centre, ellipses, splines, builder curves)
// go out as the points along them. The source stays as it is, and the
// work files are left empty.
void RunEpsExport(const std::string& fileName, const std::string& target);
// vectorFile written as target through a whole-file save in the flavour;
// true when target is the new file. An empty source writes nothing. A read
// of the source that fails or comes short abandons the save (the old file
// stays whole) with ErrorCode 1011 for the command's box; a stop by Esc
// ends the paths where they stopped.
bool WriteEpsFile(const std::string& vectorFile, const std::string& target, int flavour);
// The text WriteEpsFile writes for a vector file of these records, from
// memory; false when there are none or the save failed.
bool WriteEpsRecords(const TVectorRecord* records, size_t count, const std::string& target, int flavour);
// A coordinate or width in mm as the file writes it in points ("28.346").
std::string FormatEpsPoints(double millimetres);
