// What the relief module run tests share (1024 x 768 screen): screenshots,
// the side menu lines, the way into the module, the parameter file of a
// program folder read and patched before a run, and the screenshots kept
// for a look with TORV_TRIAL_SHOTS=folder.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "frame/param_file.h"
#include "support/program_runner.h"

namespace reliefrun {

using torvtest::Click;
using torvtest::Pause;
using torvtest::TempFolder;
namespace fs = std::filesystem;

inline std::string Shot(const TempFolder& home, const char* name) {
  return "shot " + (home.Path() / name).string() + "\n";
}
// Line i (from 0) of the side menu.
inline std::string SideItem(int i) { return Click(920, 76 + 17 * i) + Pause(300); }
// "Module" -> "Relief".
inline const std::string kModuleRelief = Click(415, 8) + Click(436, 34) + Pause(300);

inline void PutParamBytes(const fs::path& home, int16_t block, int at, const std::string& bytes) {
  std::fstream par(home / "TORV.PAR", std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(GetParamBlockOffset(block) + at);
  par.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadParamBytes(const fs::path& home, int16_t block, int at, size_t n) {
  std::ifstream par(home / "TORV.PAR", std::ios::binary);
  par.seekg(GetParamBlockOffset(block) + at);
  std::string bytes(n, '\0');
  par.read(bytes.data(), std::streamsize(n));
  return bytes;
}

// The drawing's layout area (parameter block 3) set to x1, y1 .. x2, y2 mm.
inline void PutLayoutArea(const fs::path& home, float x1, float y1, float x2, float y2) {
  std::string layout(18, '\0');
  const float corners[4] = {x1, y1, x2, y2};
  std::memcpy(&layout[1], &corners[0], 8);
  std::memcpy(&layout[10], &corners[2], 8);
  PutParamBytes(home, 3, 14, layout);
}

// The screenshots of the run's folder copied into the folder named by
// TORV_TRIAL_SHOTS, their names led by prefix.
inline void KeepTrialShots(const TempFolder& home, const std::string& prefix) {
  const char* keep = std::getenv("TORV_TRIAL_SHOTS");
  if (keep == nullptr) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(home.Path(), ec))
    if (entry.path().extension() == ".png")
      fs::copy_file(entry.path(), fs::path(keep) / (prefix + entry.path().filename().string()),
                    fs::copy_options::overwrite_existing, ec);
}

}  // namespace reliefrun
