// The tool-path preview of a pocket through the real menus, headless, with
// the method as a new user finds it: layer 0 holds one closed outline, an
// L-shaped pocket; "Module > Werkzeugvorschau", "Bearbeiten" confirmed as
// the dialog opens (row 1 tool 0, tip radius 1.5, "Ausräumen", the rest
// cleared by hatch lines), "Bahnen in Layer" copies the path layers into
// layer 20. python3-shapely reads the copied paths: the row's path and the
// hatching lie inside the pocket, no line crosses its outline, and the
// hatching covers the pocket's inside as the clearing will cut it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "milling_session.h"
#include "preview_session.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace pocket_preview_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using namespace previewrun;

// The pocket: an L of 60 x 40 with a 25 x 20 corner cut away.
std::vector<TContour> Pocket() { return {{{10, 10}, {70, 10}, {70, 30}, {45, 30}, {45, 50}, {10, 50}, {10, 10}}}; }

// Tool 0 (tip radius 1.5) in the tool table; the method block as a fresh
// program has it; the layout area -10 .. 110 x -10 .. 70.
void PrepareFolder(const fs::path& home) {
  TToolRecord tool = MakeTool("Fraeser 3 mm", 3, true);
  tool.tipRadius = 1.5f;
  tool.shankRadius = 1.5f;
  PutToolTable(home, {{0, tool}});
  PutLayoutArea(home, -10, -10, 110, 70);
  WriteFile(home / "Layer0.TMP", LayerBytes(Pocket()));
}

std::string PreviewScript(const fs::path& shots) {
  std::string s = StartScript() + "wait 10\n" + Click(10, 61);
  s += Click(420, 8) + Click(450, 27 + 17 * 6) + ShotTo(shots, "1-preview.png");
  s += SideItem(0) + ShotTo(shots, "2-method.png") + Key("F1") + ShotTo(shots, "3-machined.png");
  s += SideItem(1) + Click(860, 138) + ShotTo(shots, "4-copied.png") + SideItem(17);
  return s + "close\n" + Pause(300);
}

TEST(PocketPreviewRun, TheHatchingLiesInsideThePocket) {
  TempFolder home;
  const fs::path shots = TrialShotsFolder(home.Path());
  ASSERT_NO_FATAL_FAILURE(RunPrepared(home, PrepareFolder, PreviewScript(shots)));
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_TRUE(MessageBoxLines(transcript).empty()) << transcript;
  const TContourCheck check =
      RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_pocket_preview.py").string(),
                      {(home.Path() / "Layer20.TMP").string(), "10,10 70,10 70,30 45,30 45,50 10,50", "1.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace

}  // namespace pocket_preview_run_test
