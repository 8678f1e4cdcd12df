// The milling trace ("Frässpur", command 1003): a path file played back in
// the graphic window as if the machine cut it. A tool outline (the cutting
// circle and, when it differs, the shank circle) moves along the paths at a
// speed taken from the feed; rapid moves are drawn thin in light grey or
// jumped over, feed moves as thin lines or as a band as wide as the tool
// cuts at that depth, optionally over the relief the file mills.
//
// Settings (16-bit values of parameter block 3, the screen settings):
//   offset 111  track display: 1 band of the cutting width, 0 thin lines
//   offset 113  rapid moves shown (1) or jumped over (0)
//   offset 115  relief shown under the trace (1)
//   offset 117  relief view mode 0 .. 5
//   offset 119  relief lighting (1)
// The speed factor (0.1 .. 10) starts at 1 for every opening of the menu.
//
// Timing: a move is cut into parts of at most TraceStepLength(speed) and
// every part waits length / speed x 60 ms (at most 5 s; below 0.5 ms no
// wait), so the whole playback takes path length / speed x 60 ms. A speed
// below kTraceMinSpeed counts as kTraceMinSpeed: a zero feed would make the
// step 0 and the playback endless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"

constexpr int kTraceSettingsBlock = 3;
constexpr int kTraceOffsetWideTrack = 111;
constexpr int kTraceOffsetShowRapids = 113;
constexpr int kTraceOffsetWithRelief = 115;
constexpr int kTraceOffsetReliefMode = 117;
constexpr int kTraceOffsetLighting = 119;
constexpr float kTraceMinSpeed = 0.1f;
constexpr float kTraceRapidSpeed = 5.0f;
constexpr double kTraceMaxWaitMs = 5000.0;
constexpr double kTraceMinWaitMs = 0.5;

// The five settings of block 3 in their order above.
struct TTraceSettings {
  int16_t wideTrack = 0, showRapids = 1, withRelief = 0, reliefMode = 0, lighting = 0;
};
void LoadTraceSettings(TTraceSettings& s);
void StoreTraceSettings(const TTraceSettings& s);

// Length of one animation step at a speed: speed x 0.1 / 0.06.
double TraceStepLength(double speed);
// Wait after a part of a move: length / speed x 60 ms, at most 5000.
double TraceWaitMs(double speed, double length);
// The parts a move of a 3D distance is cut into: trunc(distance / step) + 1
// equal parts (one part when the move is shorter than a step).
int32_t TraceMoveParts(double distance, double speed);

// Milliseconds waited by the playbacks since the start of the run (the sum
// of the waits made; the waits below 0.5 ms are not made and not counted).
extern double TraceWaitedMs;

// The menu of the trace over the path file (the current layer's file).
void RunMillingTraceMenu(const std::string& fileName);
// The playback. After an Esc confirmed with "Ja" the error code is 1; a file
// that cannot be opened sets 4. A file without a whole record (an empty or
// missing layer) plays nothing and says so (message 42).
void RunMillingTrace(const std::string& fileName, int colour, bool wideTrack, bool showRapids, bool lighting,
                     int16_t reliefMode, bool withRelief, float factor);
// The tool outline: the shank circle when it differs from the cutting
// circle, then the cutting circle, each 19 points (0 to 360 degrees in steps
// of 20), the first a contour start.
std::vector<TVectorRecord> BuildToolOutline(TToolRecord& tool);
