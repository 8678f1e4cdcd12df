// One input of each reader of outside fonts, shared by the libFuzzer targets
// and the corpus replay test. A TrueType or ".BIN" input is the file; a
// Type 1 input is three files in one: uint32 length of the ".PFB", uint32
// length of the ".afm", the two files, and the rest as "ZUORD.ASC".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/defaults.h"
#include "fuzz_inputs.h"
#include "text/bin_font_import.h"
#include "text/font_file.h"
#include "text/truetype_import.h"
#include "text/type1_import.h"

namespace fuzzinput {

// True when the input became a font ("FUZZ.HZE").
inline bool ReadTrueTypeFont(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.TTF", data, size);
  int result = -1;
  ConvertTrueTypeToHze("FUZZ.TTF", "FUZZ.HZE", result);
  ErrorCode = 0;
  return result == kTrueTypeDone;
}

inline bool ReadType1Font(const uint8_t* data, size_t size) {
  uint32_t lengths[2] = {0, 0};
  size_t at = 0;
  for (uint32_t& n : lengths) {
    if (at + 4 <= size) std::memcpy(&n, data + at, 4);
    at = std::min(size, at + 4);
  }
  const size_t pfb = std::min<size_t>(lengths[0], size - at);
  WriteInput("FUZZ.PFB", data + at, pfb);
  at += pfb;
  const size_t afm = std::min<size_t>(lengths[1], size - at);
  WriteInput("FUZZ.afm", data + at, afm);
  at += afm;
  WriteInput("ZUORD.ASC", data + at, size - at);
  int result = 99;
  ConvertType1ToHze("FUZZ", "FUZZ.HZE", "FUZZS.HZE", result, "ZUORD.ASC");
  ErrorCode = 0;
  return result == kType1Done;
}

inline bool ReadBinFont(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.BIN", data, size);
  bool made = false;
  for (uint8_t variant : {uint8_t(0), uint8_t(1)}) {
    std::string name = "FUZZ.BIN";
    made = ConvertBinFontFile(variant, name) || made;
  }
  FreeLoadedFont();
  ErrorCode = 0;
  return made;
}

}  // namespace fuzzinput
