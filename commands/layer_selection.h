// Changing the current drawing layer: through the layer panel, by a click
// into the layer bar, and emptying the layers the user ticks. A change of the
// current layer is journalled ("AktLayer# n") and shown on the layer button
// and in the window title.
#pragma once

#include <cstdint>

// The layer list over the flag table (one byte per layer); true when the
// view must be redrawn.
bool OpenLayerPanel(int mode, uint8_t* flagTable);
// The layer panel command: the store goes into the layer that was current
// when the panel opened. withRedraw: the panel also switches layers on and
// off, and the view is redrawn when it did.
void SelectCurrentLayer(bool withRedraw);
// A click into the layer bar: the row under the mouse becomes the current
// layer. The store is not flushed; its records go to the new layer later.
void PickCurrentLayerAtCursor();
// Empties the layer files ticked in the layer panel (after an undo snapshot
// of all layers).
void ClearChosenLayers();
