// The selection of contours with the mouse: a click picks the contour at
// the cursor, a rubber band takes the contours inside it, F1 marks the whole
// current layer. The store and the file work below it are the vector
// store's (model/vector_store.h).
#pragma once

#include <cstdint>
#include <string>

// The interactive selection with the mouse (click or rubber band; F1 marks
// the whole current layer; any button other than the left ends); flags as
// of SelectContoursAt.
void SelectContoursWithMouse(const std::string& file, int flags);
// PickContourFromAnyLayerAt at the cursor, on a left button.
void PickContourFromAnyLayer(int mode);
// Contours picked out of the selection go back into the current layer.
void UnmarkContoursWithMouse();
// Makes sure there is a selection; true when the store then holds records.
bool EnsureSelectionInStore();
bool EnsureSelectionInStorePlain();
// Makes sure there are marked objects: with an empty store it asks for
// marking (message 42 when the current layer is empty); true when the store
// then holds records.
bool EnsureMarkedObjectsInStore();

// The prompt of a marking command, once the click that chose the command
// is released: the message on prompt line 1 and, when
// the current layer is empty while other layers hold the drawing, which
// layers those are on prompt line 0 (a click finds nothing in an empty
// layer).
void ShowMarkingPrompt(int16_t message, bool layerNote = true);
// "Layer 15 ist leer, die Zeichnung liegt in Layer 2, 3, 4, 5" from the
// layer record counts; empty when the current layer holds records or no
// layer does.
std::string DescribeLayersHoldingDrawing();
// Messages of the marking prompts.
constexpr int16_t kMarkContoursPrompt = 82;
constexpr int16_t kUnmarkContoursPrompt = 5381;
constexpr int16_t kPickInAnyLayerPrompt = 5382;
constexpr int16_t kEmptyLayerNote = 5383;
