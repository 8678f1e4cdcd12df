// One input of the vhf HPGL import, shared by the libFuzzer target and the
// corpus replay test: the bytes are a vhf machining file read into "A.TMP"
// and "B.TMP".
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/vhf_hpgl_import.h"
#include "fuzz_inputs.h"

namespace fuzzinput {

constexpr const char* kVhfInputFirst = "A.TMP";
constexpr const char* kVhfInputSecond = "B.TMP";

// True when the second target received records.
inline bool ReadVhfInput(const uint8_t* data, size_t size) {
  WriteInput("FUZZ.PLT", data, size);
  ErrorCode = 0;
  ReadVhfHpglFile("FUZZ.PLT", kVhfInputFirst, kVhfInputSecond);
  ErrorCode = 0;
  return plat::FileSizeBytes(kVhfInputSecond) > 0;
}

}  // namespace fuzzinput
