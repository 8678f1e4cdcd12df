// The relief extract (command 1767): a dragged box, adjusted in a dialog in
// millimetres, in millimetres with half a cell added on every side, or in
// cells, limited by its rectangle or the ellipse inscribed in it; the part
// replaces the current relief ("Auszug", the whole relief kept for undo) or
// is saved under a new name while the relief stays ("SpeichUnter"). The
// part inside marked contours saved under a new name (command 1768).
//
// Settings: parameter block 72, two 16-bit words: the shape (0 rectangle,
// 1 ellipse) and the unit (0 mm, 1 mm with half a cell, 2 cells), written
// back only when the dialog ends with "SpeichUnter" or "Auszug".
//
// Unit 1: entering it widens the box by half a step on every side, leaving
// it narrows the box back. Its values show each edge half a step further
// out (width and height one step more), and an entered value is stored half
// a step back, so a value confirmed unchanged moves nothing.
//
// A rectangle part keeps the X and Y origin of the whole relief.
#pragma once

#include <cstdint>

#include "model/relief_header.h"

constexpr int16_t kExtractSettingsBlock = 72;

// The box in mm: first corner (x0, y0), second corner (x1, y1).
struct TExtractBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct TExtractSettings {
  int16_t shape = 0;  // 0 rectangle, 1 ellipse
  int16_t unit = 0;   // 0 mm, 1 mm with half a cell, 2 cells
};
static_assert(sizeof(TExtractSettings) == 4);

enum TExtractValue : int { kExtractX0 = 0, kExtractY0, kExtractX1, kExtractY1, kExtractWidth, kExtractHeight };

// A value of the box as the dialog shows it in the unit (cells unrounded).
double ExtractBoxValue(const TReliefHeader& h, const TExtractBox& box, int unit, TExtractValue kind);
// An entered value put back into the box; a width or height keeps the
// box's centre.
void StoreExtractValue(const TReliefHeader& h, TExtractBox& box, int unit, TExtractValue kind, double value);
// The limits and the step of a value in the unit.
void ExtractValueLimits(const TReliefHeader& h, const TExtractBox& box, int unit, TExtractValue kind, double& lower,
                        double& upper, double& step);
// The next unit (0 -> 1 -> 2 -> 0), the box widened or narrowed with it.
void SwitchExtractUnit(const TReliefHeader& h, TExtractBox& box, int16_t& unit);

// The part of the named relief in the box (file rows from the top): a
// rectangle part (ends inclusive) with the whole relief's origin. False
// when the copy failed.
bool CopyExtractRectangle(const std::string& source, const std::string& target, const TExtractBox& box);
// The ellipse inscribed in the box as one closed contour in the vector
// store; false (store flag cleared) when none was written.
bool WriteExtractEllipseToStore(const TExtractBox& box);

// Result 1 of the dialog: the part saved under a name, the relief kept.
void SaveReliefExtract(const TExtractBox& box, const TExtractSettings& s);
// Result 2: the part replaces the relief, the whole relief the undo copy.
void ApplyReliefExtract(const TExtractBox& box, const TExtractSettings& s);

void ExtractReliefPart();         // 1767
void SaveReliefInsideContours();  // 1768
