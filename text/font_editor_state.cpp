// The font editor's state.
#include "text/font_editor_state.h"

TFontEditorState FontEditorState;

void InitFontEditorState(TFontEditorState& state) { state = TFontEditorState{}; }
