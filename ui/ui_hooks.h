// The hooks through which the forms, tool lists and previews of ui/ reach
// what they show: the tool sketch and the glyphs of a text line. The sketch
// is drawn by ui/tool_profile_box unless a test puts another drawing in;
// the glyphs come from the text subsystem, which sets its hook at start.
#pragma once

#include <cstdint>

struct TToolRecord;
struct TTextJobHead;
struct TTextParams;

// A tool as a profile sketch in a white framed box, in a mode of
// DrawToolProfileBox (2 step-down levels, 3 the short list, 4 with the XY
// feed, any other the basic set). Default: DrawToolProfileBox; a seam for
// tests only (they watch which tool and mode are sketched), the program never
// replaces it.
extern void (*DrawToolProfileHook)(int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool);

// The glyph strokes of a text line in world coordinates, handed to the
// visitor as pen moves and lines, without drawing them; the line is placed
// in its font on the way. Default: no fonts, nothing traced (false).
using TGlyphStrokeVisitor = void (*)(void* context, bool move, float x, float y);
extern bool (*TraceTextLineHook)(const TTextJobHead& head, TTextParams& params, TGlyphStrokeVisitor visit,
                                 void* context);
