// TEMPORARY STAND-IN for the font editor, to be replaced when it is built.
// Callers: app/.
#pragma once

void ResetGlyphEditorView();

// The font editor's own command loop. Until it is built it is left at once
// with its leave code 9900 in the command word.
void RunFontEditorLoop();
