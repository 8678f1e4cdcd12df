// Deleting the selection of the drawing.
#pragma once

#include <cstdint>

// Above this many records in the drawing layers a deleted selection is
// painted out in the paper colour instead of redrawing the whole view.
constexpr int64_t kFullRedrawRecordLimit = 20000;

// Deletes the selection (the vector store) when there is one: an undo
// snapshot of the current layer and the store, then the store is emptied
// and the view redrawn, or, over kFullRedrawRecordLimit layer records,
// the store's contours are painted out first and the view is left as it is.
void DeleteSelection();
