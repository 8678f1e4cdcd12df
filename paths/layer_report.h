// The layer content report and the tool list report: plain-text reports
// written to "LAYERINH.TXT" in the program folder (Windows code page, CR LF)
// and opened in the text editor.
//
// The layer content report describes layer files (or the selection): what
// they hold, their extents, counts of contours, records and text lines, the
// tool they are milled with and the cut and rapid lengths with the times
// they take. Lengths in millimetres, feeds in metres per minute, times as
// hh:mm:ss. The tool list report lists the tools recorded in a path file.
//
// Lengths and times of a run of records (ComputePathLengths):
//   type 10  cut XY += distance from the previous point; after a contour
//            start (11) the plunge depth is added to cut Z once
//   type 12  cut XY += XY distance; cut Z += |z - previous z|
//   type 11  rapid += XY distance from the previous point, when there is one
//   (other types are skipped and do not become the previous point)
//   cut time = XY / XY feed + Z / Z feed; rapid time = rapid / 100 mm/s;
//   feeds in mm/s (m/min / 0.06) limited to 0.1 .. 10000, the plunge depth
//   to 0 .. 999.999.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "model/vector_records.h"

constexpr const char* kLayerReportFileName = "LAYERINH.TXT";
constexpr int kLayerReportFlagCount = 11;
constexpr int16_t kLayerReportOptionsBlock = 47;

// Flags of a report (the layout of parameter block 47).
enum TLayerReportFlag : int {
  kReportLayoutArea = 0, kReportTotals, kReportEmptyTitle, kReportExtents, kReportContours, kReportRecords,
  kReportTextLines, kReportCharacters, kReportToolName, kReportToolValues, kReportLengths
};
// The fixed set of the "Layerliste" command: all but totals and empty titles.
extern const uint8_t kLayerListFlags[kLayerReportFlagCount];

struct TPathLengths {
  float rapidTime = 0, cutTime = 0, rapidLength = 0, cutLength = 0;
};

// Lengths and times of records first .. end - 1 of the array.
TPathLengths ComputePathLengths(const TVectorRecord* records, int32_t first, int32_t end, float plungeDepth,
                                float feedXY, float feedZ);
// "hh:mm:ss": whole hours, minutes and seconds, at least two digits each.
std::string FormatDuration(float seconds);
// Contour starts directly followed by a type-10 or type-12 point.
int32_t CountFilledContours(const TVectorRecord* records, int32_t count);

// mode 0 the selection "VekAR1.TMP" (under the current layer number), 1 the
// current layer file, 3 every layer file from 0 to the highest layer, 2 no
// layer; with the given flags. Writes the report and opens it in the editor
// (openEditor false: only writes it).
void WriteLayerReport(int mode, const uint8_t (&flags)[kLayerReportFlagCount], bool openEditor);
// The command: mode with the fixed flag set, opened in the editor.
void RunLayerReport(int mode);
// The tools of a path file as the report, opened in the editor.
void WriteToolListReport(const std::string& pathFile, bool openEditor = true);
