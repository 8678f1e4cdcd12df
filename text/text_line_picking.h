// Finding the text line under a point of the drawing and letting the user
// click one; choosing the layer of the line being edited.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/text_records.h"

// The outline of a placement as a closed polygon (world mm): the four
// corners of a straight line; corner 1, the first arc, corner 3, the second
// arc and corner 1 again for a line on a circle.
std::vector<std::pair<double, double>> TextOutlinePolygon(const TTextPlacement& placement);
// Even-odd test of the point against a closed polygon; a point level with
// a vertex is tested 0.00002 higher.
bool IsPointInsidePolygon(const std::vector<std::pair<double, double>>& polygon, double px, double py);
bool IsPointInTextOutline(const TTextPlacement& placement, double x, double y);

// The first line of the job file (in file order) on the layer (any layer
// when negative) whose outline holds the point; 0 when none.
int16_t FindTextLineAtPoint(const std::string& jobFile, int layer, double x, double y);
// Waits for a mouse button or key while the graphic cursor follows the
// mouse. The right button or Esc gives -1; otherwise the line under the
// cursor point over all layers (0 none). x, y: the cursor point, after a
// cancel too (the editor puts its new line there).
int16_t PickTextLineAtCursor(const std::string& jobFile, float& x, float& y);

// The layer panel with the line's layer current for the call; layer comes
// back as chosen. True when the panel asks for a redraw.
bool ChooseLayerForLine(uint16_t& layer);
// The layer under the cursor in the layer bar, the line's layer current
// for the call.
void PickLayerForLine(uint16_t& layer);
