// Shape tests on whole vector files.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgNotClosedContour = 672;

// Both read arcs and curves as the points they are drawn along.
//
// True when the file holds at least 2 records and its first and last lie
// within 0.001 in XY (an arc or curve at the end: its end point); with report, a false answer shows message 672 as an
// error.
bool IsFileClosedContour(const std::string& fileName, bool report);

// True when every corner of every contour (starts at type 11; points of
// types 10 and 12) turns to the same side, the closing corner of a closed
// contour of at least three points included; a file without a corner gives
// false.
bool AreContourTurnsUniform(const std::string& fileName);
