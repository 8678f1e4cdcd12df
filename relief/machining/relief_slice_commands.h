// The relief commands that mill level by level:
//   1760 RunReliefLayerClearing   every level cleared by offsets or hatching
//   1761 RunReliefLayerOutlines   the outline of every level
//   1756 RunReliefCompensationCommand  the relief replaced by its tool-tip surface
//   1759 RunReliefSliceCommand    a deep relief milled in horizontal slices,
//                                 each milled, looked at and exported in turn
//   1785 RunReliefLaserHatching   a laser job of hatched slices
//
// 1760 and 1761 keep their settings in the roughing slot of block 25 and in
// block 0 (flank angle at 68, raster resolution at 80); they cut the
// reduced, compensated relief "RELAR1.TMR" into "PLayer0.TMP" behind the
// tool header, after erasing the path layer files 0-15 (so that no stale
// paths go out with the export). 1756 keeps the relief before it in
// "RELAR0.BAK"; a failed or stopped compensation puts it back. 1759 holds
// the full relief in "RELAR2.TMR" while the current relief file holds a
// slice, and always puts it back; it slices 16-bit reliefs only. 1785 keeps
// its settings in block 60 (TLaserHatchParams).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "relief/machining/laser_hatch_block.h"


// Messages of these commands.
constexpr int16_t kMsgToolRefused = 4960;
constexpr int16_t kMsgStopSlices = 2586;
// A relief file that ends before its last row: no slice is milled.
constexpr int16_t kMsgReliefCutShort = 5025;

constexpr const char* kFullReliefName = "RELAR2.TMR";
// The comment of a slice standing in for the relief: after a crash the
// relief comes back from kFullReliefName (RecoverReliefKeptAside).
constexpr const char* kSliceReliefComment = "Reliefscheibe";
constexpr const char* kMillingBackupName = "RELAR1.BAK";
constexpr const char* kReducedCopyName = "SRELAR1.TMR";

// The milling relief "RELAR1.TMR" becomes "RELAR1.BAK" (replacing it).
void BackUpMillingRelief();
// The compensation of 1756: with reduction through a copy reduced with 25 %
// of the radius sum and the tool widened by a grid step of that copy.
// Failures land in the relief error word (TakeCompensationResult).
void CompensateReliefWithReduction(const std::string& backupName, const std::string& targetName, float tip,
                                   float angle, float ball, float outer, uint8_t method, bool reduction);

// One laser slice's hatch lines and outline (3D points at the depth) from
// the relief held in memory: the hatch fills the cells at or below the
// depth (so the slice at the full height burns the bottom), the outline
// runs round the cells standing above it. The hatch result (0 done).
struct TLaserSliceRun {
  TLaserHatchParams params{};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the relief box
};
struct TReliefGrid;
uint8_t MakeLaserSlice(const TReliefGrid& g, const TLaserSliceRun& run, double depth,
                       std::vector<TVectorRecord>& path);
// The slices at the depths in turn, each appended to the path file and
// drawn in its colour (slice k in LaserSliceColour(k + 1, n)); a failed
// hatching stops the run with its error + 20, Esc after a slice with the
// abort question.
void BurnLaserSlices(const TReliefGrid& g, const TLaserSliceRun& run, const std::vector<double>& depths,
                     const std::string& pathName);
// The colour of slice k (1-based) of n: k x step rounded + the ramp's first
// colour, within 0..255.
int16_t LaserSliceColour(int32_t k, int32_t n);

// The slices of slice-by-slice milling from top down to bottom, depth
// apart (the last one what is left): heights in mm and the cell window of
// each, held within the header's cell range.
struct TReliefSlice {
  double top = 0, bottom = 0;
  int32_t lowCell = 0, highCell = 0;
};
struct TReliefHeader;
std::vector<TReliefSlice> PlanReliefSlices(const TReliefHeader& h, double top, double bottom, double depth);

void RunReliefLayerClearing();
void RunReliefLayerOutlines();
void RunReliefLayerRasterCommand(int code);
void RunReliefCompensationCommand();
void RunReliefSliceCommand();
void RunReliefLaserHatching();
