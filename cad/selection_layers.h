// Selection commands of the transformation menu that hand the selection to
// another layer, scale it to a measured size, bring a vector file in as a
// new selection, and the move and scale popups that lead to the transform
// drag.
//
// The drag itself is reached through TransformDragHook (mode and placement
// of the drag: placement 0 replaces the selection, 1 moves a copy, 2 places
// new content); it is the transform drag unless a test watches it.
#pragma once
#include <cstdint>
#include <string>

extern void (*TransformDragHook)(uint8_t mode, uint8_t placement);

// Command 81: contours marked in a chosen layer are copied into the current
// layer; the chosen layer keeps them.
void CopyLayerContoursToCurrent();
// Commands 75 (mode 0, move) and 76 (mode 1, copy): the selection into a
// layer chosen in the layer panel; copy keeps it in its own layer too. The
// current layer stays current.
void MoveSelectionToLayer(int mode);
// Commands 67 (mode 0) and 68 (mode 1): relative or absolute move in x and
// y, x only or y only, of the selection (0) or of a copy of it (1).
void MovePopup(int mode);
// Command 66: uniform, x or y scaling by drag, or to a measure.
void ScalePopup();
// Kinds 1 and 2: width or height between two picked points of the
// selection; 3 and 4: the selection's width or height. The selection is
// scaled uniformly so that the measure becomes the typed value.
void ScaleSelectionToMeasure(int kind);
// Command 799: a vector file chosen in the open dialog becomes the
// selection, led by the reference mark at the origin, and is placed.
void InsertVectorFile();
// Steps after the dialog: the file (at least 2 records; a ".LG1" with tool
// records only when the user agrees) becomes the selection behind the
// reference mark (type 11 at (0, 0), z -3) and is placed. False when it was
// not taken.
bool PlaceVectorFile(const std::string& name);
