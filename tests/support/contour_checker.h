// Runs tests/support/check_contours.py on a written layer file (argument
// list, no shell) and collects its exit code and what it prints.
//
//   RunContourChecker({file.string(), "--closed", "--orientation", "ccw"})
//
// See the script for its checks; exit code 0 when all hold, 1 with one line
// per failure, 2 for a wrong command line.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace torvtest {

struct TContourCheck {
  int exitCode = -1;  // -1 when python could not be started or did not exit
  std::string out;    // standard output and error
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
};

inline std::string ContourCheckerScript() {
  return (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "support" / "check_contours.py").string();
}

// Runs a python3 script with its arguments (no shell); also for the other
// outside checkers of tests/support.
inline TContourCheck RunPythonScript(const std::string& script, const std::vector<std::string>& args) {
  TContourCheck run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  std::vector<std::string> argv = {"/usr/bin/python3", script};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  // posix_spawn, not fork: a fork of a sanitized test program copies its
  // large page tables; glibc's posix_spawn shares the memory until exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    close(fds[0]);
    close(fds[1]);
    run.exitCode = 127;  // as a child that could not start the program
    return run;
  }
  close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) run.out.append(buffer, size_t(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

inline TContourCheck RunContourChecker(const std::vector<std::string>& args) {
  return RunPythonScript(ContourCheckerScript(), args);
}

}  // namespace torvtest
