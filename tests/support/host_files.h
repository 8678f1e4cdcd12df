// Whole host files read and written as bytes, for setting up the files a
// test hands to the program and reading back what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace torvtest {

// The file's bytes; empty when it cannot be read. Read as one block: the
// tests read back many screenshots, and a character at a time costs seconds
// each under the sanitizers.
inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) {
    // Not a plain file (a pipe, a device): read what comes.
    in.clear();
    in.seekg(0);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string bytes(size_t(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// Replaces the file with the bytes.
inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace torvtest
