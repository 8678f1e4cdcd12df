// The tool simulation: what a tool leaves on a window of the relief. For the
// window's cells the tool-tip surface (the compensation), the surface the
// tool leaves and the material that remains (window minus milled surface).
//
// Stepover s (mm) = (tip radius + ball radius) x percent / 100, at most
// 20 Y steps of the relief (the percent then follows s); an s of 0.001 or
// less is a percent of 0, and the milled surface is then the tool running
// over the whole tool-tip surface: the tip surface inverted within its
// height range, compensated with the same tool and inverted back (in image
// terms the opening of the inverted relief by the tool).
//
// Draping a path file over a 16-bit relief: type 11 marks the next line
// point as a contour start; each type-10 segment is sampled at h = max(min(X
// step, Y step), sampling / 8) and written as 3D points (type 12, z = depth
// - offset) where the depth changes, the end point always. Depths come from
// the one relief sampler: a cell without height takes the lowest valid
// corner, no valid corner or a point outside the relief is depth 0.
//
// Work files: the window relief "RELAR1.TMR", the tip surface "RELAR2.TMR".
#pragma once

#include <cstdint>
#include <string>

#include "relief/core/relief_grid.h"
#include "relief/machining/tool_compensation.h"

constexpr const char* kSimulationWindowFile = "RELAR1.TMR";
constexpr const char* kSimulationTipFile = "RELAR2.TMR";
// The relief of the panel drawn last.
constexpr const char* kSimulationPanelFile = "RELAR1.BAK";
// The stepover is held within this many Y steps of the relief.
constexpr float kSimulationStepoverSteps = 20.0f;
// A stepover of this many mm or less mills everywhere (percent 0).
constexpr float kSimulationSmallestStepover = 0.001f;
// Draping samples at least every sampling / kDrapeSamplingDivisor.
constexpr float kDrapeSamplingDivisor = 8.0f;
// Esc is polled after this many path records.
constexpr int32_t kDrapeEscapeRecords = 5000;
// Status of a draping stopped by Esc.
constexpr int16_t kDrapeStoppedStatus = 4;

// s in mm; percent is replaced by the percent s stands for.
float StepoverFromPercent(float tip, float ball, float stepY, float& percent);

// The window of rows x cols cells around the picked cell (row, column) of
// a relief of reliefRows x reliefCols: the centre moves back by one row
// and one column when above 0 and is held so that the window stays inside
// the relief. A window larger than the relief is cut to it. Gives the
// window's first row and column.
void PlaceSimulationWindow(int row, int column, int reliefRows, int reliefCols, int& rows, int& cols, int& firstRow,
                           int& firstCol);

// See above. maxDepth receives the deepest depth sampled, status 0 or 4
// (Esc). A negative offset counts as 0 and draws nothing; otherwise the
// path is drawn while it is draped. False when the relief or the path
// cannot be read, the relief's Z unit is not positive or too large for its
// depths to be floats, or the output not written (nothing is written then).
bool DrapePathFileOverRelief(const std::string& inName, const std::string& outName, const std::string& reliefName,
                             float& maxDepth, int16_t& status, float sampling, float offset);

// The tip surface of window by the tool ("RELAR1.TMR" -> "RELAR2.TMR",
// full-window method) into tip. Returns the compensation's result; tip
// holds no rows unless it is 0.
TCompensationResult CompensateWindow(const TReliefGrid& window, const TToolShape& tool, TReliefGrid& tip);
// The milled surface for a percent of 0 from the tip surface.
TCompensationResult MillSurfaceByInverseCompensation(const TReliefGrid& tip, const TToolShape& tool,
                                                     TReliefGrid& milled);
// Each cell = Round((window cell x window Z unit - milled cell x milled Z
// unit) / Z unit) on the milled surface's header; a cell without height in
// either stays without height. Range recomputed and widened to window's.
void ComputeRemainingMaterial(const TReliefGrid& window, const TReliefGrid& milled, TReliefGrid& rest);
// Widens g's cell range downwards (and upwards) to reference's.
void MatchDisplayRange(TReliefGrid& g, const TReliefGrid& reference);

// Work files of the cut along lines.
constexpr const char* kSimulationLinesFile = "VekAR2.TMP";
constexpr const char* kSimulationDrapedFile = "VekAR3.TMP";
// Lines parallel to X over the box of g: from x0 + s/4 to x1 - s/4, the
// first at y1 - s/4, then every s downwards while above y0; each a contour
// start and one line point at z 0. False when the file is not written.
bool WriteParallelTestLines(const TReliefGrid& g, float s, const std::string& name);
// The milled surface for a stepover s above 0.001: the lines draped over
// the tip surface (sampling s / 2), the tool's lower surface swept along
// them; a cell takes the lowest tool surface over it, a cell no tool
// position reaches the window's highest cell (the untouched top). False
// (milled without rows) when a work file fails or Esc stops the draping.
bool SimulateCutAlongLines(const TReliefGrid& window, const TReliefGrid& tip, const TToolShape& tool, float s,
                           TReliefGrid& milled);
