// Reading out points and distances (600, 606) and the live measuring line
// (601). None of them changes a drawing file; the measuring line keeps its
// reference point in parameter block 0 (bytes 117 and 121).
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int16_t kMessageNoData = 42;
constexpr int16_t kMessageFirstPoint = 11;
constexpr int16_t kMessageSecondPoint = 12;
constexpr int16_t kMessageLayoutLeft = 2873;  // the four side labels of the layout area
constexpr int kMeasureReferenceOffset = 117;  // block 0: reference x, then y at 121

// "X =" x "  Y =" y "  Z =" z, 4 decimals.
std::string BuildPointLine(const TVectorRecord& p);
// The distances of p to the four sides of the layout area: label "=" value,
// separated by blanks; the labels are the first 3 characters of the side
// texts without leading blanks.
std::string BuildLayoutDistanceLine(const TVectorRecord& p, const TExtentsPair& layout, const std::string (&labels)[4]);
// The text to show over the one shown before: padded with blanks to the
// earlier length, so a shorter text leaves no characters behind. shown
// becomes the new shown length.
std::string PadOverShownText(const std::string& text, size_t& shown);

// Asks a point and replaces it by the nearest record (with its z): over the
// visible drawing layers with variant bits 3-4 = 1, else in the current
// layer; variant bit 0 searches by segment. The point is marked (XOR square,
// colour 12). False when no point was taken.
bool PickSnappedPoint(const std::string& prompt, TVectorRecord& point, uint8_t variant);
// 12: the vector between two picked points; 13: a point and its distances
// to the layout area's sides.
void RunPointInfoCommand(uint8_t variant);
// The vector from the stored reference point to the cursor, live, until a
// right click or Esc; a left click sets the reference (with Shift: the
// nearest vertex of the current layer).
void RunMeasureCommand();
