// Placing the edited text line beside a drawing object (the text editor's
// command 1302): six temporary guide lines round the picked object at a
// chosen distance, a point clicked with snapping to them, and the line's
// alignment taken from the guides the point lies on, so that a label lands
// left of, above, below or centred on the object. The guide lines of
// parameter block 1 are as before afterwards.
#pragma once

#include <cstdint>

#include "cad/snapping.h"
#include "frame/text_records.h"
#include "model/vector_records.h"

// A point lies on a guide when it is this near (mm).
constexpr double kOnGuideTolerance = 0.001;

// The six guides round an object's extent at distance d: vertical at
// x0 - d, the middle and x1 + d; horizontal at y1 + d, the middle and y0 - d.
struct TObjectGuides {
  float vertical[3];
  float horizontal[3];
};
TObjectGuides MakeObjectGuides(const TExtentsPair& object, float distance);

// The alignment code for a point: right-aligned on the left guide, centred
// on the vertical middle, left-aligned elsewhere; standing on the top
// guide or anywhere else, middle on the horizontal middle, hanging from
// the bottom guide.
uint8_t AlignmentAtGuides(const TObjectGuides& guides, double x, double y);

// Stores the six guides in block 1's lists (guides shown and snapping on);
// false as soon as a list has no free slot among its first 50 (the guides
// stored up to then stay in the block).
bool StoreObjectGuides(TGuideLineBlock& block, const TObjectGuides& guides);

// Asks a point (message 2336) while a marker follows the cursor snapped to
// the drawing and the guide lines; the left button or Enter takes it (a
// typed pair of numbers wins), the right button or Esc cancels.
bool PickPointOnGuides(float& x, float& y);

// The command on the edited line's parameters: the distance (kept in the
// job head), the object, the guides, the point. True when the line moved
// (x, y, and the alignment of a straight line, changed in params).
bool PlaceTextAtObjectGuides(TTextParams& params);
inline bool PlaceTextLineOnFrame(TTextParams& params) { return PlaceTextAtObjectGuides(params); }
