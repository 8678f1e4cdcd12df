// The hooks through which the forms, tool lists and previews reach the tool
// sketch and the glyphs of text lines.
#include "ui/ui_hooks.h"

#include "ui/panels.h"

void (*DrawToolProfileHook)(int, int, int, int, const TToolRecord&) = [](int x1, int y1, int x2, int y2,
                                                                          const TToolRecord&) {
  DrawWhiteField(x1, y1, x2, y2, 0);
};

bool (*TraceTextLineHook)(const TTextJobHead&, TTextParams&, TGlyphStrokeVisitor, void*) =
    [](const TTextJobHead&, TTextParams&, TGlyphStrokeVisitor, void*) { return false; };
