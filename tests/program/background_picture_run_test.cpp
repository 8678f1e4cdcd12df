// The background picture in the real program, headless: a rectangle drawn
// on layer 0, the icon bar's background button, "Hintergrundbild laden"
// with a grey ramp written by cjpeg: "Hintergr.TMH" holds the picture's
// cells, the current relief is byte for byte as it was, block 3 shows the
// background, and the screen shows the ramp under the drawing. The screens
// go to TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "milling_session.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace background_picture_run_test {

namespace {

using namespace torvtest;
using millingrun::LayerBar;
using millingrun::PopupLine;
using reliefrun::KeepTrialShots;
using torvtest::script::Shot;
using torvtest::script::Typed;

const std::string kRectangleDxDy = Click(115, 8) + Click(150, PopupLine(23));  // "Zeichnen > Rechteck dx dy"
// The icon bar's background button (slot 7 from the right of 1024).
const std::string kBackgroundButton = Click(861, 38);
// Entry 4 of the background menu at the top left corner: load a picture.
const std::string kLoadEntry = Click(70, 116);

TEST(BackgroundPictureRun, APictureLoadedFromTheMenuLiesUnderTheDrawing) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  // A 60 x 40 grey ramp, dark at the left.
  const std::string netpbm = (fs::path(TORV_SOURCE_DIR) / "tests" / "raster" / "netpbm_convert.py").string();
  const std::string pgm = (home.Path() / "R.PGM").string(), jpeg = (home.Path() / "R.JPG").string();
  ASSERT_EQ(RunPythonScript(netpbm, {"pgmramp", "-lr", "60", "40", pgm}).exitCode, 0);
  ASSERT_EQ(RunPythonScript(netpbm, {"cjpeg", pgm, jpeg}).exitCode, 0);
  // A relief the load must leave alone.
  TReliefHeader h{};
  BuildReliefHeader(h, 1, 2, 0, 7, 0.5f, 0.5f, 0.01f, 0, 0, 0, "KEEP");
  std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
  relief += std::string("\x00\x00\x07\x00", 4);
  WriteFile(home.Path() / "RELAR0.TMR", relief);

  std::string s = StartScript() + "wait 10\n" + LayerBar(0) + kRectangleDxDy + Typed("10 10") + Typed("40 30");
  s += kBackgroundButton + Shot(home, "menu.png") + kLoadEntry + "text " + plat::DosPathOf(jpeg) + "\n" + Pause(50) +
       "key Enter\n" + Pause(300) + Shot(home, "background.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;

  const std::string back = ReadFile(home.Path() / "Hintergr.TMH");
  ASSERT_GE(back.size(), 128u);
  TReliefHeader b{};
  std::memcpy(&b, back.data(), sizeof b);
  EXPECT_EQ(b.cellsPerRow, 60);
  EXPECT_EQ(b.rows, 40);
  EXPECT_EQ(back.size(), 128u + 2u * 60 * 40);
  EXPECT_EQ(ReadFile(home.Path() / "RELAR0.TMR"), relief);
  EXPECT_FALSE(fs::exists(home.Path() / "RELAR1.BAK"));
  EXPECT_EQ(uint8_t(ReadParamBytes(home.Path(), 3, 10, 1)[0]) & 0x0E, 8) << "the background shown, the others off";

  // The ramp on the screen: many greys of both halves in the graphic area.
  const TPicture shot = ReadPng(home.Path() / "background.png");
  ASSERT_EQ(shot.error, "");
  int dark = 0, light = 0;
  for (int y = 230; y < 760; y += 4)
    for (int x = 40; x < 840; x += 4) {
      const uint32_t p = shot.At(x, y);
      const int r = int(p >> 16) & 255, g = int(p >> 8) & 255, bl = int(p) & 255;
      if (r != g || g != bl) continue;
      if (r > 10 && r < 100) ++dark;
      if (r > 150 && r < 250) ++light;
    }
  EXPECT_GT(dark, 2000);
  EXPECT_GT(light, 2000);
  EXPECT_EQ(ReadPng(home.Path() / "menu.png").error, "");
  KeepTrialShots(home, "background_", {"Hintergr.TMH"});
}

}  // namespace

}  // namespace background_picture_run_test
