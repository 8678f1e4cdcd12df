// The relief module in the real program, headless: a fixture relief and a
// selection parked while the module runs. "Module" -> "Relief" shows the
// entry info box and the relief in the caption; the first command redraws
// the view and removes the box; the surface chooser opens from page 50;
// back (9900) shows page 44 from another page; "Relief beenden" (9998)
// leaves and the selection comes back unchanged; the path layers in the
// oblique view; "Programm beenden" (9999) ends the program from inside the
// module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "frame/param_file.h"
#include "model/relief_header.h"
#include "projection/projection_params.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_module_run_test {

namespace {

using namespace torvtest;

std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }
// Line i (from 0) of the side menu of the 1024 x 768 screen.
std::string SideItem(int i) { return Click(920, 76 + 17 * i) + Pause(300); }
const std::string kModuleRelief = Click(415, 8) + Click(436, 34) + Pause(300);

// Page 44 lines: the six pages; pages 45 ("Datei"), 47 ("Fräsen") and 50
// ("Flächen") as in the menu file, each ending with "Zurück" (9900) and
// "Relief beenden" (9998).
constexpr int kPage45 = 0, kPage47 = 2, kPage50 = 5;
constexpr int kChooserOnPage50 = 4, kBackOnPage50 = 6, kLeaveOnPage50 = 7;
constexpr int kObliqueOnPage47 = 7, kBackOnPage47 = 10, kQuitOnPage45 = 6;

// Pixels of the rectangle whose colour passes the test.
template <typename T>
int CountColour(const TPicture& pic, int x1, int y1, int x2, int y2, T test) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t c = pic.At(x, y);
      n += test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
    }
  return n;
}

bool CaptionHolds(const std::string& transcript, const std::string& text) {
  for (size_t at = transcript.find("caption|"); at != std::string::npos; at = transcript.find("caption|", at + 1))
    if (transcript.substr(at, transcript.find('\n', at) - at).find(text) != std::string::npos) return true;
  return false;
}

void PutParamBytes(const fs::path& home, int16_t block, int at, const std::string& bytes) {
  std::fstream par(home / "TORV.PAR", std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(GetParamBlockOffset(block) + at);
  par.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string FixtureRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 4, 0, 11, 10.0f, 10.0f, 0.01f, 0, 0, 0, "Rosette");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int16_t cell = 0; cell < 12; ++cell) bytes.append(reinterpret_cast<const char*>(&cell), 2);
  return bytes;
}

// A closed square and an open line in layer 0.
const std::string kLayer = Records({Rec(11, 10, 10), Rec(10, 60, 10), Rec(10, 60, 60), Rec(10, 10, 60),
                                    Rec(10, 10, 10), Rec(11, 70, 20), Rec(10, 90, 40)});

class ReliefModuleRun : public ::testing::Test {
 protected:
  // TORV_TRIAL_SHOTS=folder keeps the screenshots for a look.
  void TearDown() override {
    const char* keep = std::getenv("TORV_TRIAL_SHOTS");
    if (keep == nullptr) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home_.Path(), ec))
      if (entry.path().extension() == ".png") fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    WriteFile(home_.Path() / "RELAR0.TMR", FixtureRelief());
    WriteFile(home_.Path() / "Layer0.TMP", kLayer);
  }
  TempFolder home_;
};

TEST_F(ReliefModuleRun, EntryInfoBoxPagesChooserBackAndTheSelectionComesBack) {
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + "key ctrl+a\n" + Pause(300) + Shot(home_, "main.png");
  s += kModuleRelief + Shot(home_, "info.png");
  s += SideItem(kPage50) + Shot(home_, "page50.png");
  s += SideItem(kChooserOnPage50) + Shot(home_, "chooser.png") + "key Esc\n" + Pause(300);
  s += SideItem(kBackOnPage50) + Shot(home_, "back.png");
  s += SideItem(kPage50) + SideItem(kLeaveOnPage50) + Shot(home_, "left.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_TRUE(CaptionHolds(transcript, "Rosette")) << "the relief in the caption\n" << transcript;
  const TPicture main = ReadPng(home_.Path() / "main.png"), info = ReadPng(home_.Path() / "info.png");
  const TPicture page50 = ReadPng(home_.Path() / "page50.png"), chooser = ReadPng(home_.Path() / "chooser.png");
  const TPicture back = ReadPng(home_.Path() / "back.png"), left = ReadPng(home_.Path() / "left.png");
  for (const TPicture* p : {&main, &info, &page50, &chooser, &back, &left}) ASSERT_EQ(p->error, "");
  // The info box at the graphic window's top left, gone after the first command.
  EXPECT_GT(CountChanged(info, page50, 40, 70, 360, 200), 2000) << "the info box";
  // The chooser popup (a picture of 133 x 133 beside six lines).
  EXPECT_GT(CountChanged(chooser, page50, 600, 60, 1023, 400), 5000) << "the surface chooser";
  // Back from page 50 shows page 44 again (the side menu as at entry), and
  // "Relief beenden" leaves: the main menu bar and the drawing come back.
  EXPECT_EQ(CountChanged(back, info, 856, 72, 1023, 212), 0) << "page 44";
  EXPECT_GT(CountChanged(page50, info, 856, 72, 1023, 212), 100) << "page 50 differs from 44";
  EXPECT_EQ(CountChanged(left, main, 0, 0, 440, 16), 0) << "main menu bar";
  EXPECT_EQ(CountChanged(left, main, 37, 67, 854, 767), 0) << "the drawing with its selection";
  // The selection came back whole: in the store or, after the exit, in the layer.
  EXPECT_EQ(ReadFile(home_.Path() / "Layer0.TMP") + ReadFile(home_.Path() / "VekAR1.TMP"), kLayer);
}

TEST_F(ReliefModuleRun, PathLayersInTheObliqueViewAndQuitFromTheModule) {
  // Relief output mode 1 and a path layer: a contour dropping 5 mm deep.
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 2719, std::string(1, '\1'));
  const float tilt = 60, rotation = 30;
  std::string angles(8, '\0');
  std::memcpy(&angles[0], &tilt, 4);
  std::memcpy(&angles[4], &rotation, 4);
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 87, angles);
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 118, std::string(1, '\1'));
  WriteFile(home_.Path() / "PLayer0.TMP",
            Records({Rec(11, 0, 0), Rec(12, 80, 0, 5), Rec(12, 80, 60, 5), Rec(12, 0, 60, 0)}));
  std::string s = StartScript() + "wait 10\n" + kModuleRelief;
  s += SideItem(kPage47) + Shot(home_, "page47.png");
  s += SideItem(kObliqueOnPage47) + Click(580, 440) + Pause(300) + Shot(home_, "oblique.png");
  s += SideItem(kBackOnPage47) + SideItem(kPage45) + SideItem(kQuitOnPage45) + Pause(300);
  s += Shot(home_, "after_quit.png");  // never taken: the program has ended
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(home_.Path() / "after_quit.png")) << "the quit command ended the program";
  const TPicture before = ReadPng(home_.Path() / "page47.png"), oblique = ReadPng(home_.Path() / "oblique.png");
  ASSERT_EQ(before.error, "");
  ASSERT_EQ(oblique.error, "");
  EXPECT_GT(CountChanged(oblique, before, 40, 70, 850, 760), 1000) << "the view was drawn";
  // The box edges in colour 11 (cyan) and the path in layer 0's colour (grey).
  EXPECT_GT(CountColour(oblique, 40, 70, 850, 760, [](int r, int g, int b) { return r < 128 && g > 200 && b > 200; }),
            1000);
  EXPECT_GT(CountColour(oblique, 40, 70, 850, 760, [](int r, int g, int b) { return r == g && g == b && r < 160; }),
            500);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << "no message on the way\n" << transcript;
}

}  // namespace

}  // namespace relief_module_run_test
