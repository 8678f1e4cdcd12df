// The text job of the drawing: "HS01.TMP", a 379-byte head (the drawing
// head, see drawing_file.h) followed by the text lines, each 219 bytes: the
// line's parameters (TTextParams, 160 bytes) and its placement (59 bytes).
#pragma once

#include <cstdint>
#include <functional>

constexpr int kTextJobHeadSize = 379;
extern uint8_t TextJobHead[kTextJobHeadSize];  // head of "HS01.TMP"
extern int16_t TextLineCount;                  // text lines of the current job; 0 = no texts

constexpr int kTextLineSize = 219;       // parameters and placement of one line in "HS01.TMP"
constexpr int kTextPlacementSize = 59;

// Reads the head of "HS01.TMP" (zeros when the file is shorter) and the line count.
void LoadTextJobHead();
// An empty text job: "HS01.TMP" emptied, no lines.
void ResetTextJobFile();
// Every text line dropped, the job head kept with a line count of 0.
void ResetTextLinesKeepHead();
// Block 38 becomes the current text line parameters; invalid ones are reset.
void LoadTextLineDefaults();
// Clears the four note lines of the head (bytes 175..378) and writes the head back.
void ClearFileNote();

// --- text lines ---------------------------------------------------------------------
// Clamps the text length to 100; true when the text is not empty.
bool IsTextLineNonEmpty(uint8_t* textParams);
// True when the text is empty or the line fails the text line check.
bool IsTextLineEmptyOrInvalid(const uint8_t* textParams);
// The number field (bytes 93..96) becomes 1 when 0 or above 100000 in magnitude.
void ValidateTextNumberField(uint8_t* head);
void ClearTextPlacement(uint8_t* placement);
// The layer of a text line (bytes 158..159 of its parameters).
uint16_t TextLineLayer(const uint8_t* line);
// Hands each whole line of the text job to the visitor until it returns
// false; a job file whose head is cut off holds no lines.
void VisitTextLines(const std::function<bool(uint8_t* line)>& visit);

// --- text objects of the drawing ------------------------------------------------------
struct TExtentsPair;
// True when "HS01.TMP" holds a whole head whose line count is above 0; the
// head is read into TextJobHead on the way.
bool AnyTextObjects();
// The extent of the text lines of a layer (-1 all) that hold text: their
// placements in their fonts (PlaceTextLineHook), a line on a circle with
// the arcs of its band; the empty extent (100000 / -100000) without any.
// Esc is polled after every 7th line and a confirmed abort ends the scan.
void GetTextObjectsExtent(int layer, TExtentsPair& extent);
// Kinds of TransformTextObjects.
constexpr int kTextShift = 1;  // (vx, vy) added to the positions
constexpr int kTextScale = 4;  // positions scaled about (px, py) by (vx, vy), heights by vx
// Moves or scales the valid text lines of a layer (-1 all) in "HS01.TMP",
// each written back in place with its placement cleared for recomputing.
// Other kinds change nothing. A job shorter than its line count is done as
// far as it holds whole lines; a result a float cannot hold leaves that
// line unchanged. Esc is polled after every 7th line; an abort keeps the
// lines done so far.
void TransformTextObjects(int layer, double px, double py, double vx, double vy, int kind);

// --- per-layer statistics -------------------------------------------------------------
constexpr int kTextStatLayers = 51;  // layers 0 .. 50
#pragma pack(push, 1)
struct TTextLayerEntry {
  int32_t characters;  // characters above the blank (codes 33 and higher)
  int16_t lines;       // non-empty text lines
};
static_assert(sizeof(TTextLayerEntry) == 6);
struct TTextLayerStats {
  TTextLayerEntry layers[kTextStatLayers];
};
#pragma pack(pop)
// Counts the non-empty lines of the text job and their visible characters by
// layer; lines on a layer above 50 are not counted. Reads the job head on the way.
void CountTextPerLayer(TTextLayerStats& stats);
