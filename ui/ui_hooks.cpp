// The hooks through which the forms, tool lists and previews reach the tool
// sketch and the glyphs of text lines.
#include "ui/ui_hooks.h"

#include "ui/tool_profile_box.h"

void (*DrawToolProfileHook)(int, int, int, int, int, const TToolRecord&) = DrawToolProfileBox;

bool (*TraceTextLineHook)(const TTextJobHead&, TTextParams&, TGlyphStrokeVisitor, void*) =
    [](const TTextJobHead&, TTextParams&, TGlyphStrokeVisitor, void*) { return false; };
