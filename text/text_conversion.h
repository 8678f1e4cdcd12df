// Text lines turned into glyph outlines: one line into a data-file slot,
// every line of the text job into its layer file, and every line of the
// visible layers onto the screen.
#pragma once

#include <cstdint>

#include "frame/text_records.h"

// Scratch files of a mirrored line: the glyphs as laid out, and the spill
// file of the contour reversal ("VekAR3.TMP"); both made where
// ScratchFileName says (the session's temporary folder when the program
// folder takes no new file).
constexpr const char* kMirroredLineFile = "VekAR4.TMP";

// Lines whose conversion was refused show this message with their count.
constexpr int16_t kTextLinesKeptMessage = 4380;

// Renders the line into slot (0: drawn only) with the pen the caller set.
// A field line (kind 'T') is converted at its own width with the width
// factor the field left; a mirrored line (negative width factor) written to
// a file gets every contour reversed so that it keeps the font's winding.
// params comes back byte for byte as it came in; placement holds the
// placement used.
void ConvertTextLineToVectors(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                              uint16_t slot);

// Appends the outlines of every valid text line of "HS01.TMP" to the layer
// file of its layer and updates the layer's record count. An invalid line or
// one above layer 50 is kept, not converted. With reset the job afterwards
// holds only the lines not converted (kept ones, and those after an Esc
// abort), in their order; none left empties the job. Lines kept are counted
// in a message; returns their number.
int32_t ConvertAllTextLinesToLayers(bool reset);

// Places the line in its font and hands its glyph strokes (world
// coordinates, mirrored lines as drawn) to the visitor instead of the
// screen. params comes back as it came in. False when the line has no
// strokes to give (invalid).
bool TraceTextLineGlyphs(const TTextJobHead& head, TTextParams& params,
                         void (*visit)(void* context, bool move, float x, float y), void* context);

// Draws the text lines of the visible layers in their layers' colours.
// Reads "HS01.TMP" only; invalid lines and lines above layer 50 are skipped.
void DrawAllTextLines();
