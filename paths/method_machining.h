// Method machining of the preview's path list ("VekARH0.TMP"): up to ten
// tool rows, each cut out of one common contour offset at its own width,
// and the area the rows leave cleared by hatch lines, rings or a spiral.
// Row n writes path layer file n ("WLayer" + n + ".TMP"), the clearing path
// layer file 10. The list is machined whole or island group by island group.
//
// One offset at the computing distance D (the offset tolerance of the layout
// area and the largest row width Tmax = cutting radius + tip offset) serves
// every row; the result writer then assembles each row's path at its width.
//
// Work files: "VekAR1.TMP" prepared contours, "VekAR10.TMP" scratch of the
// preparation and the clearing, "VekAR8.TMP" one row's path, "VekAR12.TMP"
// the next row's path while a corner row ('E') takes its remnants,
// "VekAR2.TMP" scratch, "VekARH01.TMP" island groups and "VekAR1.ECK"
// corners (both deleted at the end), "VekH2R0.H2R" and "VekH2R1.H2R" hatch
// scratch.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "paths/compensation_settings.h"
#include "paths/machining_method_dialog.h"

constexpr const char* kPathListFile = "VekARH0.TMP";
constexpr const char* kIslandGroupFile = "VekARH01.TMP";
// The path layer file the clearing writes.
constexpr int kClearingPathLayer = 10;

// Error codes set here.
constexpr int32_t kErrorTipRadiusTooSmall = 51;
constexpr int32_t kErrorSelfIntersection = 53;
constexpr int32_t kErrorNoContourData = 100;
constexpr int32_t kErrorRingBandTooNarrow = 105;
constexpr int32_t kErrorUnknownClearing = 9999;
// The quiet error word of a reduction that left nothing.
constexpr int16_t kQuietNoContourData = 1103;

// The values of one run, besides the rows.
struct TMethodRun {
  TMethodToolRow rows[kMethodRows];
  TMachiningMethodValues values;  // clearing angle in radians
  TCompensationSettings comp{};   // block 7, read at each run
  TExtentsPair extent{};          // the preview's extent
  int last = 0;                   // L: the highest row in use
  float tmax = 0.0f;              // the largest cutting radius + tip offset of rows 0..L
  int16_t clearingColour = 0;
  float D = 0.0f;                 // computing distance of the offset
  uint16_t rowsCut = 0;           // bit i: row i wrote a path in some group
  uint16_t rowsEmpty = 0;         // bit i: row i found no room in some group
};

// Command 2010: message 42 for an empty path list, else the method dialog
// and the machining (cancel: error 1). A row whose tool finds room nowhere
// stays without a path and the run goes on; the reporting run names such
// rows in one note (message 6780) at the end.
void RunMethodMachining(TExtentsPair& extent);
// The machining with the rows and values already chosen. runFlag 1 only
// removes loose segments at the end (no report, no redraw).
void MachinePathListByMethod(TMethodToolRow (&rows)[kMethodRows], const TMachiningMethodValues& values,
                             int runFlag, TExtentsPair& extent);

// The area left inside the last row's path (row run.last) cleared into
// path layer file 10 by the clearing letter of run.values, after the
// engine's offset of the prepared contours at run.D.
void ClearRemainderByStrategy(TMethodRun& run);
// The rows of the mask (bit i: row i), numbered from 1 and separated by
// ", ", as the note of rows without a path names them.
std::string ListMethodRows(uint16_t mask);
// The highest row whose tool index is not negative (0 when none is).
int FindLastMethodRow(const TMethodToolRow (&rows)[kMethodRows]);
// The ring band's count and step for width W and step s (count 0: nothing;
// -1: W below s).
void ComputeRingBand(float W, float s, int& count, float& step);

// The start display: the current layer assembled into "VekARH0.TMP",
// shown fitted with the layout area; extent receives its extent.
void ShowPathListPreview(TExtentsPair& extent);
// Command 2012: asks (message 9) and empties path layer files 0-15; message
// 42 when none holds records.
void DeleteAllPathLayers();
