// Centring marked text lines on a drawing object and turning them into
// contours of the layer files; picking the object whose extent both use.
//
// The two operations take the job's lines as "HS01.TMP" holds them and the
// marked line numbers (1-based, in marking order), so the text object mode
// calls them with its marked list. They work in the job file: every change
// reads a line's 160 parameter bytes, changes them and writes parameters
// and the line's 59-byte placement back in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/text_records.h"
#include "model/vector_records.h"

// --- picking an object --------------------------------------------------------------
// Asks for a point (message 1168); unless it ends with the left button or
// Enter, nothing is picked. The contour under the point is copied into the
// vector store: from the current layer, or from any layer while Ctrl is
// held (the layer of the hit becomes current unless keepLayer). True with
// the contour's extent; otherwise message 1854. A selection the store held
// is kept aside for the pick and put back afterwards, so nothing marked is
// lost.
bool PickObjectExtent(TExtentsPair& extent, bool keepLayer);

// --- centring ------------------------------------------------------------------------
// Directions a centring keeps.
enum TCentringAxes : uint8_t { kCentreNone = 0, kCentreBoth = 1, kCentreXOnly = 2, kCentreYOnly = 3 };

// After a single-line pick: a displacement mostly sideways (|dx| at least
// 1.5 |dy|) centres only vertically, one mostly up or down only
// horizontally; kCentreNone when the user has to be asked.
TCentringAxes ChooseSingleLineAxes(double dx, double dy);

// The middle of the glyph extent of the lines (with text) among the marked
// ones, their strokes converted into "VekAR2.TMP"; false when none has text.
bool ComputeMarkedTextCentre(const std::vector<int16_t>& marked, double& x, double& y);

// Moves the marked lines (with text) by (dx, dy) in the job file. A single
// marked line is centred exactly instead: dx not 0 puts its x on the
// centre's x with centred alignment, dy not 0 its y on the centre's y with
// middle alignment. The four corners of each placement move by (dx, dy).
void MoveMarkedTextForCentring(const std::vector<int16_t>& marked, double centreX, double centreY, double dx,
                               double dy);

// Command 1355 on the marked lines: with none marked, the line nearest a
// clicked point (within 20 pixels) is taken alone. Undo snapshot of the
// text job first; the object is picked, the glyph extent's middle moved
// onto the object's middle in the directions chosen. A single picked line
// is unmarked again afterwards. True when lines moved.
bool CentreMarkedTextOnObject(std::vector<int16_t>& marked);

// --- conversion into layers ----------------------------------------------------------
// The choices of the conversion popup.
struct TTextToLayerChoice {
  uint8_t deleteLines = 0;   // 1: the text lines go after conversion
  int16_t layerCode = 0;     // >= 0 the target layer; < 0 each line into its own layer, last target + 1000 kept
  uint8_t warned = 0;
  uint8_t confirmed = 0;
};
// The choices of the last conversion of the run; the next popup starts from them.
extern TTextToLayerChoice TextToLayerChoice;
// The target layer of the "own layer" choice as stored by the popup.
int16_t TargetLayerOfChoice(const TTextToLayerChoice& choice);
// Entry 3 ("TextLayer") and entry 4 ("ZielLayer") of the popup on the
// layer code: each line into its own layer keeps the target number as
// code - 1000; one target layer takes it back.
void ChooseOwnLayers(TTextToLayerChoice& choice);
void ChooseTargetLayer(TTextToLayerChoice& choice);

// The conversion popup at the mouse: title 2035, the two information lines
// (2201, 2202, into info), entries 1 keep ("TextZeile"), 2 delete
// ("LOESCHEN"), 3 each line into its own layer ("TextLayer"), 4 into the
// target layer, its number behind ("ZielLayer"), 5 OK preselected.
struct TPopupList;
void FillTextToLayerList(TPopupList& list, const TTextToLayerChoice& choice, std::string (&info)[11]);

// Appends the glyph contours of the marked lines (in marking order) to their
// own layer files or the target layer, and with deleteLines empties those
// lines (text length 0, placement cleared); the lines stay in the file as
// empty records. The layers are recounted. Returns the lines converted.
int ConvertTextLinesToLayers(const std::vector<int16_t>& marked, const TTextToLayerChoice& choice);

// Command 1367 on the marked lines: message 1249 with none; otherwise the
// choice popup (keep or delete, own layers or a target layer, OK), a
// question before a conversion that would double contours, an undo
// snapshot of the texts and layers, the conversion. With deleteLines the
// marked list is emptied. True when converted.
bool ConvertMarkedTextLinesToLayer(std::vector<int16_t>& marked);
