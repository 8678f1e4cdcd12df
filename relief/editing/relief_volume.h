// Volume and surface area of the current 16-bit relief (command 1709).
//
// With low = the header's lowest cell value, u = Z unit and sx, sy the X and
// Y step: the volume is the sum of (cell - low) over every cell with a
// height, times sx x sy x u. The area sums over every quad of neighbouring
// cells (a, b above, c, d below) whose corners lie above low: four raised
// corners add (L1 L2 + L3 L4) / 2 with the top, left, bottom and right edge
// lengths L1 .. L4; three raised corners add the right triangle of the two
// edges meeting opposite the low corner; fewer add nothing. Cells without
// height (-32767) count for neither: they add no volume and are never a
// raised corner.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

struct TReliefMeasure {
  int64_t cellSum = 0;  // sum of (cell - low) over the cells with a height
  double area = 0;
};

// The area of the quads between two rows of n cells (upper row, then the
// row below it) added to m.area.
void AddReliefQuadArea(const TReliefHeader& h, const int16_t* upper, const int16_t* lower, int32_t n,
                       TReliefMeasure& m);
void AddReliefRowVolume(const TReliefHeader& h, const int16_t* row, int32_t n, TReliefMeasure& m);

// The named relief measured row by row. False when it cannot be read, is
// a float relief or lacks rows its header states.
bool MeasureReliefVolumeAndArea(const std::string& name, double& volume, double& area);

// "Volumen = ... mm³", a line break, "Oberfläche = ... mm²" (DOS code page).
std::string FormatReliefVolumeAndArea(double volume, double area);

// Command 1709: the report in an OK box; message 42 without a relief.
void ShowReliefVolumeAndArea();
