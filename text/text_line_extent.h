// The extent of a text line's glyphs, found by rendering them.
#pragma once

#include "frame/text_records.h"
#include "model/vector_records.h"

// Scratch file the glyphs are rendered into.
constexpr const char* kTextExtentWorkFile = "VekAR2.TMP";

// Renders the placed line into "VekAR2.TMP" (written anew; the glyphs are
// drawn in the layer's colour as they are produced) and gives that file's
// extent. False when the scratch file cannot be created.
bool GetTextLineGlyphExtent(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                            TExtentsPair& extent);
