// The machine menu through the real menus, headless: a closed polyline in
// layer 0, "Datei > Direkt fräsen", the layer list's output button, all
// export formats and "Direkt an Maschine" open the machine menu over the
// job; its preview draws the job and sends nothing; the menu is left again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kClosed[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};
const std::string kLayer0 = Click(10, 61);
const std::string kOutput = Click(812, 25);
const std::string kGoOn = Click(437, 443);
const std::string kAllFormats = Click(965, 511);
// Item i of the side menu.
std::string SideItem(int i) { return Click(920, 76 + 17 * i); }
// The first entry of the start menu opened at the mouse over side item i.
TPixel StartMenuFirstEntry(int i) { return TPixel{960, 76 + 17 * i - 32 + 40}; }

std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += kLayer0 + kDrawPolyline;
  for (const TPixel& p : kClosed) s += Click(p.x, p.y);
  s += Click(kClosed[0].x + 1, kClosed[0].y + 1);
  s += Click(700, 560, "right");
  s += kDirectMilling + kOutput + kGoOn + kAllFormats + Click(950, 709) + Pause(300);
  s += Key("Enter") + Pause(300) + Click(985, 82) + Pause(300);
  s += SideItem(11) + Pause(500);
  s += SideItem(9) + Pause(300) + Click(StartMenuFirstEntry(9).x, StartMenuFirstEntry(9).y);
  s += Pause(300) + Click(500, 500, "right") + Pause(300) + Key("Enter");
  s += SideItem(20) + Pause(300);
  s += "close\n" + Pause(300);
  return s;
}

class MachineMenuRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    CopyShippedFiles(home_->Path());
    run_ = RunHeadless(*home_, SessionScript(), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
};
std::unique_ptr<TempFolder> MachineMenuRun::home_;
TRunResult MachineMenuRun::run_;

// The job without tool data takes the default tool; the preview opens no
// machine (the LANG MCG driver would say it is not available); the start
// window's cancel is asked and answered; nothing else is shown.
TEST_F(MachineMenuRun, ThePreviewSendsNothingAndTheStartWindowCancelsOnTheQuestion) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  std::vector<std::string> boxes;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
    boxes.push_back(transcript.substr(at, transcript.find('\n', at) - at));
  const std::vector<std::string> expected = {
      "msgbox|TORV|Die Datei hat keine Werkzeugdaten.\\nStandardwerkzeug verwenden?|Yes",
      "msgbox|TORV|Vorgang abbrechen?|Yes"};
  EXPECT_EQ(boxes, expected) << transcript;
}

}  // namespace
