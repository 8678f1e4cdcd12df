// Probing a workpiece surface where an engraving runs and lifting the
// engraving onto it (the core of probe and mill on the LANG MCG).
//
// The job is a vector file of tool paths. The Z of a path header's type-157
// record holds a whole number c: below 9000 an engraving block (c div 100
// the number of the guide it wants, 0 none; c mod 100 the tool), from 9000
// on a guide polyline numbered c - 9000 (999 the default guide), which is
// not milled. Each block is probed and projected on its own:
//   grid method   the cells of a grid (step = the probing resolution) that
//                 the paths cross are probed; heights are interpolated
//                 bilinearly;
//   guide method  the guide is probed at points one resolution apart and a
//                 profile of height against the distance from the profile
//                 centre is built (surfaces of revolution).
// Every point's Z becomes its depth plus the surface height below it (Z
// grows downwards on the machine). The projected job is "VekAR10.TMP".
//
// Refused before any probing, with a message: more than 100 blocks, more
// than 10000 guide records, a job without blocks ("Datenfehler!"), a
// probing resolution that is 0 or not a number. A guide shorter than half
// the resolution is told and its block left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine_settings.h"
#include "machine/relief_probing.h"
#include "model/relief_header.h"
#include "model/vector_records.h"

constexpr const char* kProjectedJobFile = "VekAR10.TMP";
constexpr const char* kProbeGridComment = "TastRel";
constexpr int kMaxProjectionBlocks = 100;
constexpr int kMaxGuideRecords = 10000;
constexpr int kMaxProbePoints = 10000;
constexpr int kDefaultGuide = 999;
constexpr int32_t kGuideMarkFrom = 9000;
constexpr int16_t kEmptyGridCell = -32768;

// Messages.
constexpr int16_t kMsgTooManyBlocks = 6643;
constexpr int16_t kMsgTooManyGuideRecords = 6644;
constexpr int16_t kMsgGuideTooShort = 6645;
constexpr int16_t kMsgTooManyProbePoints = 6647;
constexpr const char* kDataErrorText = "Datenfehler!";
constexpr const char* kGuideErrorText = "Fehler in Polylinie!";

struct TProjectionBlock {
  int16_t wantedGuide = 0;
  int32_t first = 0;  // index of the block's type-1 record
  int32_t last = 0;   // index of its closing type-9 record
};
struct TProjectionGuide {
  int16_t number = 0;
  int32_t start = 0, end = 0;  // its line records in the guide store [start, end)
};
struct TJobSplit {
  std::vector<TVectorRecord> copy;  // the job with the classification marks cleared
  std::vector<TProjectionBlock> blocks;
  std::vector<TProjectionGuide> guides;
  std::vector<TVectorRecord> guideStore;
};
// Splits the job; the message number of a refusal (too many blocks or guide
// records), else 0. No block at all is not a refusal here.
int16_t SplitJobIntoBlocks(const std::vector<TVectorRecord>& job, TJobSplit& split);
// The guide a block uses: the first guide of its number, else the last
// guide 999; -1 when neither exists or the block wants none (0): grid.
int FindBlockGuide(const TJobSplit& split, int16_t wantedGuide);

// s (floor(L / s) + 1) when L is a whole multiple of s, else s (floor(L / s) + 2).
float RoundUpToStep(float length, float step);

// The grid of the grid method: 16-bit cells that hold the negated probed
// height in Z units (empty -32768, marked 1 before probing); row 0 at the
// smallest Y.
struct TProbeGrid {
  float originX = 0, originY = 0, step = 1, unit = 1;
  int32_t cellsPerRow = 0, rows = 0;
  int16_t lowestCell = 0, highestCell = 0;
  std::vector<int16_t> cells;
  int16_t& At(int32_t row, int32_t col) { return cells[size_t(row) * size_t(cellsPerRow) + size_t(col)]; }
  int16_t At(int32_t row, int32_t col) const { return cells[size_t(row) * size_t(cellsPerRow) + size_t(col)]; }
};
// The grid over a block's records (all cells empty); false when it would
// exceed the relief limits.
bool BuildProbeGrid(const TVectorRecord* records, size_t count, float step, TProbeGrid& grid);
void MarkGridCellsAtPoint(TProbeGrid& grid, float x, float y);
void MarkGridCellsAlongPaths(TProbeGrid& grid, const TVectorRecord* records, size_t count);

struct TProbePoint {
  float x = 0, y = 0, h = 0;
};
// The marked cells as probe points, row by row in alternating column order.
// False when more than kMaxProbePoints would be needed.
bool CollectGridProbePoints(const TProbeGrid& grid, std::vector<TProbePoint>& points);
void StoreProbedHeightsInGrid(TProbeGrid& grid, const std::vector<TProbePoint>& points);
void ClearEmptyGridCells(TProbeGrid& grid);
// The probed height at (x, y), bilinear; 0 outside the grid.
float InterpolateGridHeight(const TProbeGrid& grid, float x, float y);
// The grid as a relief file image (top row first).
void ProbeGridReliefImage(const TProbeGrid& grid, std::vector<uint8_t>& bytes);

// The guide resampled at spacing about resolution; false when the guide is
// shorter than half the resolution (no point list).
bool ResampleGuidePolyline(const TVectorRecord* guide, size_t count, float resolution,
                           std::vector<TProbePoint>& points);
// The summed length of the guide; *secondStart set when a contour start
// follows some length.
float CheckGuidePolyline(const TVectorRecord* guide, size_t count, bool* secondStart);
// Profile records (X distance from the centre, Y the probed height
// negated) through the probed points, smoothed when there are at most 5000.
void BuildProbedProfile(const std::vector<TProbePoint>& points, float centreX, float centreY,
                        std::vector<TVectorRecord>& profile);
struct TProfileBox {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
float ProfileHeightAtPoint(const std::vector<TVectorRecord>& profile, const TProfileBox& box, float centreX,
                           float centreY, float x, float y);

// Projects a block's records with the height function h; pieces at most
// pieceLength long (grid method: measured along the larger of |dx|, |dy|).
void ProjectBlockRecords(const TVectorRecord* records, size_t count, const std::function<float(float, float)>& h,
                         float pieceLength, bool gridMethod, std::vector<TVectorRecord>& out);

// Probes every point (mapped through the clamping position and the probe in
// the spindle) and stores the heights; stops at a machine failure.
void ProbePointList(TMachineRecord& machine, const TProbingSettings& s, std::vector<TProbePoint>& points);

// Splits, probes and projects the job file; the projected job becomes
// "VekAR10.TMP" (only after every block was done). zCorrection := 0.
// MachineStatus is set when it failed or was stopped (1 for a refused job).
// Returns the projected job's name.
std::string PrepareProjectedJob(const std::string& jobFile, TMachineRecord& machine, float& zCorrection);
