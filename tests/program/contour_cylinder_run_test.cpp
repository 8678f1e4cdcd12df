// The contour cylinder through the real menus, headless. A user draws a
// circle and a line through its centre, enters the relief module with both
// selected, lays out a new relief on layer 1 and adds a contour cylinder
// ("Vektoren" > "Konturzylinder"): marks the circle, opens the profile
// editor and makes its curve a straight fall from 5 mm to 0 over 5 mm,
// sets the lower limit to 1.5 and takes the axis from the line. The relief,
// read with numpy, is that profile by each cell's distance from the line
// inside the circle (check_cylinder.py); the operation's line, its copy and
// its chain in the list are there. A second start edits the operation
// ("Objekt bearbeiten", OK), which drops its copy; a third lays the relief
// out again, which recomputes the list, and runs "Neu berechnen" on the
// rebuilt copy: relief and copy are byte for byte those of the first start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "relief_session.h"

namespace contour_cylinder_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// The records of a vector file.
std::vector<TVectorRecord> VectorRecords(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class ContourCylinderRun : public ReliefSessionTest {};

TEST_F(ContourCylinderRun, NewOperationThroughTheMenusThenTheListRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + ContourCylinderLines();
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home_.Path() / "transcript.txt").find("msgbox|"), std::string::npos)
      << ReadFile(home_.Path() / "transcript.txt");

  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nKOZYLI \"LINE0001.PLI\" 1.5 30 25 70 25 4\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  const std::string relief = Read("RELAR0.TMR"), copy = Read("RO000001.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  EXPECT_EQ(copy.size(), relief.size());
  // The list: the circle's chain first, numbered 1 (the line the module
  // handed back at its end follows as a plain contour).
  const std::vector<TVectorRecord> list = VectorRecords(Read("Layer1.TMP"));
  ASSERT_GT(list.size(), 10u);
  EXPECT_EQ(list[0].type, 11);
  EXPECT_EQ(float(list[0].z), -1001.0f);
  WriteFirstChain(home_.Path(), list);
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_cylinder.py").string();
  const TContourCheck check = RunPythonScript(
      script, {"cells", (home_.Path() / "RELAR0.TMR").string(), "0", (home_.Path() / "CHAIN.TMP").string(),
               (home_.Path() / "PROJECT" / "LINE0001.PLI").string(), "1.5", "30", "25", "70", "25", "4"});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  // "Objekt bearbeiten": the circle picked, its dialog left with OK. The
  // line stays, the copy goes: the relief changes at the next recompute.
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + kNewReliefOnLayer1;
  s += SideItem(kEdit) + Click(ScreenX(50), ScreenY(45)) + Row(12);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nKOZYLI \"LINE0001.PLI\" 1.5 30 25 70 25 4\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  EXPECT_FALSE(fs::exists(home_.Path() / "RO000001.TMR")) << "the edit drops the copy";

  // Without its copy the operation is computed anew by the recompute after
  // the new relief; "Neu berechnen" then combines the new copy.
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + kNewReliefOnLayer1 + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief recomputed byte for byte";
  EXPECT_TRUE(Read("RO000001.TMR") == copy) << "the copy rebuilt byte for byte";
}

}  // namespace

}  // namespace contour_cylinder_run_test
