// The parameter file "TORV.PAR" of a program folder patched and read in
// place by block and offset, for the fixtures of program runs. The folder
// has been started once, so that the file is whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/param_file.h"

namespace torvtest {

// n bytes at offset at of the block; they must lie inside the file.
inline void PutParamBytes(const std::filesystem::path& home, int16_t block, int at, const void* bytes, size_t n) {
  const std::filesystem::path name = home / "TORV.PAR";
  std::error_code failed;
  const uintmax_t size = std::filesystem::file_size(name, failed);
  ASSERT_FALSE(failed) << name << ": " << failed.message();
  const uintmax_t offset = uintmax_t(GetParamBlockOffset(block)) + uintmax_t(at);
  ASSERT_LE(offset + n, size) << "block " << block << " at " << at;
  std::fstream par(name, std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(std::streamoff(offset));
  par.write(static_cast<const char*>(bytes), std::streamsize(n));
  ASSERT_TRUE(par.good()) << name;
}

inline void PutParamBytes(const std::filesystem::path& home, int16_t block, int at, const std::string& bytes) {
  PutParamBytes(home, block, at, bytes.data(), bytes.size());
}

inline std::string ReadParamBytes(const std::filesystem::path& home, int16_t block, int at, size_t n) {
  std::ifstream par(home / "TORV.PAR", std::ios::binary);
  par.seekg(GetParamBlockOffset(block) + at);
  std::string bytes(n, '\0');
  par.read(bytes.data(), std::streamsize(n));
  return bytes;
}

// The drawing's layout area (parameter block 3) set to x1, y1 .. x2, y2 mm.
inline void PutLayoutArea(const std::filesystem::path& home, float x1, float y1, float x2, float y2) {
  std::string layout(18, '\0');
  const float corners[4] = {x1, y1, x2, y2};
  std::memcpy(&layout[1], &corners[0], 8);
  std::memcpy(&layout[10], &corners[2], 8);
  PutParamBytes(home, 3, 14, layout);
}

}  // namespace torvtest
