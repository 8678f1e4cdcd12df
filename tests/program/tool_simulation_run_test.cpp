// "Relief > Fräsen > Werkzeugsimulation" on a relief of one row (a picture
// one pixel high): the settings dialog is confirmed with F1 and a box says
// the relief is too small, instead of a window that never opens; the relief
// stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/defaults.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace tool_simulation_run_test {

namespace {

using namespace torvtest;
using reliefrun::kModuleRelief;
using reliefrun::PutBallRoughing;
using reliefrun::SideItem;

// Bar line 3 ("Fräsen", page 47) and its line 18 ("Werkzeugsimulation").
constexpr int kMillingPage = 2, kToolSimulation = 17;

TEST(ToolSimulationRun, AReliefOfOneRowIsSaidToBeTooSmall) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  TReliefHeader h{};
  BuildReliefHeader(h, 1, 40, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "ROW");
  std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
  for (int c = 0; c < 40; ++c) {
    const int16_t v = int16_t(c * 100 / 39);
    relief.append(reinterpret_cast<const char*>(&v), 2);
  }
  WriteFile(home.Path() / "RELAR0.TMR", relief);
  // A ball of 1 mm as tool 0, the tool of the first milling slot.
  PutBallRoughing(home.Path(), 1.0f);

  const std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kMillingPage) +
                        SideItem(kToolSimulation) + script::Key("F1") + Pause(300) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("msgbox|TORV|Relief zu klein: unter 2 x 2 Zellen|OK"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFile(home.Path() / "RELAR0.TMR"), relief);
}

}  // namespace

}  // namespace tool_simulation_run_test
