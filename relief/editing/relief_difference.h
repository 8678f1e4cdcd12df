// The current relief combined with a second relief of the same grid, and a
// relief shifted by whole cells into another file; the difference menu
// (command 1780) that uses both with the background relief "Hintergr.TMH".
//
// Combination, cell by cell in mm (each relief with its own Z origin and
// unit): mode 0 current - other, 1 current + other, 2 2 x current - other
// (any other mode 0 mm); the result in the current relief's unit and
// origin, limited to -32766..32767 so that no result reads as "no height".
// A cell without height (-32767) in either relief keeps the current value.
// The header's cell range becomes that of the new cells together with 0.
// Both reliefs must agree in kind, cell format, rows, cells per row and X
// and Y origin (exactly) and hold every row their headers state; else
// nothing changes.
//
// Shift: target row t, cell i = source row t + b, cell i - a; cells and
// rows that fall outside the source are 0 (a height equal to the Z origin).
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kBackgroundReliefName = "Hintergr.TMH";
constexpr int16_t kCombinedLowestCell = -32766;
constexpr int16_t kCombinedHighestCell = 32767;
constexpr uint8_t kCombineDifference = 0, kCombineSum = 1, kCombineTwiceLess = 2;

// Changes the current relief in place; true when every row was combined.
bool CombineReliefWithFile(const std::string& otherName, uint8_t mode);
// Writes the shifted relief into target (created or replaced); a shift of
// (0, 0) writes nothing. True when the target holds every row.
bool ShiftReliefIntoFile(const std::string& source, const std::string& target, int32_t a, int32_t b);
// One cell of the combination (above), from the two cells and headers' units
// and origins.
int16_t CombineReliefCell(int16_t cell, int16_t other, float zUnit, float originZ, float otherZUnit,
                          float otherOriginZ, uint8_t mode);

void ShowReliefDifferenceMenu();  // 1780
