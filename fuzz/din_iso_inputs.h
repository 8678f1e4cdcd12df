// One input of the DIN/ISO import, shared by the libFuzzer target and the
// corpus replay test: the bytes are an NC program read as the relief
// exchange reads one (no form, no Z question, the target replaced).
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/din_iso_import.h"
#include "fuzz_inputs.h"
#include "platform/files.h"

namespace fuzzinput {

constexpr const char* kDinIsoInputTarget = "OUT.TMP";

// True when the reading moved (its records reached the target).
inline bool ReadDinIsoInput(const uint8_t* data, size_t size) {
  plat::DeleteFileByName(kDinIsoInputTarget);
  WriteInput("FUZZ.NC", data, size);
  ErrorCode = 0;
  ReadDinIsoProgram("FUZZ.NC", kDinIsoInputTarget, kDinIsoReliefMode);
  ErrorCode = 0;
  return LastDinIsoRead.moved;
}

}  // namespace fuzzinput
