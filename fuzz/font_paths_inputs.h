// One input of the font paths target, shared by the libFuzzer target and the
// corpus replay test: the bytes are a ".HZE" font; its first glyphs of a
// modest size are turned into milling paths (strategy D), and the first
// pairs of its glyphs are drawn and measured on the kerning raster, once
// from the bounded buffer and once as long glyphs through a file.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "text/automatic_kerning.h"
#include "text/font_file.h"
#include "text/font_processing.h"
#include "text/glyph_render.h"

namespace fuzzinput {

// The kerning values of the last input, one per measured pair.
inline std::vector<int> FontPathsKerning;
// Processed glyphs of the last input.
inline int FontPathsProcessed = 0;

// True when every rendered point of the glyph lies within limit units.
inline bool GlyphWithin(int ch, float limit) {
  TGlyphPlacement p;
  p.code = static_cast<uint16_t>(ch);
  p.height = 1.0f;
  p.width = 1.0f;
  std::vector<TVectorRecord> records;
  RenderGlyphToBuffer(p, records);
  for (const TVectorRecord& r : records)
    if (!(std::fabs(r.x) <= limit && std::fabs(r.y) <= limit)) return false;
  return !records.empty();
}

// True when the font loaded and had a glyph.
inline bool RunFontPaths(const uint8_t* data, size_t size) {
  constexpr int kProcessedGlyphs = 2, kKernedGlyphs = 3;
  FontPathsKerning.clear();
  FontPathsProcessed = 0;
  WriteInput("FUZZ.HZE", data, size);
  FreeLoadedFont();
  LoadFontFile("FUZZ.HZE");
  std::vector<int> codes;
  for (int ch = 33; ch < 256 && !CachedFontName.empty(); ++ch)
    if (HasGlyph(ch)) codes.push_back(ch);
  if (codes.empty()) {
    FreeLoadedFont();
    return false;
  }
  TFontProcessingParams params;
  params.offsetWidth = 0.3f;
  params.pathSpacing = 0.5f;
  TFontProcessingRun run;
  PrepareFontProcessingRun(params, run);
  run.arcTolerance = codes.front() & 1 ? 0.01 : 0.0;
  for (int ch : codes) {
    if (FontPathsProcessed >= kProcessedGlyphs) break;
    if (!GlyphWithin(ch, 40.0f)) continue;
    int slot = 0;
    OpenDataFileSlot("VekAR3.TMP", 2, slot, 2);
    TGlyphPlacement p;
    p.slot = static_cast<uint16_t>(slot);
    p.code = static_cast<uint16_t>(ch);
    p.height = 1.0f;
    p.width = 1.0f;
    RenderGlyphToVectors(p);
    CloseDataFileSlot(slot);
    if (ProcessGlyphOutline("VekAR3.TMP", "VekAR2.TMP", params, run) == kGlyphProcessed) ++FontPathsProcessed;
    ErrorCode = 0;
  }
  TKerningRun kerning;
  if (PrepareKerningRun(kerning, 0.4f)) {
    const size_t n = std::min<size_t>(codes.size(), kKernedGlyphs);
    for (size_t i = 0; i < n; ++i) {
      PlaceLeftGlyph(kerning, uint8_t(codes[i]));
      for (size_t j = 0; j < n; ++j) {
        PlaceRightGlyph(kerning, uint8_t(codes[j]));
        FontPathsKerning.push_back(MeasureRightGapsAndKerning(kerning, uint8_t(codes[i]), uint8_t(codes[j])));
      }
    }
    FinishKerningRun(kerning);
  }
  FreeLoadedFont();
  ErrorCode = 0;
  return true;
}

}  // namespace fuzzinput
