// Every entry of the main menu pages opened once on a small screen
// (TORV_SCREEN=768x596), headless, each in a run of its own so that one
// dialog that keeps its ground cannot spoil the next: a closed polyline is
// drawn and marked first, so that the commands that need a selection open
// their dialogs. Whatever the entry opens must stay inside the window with
// no caption cut: the toolkit writes each panel or popup outside the window
// and each title wider than its bar (measured in the font it is drawn
// with) to the transcript as a "layout|" line, and there must be none. The
// drawing layer adds a "layout|contrast|" line for every text drawn in (or
// too near) the colour of the ground it stands on, so every caption and
// value the walk meets must also be readable.
//
// The walk takes every entry of the menu bar's pages, the module page and
// the text and sign commands among them, and the entries of the text
// command's own side menu (opened by "Text und Schild" first). Besides the
// toolkit's panels, popups, titles and buttons, every text drawn beyond the
// window's edges is a "layout|" line. Left out: "Programmende" and the
// commands that replace the drawing (new, open, recent), which have their
// own run tests.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace small_screen_dialogs_run_test {

namespace {

using namespace torvtest;

// One menu entry: the menu bar title's x, the page it opens, the line on it
// (from 1, separators counted) and its caption.
struct TEntry {
  int titleX = 0;
  int page = 0;
  int line = 0;
  std::string caption;
  int command = 0;
  bool inTextMenu = false;  // a line of the text command's side menu
};

std::ostream& operator<<(std::ostream& out, const TEntry& e) {
  return out << (e.inTextMenu ? "text menu " : "") << "page " << e.page << " line " << e.line << " (" << e.caption
             << ", " << e.command << ")";
}

// The menu bar titles (x of the title) and their pages, as the menu file
// lays them out.
struct TTitle {
  int x, page;
};
constexpr TTitle kTitles[] = {{20, 2},  {64, 3},   {115, 4},  {165, 9},  {212, 5}, {253, 6},
                              {293, 10}, {331, 7}, {372, 8}, {415, 11}, {457, 16}};
const std::set<int> kLeftOut = {38, 3011, 3012, 9999};
// The text command: "Bemaßen > Text und Schild" (page 9, line 10) opens it
// with its side menu, page 20, whose lines start at y 76, 17 pixels apart.
constexpr int kTextTitleX = 165, kTextLine = 10, kTextMenuPage = 20, kSideMenuX = 650, kSideMenuTop = 76;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The entries, read from the menu source the build turns into TORV.TXT.
std::vector<TEntry> MenuEntries() {
  std::ifstream in(std::string(TORV_SOURCE_DIR) + "/data/menus/torv_menu.txt");
  std::vector<std::vector<std::pair<std::string, int>>> pages(100);
  int page = -1;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("page ", 0) == 0) {
      page = std::stoi(line.substr(5));
      continue;
    }
    if (page < 0 || page >= 100 || line.empty() || line[0] == '#') continue;
    std::vector<std::string> parts;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '|');) parts.push_back(Trim(part));
    const int number = parts.size() > 3 && !parts[3].empty() ? std::stoi(parts[3]) : 0;
    pages[size_t(page)].emplace_back(parts.empty() ? std::string() : parts[0], number);
  }
  std::vector<TEntry> entries;
  for (const TTitle& t : kTitles)
    for (size_t i = 0; i < pages[size_t(t.page)].size(); ++i) {
      const auto& [caption, number] = pages[size_t(t.page)][i];
      if (caption.empty() || number == 0 || kLeftOut.count(number) != 0) continue;
      entries.push_back(TEntry{t.x, t.page, int(i) + 1, caption, number});
    }
  for (size_t i = 0; i < pages[kTextMenuPage].size(); ++i) {
    const auto& [caption, number] = pages[kTextMenuPage][i];
    if (caption.empty() || number == 0) continue;
    entries.push_back(TEntry{kTextTitleX, kTextMenuPage, int(i) + 1, caption, number, true});
  }
  return entries;
}

class SmallScreenDialogs : public ::testing::TestWithParam<TEntry> {};

TEST_P(SmallScreenDialogs, TheEntryOpensInsideTheWindowWithNoCaptionCut) {
  const TEntry& e = GetParam();
  TempFolder home;
  CopyShippedFiles(home.Path());
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + Click(115, 8) + Click(140, 44);
  for (const auto& [x, y] : {std::pair{150, 450}, {400, 450}, {380, 200}, {170, 250}}) s += Click(x, y);
  s += Click(151, 451) + Click(500, 500, "right") + "key ctrl+a\n" + Pause(300);
  if (e.inTextMenu) {
    s += Click(kTextTitleX, 8) + Click(kTextTitleX + 40, 27 + 17 * (kTextLine - 1)) + Pause(200);
    s += Click(kSideMenuX, kSideMenuTop + 17 * (e.line - 1)) + Pause(200);
  } else {
    s += Click(e.titleX, 8) + Click(e.titleX + 40, 27 + 17 * (e.line - 1)) + Pause(200);
  }
  s += "shot " + (home.Path() / "entry.png").string() + "\nclose\n" + Pause(300);
  const TRunResult run = RunHeadlessIn(home.Path(), s, "768x596");
  ASSERT_TRUE(run.finished) << e;
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << e << "\n" << transcript;
  const TPicture shot = ReadPng(home.Path() / "entry.png");
  ASSERT_TRUE(shot.error.empty()) << e << ": " << shot.error;
  EXPECT_EQ(shot.width, 768) << e;
  EXPECT_EQ(shot.height, 596) << e;
}

INSTANTIATE_TEST_SUITE_P(MainMenus, SmallScreenDialogs, ::testing::ValuesIn(MenuEntries()),
                         [](const ::testing::TestParamInfo<TEntry>& info) {
                           return std::string(info.param.inTextMenu ? "text_" : "") + "page" +
                                  std::to_string(info.param.page) + "_line" +
                                  std::to_string(info.param.line) + "_" + std::to_string(info.param.command);
                         });

// The bolt-circle form ("Fräsen > Bohrbild > Lochkreis", its centre clicked)
// walked through the states of its fields: opened (the tool field has the
// focus), each field left with Enter, a value typed (changed) and one past
// its limits (refused). Every caption and value stays readable (no
// "layout|" line, contrast included). Confirmed with the tool of a fresh
// folder, which has no change station, the form says so in one box and
// keeps the focus on the tool: the form is still open for the next key, and
// no other box follows.
TEST(SmallScreenForms, TheBoltCircleFormReadsInEveryStateAndKeepsARefusedTool) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  using script::Key;
  using script::Shot;
  std::string s = StartScript() + "wait 10\n" + Click(331, 8) + Click(371, 27 + 17 * 17) + Click(620, 342) +
                  Click(300, 300) + Pause(200) + Shot(home, "idle.png");
  s += Key("Enter") + Key("Enter") + "text 4\n" + Pause(50) + Key("Enter") + "text 99999\n" + Pause(50) +
       Key("Enter") + Shot(home, "fields.png");
  s += Key("F1") + Answer("Enter") + Pause(300) + Shot(home, "refused.png");
  s += Key("Esc") + Pause(300) + Shot(home, "closed.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadlessIn(home.Path(), s, "768x596");
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << transcript;
  size_t boxes = 0;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 1u) << transcript;
  EXPECT_NE(transcript.find("Werkzeug 0: kein Wechselplatz eingestellt"), std::string::npos) << transcript;
  const TPicture idle = ReadPng(home.Path() / "idle.png"), refused = ReadPng(home.Path() / "refused.png");
  const TPicture closed = ReadPng(home.Path() / "closed.png");
  ASSERT_TRUE(idle.error.empty() && refused.error.empty() && closed.error.empty());
  // The form's title bar and picture (x 114 .. 505, y 166 .. 262) stand as
  // they did when it opened, after the refusal, and go with Esc.
  EXPECT_EQ(CountChanged(idle, refused, 114, 166, 505, 262), 0) << "the form stays open after the refusal";
  EXPECT_GT(CountChanged(idle, closed, 114, 166, 505, 262), 10000) << "Esc closes it";
}

// The walk covers the pages: a menu file that lost its pages would make
// every case above vanish.
TEST(SmallScreenDialogsWalk, CoversTheMainMenuPages) {
  const std::vector<TEntry> entries = MenuEntries();
  EXPECT_GT(entries.size(), 120u);
  std::set<int> pages, commands;
  for (const TEntry& e : entries) {
    pages.insert(e.page);
    commands.insert(e.command);
  }
  EXPECT_EQ(pages.size(), std::size(kTitles) + 1) << "the bar's pages and the text command's side menu";
  for (int command : {9920, 1382, 37, 36, 9944, 9911, 1318, 1335, 1332})
    EXPECT_EQ(commands.count(command), 1u) << "the text and sign commands, the module page and the text menu: "
                                           << command;
}

}  // namespace

}  // namespace small_screen_dialogs_run_test
