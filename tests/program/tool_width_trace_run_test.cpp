// The trace of what the tools cut through the real menus, headless: a
// drawing of a square marked -2 and an open polyline on layer 0 and a line
// on layer 1, both layers cut by tools of 2 mm cutting width, opened with
// "Datei > Öffnen"; "Bahnen > Fräserspur zeigen" inks wide strokes over the
// thin drawing and asks nothing; with layer 0 current and every contour of
// it marked ("Markieren > Alles markieren") only the store is traced, in
// the one colour the marking shows it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/drawing_file_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace tool_width_trace_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The nineteenth line of the "Bahnen" page.
inline const std::string kTraceLine = Click(372, 8) + Click(410, PopupLine(19));

std::string Vectors() {
  std::string v = Records({Rec(128, 0, 0), Rec(11, 20, 20, -2), Rec(10, 60, 20), Rec(10, 60, 60), Rec(10, 20, 60),
                           Rec(10, 20, 20), Rec(11, 80, 20), Rec(10, 100, 60), Rec(10, 120, 20)});
  v += Records({Rec(128, 1, 0), Rec(11, 20, 90), Rec(10, 120, 90)});
  return v;
}

// The pixels of the graphic window (1024 x 768: right of the layer bar and
// the ruler, left of the side menu, below the bars) that differ between two
// shots.
std::vector<std::pair<int, int>> Changed(const TPicture& a, const TPicture& b) {
  std::vector<std::pair<int, int>> changed;
  if (a.width != b.width || a.height != b.height) return changed;
  for (int y = 70; y < std::min(a.height, 760); ++y)
    for (int x = 40; x < std::min(a.width, 850); ++x)
      if (a.At(x, y) != b.At(x, y)) changed.emplace_back(x, y);
  return changed;
}

// How many of the pixels hold each colour in the picture.
std::map<uint32_t, int> Colours(const TPicture& p, const std::vector<std::pair<int, int>>& pixels) {
  std::map<uint32_t, int> count;
  for (const auto& [x, y] : pixels) ++count[p.At(x, y)];
  return count;
}

TEST(ToolWidthTraceRun, TheBahnenPageTracesTheLayersAndThenTheStoreAlone) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  TToolRecord tool = MakeTool("Fraeser 2 mm", 2, true);
  tool.tipRadius = 1.0f;
  std::string drawing = DrawingFileBytes(home, Vectors(), ToolBytes(tool) + ToolBytes(tool));
  SetDrawingLayout(drawing, 140, 100);
  WriteFile(home.Path() / "SPUR.SLD", drawing);

  const fs::path shots = home.Path();
  std::string s = StartScript() + "wait 10\n";
  s += Click(20, 8) + Click(60, 44) + "text SPUR.SLD\n" + Pause(20) + Key("Enter") + Pause(300);
  s += ShotTo(shots, "before.png");
  s += kTraceLine + Pause(300) + ShotTo(shots, "traced.png");
  s += Click(20, 8) + Click(60, 44) + "text SPUR.SLD\n" + Pause(20) + Key("Enter") + Pause(300);
  s += LayerBar(0) + Pause(100) + kSelectAll + Pause(300) + ShotTo(shots, "marked.png");
  s += kTraceLine + Pause(300) + ShotTo(shots, "store.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(MessageBoxLines(ReadFile(home.Path() / "transcript.txt")).empty())
      << ReadFile(home.Path() / "transcript.txt");

  const TPicture before = ReadPng(home.Path() / "before.png");
  const TPicture traced = ReadPng(home.Path() / "traced.png");
  const TPicture marked = ReadPng(home.Path() / "marked.png");
  const TPicture store = ReadPng(home.Path() / "store.png");
  ASSERT_TRUE(before.error.empty() && traced.error.empty() && marked.error.empty() && store.error.empty());

  // The layers' strokes: bands of thousands of pixels in the two layer
  // colours, over what the thin drawing showed.
  const auto inked = Changed(before, traced);
  EXPECT_GT(inked.size(), 5000u) << "wide strokes drawn";
  const std::map<uint32_t, int> layerInk = Colours(traced, inked);
  int strong = 0;
  for (const auto& [colour, n] : layerInk) strong += n > 1000;
  EXPECT_EQ(strong, 2) << "the ink of two layers";

  // The store alone: every new pixel in the colour the marked contours
  // took, and none in a colour of the first trace's layer 1.
  const auto markedPixels = Changed(before, marked);
  ASSERT_FALSE(markedPixels.empty());
  const std::map<uint32_t, int> markColours = Colours(marked, markedPixels);
  uint32_t markColour = 0;
  int most = 0;
  for (const auto& [colour, n] : markColours)
    if (n > most) most = n, markColour = colour;
  const auto storeInk = Changed(marked, store);
  EXPECT_GT(storeInk.size(), 2000u);
  const std::map<uint32_t, int> storeColours = Colours(store, storeInk);
  // (The cursor and the dashes of the marked contours' own drawing leave a
  // few pixels of other colours.)
  const auto own = storeColours.find(markColour);
  ASSERT_NE(own, storeColours.end());
  EXPECT_GE(own->second, int(storeInk.size()) * 98 / 100);
}

}  // namespace

}  // namespace tool_width_trace_run_test
