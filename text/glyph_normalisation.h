// Glyph normalisation: every glyph of a font shifted so that its leftmost
// point lies at x = 0, its advance width the width of its outline (arcs and
// curves included). A blank of 1 unit or less takes the width of 'E'. The
// font is rewritten through "<name>.HLP", which then replaces it; the
// kerning pair table stays with the font.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "text/font_editor_state.h"

constexpr int32_t kMsgNoFontChosen = 390;

// Normalises the editor's font; status lines go to rows row and row + 1.
// Without a chosen font shows message 390. A copy that cannot be written
// whole is removed, the font stays as it was and message 4332 shows.
void NormalizeFontGlyphs(int16_t row, TFontEditorState& state);
// Normalises the glyph in "VekAR3.TMP" (its width into state.width) and
// appends its glyph code to target, counting the bytes in written. A glyph
// of fewer than two records is empty: width 0 and no glyph code.
void NormalizeAndAppendGlyph(plat::TPasFile& target, int32_t& written, TFontEditorState& state);
