// Layers through the real program, headless: impossible values in a layer
// file are repaired at start, a click into the layer bar makes layer 3 the
// current layer (journal line, layer button), a polyline drawn next lands in
// "Layer3.TMP", and "Layer löschen" with layer 3 ticked empties that file and
// no other.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace layers_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;

std::string Record(uint8_t type, float x, float y, float z) {
  std::string r(13, '\0');
  r[0] = char(type);
  std::memcpy(r.data() + 1, &x, 4);
  std::memcpy(r.data() + 5, &y, 4);
  std::memcpy(r.data() + 9, &z, 4);
  return r;
}

// The layer bar: rows of 20 pixels from the menu bar's foot at y 51.
constexpr int kLayerBarX = 10, kRow3Y = 51 + 3 * 20 + 10;
// The layer button at the top right shows the current layer in its colour.
constexpr int kLayerButtonX = 960, kLayerButtonY = 30;

TEST(LayersRun, RepairAtStartLayerBarPickAndLayerDelete) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  // A first run makes the program's own settings and work files.
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  WriteFile(home.Path() / "Layer0.TMP", Record(10, nan, 1, 0) + Record(13, 5, 7, 1) + Record(128, 51, 0, 0));

  // The repair's message comes up during the start and takes its Enter.
  std::string s = Pause(1500) + "key Enter\n" + StartScript();
  s += Click(kLayerBarX, kRow3Y);
  s += Click(115, 8) + Key("Esc") + SideLine(2);  // "Zeichnen", "Linienzug"
  s += Click(150, 200) + Click(450, 200) + Click(450, 500) + Click(600, 560, "right");
  s += "shot picked.png\nclose\n" + Pause(300);
  TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  const std::vector<TFileRecord> repaired = ParseRecords(ReadFile(home.Path() / "Layer0.TMP"), 0, SIZE_MAX);
  ASSERT_EQ(repaired.size(), 3u);
  EXPECT_EQ(repaired[0].x, 0.0f) << "a NaN coordinate becomes 0";
  EXPECT_EQ(repaired[0].y, 1.0f);
  EXPECT_NEAR(repaired[1].y, 7 - 2 * std::numbers::pi, 1e-6) << "an arc start angle loses a whole turn";
  EXPECT_EQ(repaired[1].z, 1.0f);
  EXPECT_EQ(repaired[2].type, 128);
  EXPECT_EQ(repaired[2].x, 0.0f) << "a layer above 50 becomes 0";

  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_NE(journal.find("#7927 : AktLayer# 3"), std::string::npos) << journal;
  const TPicture shot = ReadPng(home.Path() / "picked.png");
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(shot.At(kLayerButtonX, kLayerButtonY), shot.At(kLayerBarX + 4, kRow3Y))
      << "the layer button takes the colour of layer 3";

  const std::vector<TFileRecord> polyline = ParseRecords(ReadFile(home.Path() / "Layer3.TMP"), 0, SIZE_MAX);
  ASSERT_EQ(polyline.size(), 3u) << "the start and two points";
  EXPECT_EQ(polyline[0].type, 11);
  for (size_t i = 1; i < polyline.size(); ++i) EXPECT_EQ(polyline[i].type, 10);
  EXPECT_EQ(ReadFile(home.Path() / "Layer15.TMP"), "") << "the layer current before stays empty";

  // "Markieren", "Layer löschen"; the panel's row of layer 3 ticked, then its "Löschen".
  s = StartScript() + Click(60, 8) + Key("Esc") + SideLine(17);
  s += Click(500, 118) + Click(814, 25);
  s += "close\n" + Pause(300);
  run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home.Path() / "Layer3.TMP"), "") << "the ticked layer is emptied";
  EXPECT_EQ(ParseRecords(ReadFile(home.Path() / "Layer0.TMP"), 0, SIZE_MAX).size(), 3u) << "other layers keep theirs";
}

}  // namespace

}  // namespace layers_run_test
