// Layer output assembly: the layers chosen for output are collected, in the
// order of a layer table, into one vector file. A layer whose file already
// holds path blocks is copied; a plain drawing layer is, with tools, machined
// under a header built from the tool whose number equals the layer number;
// the layer's text lines from the text job are turned into glyph vectors
// behind it and any serial number in them advances.
#pragma once

#include <cstdint>
#include <string>

constexpr int kLayerTableSize = 51;        // layer numbers in output order
constexpr uint8_t kLayerTableEnd = 255;    // the first 255 ends the table
using TLayerTable = uint8_t[kLayerTableSize];

// The assembly. `textFile` is the text job ("HS01.TMP"); with `layerMarks`
// and without `withTools` a type-128 record (x = table position) goes before
// each layer that is no path file; with `withTools` plain drawing layers are
// machined under tool headers and a path layer whose last block is open is
// closed. Failures in the global error code: 1 abort (Esc or a stop answer),
// 100 empty output; the output stays as written so far.
void AssembleLayersWithTexts(const std::string& textFile, const std::string& outputFile,
                             const TLayerTable& table, bool layerMarks, bool withTools);
// The layers 0 to the highest layer number that hold work for the assembly:
// records in their file, or a text line of the text job that is not empty.
void FindLayersWithWork(const std::string& textFile, bool (&holds)[kLayerTableSize]);
// One layer (layer >= 0) or all layers 0 to the highest layer number
// (layer < 0), with the texts of "HS01.TMP" and without tools.
void AssembleLayerOutputFile(const std::string& outputFile, int16_t layer, bool layerMarks);
// Makes sure the vector store holds a selection: without one the current
// layer is assembled into "VekAR1.TMP"; fewer than 2 records then give
// error 1 and message 42.
void FillSelectionFromCurrentLayer();
// True when the store's data flag is set and "VekAR1.TMP" holds more than
// one record; otherwise the flag is cleared.
bool StoreHoldsSelection();
// The start of a command on the marked contours: the error code cleared,
// marked whether the store held a selection, the store filled from the
// current layer where it did not. False (the error cleared again and the
// view redrawn) when there is nothing to work on.
bool TakeCommandSelection(bool& marked);
// The same for a fill or hatch of the marked contours, which redraws the
// current view with its background when there is nothing to work on.
bool TakeFillSelection();

// A serial number in a text: the digit run after the first code-8
// character advances by `step`, keeping its width with leading zeros.
// Without a code-8 character the text is returned unchanged.
std::string AdvanceSerialNumber(const std::string& text, int32_t step);
