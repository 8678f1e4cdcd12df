// The glyph table (the font editor's overview): every glyph of the loaded
// vector font side by side in rows of 16 glyph units, each at height 1 with
// its character written above it, fitted into the graphic window. The
// outlines also go to "VekAR2.TMP".
#pragma once

#include "text/font_editor_state.h"

constexpr int16_t kMsgGlyphTableNoFont = 390;

// Draws the table; without a vector font message 390 and nothing else.
void BuildGlyphTable(TFontEditorState& state);
// The grid size h for glyphs whose widths (each plus one) sum to w - 1: the
// table is 24 h units wide and 16 h high (h rows); at least 1.
int GlyphTableGridSize(double w);
