// The path check menu (command 8801): a layer cleaned for machining in one
// go (optimisation, joining in growing passes, optimisation that closes
// every contour, the self-intersection check), the area measurement of the
// current layer, the self-intersection check of the edited file, and the
// intersection marks cleared.
#pragma once

void ShowPathCheckMenu();
// Entry 1: the current layer (or, when it holds text lines, the layer with
// its texts as vectors in "VekAR1.TMP") cleaned as above; the direction
// popup's second entry reverses the contours after the joining.
void CheckAndRepairLayerPaths();
// Entry 4: the marks of block 37 emptied and the view redrawn.
void ClearIntersectionMarks();
