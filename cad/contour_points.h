// Contour points and point symbols.
//
// A "point" is a contour of two records at one place: a start (type 11)
// followed by a line point (type 10) with the same x and y. Drilling and
// marking work on such points. The popup of this module dashes the
// selection, replaces its contours by points spaced along them, or replaces
// points by small symbols (triangle, rectangle, ellipse).
//
// Settings in parameter block 0: byte 14 point distance (float), 18 symbol
// kind (1 triangle, 2 rectangle, 3 ellipse), 19 symbol width, 23 symbol
// height (floats).
#pragma once
#include <cstdint>
#include <vector>
#include "model/vector_records.h"

// More points than this are cut to one fewer before thinning, when the user agrees.
constexpr int32_t kMaxPointsToThin = 5000;
// Block 0 offsets of the settings above.
constexpr int kPointDistanceOffset = 14;
constexpr int kSymbolKindOffset = 18;
constexpr int kSymbolWidthOffset = 19;
constexpr int kSymbolHeightOffset = 23;

// The popup (dash pattern, points along contours, point symbols) over the
// selection.
void RunContourPointsPopup();
// Asks the spacing and replaces the selection's contours by points at
// about that spacing (a whole number of them per contour); no two points
// closer than 0.55 spacing remain. False when nothing was changed (no
// selection, cancelled, refused).
bool RunPointsAlongContours();
// Asks the symbol and writes the selection into the current layer with
// every point replaced by the symbol; the store is emptied.
void RunPointSymbols();
// The distance form; the value is kept in block 0. False on Esc.
bool AskPointDistance(float& distance);
// Keeps the line points of the store, drops every point closer than limit
// to one kept before it and rewrites the store as points. False when the
// user declined to thin more than kMaxPointsToThin points, or, after message
// 8, when the thinned store could not be written (store unchanged either way).
bool ThinContourPoints(double limit);
// The symbol form (kind 1-3, width, height); kept in block 0. False on Esc.
bool AskPointSymbol(uint8_t& kind, float& width, float& height);
// The symbol contour centred on the origin; empty for an unknown kind.
std::vector<TVectorRecord> BuildPointSymbol(uint8_t kind, float width, float height);
// Appends the store to the current layer with each point replaced by the
// symbol moved to it; other records are copied as they are. False, after
// message 8, when the layer could not take them all (the layer is then as
// it was).
bool ReplacePointsBySymbols(const std::vector<TVectorRecord>& symbol);
