// Line work with a narrow tool: a picked path becomes a wide line of n
// parallel passes spanning the width W, joined back and forth into one
// contour; a contour end is trimmed or extended onto the line of the nearest
// other segment, G short of it. The settings live in parameter block 0:
// W (float at byte 4, 0.2 .. 50 mm), n (unsigned 16-bit at byte 8, 2 .. 50),
// G (float at byte 10, 0.01 .. 99.999 mm).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int kWideWidthOffset = 4;
constexpr int kWidePassesOffset = 8;
constexpr int kWideGapOffset = 10;

struct TWideLineSettings {
  float width = 2.0f;
  uint16_t passes = 2;
  float gap = 0.5f;
};

// Block 0's three values, each brought into the form's limits (a damaged
// parameter file would otherwise divide by zero).
TWideLineSettings ReadWideLineSettings();
void WriteWideLineSettings(const TWideLineSettings& settings);

// Offset of pass k (1 .. n) from the path, positive to the left: pass 1
// lies W/2 to the left, pass n W/2 to the right, in steps of W / (n - 1).
double WidePassOffset(int k, int n, double width);

// The passes 1 .. n joined into one contour: odd passes forward (the first
// record of every pass after the first a line point), even passes backward,
// every record a line point.
std::vector<TVectorRecord> JoinPassesZigZag(const std::vector<std::vector<TVectorRecord>>& passes);

// Command 624: the form of the three settings.
void EditWideLineSettings();
// Command 625.
void RunWideLineCommand();

// Outcome of trimming one end.
enum class TTrimResult { kTrimmed, kNoSegment, kParallel, kTooShort };

// The segment of the records nearest to the point: for every line or 3D
// point that follows a point record, the segment from that record; the
// perpendicular distance when the point is not farther from either end than
// the segment is long, else the nearer end. Index of the segment's end
// record, -1 when there is none.
int32_t FindNearestSegmentToPoint(const std::vector<TVectorRecord>& records, const TPointRecord& point);
// Moves the contour's start (atStart) or last point onto the line of the
// segment ending at records[segment], gap short of the crossing; onto its
// neighbour when the neighbour lies nearer the crossing than the gap.
TTrimResult TrimContourEnd(std::vector<TVectorRecord>& contour, bool atStart, const std::vector<TVectorRecord>& others,
                           double gap);
// Command 626.
void RunTrimEndCommand();
