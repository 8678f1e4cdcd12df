// Files of the scratch folder an input works in: one read back whole, and
// the program's own font G1500010.HZE, copied in for the inputs that lay
// out text from the folder beside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace fuzzinput {

// The bytes of a file of the scratch folder; empty when it cannot be read.
inline std::string ReadScratchFile(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same as bytes.
inline std::vector<uint8_t> ReadScratchBytes(const std::string& name) {
  const std::string bytes = ReadScratchFile(name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The folder of the program's own fonts (beside the executable); empty
// where nobody set it, and then no font is copied.
inline std::string& ShippedFontFolder() {
  static std::string folder;
  return folder;
}

// Copies the shipped font into the current folder unless it stands there.
inline void CopyShippedFont() {
  const std::string shipped = plat::HostPathOf("G1500010.HZE");
  if (std::filesystem::exists(shipped) || ShippedFontFolder().empty()) return;
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(ShippedFontFolder()) / "G1500010.HZE", shipped, ec);
}

}  // namespace fuzzinput
