// Help topics: reading with the line limit and the file's last line, one
// level of includes cut at 401 lines, the five markers in both views, the
// missing topic, hint lines, help pages and popup placement; and the built
// help file holds a topic for every fixed number and every menu command.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "frame/system_services.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "tests/ui/ui_screen.h"
#include "ui/help_texts.h"
#include "ui/panels.h"

namespace help_texts_test {

namespace {

using uitest::TScreen;
namespace fs = std::filesystem;

// A program folder whose help file holds the text (lines joined with CR LF).
class HelpFolder {
 public:
  explicit HelpFolder(const std::vector<std::string>& lines) {
    kept_ = ProgramFolderName;
    ProgramFolderName = plat::ProgramFolder();
    std::ofstream help(screen_.Dir() / "TORVHILF.TXT", std::ios::binary);
    for (const std::string& l : lines) help << l << "\r\n";
  }
  ~HelpFolder() { ProgramFolderName = kept_; }
  TScreen& Screen() { return screen_; }

 private:
  TScreen screen_;
  std::string kept_;
};

std::vector<std::string> Topic(int n, const std::string& title, int count, const std::string& stem) {
  char head[32];
  std::snprintf(head, sizeof head, "#%04d %s", n, title.c_str());
  std::vector<std::string> lines{head};
  for (int i = 0; i < count; ++i) lines.push_back(stem + std::to_string(i + 1));
  return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  all.push_back("#9999 Ende");
  return all;
}

TEST(HelpTopics, NumberOfTopicLine) {
  const struct {
    const char* line;
    int number;
  } kCases[] = {{"#0041 Markieren", 41}, {"#  41 Markieren", 41}, {"#7806 Profil", 7806},
                {"# Kommentar", -1},     {"Text", -1},            {"$8501", 8501}};
  for (const auto& c : kCases) EXPECT_EQ(HelpTopicNumberOf(c.line), c.number) << c.line;
}

TEST(HelpTopics, ReadStopsAtNextTopicAtFourHundredLinesAndBeforeTheFilesLastLine) {
  HelpFolder folder(Join({Topic(1, "Eins", 450, "a"), Topic(2, "Zwei", 3, "b")}));
  std::string head;
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadHelpTopic(1, head, lines));
  EXPECT_EQ(head, "#0001 Eins");
  ASSERT_EQ(lines.size(), 400u) << "a topic of 450 lines is cut to 400";
  EXPECT_EQ(lines.back(), "a400");
  ASSERT_TRUE(ReadHelpTopic(2, head, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"b1", "b2", "b3"})) << "the next topic line ends a topic";
  EXPECT_FALSE(ReadHelpTopic(3, head, lines));
}

TEST(HelpTopics, TheFilesLastLineBelongsToNoTopic) {
  HelpFolder folder({"#0005 Fuenf", "erste", "letzte"});
  std::string head;
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadHelpTopic(5, head, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"erste"});
}

TEST(HelpTopics, IncludesOneLevelAndTheWholeCutAt401Lines) {
  std::vector<std::string> outer = {"#0010 Aussen", "vorher", "$0011", "$0077", "nachher"};
  std::vector<std::string> inner = {"#0011 Innen", "innen 1", "$0012", "innen 2"};
  std::vector<std::string> deep = {"#0012 Tief", "tief"};
  HelpFolder folder(Join({outer, inner, deep, Topic(20, "Lang", 300, "x"),
                          {"#0021 Gross", "$0020", "$0020"}}));
  std::string head;
  std::vector<std::string> lines;
  LoadHelpTopicForDisplay(10, head, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"vorher", "innen 1", "$0012", "innen 2", "nachher"}))
      << "an include inside an included topic stays a line; one naming no topic is dropped";
  LoadHelpTopicForDisplay(21, head, lines);
  EXPECT_EQ(lines.size(), 401u) << "two includes of 300 lines are cut at 401";
  EXPECT_EQ(lines[300], "x1");
}

TEST(HelpTopics, MissingFileOrTopicShowsHelpNotFound) {
  // 33 holds only includes that name no topic (0, 9999, 77): nothing is left to show.
  HelpFolder folder(Join({{"#0030 Leer"}, Topic(31, "Da", 1, "da"), {"#0033 Verweise", "$00\xC4" "02", "$9999", "$0077"}}));
  for (int n : {30, 32, 33}) {
    std::string head = "x";
    std::vector<std::string> lines;
    LoadHelpTopicForDisplay(n, head, lines);
    EXPECT_EQ(head, "") << n;
    EXPECT_EQ(lines, std::vector<std::string>{"Help not found!"}) << n;
  }
  std::remove((folder.Screen().Dir() / "TORVHILF.TXT").c_str());
  std::string head;
  std::vector<std::string> lines;
  LoadHelpTopicForDisplay(31, head, lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Help not found!"});
}

TEST(HelpTopics, EditorViewDropsMarkersAndPictureLines) {
  const std::vector<std::string> lines = {"!rot", "%fest", "&BILD 320 200", "|blau", "normal", ""};
  EXPECT_EQ(HelpTopicEditorLines("#0007 Titel des Themas lang", lines),
            (std::vector<std::string>{"Titel des Themas l", "rot", "fest", "blau", "normal", ""}));
}

TEST(HintLines, EndAtEmptyOrBarSkipPicturesAndTellWhatIsLeftOut) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int maxLines;
    std::vector<std::string> shown;
    bool leftOut;
  } kCases[] = {
      {"first line empty", {"", "text"}, 40, {}, true},
      {"bar ends", {"eins", "|", "mehr"}, 40, {"eins"}, true},
      {"all shown", {"!eins", "%zwei", "&BILD"}, 40, {"!eins", "%zwei"}, false},
      {"limit", {"a", "b", "c"}, 2, {"a", "b"}, true},
      {"picture skipped", {"a", "&BILD 10 10", "b"}, 40, {"a", "b"}, false},
  };
  for (const auto& c : kCases) {
    bool leftOut = !c.leftOut;
    EXPECT_EQ(HintPopupLines(c.lines, c.maxLines, leftOut), c.shown) << c.name;
    EXPECT_EQ(leftOut, c.leftOut) << c.name;
  }
}

TEST(HelpPages, VariantPagesAndTheMissingPageMessage) {
  const struct {
    int16_t variant;
    int32_t code;
    const char* page;
  } kCases[] = {{12, 33, "torv_gravur.htm"},   {12, 38, "torv_gravur.htm"},    {12, 39, "torv_fraesen.htm"},
                {12, 40, "torv_fraesen.htm"},  {12, 41, "torv_relief.htm"},    {12, 48, "torv_werkstatt.htm"},
                {13, 49, "torv_plotter.htm"},  {3, 16, ""}};
  for (const auto& c : kCases) EXPECT_EQ(ModeHelpPageName(c.variant, c.code), c.page) << c.variant << " " << c.code;

  HelpFolder folder({"#0001 x", "y", "#9999"});
  fs::create_directories(folder.Screen().Dir() / "help");
  torvtest::WriteHostFile(folder.Screen().Dir() / "help" / "torv_werkstatt.htm", "<html></html>");
  uitest::Script(folder.Screen(), "key Enter\n");
  OpenHelpPage("torv_werkstatt.htm");
  OpenHelpPage("fehlt.htm");
  const std::string transcript = folder.Screen().ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("open|" + (folder.Screen().Dir() / "help" / "torv_werkstatt.htm").string()),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find(uitest::TranscriptMessage(kHelpPageMissingFirst)), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("fehlt.htm"), std::string::npos) << "a missing page is not opened";
}

TEST(PopupPlacement, CodesPlaceByRowAndColumnOnTheGrid) {
  TScreen screen;
  const int w = 160, h = 96;
  int16_t cx = 0, cy = 0;
  GetWindowCentreCell(cx, cy);
  const int midLeft = (cx - w / 2) / 8 * 8, midTop = (cy - h / 2) / 16 * 16;
  const struct {
    int code;
    int left, top;
  } kCases[] = {
      {1, DrawingArea.x1 / 8 * 8, DrawingArea.y1 / 16 * 16},
      {3, (DrawingArea.x2 - w) / 8 * 8, DrawingArea.y1 / 16 * 16},
      {5, midLeft, midTop},
      {7, DrawingArea.x1 / 8 * 8, (DrawingArea.y2 - h) / 16 * 16},
      {9, (DrawingArea.x2 - w) / 8 * 8, (DrawingArea.y2 - h) / 16 * 16},
      {0, midLeft, midTop},
      {12, midLeft, midTop},
  };
  for (const auto& c : kCases) {
    int top = -1, left = -1;
    PlacePopupByPosition(c.code, w, h, top, left);
    EXPECT_EQ(left, c.left) << c.code;
    EXPECT_EQ(top, c.top) << c.code;
    EXPECT_EQ(left % 8, 0);
    EXPECT_EQ(top % 16, 0);
  }
}

// The help file of the build: a topic for every number the code asks for
// and for every command of the menus.
TEST(BuiltHelpFile, HoldsEveryFixedTopicAndEveryMenuCommand) {
  const std::string help = torvtest::ReadHostFile(fs::path(TORV_BINARY_DIR) / "TORVHILF.TXT");
  ASSERT_FALSE(help.empty());
  std::set<int> topics;
  std::set<int> withLines;
  size_t pos = 0;
  int current = -1;
  while (pos < help.size()) {
    size_t end = help.find("\r\n", pos);
    if (end == std::string::npos) end = help.size();
    const std::string line = help.substr(pos, end - pos);
    if (!line.empty() && line[0] == '#') {
      current = HelpTopicNumberOf(line);
      topics.insert(current);
    } else if (!line.empty() && current > 0) {
      withLines.insert(current);
    }
    pos = end + 2;
  }
  for (int i = 0; i < kFixedHelpTopicCount; ++i)
    EXPECT_TRUE(withLines.count(kFixedHelpTopics[i])) << "topic " << kFixedHelpTopics[i];
  // The menu source: every command number below 9900.
  std::ifstream menu(fs::path(TORV_SOURCE_DIR) / "data" / "menus" / "torv_menu.txt");
  std::string line;
  int commands = 0;
  while (std::getline(menu, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("page", 0) == 0) continue;
    const size_t bar = line.rfind('|');
    if (bar == std::string::npos) continue;
    const int n = std::atoi(line.c_str() + bar + 1);
    if (n <= 0 || n >= 9900) continue;
    ++commands;
    EXPECT_TRUE(withLines.count(n)) << "command " << n;
  }
  EXPECT_GT(commands, 100);
}

}  // namespace

}  // namespace help_texts_test
