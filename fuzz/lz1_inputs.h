// One input of the ".LZ1" character set reader, shared by the libFuzzer
// target and the corpus replay test: the bytes are an ".LZ1" file; it is
// imported into a new font, which is then normalised.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/defaults.h"
#include "fuzz_inputs.h"
#include "text/font_editor_state.h"
#include "text/font_file.h"
#include "text/glyph_normalisation.h"
#include "text/lz1_reader.h"

namespace fuzzinput {

// True when the input became a font.
inline bool ReadLz1File(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.LZ1", data, size);
  FreeLoadedFont();
  TFontEditorState state;
  state.name = "FUZZ.LZ1";
  ImportLz1CharacterSet(state);
  const bool imported = state.valid == 1 && !CachedFontName.empty();
  if (imported) NormalizeFontGlyphs(1, state);
  FreeLoadedFont();
  ErrorCode = 0;
  return imported;
}

}  // namespace fuzzinput
