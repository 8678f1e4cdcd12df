// The goldens of the plotter output (tests/fixtures/hpgl/, recorded with
// TORV_RECORD_GOLDENS=1 and reviewed), the lines of a CR LF text, and
// hp2xx, the outside reader of HPGL, run without a shell.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/crlf_lines.h"

namespace hpgltest {

namespace fs = std::filesystem;

inline const fs::path kGoldenDir = fs::path(TORV_FIXTURES_DIR) / "hpgl";

inline bool IsRecordingGoldens() {
  const char* record = std::getenv("TORV_RECORD_GOLDENS");
  return record != nullptr && std::string(record) == "1";
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void CheckGolden(const std::string& name, const std::string& text) {
  const fs::path golden = kGoldenDir / name;
  if (IsRecordingGoldens()) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (record with TORV_RECORD_GOLDENS=1)";
  EXPECT_EQ(text, ReadAll(golden)) << name << " differs from its golden";
}

// The lines of a CR LF text.
inline std::vector<std::string> Lines(const std::string& text) { return torvtest::SplitCrLf(text); }

// Runs a program with an argument list (no shell); stdout to a file. Returns the exit code.
inline int RunProgram(const std::vector<std::string>& args, const fs::path& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* f = std::fopen(out.c_str(), "wb");
    if (f != nullptr) {
      dup2(fileno(f), 1);
      dup2(fileno(f), 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace hpgltest
