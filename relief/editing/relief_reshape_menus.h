// The mirror and turn menu and the scale menu of the current relief, the
// height-step rescale with its dialog and the doubling of a relief file's
// resolution in place.
//
// The menus only choose: the transforms, the resize dialog, the shrinks and
// the doubling do the work. Every change goes through the backup
// ("RELAR0.BAK"), so undo brings the relief back.
//
// Height-step rescale: the relief keeps its Z unit and its lowest cell low;
// every cell c becomes low + round((c - low) / range x n) with range = high
// - low of the header (in 32 bits), so the relief spans n steps (a cell
// beyond the header's range ends at its nearer end). Cells without height
// stay without height. A relief of one level (range 0), of no cells or of
// float cells keeps its steps; n beyond 32767 - low is refused with message 8650, a
// relief whose file lacks rows with message 8651, before anything moves.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgStepsBeyondRange = 8650;
// A relief whose file lacks rows its header states is not rewritten.
constexpr int16_t kMsgReliefIncomplete = 8651;

void ShowReliefMirrorRotateMenu();
void ShowReliefScaleMenu();

// The steps dialog: the current count high - low, a new count 1..65535.
void EditReliefHeightSteps();
// Rescales the current 16-bit relief to n steps above its lowest cell. A
// failed write: message 8, the relief as it was copied back from the
// backup; a refused n or one level: nothing changes, no backup.
void RescaleReliefHeightSteps(int32_t n);
// The cell rule of the rescale (range > 0).
int16_t RescaledStepCell(int16_t cell, int32_t low, int32_t range, int32_t n);

// Doubles the rows and cells of the named relief through the backup name
// (16-bit or float by the file's cells). A doubling that writes nothing
// (too large, a header cut short) puts the relief back under its name.
void DoubleReliefFileResolution(const std::string& name);
