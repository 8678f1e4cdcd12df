// The recompute of a placed relief file whose file has gone, headless. A
// numpy dome is placed into a new flat relief through "Relief importieren"
// (as in relief_insert_run_test.cpp); the file is then renamed, the copy
// deleted and the relief emptied. "Neu berechnen" asks for the file: a
// cancelled dialog leaves the relief flat and the line as it was; the new
// name typed into the dialog is written into the operation's line and the
// dome lands where it was (check_relief_insert.py placed).
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_insert_replay_run_test {

namespace {

using namespace reliefrun;
using torvtest::ReadFile;
using torvtest::RunHeadless;
using torvtest::RunHeadlessIn;
using torvtest::RunPythonScript;
using torvtest::StartScript;
using torvtest::TContourCheck;
using torvtest::TRunResult;
using torvtest::WriteFile;

constexpr int kImportOnPage45 = 4;
constexpr int kOkRow = 17;

TEST(ReliefInsertReplayRun, AFileGoneIsAskedForAgainAndItsNewNameKept) {
  TempFolder home;
  fs::path dome;
  ASSERT_NO_FATAL_FAILURE(PrepareDomeHome(home, dome));
  const auto typed = [](const fs::path& file) {
    return "text " + plat::DosPathOf(file.string()) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  };
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage45);
  s += SideItem(kImportOnPage45) + typed(dome) + Row(kOkRow) + Pause(300) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  const std::string relief = ReadFile(home.Path() / "RELAR0.TMR");
  const std::string line = InsertPropertyLine(ReadFile(home.Path() / "EIGENSCH.TMP"));
  ASSERT_NE(line.find("DOME.HRL\""), std::string::npos) << line;
  const TContourCheck placed =
      RunPythonScript(InsertChecker(), {"placed", (home.Path() / "RELAR0.TMR").string(), dome.string(), "0", "0"});
  ASSERT_EQ(placed.exitCode, 0) << placed.out;

  const fs::path moved = home.Path() / "KUPPEL.HRL";
  fs::rename(dome, moved);
  const std::string flat = relief.substr(0, 128) + std::string(relief.size() - 128, '\0');
  const auto recompute = [&](const std::string& answer) {
    fs::remove(home.Path() / "RO000001.TMR");
    WriteFile(home.Path() / "RELAR0.TMR", flat);
    const std::string again = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48) + SideItem(kRecompute) +
                              Shot(home, "asked.png") + answer + "close\n" + Pause(300);
    const TRunResult rerun = RunHeadlessIn(home.Path(), again, "");
    EXPECT_TRUE(rerun.finished);
    EXPECT_EQ(rerun.exitCode, 0);
  };
  // Cancelled: nothing inserted, the line as it was, no copy.
  recompute("key Esc\n" + Pause(300));
  EXPECT_EQ(InsertPropertyLine(ReadFile(home.Path() / "EIGENSCH.TMP")), line);
  EXPECT_TRUE(ReadFile(home.Path() / "RELAR0.TMR").substr(128) == flat.substr(128)) << "nothing inserted";
  EXPECT_FALSE(fs::exists(home.Path() / "RO000001.TMR"));
  // The new name typed: kept in the line, the dome where it was.
  recompute(typed(moved));
  const std::string renamed = InsertPropertyLine(ReadFile(home.Path() / "EIGENSCH.TMP"));
  EXPECT_NE(renamed.find("KUPPEL.HRL\""), std::string::npos) << renamed;
  EXPECT_EQ(renamed.substr(renamed.find("\" ")), line.substr(line.find("\" "))) << "position, scale, angle, mode kept";
  const TContourCheck landed =
      RunPythonScript(InsertChecker(), {"placed", (home.Path() / "RELAR0.TMR").string(), moved.string(), "0", "0"});
  EXPECT_EQ(landed.exitCode, 0) << landed.out;
  EXPECT_TRUE(fs::exists(home.Path() / "RO000001.TMR"));
  EXPECT_FALSE(fs::exists(home.Path() / "RELAR2.TMR"));
  KeepTrialShots(home, "insert_replay_");
}

}  // namespace

}  // namespace relief_insert_replay_run_test
