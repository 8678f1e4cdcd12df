// Photo milling in the real program, headless, through the menus: Module >
// Fotofräsen, a grey BMP made by netpbm (pgmramp, ppmtobmp) loaded as the
// relief, smoothed by the relief filter, the line method "Linie" confirmed:
// "WLayer0.TMP" holds the paths, whose depths numpy checks against the
// relief's cells; "Exportieren" writes DIN/ISO dialect 0, which
// gcode-toolpath reads, every cut inside the picture. A second run takes
// the automatic road from block 27 (the picture, its size, filter on) to
// the program the last export named; no ruler of the main screen stays
// beside the window's own scale. The screens go to TORV_TRIAL_SHOTS
// when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "milling_session.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace photo_milling_run_test {

namespace {

using namespace torvtest;
using millingrun::ReadToolMoves;
using millingrun::TToolMove;
using reliefrun::KeepTrialShots;
using reliefrun::SideItem;
using torvtest::script::Key;
using torvtest::script::Shot;

// Module > Fotofräsen, and the lines of its side menu.
const std::string kModulePhoto = Click(415, 8) + Click(436, 102) + Pause(300);
constexpr int kLoadPicture = 0, kFilter = 2, kLineMethods = 8, kAutomatic = 11, kExport = 14;
// The filter popup's third entry (smoothing), opened from the filter line.
const std::string kSmoothing = Click(900, 179);
// The line-method popup's OK (entry 8).
const std::string kLineMethodOk = Click(80, 200);
// The export menu opened from its line: "Alle ...", "DIN/ISO", dialect 0 and OK.
const std::string kDinIsoDialect0 = Click(965, 382) + Click(920, 667) + Click(400, 104) + Click(690, 312);

class PhotoMillingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    // A 40 x 30 grey ellipse, light in the middle, as an 8-bit BMP.
    const std::string netpbm = (fs::path(TORV_SOURCE_DIR) / "tests" / "raster" / "netpbm_convert.py").string();
    ASSERT_EQ(RunPythonScript(netpbm, {"pgmramp", "-ellipse", "40", "30", Path("PIC.PGM")}).exitCode, 0);
    const TContourCheck bmp = RunPythonScript(netpbm, {"ppmtobmp", "-bpp", "8", Path("PIC.PGM"), Path("PIC.BMP")});
    ASSERT_EQ(bmp.exitCode, 0) << bmp.out;
  }
  void TearDown() override {
    KeepTrialShots(home_, "photo_", {"RELAR0.TMR", "WLayer0.TMP", "P0.TXT", "transcript.txt"});
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  // Every cut of the program inside the picture (0 .. width, 0 .. height).
  void ExpectCutsInsidePicture(const char* program, double width, double height) {
    std::string out;
    const std::vector<TToolMove> moves = ReadToolMoves(home_.Path() / program, out);
    int cuts = 0;
    for (const TToolMove& m : moves) {
      if (m.motion != "G1") continue;
      ++cuts;
      EXPECT_TRUE(m.x >= -1e-3 && m.x <= width + 1e-3 && m.y >= -1e-3 && m.y <= height + 1e-3)
          << program << ": " << m;
    }
    EXPECT_GT(cuts, 50) << program << ": " << out.substr(0, 400);
  }
  TempFolder home_;
};

// Pixels of the main screen's ruler band (RGB 190, 210, 210) along the top
// and left edges of the graphic window: the photo window lays its graphic
// window over them and draws no rulers, whose numbers would name the main
// screen's scale.
int RulerBandPixels(const TPicture& pic) {
  int n = 0;
  for (int y = 51; y < pic.height; ++y)
    for (int x = 0; x < std::min(pic.width, 853); ++x)
      if ((y < 66 || x < 36) && pic.At(x, y) == 0xBED2D2) ++n;
  return n;
}

TEST_F(PhotoMillingRun, APictureBecomesPathsAndAProgramThroughTheMenusAndTheAutomaticRun) {
  std::string s = StartScript() + "wait 10\n" + kModulePhoto + Shot(home_, "window.png");
  // The picture, its size form confirmed as it comes (F1), which closes the
  // relief information beside it too.
  s += SideItem(kLoadPicture) + "text " + plat::DosPathOf(Path("PIC.BMP")) + "\n" + Pause(50) + Key("Enter") +
       Pause(300) + Key("F1") + Pause(300) + Shot(home_, "loaded.png");
  s += SideItem(kFilter) + Shot(home_, "filter_popup.png") + kSmoothing + Shot(home_, "filtered.png");
  s += SideItem(kLineMethods) + Shot(home_, "line_popup.png") + kLineMethodOk + Shot(home_, "paths.png");
  s += SideItem(kExport) + kDinIsoDialect0 + "text P0\n" + Pause(50) + Key("Enter") + Pause(300);
  s += Shot(home_, "exported.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;

  // The paths: numpy's cell means against every 3D point.
  const std::string relief = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_GE(relief.size(), 128u);
  TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  ASSERT_EQ(h.cellsPerRow, 40);
  ASSERT_EQ(h.rows, 30);
  const TContourCheck depths =
      RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_photo_paths.py").string(),
                      {Path("RELAR0.TMR"), Path("WLayer0.TMP")});
  EXPECT_EQ(depths.exitCode, 0) << depths.out;
  const double width = h.cellsPerRow * double(h.stepX), height = h.rows * double(h.stepY);
  ExpectCutsInsidePicture("P0.TXT", width, height);
  for (const char* shot : {"window.png", "filtered.png", "line_popup.png", "paths.png", "exported.png"})
    EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
  EXPECT_EQ(RulerBandPixels(ReadPng(home_.Path() / "window.png")), 0);

  // The automatic run: block 27 names the picture, 40 x 30 mm, filtered;
  // the program goes where the last export went.
  fs::remove(home_.Path() / "P0.TXT");
  const std::string name = plat::DosPathOf(Path("PIC.BMP"));
  ASSERT_LT(name.size(), 256u);
  PutParamBytes(home_.Path(), 27, 28, std::string(1, char(name.size())) + name);
  const float size[2] = {40.0f, 30.0f};
  PutParamBytes(home_.Path(), 27, 284, size, sizeof size);
  PutParamBytes(home_.Path(), 27, 292, std::string("NJ"));
  // The filter asks its strength: 10 as offered.
  s = StartScript() + "wait 10\n" + kModulePhoto + SideItem(kAutomatic) + Shot(home_, "automatic_filter.png") +
      Key("Enter") + Pause(300) + Shot(home_, "automatic.png") + "close\n" + Pause(300);
  run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  ASSERT_TRUE(fs::exists(home_.Path() / "P0.TXT"));
  // 40 columns over 40 mm: the steps are 40 / 39 and 30 / 29.
  ExpectCutsInsidePicture("P0.TXT", 40.0 * 40 / 39, 30.0 * 30 / 29);
  for (const char* shot : {"automatic_filter.png", "automatic.png"}) {
    EXPECT_EQ(ReadPng(home_.Path() / shot).error, "") << shot;
    EXPECT_EQ(RulerBandPixels(ReadPng(home_.Path() / shot)), 0) << shot << ": no stale ruler after the run";
  }
}

// The main window's icons stay on screen in the photo window; one it does
// not take (here the automatic export) says so in a box instead of doing
// nothing, and the window goes on: its own export still refuses without paths.
TEST_F(PhotoMillingRun, AMainWindowIconItDoesNotTakeIsSaidInABox) {
  std::string s = StartScript() + "wait 10\n" + kModulePhoto;
  s += Click(537, 37) + Pause(300) + Shot(home_, "icon.png") + Key("Enter") + Pause(200);
  s += SideItem(kExport) + Pause(300) + Key("Enter") + Pause(200) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  const size_t box = transcript.find("msgbox|");
  ASSERT_NE(box, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Nicht im Fotofr", box), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Nichts zu bearbeiten", box), std::string::npos) << transcript;
}

}  // namespace

}  // namespace photo_milling_run_test
