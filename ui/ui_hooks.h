// The hooks through which the forms, tool lists and previews of ui/ reach the
// subsystems that own what they show: the tool sketch and the glyphs of a
// text line. Until those are built nothing sets them, and the defaults keep
// the forms working.
#pragma once

#include <cstdint>

struct TToolRecord;
struct TTextJobHead;
struct TTextParams;

// A tool as a profile sketch in a white framed box. Default: no sketch yet,
// the box alone.
extern void (*DrawToolProfileHook)(int x1, int y1, int x2, int y2, const TToolRecord& tool);

// The glyph strokes of a text line in world coordinates, handed to the
// visitor as pen moves and lines, without drawing them; the line is placed
// in its font on the way. Default: no fonts, nothing traced (false).
using TGlyphStrokeVisitor = void (*)(void* context, bool move, float x, float y);
extern bool (*TraceTextLineHook)(const TTextJobHead& head, TTextParams& params, TGlyphStrokeVisitor visit,
                                 void* context);
