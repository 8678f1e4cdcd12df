// One input of the font file reader, shared by the libFuzzer target and the
// corpus replay test: the bytes are a ".HZE" font; it is loaded, every glyph
// it has (up to 16) is decoded into records and rendered, once from memory
// and once from the file. Then the font editor's road runs over it: a few
// glyphs decoded into the work glyph, measured, their arcs rounded, reversed,
// judged for direction, transformed and stored back, and the whole font
// transformed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "model/arcs_to_points.h"
#include "text/font_file.h"
#include "text/font_editor_state.h"
#include "text/font_transform.h"
#include "text/glyph_direction.h"
#include "text/glyph_render.h"
#include "text/glyph_view.h"

namespace fuzzinput {

// After the editor's road: false when a font that loaded was left with a
// glyph table that is no sound chain.
inline bool EditedFontSound = true;

inline void RunFontEditorRoad() {
  constexpr int kEditedGlyphs = 4;
  TFontEditorState state;
  state.name = "FUZZ.HZE";
  state.valid = 1;
  int edited = 0;
  for (int ch = 32; ch < 256 && edited < kEditedGlyphs && !CachedFontName.empty(); ++ch) {
    if (!HasGlyph(ch)) continue;
    ++edited;
    DecodeGlyphToVectorFile(kGlyphWorkFile, ch);
    TGlyphExtents extents;
    ComputeGlyphExtents(extents);
    RoundGlyphArcs(kGlyphWorkFile, kGlyphSecondFile);
    ReverseRecordOrder(kGlyphWorkFile, kGlyphScratchFile);
    JudgeGlyphContours(ReadGlyphRecords(kGlyphWorkFile));
    ReverseGlyphFile(kGlyphWorkFile);
    TransformGlyphRecords(kGlyphWorkFile, 1.0, 2.0);
    StoreGlyphFromVectorFile(kGlyphWorkFile, ch);
    ErrorCode = 0;
  }
  if (!CachedFontName.empty()) ApplyFontTransform(state, TFontTransform{0.5f, 1.5f, false});
  FreeLoadedFont();
  LoadFontFile("FUZZ.HZE");
  EditedFontSound = CachedFontName.empty() || IsGlyphTableSound();
}

// True when the font loaded and had a glyph.
inline bool ReadFontFile(const uint8_t* data, size_t size) {
  const uint8_t savedResolution = ArcResolution;
  const float savedPerRadian = ArcPointsPerRadian, savedStep = ArcStepAngle;
  ArcResolution = 4;
  SetArcPointLimits(4);
  WriteInput("FUZZ.HZE", data, size);
  FreeLoadedFont();
  LoadFontFile("FUZZ.HZE");
  int glyphs = 0;
  if (!CachedFontName.empty()) {
    int slot = 0;
    OpenDataFileSlot("FUZZOUT.TMP", 2, slot, 2);
    for (int ch = 32; ch < 256 && glyphs < 16; ++ch) {
      if (!HasGlyph(ch)) continue;
      ++glyphs;
      DecodeGlyphToVectorFile("FUZZGLY.TMP", ch);
      const bool inMemory = GlyphBufferPresent;
      for (int pass = 0; pass < 2; ++pass) {
        GlyphBufferPresent = inMemory && pass == 0;
        TGlyphPlacement p;
        p.slot = static_cast<uint16_t>(slot);
        p.code = static_cast<uint16_t>(ch);
        p.height = 1.5f;
        p.width = 0.8f;
        p.slant = 0.2f;
        p.shear = 0.1f;
        p.angle = 0.3f;
        p.centred = static_cast<uint8_t>(ch & 1);
        RenderGlyphToVectors(p);
      }
      GlyphBufferPresent = inMemory;
    }
    CloseDataFileSlot(slot);
    const bool soundBefore = IsGlyphTableSound();
    RunFontEditorRoad();
    // A damaged font is never rewritten, so it may stay unsound.
    if (!soundBefore) EditedFontSound = true;
  }
  FreeLoadedFont();
  ArcResolution = savedResolution;
  ArcPointsPerRadian = savedPerRadian;
  ArcStepAngle = savedStep;
  ErrorCode = 0;
  return glyphs > 0;
}

}  // namespace fuzzinput
