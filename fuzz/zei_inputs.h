// One input of the LANG ".ZEI" readers, shared by the libFuzzer target and
// the corpus replay test: the bytes are a ".ZEI" set; every index is
// rendered, decoded and the set converted into a font; the bytes, read as a
// file name, are also asked whether they name a project and cut to a series
// base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/zei_exchange.h"
#include "fuzz_inputs.h"
#include "text/font_file.h"
#include "text/zei_charset.h"

namespace fuzzinput {

// The records the renderer gave for all indexes (for the replay's checks).
inline size_t ReadZeiSet(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.ZEI", data, size);
  size_t rendered = 0;
  LoadZeiFile("FUZZ.ZEI");
  for (int i = 0; i < kZeiIndexCount; ++i) {
    std::vector<TVectorRecord> out;
    TZeiPlacement p;
    p.centre = (i & 1) != 0;
    p.angle = 0.3;
    p.spanPoints = 1 + i % 8;
    RenderZeiGlyph(out, i, p, false);
    rendered += out.size();
    uint8_t error = 0;
    DecodeZeiGlyph(i, error);
  }
  ConvertZeiToHze("FUZZ.HZE", "FUZZ.ZEI", true);
  FreeLoadedFont();
  const std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 300));
  if (IsZeiProjectFileName(name)) ZeiSeriesBase(name, 5);
  ErrorCode = 0;
  return rendered;
}

}  // namespace fuzzinput
