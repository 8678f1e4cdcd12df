// The font editor's state: one record for the whole program run.
#pragma once

#include <cstdint>
#include <string>

struct TFontEditorState {
  std::string name;     // the font file as chosen (a name or a path), at most 255 characters
  uint8_t valid = 255;  // 1: a font is selected, 255: none
  uint16_t code = 65;   // current character code
  float width = 0.0f;   // advance width of the current character as last shown
};

extern TFontEditorState FontEditorState;

// Empty name, no font, code 65, width 0.
void InitFontEditorState(TFontEditorState& state);
