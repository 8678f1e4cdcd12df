// The runner every session starts its child program through: the end of a
// child is seen with its exit code, a child that loops is ended by its
// processor-time limit, one blocked for good by the real-time limit, and
// neither leaves a process behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "support/program_runner.h"

namespace session_runner_run_test {

namespace {

using namespace torvtest;

TEST(SessionRunner, AChildThatEndsGivesItsExitCode) {
  TempFolder folder(TFolderStart::kEmpty);
  struct TEnd {
    const char* script;
    bool finished;
    int exitCode;
  };
  const TEnd ends[] = {
      {"exit 0", true, 0},
      {"exit 3", true, 3},
      {"sleep 0.2; exit 7", true, 7},
      {"kill -9 $$", true, -1},  // ended by a signal: no exit code
      {"pwd > here.txt; exit 0", true, 0},
  };
  for (const TEnd& e : ends) {
    const TRunResult run = RunProgram({"/bin/sh", "-c", e.script}, {}, folder.Path(), 20);
    EXPECT_EQ(run.finished, e.finished) << e.script;
    EXPECT_EQ(run.exitCode, e.exitCode) << e.script;
  }
  // The child ran in the folder.
  EXPECT_EQ(ReadFile(folder.Path() / "here.txt"), fs::canonical(folder.Path()).string() + "\n");
}

TEST(SessionRunner, AChildThatLoopsOrHangsIsEndedWithItsGroup) {
  TempFolder folder(TFolderStart::kEmpty);
  // A loop uses up its second of processor time.
  const TRunResult loop = RunProgram({"/bin/sh", "-c", "while :; do :; done"}, {}, folder.Path(), 1);
  EXPECT_FALSE(loop.finished);
  EXPECT_EQ(loop.exitCode, -1);
  // A child that waits for ever, with a grandchild that writes its pid: both
  // go at kWallFactor times the limit.
  const auto start = std::chrono::steady_clock::now();
  const TRunResult hang =
      RunProgram({"/bin/sh", "-c", "sleep 600 & echo $! > grandchild.txt; wait"}, {}, folder.Path(), 1);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(hang.finished);
  EXPECT_EQ(hang.exitCode, -1);
  EXPECT_GE(took, std::chrono::seconds(kWallFactor));
  const std::string grandchild = ReadFile(folder.Path() / "grandchild.txt");
  ASSERT_FALSE(grandchild.empty());
  const pid_t pid = pid_t(std::stol(grandchild));
  // Killed with its group; reaped by init a moment later at most.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = kill(pid, 0) != 0 || ReadFile("/proc/" + std::to_string(pid) + "/stat").find(") Z ") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the grandchild " << pid << " still runs";
}

}  // namespace

}  // namespace session_runner_run_test
