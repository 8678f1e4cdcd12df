// The extent of a text line's glyphs.
#pragma once

#include "frame/text_records.h"
#include "model/vector_records.h"

// The extent of the glyph strokes of the line in its font (the contour
// starts and line points a conversion would write), found without drawing
// and without a work file; the empty extent when it has none (no font, no
// drawable character). False when the line cannot be laid out (invalid).
bool GetTextLineGlyphExtent(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                            TExtentsPair& extent);
