// The navigation guides through the real menus ("Extras" -> "Navigation"):
// the chooser, the steps of "Schild" and their moves, leaving for the CAD
// menu and coming back to the same step, the drilling step of
// "Frontplatte" reaching the object milling menu, the navigation switch in
// block 0, and a panel whose help topic is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "support/program_runner.h"

namespace navigation_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::Shot;
using script::Typed;

const std::string kNavigation = Click(292, 8) + Key("Esc") + Click(920, 110);

// The guide's popup list: entry n (1-based) from y 78 in rows of 21 pixels.
int EntryY(int n) { return 78 + 21 * (n - 1); }
std::string Entry(int n) { return Click(100, EntryY(n)); }
// The chooser's entries: the offered guides, then "end".
std::string ChooserEntry(int n) { return Click(200, EntryY(n)); }

// The entry drawn in black (the current step), or 0 when none is.
int CurrentEntry(const TPicture& pic, int entries) {
  int best = 0, most = 40;
  for (int n = 1; n <= entries; ++n) {
    const int dark = CountDark(pic, 62, EntryY(n) - 8, 170, EntryY(n) + 8, 60);
    if (dark > most) {
      most = dark;
      best = n;
    }
  }
  return best;
}

uint8_t NavigationByte(const TempFolder& home) {
  const std::string params = ReadFile(home.Path() / "TORV.PAR");
  return uint8_t(params.at(size_t(GetParamBlockOffset(0) + 103)));
}

void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
}

TEST(NavigationRun, SchildStepsMoveAsTheGuideSays) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + kNavigation + Shot(home, "chooser.png");
  s += ChooserEntry(1) + Shot(home, "step0.png");
  // The limits step: the layout dialog, left with Esc; the guide moves on.
  s += Entry(1) + Shot(home, "limits.png") + Key("Esc") + Shot(home, "step1.png");
  // The guide-lines entry while step 1 is current: nothing.
  s += Entry(4) + Shot(home, "step1again.png");
  // "back" to step 0, "back" at step 0 changes nothing, then "next" x 5.
  s += Entry(10) + Entry(10) + Shot(home, "back0.png");
  for (int i = 0; i < 5; ++i) s += Entry(9);
  s += Shot(home, "step5.png");
  // "CAD": the guide closes with side menu 4.
  s += Entry(6) + Shot(home, "cad.png");
  // The navigation again: the same guide at the same step.
  s += kNavigation + Shot(home, "again5.png");
  // Step 6, saving an empty drawing: message 42, the step stays.
  s += Entry(9) + Entry(7) + Key("Enter") + Shot(home, "save6.png");
  // The last step: "next" changes nothing.
  s += Entry(9) + Entry(9) + Shot(home, "last7.png");
  // "end" in the guide, then "end" in the chooser: navigation off.
  s += Entry(11) + kNavigation + Shot(home, "chooser2.png") + ChooserEntry(4) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);

  auto pic = [&](const char* name) { return ReadPng(home.Path() / name); };
  const TPicture chooser = pic("chooser.png");
  ASSERT_GT(chooser.width, 0);
  // The chooser offers "Schild", "Frontplatte", "Stempel" and "end": four
  // rows of text; where a fifth would stand, above the list's lower edge,
  // nothing.
  for (int n = 1; n <= 4; ++n) EXPECT_GT(CountDark(chooser, 180, EntryY(n) - 8, 280, EntryY(n) + 8, 400), 20) << n;
  EXPECT_LT(CountDark(chooser, 180, EntryY(5) - 8, 280, EntryY(5) + 2, 400), 5) << "no fifth row";

  EXPECT_EQ(CurrentEntry(pic("step0.png"), 11), 1);
  // The layout dialog stood over the guide while the limits step ran.
  EXPECT_GT(CountChanged(pic("step0.png"), pic("limits.png"), 0, 0, 1023, 767), 5000);
  EXPECT_EQ(CurrentEntry(pic("step1.png"), 11), 2);
  // Another step's entry does nothing: the same step and its panel (the
  // list differs only where the mouse rests).
  EXPECT_EQ(CurrentEntry(pic("step1again.png"), 11), 2);
  EXPECT_EQ(CountChanged(pic("step1.png"), pic("step1again.png"), 200, 40, 676, 430), 0);
  EXPECT_EQ(CurrentEntry(pic("back0.png"), 11), 1);
  EXPECT_EQ(CurrentEntry(pic("step5.png"), 11), 6);
  // Side menu 4 in place of the guide.
  EXPECT_EQ(CurrentEntry(pic("cad.png"), 11), 0);
  EXPECT_GT(CountChanged(pic("step5.png"), pic("cad.png"), 856, 52, 1023, 300), 500) << "side menu 4";
  EXPECT_EQ(CurrentEntry(pic("again5.png"), 11), 6);
  EXPECT_EQ(CurrentEntry(pic("save6.png"), 11), 7) << "saving does not advance";
  EXPECT_EQ(CurrentEntry(pic("last7.png"), 11), 8);

  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Nichts zu bearbeiten (keine Daten)"), std::string::npos) << transcript;
  EXPECT_EQ(NavigationByte(home) & 4, 0) << "end in the chooser switches the navigation off";

  // The navigation command switches it on again.
  ASSERT_EQ(RunHeadless(home, StartScript() + kNavigation + Shot(home, "on.png") + Click(500, 600, "right") +
                                  "close\n" + Pause(300))
                .exitCode,
            0);
  EXPECT_EQ(NavigationByte(home) & 4, 4);
  EXPECT_EQ(CountChanged(chooser, pic("on.png"), 20, 60, 676, 420), 0) << "the chooser again";
}

TEST(NavigationRun, FrontplatteDrillingStepOpensTheObjectMillingMenu) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + kNavigation + ChooserEntry(2);
  for (int i = 0; i < 5; ++i) s += Entry(10);
  s += Shot(home, "step5.png") + Entry(6) + Key("Enter") + Shot(home, "after.png") + Click(500, 600, "right");
  s += "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  EXPECT_EQ(CurrentEntry(ReadPng(home.Path() / "step5.png"), 12), 6);
  // With nothing drawn the object milling menu says there is nothing to mill.
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  // A notice, titled as one.
  EXPECT_NE(transcript.find("msgbox|Hinweis|Nichts zu bearbeiten (keine Daten)|OK"), std::string::npos) << transcript;
  EXPECT_EQ(CurrentEntry(ReadPng(home.Path() / "after.png"), 12), 7) << "the guide moved on";
}

// A circle typed in layer 0 and marked: the drilling step shows the object
// milling menu over the guide (its nine entries with the drilling ones
// offered); leaving it with the right button moves the guide on.
TEST(NavigationRun, FrontplatteDrillingStepShowsTheObjectMillingMenuForAMarkedCircle) {
  TempFolder home;
  PrepareHome(home);
  // The view of a fresh drawing on 1024 x 768: 0.1445 mm per pixel, world
  // (37.572, 66.763) at pixel (300, 300).
  constexpr double kMmPerPixel = 0.14450867652893065, kX300 = 37.5722541809082, kY300 = 66.76300811767578;
  // (31, 38): the circle's right-hand point.
  const int px = int(std::lround(300 + (31 - kX300) / kMmPerPixel));
  const int py = int(std::lround(300 - (38 - kY300) / kMmPerPixel));
  const std::string kCircleCentreRadius = Click(920, 76 + 17 * (18 - 1));
  const std::string kMarkContours = Click(64, 8) + Click(100, 27);
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + Click(115, 8) + Key("Esc");
  s += kCircleCentreRadius + Typed("28 38") + Typed("3");
  s += kMarkContours + Click(px, py) + Click(px, py, "right") + Key("Esc") + Shot(home, "marked.png");
  s += kNavigation + ChooserEntry(2);
  for (int i = 0; i < 5; ++i) s += Entry(10);
  s += Shot(home, "step5.png") + Entry(6) + Pause(100) + Shot(home, "menu.png") + Click(900, 700, "right") +
       Pause(100) + Shot(home, "after.png") + Click(900, 700, "right");
  s += "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  const TPicture step5 = ReadPng(home.Path() / "step5.png");
  const TPicture menu = ReadPng(home.Path() / "menu.png");
  ASSERT_GT(menu.width, 0);
  EXPECT_EQ(CurrentEntry(step5, 12), 6);
  // The menu stands at the clicked entry, below and right of it: its rows
  // of text and its picture change the guide's panel there.
  EXPECT_GT(CountChanged(step5, menu, 100, EntryY(6) - 32, 500, EntryY(6) + 9 * 21), 5000);
  EXPECT_EQ(CurrentEntry(ReadPng(home.Path() / "after.png"), 12), 7) << "the guide moved on";
}

TEST(NavigationRun, APanelWithoutItsHelpTopicShowsPanelAndPicture) {
  TempFolder home;
  PrepareHome(home);
  const std::string steps = StartScript() + kNavigation + ChooserEntry(1);
  ASSERT_EQ(RunHeadless(home, steps + Shot(home, "with.png") + Click(500, 600, "right") + "close\n" + Pause(300))
                .exitCode,
            0);
  // The help file without the guides' topics.
  std::string help = ReadFile(home.Path() / "TORVHILF.TXT");
  for (size_t at = help.find("#60"); at != std::string::npos; at = help.find("#60", at + 1)) help[at + 1] = '9';
  WriteFile(home.Path() / "TORVHILF.TXT", help);
  ASSERT_EQ(RunHeadless(home, steps + Shot(home, "without.png") + Click(500, 600, "right") + "close\n" + Pause(300))
                .exitCode,
            0);
  const TPicture with = ReadPng(home.Path() / "with.png");
  const TPicture without = ReadPng(home.Path() / "without.png");
  ASSERT_GT(with.width, 0);
  ASSERT_GT(without.width, 0);
  // Text at the right of the list: gone. The picture at the bottom right of
  // the panel (150 x 113 within 8 pixels of its corner): the same.
  EXPECT_GT(CountDark(with, 250, 75, 660, 240, 300), 200);
  EXPECT_EQ(CountDark(without, 250, 75, 660, 240, 300), 0);
  const int panelBottom = 65 + 365;
  EXPECT_EQ(CountChanged(with, without, 676 - 8 - 150, panelBottom - 8 - 113, 676 - 9, panelBottom - 9), 0);
  EXPECT_GT(CountDark(without, 676 - 8 - 150, panelBottom - 8 - 113, 676 - 9, panelBottom - 9, 400), 500)
      << "the picture is drawn";
}

}  // namespace

}  // namespace navigation_run_test
