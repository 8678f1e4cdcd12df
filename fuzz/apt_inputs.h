// One input of the APT import, shared by the libFuzzer target and the corpus
// replay test: the bytes are a cutter-location file appended to "OUT.TMP".
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/apt_import.h"
#include "fuzz_inputs.h"
#include "platform/files.h"

namespace fuzzinput {

constexpr const char* kAptInputTarget = "OUT.TMP";

// True when the reading wrote a path.
inline bool ReadAptInput(const uint8_t* data, size_t size) {
  plat::DeleteFileByName(kAptInputTarget);
  WriteInput("FUZZ.APT", data, size);
  ErrorCode = 0;
  ReadAptFile("FUZZ.APT", kAptInputTarget);
  ErrorCode = 0;
  return LastAptRead.points > 1;
}

}  // namespace fuzzinput
