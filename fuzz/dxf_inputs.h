// One input of the DXF reader, shared by the libFuzzer target and the corpus
// replay test: the bytes are the DXF file. What must hold: the error byte is
// one of the eight (a file refused as no DXF writes nothing, a damaged one
// names its line), the vector file holds whole 13-byte records with finite
// numbers, every text record has a text of 1 to 100 characters and finite
// numbers, and every line type record at most 12 dashes and finite numbers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/dxf_parser.h"
#include "frame/text_records.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TDxfRun {
  uint8_t error = 0;
  uint8_t flags = 0;
  size_t records = 0;  // vector records written
  size_t texts = 0;
  bool sound = true;
};

inline bool FiniteFloats(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float f;
    std::memcpy(&f, bytes + 4 * i, 4);
    if (!std::isfinite(f)) return false;
  }
  return true;
}

inline TDxfRun ParseDxfInput(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.DXF", data, size);
  TDxfRun run;
  ParseDxfFile("FUZZ.DXF", "VekAR3.TMP", "VekAR2.TMP", run.flags, run.error, "Linetype.TMP");
  if (run.error > kDxfLastError) run.sound = false;
  const std::string vectors = ReadScratchFile("VekAR3.TMP");
  if (vectors.size() % 13 != 0) run.sound = false;
  run.records = vectors.size() / 13;
  for (size_t i = 0; i < run.records; ++i) {
    const uint8_t type = uint8_t(vectors[13 * i]);
    if (type != 152 && type != 153 && !FiniteFloats(vectors.data() + 13 * i + 1, 3)) run.sound = false;
  }
  const std::string texts = ReadScratchFile("VekAR2.TMP");
  if (texts.size() % kTextParamsBytes != 0) run.sound = false;
  run.texts = texts.size() / kTextParamsBytes;
  for (size_t i = 0; i < run.texts; ++i) {
    TTextParams t;
    std::memcpy(&t, texts.data() + kTextParamsBytes * i, sizeof t);
    if (t.text[0] == 0 || t.text[0] > kTextMaxChars || t.fontName[0] > 12) run.sound = false;
    for (float f : {t.x, t.y, t.height, t.widthFactor, t.slant, t.angle})
      if (!std::isfinite(f)) run.sound = false;
  }
  const std::string lineTypes = ReadScratchFile("Linetype.TMP");
  if (lineTypes.size() % sizeof(TDxfLineTypeRecord) != 0) run.sound = false;
  for (size_t i = 0; i + sizeof(TDxfLineTypeRecord) <= lineTypes.size(); i += sizeof(TDxfLineTypeRecord)) {
    TDxfLineTypeRecord r;
    std::memcpy(&r, lineTypes.data() + i, sizeof r);
    if (r.dashCount > 12 || !FiniteFloats(lineTypes.data() + i + 2, 13)) run.sound = false;
  }
  // A file refused as no DXF (or a binary one) writes nothing at all.
  const bool refused = run.error == kDxfNotDxf || run.error == kDxfBinary;
  if (refused && (run.records != 0 || run.texts != 0 || !lineTypes.empty()))
    run.sound = false;
  if ((run.error == kDxfBadGroupCode || run.error == kDxfEndsEarly) && LastDxfParse.errorLine <= 0) run.sound = false;
  return run;
}

}  // namespace fuzzinput
