// Closing of a drawn area of the relief (command 1783): pits and grooves
// narrower than the closing disc (2 mm across) inside a rectangle are
// filled up to their rims; wider hollows keep their bottom.
//
// The rectangle (first column x0, first row y0, last column x1, last row
// y1, file rows from the top) is cut out half-open into "RELAR1.TMR" (the
// cut lowers it to start at 0 and raises its Z origin), dilated by a flat
// cylinder of radius 1 mm (the tool-shape compensation, full window),
// turned upside down, dilated again and turned back: a grey-scale closing.
// The closed cells are written back in place with the cut's lowering
// undone; cells without height stay so; column x1 and row y1 are never
// touched. Then the header's cell range is recomputed.
//
// Work files: "RELAR0.BAK" the relief before the command (the undo copy),
// "RELAR1.TMR" the area, "RELAR2.TMR" the intermediate result.
//
// Only 16-bit reliefs: a float current relief is refused with message 42.
#pragma once

#include <cstdint>
#include <string>

#include "relief/machining/tool_compensation.h"

constexpr const char* kClosingAreaFile = "RELAR1.TMR";
constexpr const char* kClosingStepFile = "RELAR2.TMR";
constexpr float kClosingToolRadius = 1.0f;
// Tool directions of the plain compensation.
constexpr uint8_t kPlainToolFlat = 0;
constexpr uint8_t kPlainToolBall = 1;
// The global error code a failed compensation leaves.
constexpr int32_t kCompensationFailedCode = 10;

// One compensation with a flat cylinder (direction 0: tip r, outer r) or a
// ball (direction 1: ball r, outer r). A failed run shows its message, sets
// ErrorCode to 10 and returns false.
bool CompensateWithPlainTool(TCompensationMethod method, uint8_t direction, const std::string& inName,
                             const std::string& outName, float radius);
// Writes the cells of the area file into the relief at the area's place
// (clamped to the relief; the far column and row excluded), each at the
// height it stands for in the area file; relief cells without height stay
// so. False (relief unchanged) when either file cannot be read or is a
// float relief, or when the relief cannot be written (a full disk: told by
// the whole-file save, the old relief stays whole).
bool WriteReliefAreaBack(const std::string& reliefName, const std::string& areaName, const int32_t (&area)[4]);
// Recomputes the lowest and highest cell of a 16-bit relief (the no-height
// value counts) into its header; the float height range stays.
bool RefreshReliefCellRange(const std::string& reliefName);
// The closing of the area in place on the named relief, without questions:
// the cut-out, the two compensations and the write-back. False when a
// step failed (the relief is then unchanged).
bool CloseReliefArea(const std::string& reliefName, const int32_t (&area)[4]);
// Command 1783.
void RunReliefAreaClosing();
