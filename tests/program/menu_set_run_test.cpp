// "Menüsatz wählen" through the real menus, headless: the start panel's
// fifth button and the program options' last entry open the menu-set
// choice. In a folder without menu sets it says so in a box; with the menu
// set "-S" beside the program, choosing it puts its menu file in place and
// keeps its number. "Sprache / Language" in the options stays the language
// choice, and without a language set to offer it says so too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "relief_session.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace menu_set_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::Shot;



// The start panel at 1024 x 768 (before StartScript's right click closes
// it): its fifth button "Menüsatz wählen".
std::string StartScriptPressingButton5(const std::string& then) {
  std::string script;
  for (int i = 0; i < 1500; ++i) script += "wait 1\n";
  return script + Click(340, 460) + Pause(100) + then + "click 4 300 right\nwait 10\n";
}

// "Extras > Programmoptionen", then entry k of the options popup (opened at
// the click, its rows 21 pixels apart).
std::string OptionsRow(int k) { return Click(550, 50 + 21 * (k - 1)); }
std::string OptionsEntry(int k) { return Click(293, 8) + Click(320, 44) + Pause(100) + OptionsRow(k); }
// The menu-set popup's row of the set "-S" (its second row).
const std::string kFirstSet = Click(750, 165);

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class MenuSetRun : public ::testing::Test {
 protected:
  void SetUp() override { CopyShippedFiles(home_.Path()); }
  void TearDown() override {
    reliefrun::KeepTrialShots(home_, std::string("menu_set_") + testing::UnitTest::GetInstance()->current_test_info()->name(),
                              {"transcript.txt"});
  }
  std::string Transcript() const { return ReadFile(home_.Path() / "transcript.txt"); }
  TempFolder home_;
};

TEST_F(MenuSetRun, WithoutSetsEachChoiceSaysSo) {
  std::string s = StartScriptPressingButton5(Shot(home_, "panel.png") + Key("Enter"));
  s += OptionsEntry(6) + Shot(home_, "options.png") + Key("Enter") + Pause(100);
  s += OptionsRow(5) + Key("Enter") + Pause(100) + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string t = Transcript();
  EXPECT_EQ(Count(t, "Keine weiteren Menüsätze vorhanden."), 2) << t;
  EXPECT_EQ(Count(t, "Keine weiteren Sprachen vorhanden."), 1) << t;
}

TEST_F(MenuSetRun, TheChosenSetPutsItsMenusInPlace) {
  std::string set = ReadFile(home_.Path() / "TORV.TXT");
  const size_t at = set.find("Markieren");
  ASSERT_NE(at, std::string::npos);
  std::memcpy(set.data() + at, "MARKIEREN", 9);
  WriteFile(home_.Path() / "TORVME-S.TXT", set);
  std::string s = StartScript() + "wait 10\n" + OptionsEntry(6) + Shot(home_, "sets.png");
  s += kFirstSet + Pause(300) + Shot(home_, "chosen.png") + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ReadFile(home_.Path() / "TORV.TXT") == set) << "the set's menu file in place";
  const std::string number = ReadParamBytes(home_.Path(), 3, 109, 2);
  EXPECT_EQ(number, std::string("\x01\x00", 2));
}

}  // namespace

}  // namespace menu_set_run_test
