// Area smoothing ("RSSKAL", kind -976, command 1773): the relief inside a
// region smoothed by a weighted mean around every cell and scaled by a
// level, combined by the mode (copy by default: the region replaced by its
// smoothed form).
//
// The region (TSmoothingRegionType): 1 inside the closed contours (with
// around = 1 also up to a frame around them), 3 the band between the two
// offset contours at the radius on both sides, 2 and 4 the offset at the
// radius on side 0, 5 on side 1 (the offsets by the radius compensation;
// a failed offset smooths nothing), 0 a band along lines.
//
// Fixed radius (types 1 to 5, transition at most 0.01): the region's cells
// of the current relief are copied into the work buffer, the same world
// row read for every work row; the kernel has n = round(radius / step X)
// (1..1000) cells a side, weight(i, j) the standard shape profile (kind,
// size 1, stretched to the radius R) at R - d, d = |(i, j)| x step X, 0
// beyond R; each cell of the region becomes round(sum w h / sum w x level)
// over the region's cells within n - 1 (a zero weight sum: its own height
// times the level), limited to -32766..32767.
// Transition (types 1 to 5, above 0.01) and lines (type 0): a ramp rising
// from 0 at the region's edge to 1 at the transition (or the band profile
// stamped along the lines) into a work buffer of Z unit 0.001; every cell v
// of it takes the mean over a window of radius r = v x radius (at least one
// cell a side, radius at most 100 steps), weighted by the falling profile
// at round(7000 x the normalised distance), of the relief cells that have
// a height; then times the level.
//
// Property line (numbers with at most three decimals):
//   RSSKAL level kind radius around mode transition region
// Without a line: level 1, kind 5, radius 0.5, around 0, mode 0,
// transition 0, region 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kAreaSmoothingKeyword = "RSSKAL";

enum TSmoothingRegionType : uint8_t {
  kSmoothLines = 0,
  kSmoothArea = 1,
  kSmoothOffsetRight = 2,
  kSmoothContourBand = 3,
  kSmoothBandRight = 4,
  kSmoothBandLeft = 5,
};

struct TAreaSmoothingParams {
  float level = 1;
  uint8_t kind = 5;
  float radius = 0.5f;      // mm
  uint8_t around = 0;
  uint8_t mode = 0;         // copy
  float transition = 0;     // mm
  uint8_t region = kSmoothArea;
};

constexpr float kSmoothingTransitionMin = 0.01f;

// --- the record ------------------------------------------------------------------------------
void ReadAreaSmoothingParams(int32_t n, TAreaSmoothingParams& params);
bool WriteAreaSmoothingParams(const std::string& vectorFile, const TAreaSmoothingParams& params);

// --- the computation -------------------------------------------------------------------------
// The kernel weights (n x n, row i, column j) of a kind stretched to radius.
std::vector<float> FixedSmoothingKernel(uint8_t kind, float radius, float stepX, int& n);
// The fixed-radius smoothing of the cells with a height (no height: below
// -32766) of copy into out (same size), window n - 1. It sums with AVX2
// where the processor has it and SmoothingWideLanes is set (tests clear it
// to run the plain lanes); the cells are the same either way.
extern bool SmoothingWideLanes;
void SmoothCellsWithKernel(const TReliefGrid& copy, TReliefGrid& out, const std::vector<float>& kernel, int n,
                           float level, bool show);
// The variable smoothing: each cell of work with a height becomes the
// weighted mean of source's cells (same grid order) around it, the window
// radius the cell's value x workZUnit x radius. ErrorCode 1 on Esc.
void SmoothByVariableRadius(TReliefGrid& work, float workZUnit, const TReliefGrid& source, uint8_t kind, float radius,
                            float level, bool show);
// The whole operation on the vector store's contours and the current relief.
void ComputeAreaSmoothing(const TAreaSmoothingParams& p, bool show);

// --- the same on the float work relief -------------------------------------------------------
// The float work relief ("SRELAR0.TMR": rows in work order, heights in mm,
// no height -9999.999 or less) takes the same smoothing on float cells,
// never rounded: the kernel walk and the variable walk above serve both cell
// types. Fixed results are limited to +-9999 mm.
//
// The variable smoothing (source and work of the same grid), the window
// radius the work cell's height (mm) x radius. ErrorCode 1 on Esc (work
// unchanged).
void SmoothFloatByVariableRadius(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                                 float level);
// The fixed-radius smoothing of g's cells with a height, in place.
// ErrorCode 1 on Esc (g unchanged).
void SmoothFloatReliefWithKernel(TReliefGrid& g, uint8_t kind, float radius, float level);
// The cells of the float work relief inside the store's contours (and the
// frame with around = 1) into g's rows; false when the relief cannot be
// read or its grid differs, or on Esc.
bool CopyWorkReliefInsideContours(TReliefGrid& g, uint8_t around, bool show);
// The three forms on "SRELAR0.TMR" and the store's contours, committed by
// the mode; nothing committed on a failure. The offset regions (types 2 to
// 5) take the contours the caller put into the store. Along the lines: the
// band (1 on the line, 0 at the radius, flat up to the transition when it
// is above 0.01) stamped with round ends, then the variable smoothing.
void SmoothFloatAreaFixed(const TAreaSmoothingParams& p, bool show);
void SmoothFloatAreaTransition(const TAreaSmoothingParams& p, bool show);
void SmoothFloatAlongLines(const TAreaSmoothingParams& p, bool show);

// --- entry and replay ------------------------------------------------------------------------
void GenerateAreaSmoothingRelief(uint8_t entry);
void ReplayAreaSmoothingOperation(int32_t n);

// Rows of the dialog (title message 2725; mode rows from 6 without scale,
// clearing and invert; active 12, OK 13).
constexpr int kSmoothLevelRow = 1, kSmoothKindRow = 2, kSmoothRadiusRow = 3, kSmoothTransitionRow = 4,
              kSmoothRegionRow = 5, kSmoothModeRows = 6, kSmoothActiveRow = 12, kSmoothOkRow = 13;
struct TAreaSmoothingDialog {
  TAreaSmoothingParams params;
  bool linesOnly = false;  // open lines or points marked: the region stays 0
};
extern const TGeneratorKind AreaSmoothingKind;
extern const TGeneratorSteps<TAreaSmoothingDialog> AreaSmoothingSteps;
// The next kind of the dialog: 0 -> 1 -> 2 -> 4 -> 5 -> 0, 7 -> 5, 8 -> 0;
// 3 and 6 stay.
uint8_t NextSmoothingKind(uint8_t kind);
