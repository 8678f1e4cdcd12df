// The relief module in the real program: its entry from the menu bar, the
// lines of its side menu, and the parameter file of a program folder read
// and patched before a run.
#pragma once

#include <fstream>
#include <string>

#include "frame/param_file.h"
#include "support/program_runner.h"

namespace reliefrun {

// Line i (from 0) of the side menu of the 1024 x 768 screen.
inline std::string SideItem(int i) { return torvtest::Click(920, 76 + 17 * i) + torvtest::Pause(300); }
// "Module" -> "Relief".
inline const std::string kModuleRelief =
    torvtest::Click(415, 8) + torvtest::Click(436, 34) + torvtest::Pause(300);

inline void PutParamBytes(const torvtest::fs::path& home, int16_t block, int at, const std::string& bytes) {
  std::fstream par(home / "TORV.PAR", std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(GetParamBlockOffset(block) + at);
  par.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadParamBytes(const torvtest::fs::path& home, int16_t block, int at, size_t n) {
  std::ifstream par(home / "TORV.PAR", std::ios::binary);
  par.seekg(GetParamBlockOffset(block) + at);
  std::string bytes(n, '\0');
  par.read(bytes.data(), std::streamsize(n));
  return bytes;
}

}  // namespace reliefrun
