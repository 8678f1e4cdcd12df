// Whole host files read and written as bytes, for setting up the files a
// test hands to the program and reading back what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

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

// A path in the temporary folder that belongs to this test process alone,
// removed with everything under it when the process ends. The shards of one
// test program run at the same time: a fixed name would let one shard rewrite
// a fixture while another reads it.
inline std::string ProcessTempPath(const std::string& name) {
  struct TMade {
    std::vector<std::filesystem::path> paths;
    ~TMade() {
      for (const auto& p : paths) {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    }
  };
  static TMade made;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  made.paths.push_back(path);
  return path.string();
}

}  // namespace torvtest
