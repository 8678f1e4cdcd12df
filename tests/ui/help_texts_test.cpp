// Help topics: reading with the line limit and the file's last line, one
// level of includes cut at 401 lines, the five markers in both views, the
// missing topic, hint lines, help pages and popup placement; the built
// help file holds a topic for every fixed number and every menu command,
// and one of its own for every relief command; the help tool reads every
// help source it is given.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cad/transform_dialog.h"
#include "commands/icon_panel.h"
#include "exchange/format_menus.h"
#include "exchange/format_registry.h"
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

// The lines of the help file of the build, without their line ends.
std::vector<std::string> BuiltHelpFileLines() {
  const std::string help = torvtest::ReadHostFile(fs::path(TORV_BINARY_DIR) / "TORVHILF.TXT");
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < help.size();) {
    size_t end = help.find("\r\n", pos);
    if (end == std::string::npos) end = help.size();
    lines.push_back(help.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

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

// The help file of the build: a topic for every number the code asks for,
// for every format of the export list and for every command of the menus.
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
  // The format lists: F9 while an import or export runs asks for the topic of its code.
  for (const TFormatEntry& entry : ImportFormatList)
    EXPECT_TRUE(withLines.count(GetFormatEntryCode(entry))) << "import " << FormatEntryText(entry);
  for (const TFormatEntry& entry : ExportFormatList)
    EXPECT_TRUE(withLines.count(GetFormatEntryCode(entry))) << "export " << FormatEntryText(entry);
  // The quick export menu's two exports, asked for the same way.
  for (TCommandCode code : kQuickExportCodes) EXPECT_TRUE(withLines.count(code)) << "quick export " << code;
  // The icon panel's tabs: the hint over a tab shows its group's topic.
  for (int16_t group : kIconPanelTabGroups)
    EXPECT_TRUE(withLines.count(IconPanelHintTopic(1, group))) << "tab of group " << group;
  // Tab or Space over a selection runs the transform dialog under its own
  // command word, which no menu line has: F9 in its fields asks for it.
  EXPECT_TRUE(withLines.count(kTransformCommand)) << "the transform dialog";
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

// The topics the program's sources ask for by a fixed number (a number or a
// named constant handed to the help, to a hint or to the help hook) are the
// fixed topics the test above finds in the help file: a new caller cannot
// leave its topic out.
TEST(BuiltHelpFile, EveryFixedNumberTheSourcesAskForIsAFixedTopic) {
  const std::set<int> fixed(kFixedHelpTopics, kFixedHelpTopics + kFixedHelpTopicCount);
  const std::regex call(
      R"(\b(?:OpenHelpTopic|ShowHelpTopic|HelpTopicHook|ShowHintPopup)\s*\(\s*([A-Za-z_][A-Za-z0-9_]*|[0-9]+)\s*[,)])");
  const char* const kFolders[] = {"app",  "cad",     "commands",   "exchange", "frame", "machine", "model", "paths",
                                  "projection", "raster", "relief", "text",     "ui",    "view"};
  int numbers = 0;
  for (const char* folder : kFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TORV_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = torvtest::ReadHostFile(entry.path());
      if (text.find("HelpTopic") == std::string::npos && text.find("ShowHintPopup") == std::string::npos) continue;
      fs::path header = entry.path();
      header.replace_extension(".h");
      const std::string ownHeader = ext == ".cpp" && fs::exists(header) ? torvtest::ReadHostFile(header) : "";
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
        const std::string arg = (*m)[1];
        int n = -1;
        if (std::isdigit(static_cast<unsigned char>(arg[0]))) {
          n = std::atoi(arg.c_str());
        } else if (arg[0] == 'k') {
          // A constant of the same file or of its own header.
          std::smatch value;
          const std::regex definition("\\b" + arg + R"(\s*=\s*([0-9]+))");
          if (!std::regex_search(text, value, definition) && !std::regex_search(ownHeader, value, definition)) {
            ADD_FAILURE() << entry.path() << ": no value of " << arg;
            continue;
          }
          n = std::atoi(value[1].str().c_str());
        } else {
          continue;  // a number chosen at run time (a command word, a table's field)
        }
        ++numbers;
        EXPECT_TRUE(fixed.count(n)) << entry.path().filename() << " asks for topic " << n << " (" << arg << ")";
      }
    }
  }
  EXPECT_GT(numbers, 20);
}


// Every command of the relief module's pages (the pages its menu bar, page
// 44, opens) has a topic of its own under its command number, the number
// the help mode of the input wait opens: as the window shows it, a red
// title and at least three lines of text, not the line made from the menu
// caption, and a text no other topic of the file shares word for word.
TEST(BuiltHelpFile, EveryReliefCommandHasATopicOfItsOwn) {
  std::vector<std::string> fileLines = BuiltHelpFileLines();
  ASSERT_FALSE(fileLines.empty());
  while (!fileLines.empty() && fileLines.back().empty()) fileLines.pop_back();
  HelpFolder folder(fileLines);

  // The text of a topic as shown, without its red lines: what must differ.
  const auto text = [](int n) {
    std::string head;
    std::vector<std::string> lines;
    LoadHelpTopicForDisplay(n, head, lines);
    std::string joined;
    for (const std::string& l : lines)
      if (!l.empty() && l[0] != '!') joined += l + "\n";
    return joined;
  };
  std::map<std::string, std::vector<int>> topicsByText;
  for (const std::string& l : fileLines) {
    const int n = HelpTopicNumberOf(l);
    if (n > 0 && n < 9999) topicsByText[text(n)].push_back(n);
  }

  // The relief pages: the pages the relief module's menu bar opens.
  std::ifstream menu(fs::path(TORV_SOURCE_DIR) / "data" / "menus" / "torv_menu.txt");
  std::string line;
  int page = -1;
  std::set<int> reliefPages;
  std::map<int, std::string> commands;  // number -> caption
  std::vector<std::pair<int, std::string>> lines;
  std::vector<int> pageOfLine;
  while (std::getline(menu, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("page ", 0) == 0) {
      page = std::atoi(line.c_str() + 5);
      continue;
    }
    const size_t bar = line.rfind('|');
    if (bar == std::string::npos) continue;
    const int n = std::atoi(line.c_str() + bar + 1);
    const std::string caption = line.substr(0, line.find('|'));
    if (page == 44 && n > 9900) reliefPages.insert(n - 9900);
    lines.push_back({n, caption.substr(0, caption.find_last_not_of(' ') + 1)});
    pageOfLine.push_back(page);
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (reliefPages.count(pageOfLine[i]) && lines[i].first > 0 && lines[i].first < 9900)
      commands.insert(lines[i]);
  ASSERT_EQ(reliefPages, (std::set<int>{45, 46, 47, 48, 49, 50}));
  ASSERT_GE(commands.size(), 100u);

  for (const auto& [n, caption] : commands) {
    std::string head;
    std::vector<std::string> shown;
    LoadHelpTopicForDisplay(n, head, shown);
    ASSERT_FALSE(shown.empty()) << n;
    EXPECT_EQ(HelpTopicNumberOf(head), n) << caption;
    EXPECT_EQ(shown[0].substr(0, 1), "!") << n << " " << caption << ": no red title line";
    int textLines = 0;
    for (const std::string& l : shown) {
      EXPECT_NE(l.rfind("Befehl \"", 0), 0u) << n << " " << caption << ": the line made from the menu";
      if (!l.empty() && l != "|" && l[0] != '&') ++textLines;
    }
    EXPECT_GE(textLines, 4) << n << " " << caption;
    const std::vector<int>& same = topicsByText[text(n)];
    EXPECT_EQ(same, std::vector<int>{n}) << n << " " << caption << ": text shared with other topics";
  }
}

// The help tool reads several help sources in turn: a topic of the second
// source is in the file and keeps the menu's command from a made topic; a
// number given in both sources stops the build.
TEST(HelpTool, ReadsEveryHelpSourceAndRefusesANumberGivenTwice) {
  char pattern[] = "/tmp/torv_help_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  };
  write("menu.txt", "page 44 bar\nDatei | | D | 9945\npage 45\nEins | | E | 1715\nZwei | | Z | 1751\n");
  write("general.txt", "# general\n#0041 Markieren\n!Markiermodus\nKlicken.\n");
  write("relief.txt", "# relief\n#1715 Neues Relief\n!Neues Relief anlegen\nLegt ein Relief an.\n");
  write("twice.txt", "#0041 Noch einmal\n!Doppelt\n");
  const auto run = [&](const std::string& sources) {
    const std::string command = std::string("'") + TORV_BINARY_DIR + "/data/make_help' " + sources + " '" +
                                (dir / "menu.txt").string() + "' '" + (dir / "OUT.TXT").string() + "' 2>/dev/null";
    return std::system(command.c_str());
  };
  const std::string general = "'" + (dir / "general.txt").string() + "'";
  EXPECT_EQ(run(general + " '" + (dir / "relief.txt").string() + "'"), 0);
  EXPECT_EQ(torvtest::ReadHostFile(dir / "OUT.TXT"),
            "#0041 Markieren\r\n!Markiermodus\r\nKlicken.\r\n"
            "#1715 Neues Relief\r\n!Neues Relief anlegen\r\nLegt ein Relief an.\r\n"
            "#1751 Zwei\r\n!Zwei\r\nBefehl \"Zwei\" im Men\x81 \"Datei\".\r\n|\r\n"
            "Der Befehl wird mit einem Klick auf seinen Men\x81" "eintrag oder sein Symbol gestartet.\r\n"
            "#9999 Ende\r\n");
  fs::remove(dir / "OUT.TXT");
  EXPECT_NE(run(general + " '" + (dir / "twice.txt").string() + "'"), 0);
  EXPECT_FALSE(fs::exists(dir / "OUT.TXT")) << "no help file is written";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The help tells what the commands put into the drawing: the rectangles of
// the "Als Kurvensaetze" group are written as closed contours of four sides
// like the plain rectangle (no rectangle record is stored); the shape
// popup's sixth entry is the frame round the drawing, not a rectangle of
// given size; the hole properties replace each marked contour by a point.
TEST(HelpSources, TopicsTellWhatTheirCommandsDraw) {
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "data" / "help" / "torvhilf.txt");
  std::map<int, std::string> topics;
  int current = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 5 && line[0] == '#' && std::isdigit(static_cast<unsigned char>(line[1]))) {
      current = HelpTopicNumberOf(line);
      continue;
    }
    if (current > 0) topics[current] += line + "\n";
  }
  const struct {
    int topic;
    const char* says;
    const char* never;
  } cases[] = {
      {230, "geschlossene Kontur", "Satz"},
      {231, "geschlossene Kontur", "Satz"},
      {232, "geschlossene Kontur", "Satz"},
      {233, "geschlossene Kontur", "Satz"},
      {132, "Linien am Rand der Arbeitsfl", "Rechteck mit Mitte und Gr"},
      {856, "durch einen Punkt in der Mitte", nullptr},
      // The outward line-wise spirals reverse every contour of the layer.
      {855, "auch der Konturen, die schon vorher darin waren", nullptr},
      // The glyph overview is a picture of the font: no click opens a glyph.
      {8988, "nur ein Bild", "Ein Klick auf"},
      // A half circle asks for no radius: the cursor sets it.
      {134, "sein Radius folgt dem Cursor", "Dann geben Sie den Radius ein"},
      // In the scale's label editor a style value reaches the current
      // label and every label without a text.
      {1320, "Zahlen ohne Text", nullptr},
      {1321, "Zahlen ohne Text", nullptr},
      {1322, "Zahlen ohne Text", nullptr},
      {1324, "Zahlen ohne Text", nullptr},
      {1325, "Zahlen ohne Text", nullptr},
      {1326, "Zahlen ohne Text", nullptr},
      {1327, "Zahlen ohne Text", nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(topics.count(c.topic)) << c.topic;
    const std::string& text = topics[c.topic];
    EXPECT_NE(text.find(c.says), std::string::npos) << c.topic << ":\n" << text;
    if (c.never != nullptr) {
      EXPECT_EQ(text.find(c.never), std::string::npos) << c.topic << ":\n" << text;
    }
  }
}

// F9 on these commands tells what they do: the question a command asks,
// the files and outputs it makes, the steps it takes, and no promise it
// does not keep (phrases in ASCII: the topics are shown in the DOS code page).
TEST(BuiltHelpFile, TopicsSayWhatTheirCommandsDo) {
  const std::vector<std::string> fileLines = BuiltHelpFileLines();
  ASSERT_FALSE(fileLines.empty());
  HelpFolder folder(fileLines);
  const struct {
    int topic;
    std::vector<const char*> says, saysNot;
  } kCases[] = {
      {60, {"Original entfernen? (J/N)"}, {}},
      {854, {"Steg am Konturende", "Stegumriss", "Stege an"}, {}},
      {1703, {"DIN/ISO", "PCX oder BMP", "Automatiklauf liest nur PCX und BMP", "Keine Bilddatei angegeben"},
       {"Nichts zu bearbeiten"}},
      {1704, {"Automatiklauf"}, {"Werte gelten"}},
      {1748, {"direkt nach einer 3D-Ansicht", "ganze Relief"}, {}},
      {1753, {"Filtern", "Spiegeln/Drehen", "Exportieren"}, {}},
      {1755, {"GIF oder JPEG", "Arbeitsbereich"}, {"und andere", "umkehrbar"}},
      // One choice of the mirror and turn menu, then the menu is closed.
      {1738, {"Spiegeln in X und Z", "danach ist das Men"}, {"kommt danach wieder"}},
      // The size factor multiplies the heights only; the line spacing
      // panel keeps its last value on Esc and stacks the marked lines.
      {1323, {"markierten Textzeilen wird damit multipliziert", "eine feste Textbreite"}, {"Breite und Abst"}},
      {1332, {"in der Reihenfolge ihrer Markierung", "in beiden F"}, {"Esc verwirft"}},
      // The help line of the menu-set choice opens this topic: it tells the menu sets too.
      {7913, {"Etiketten, Schilder, Serienschilder", "Standard-Men", "Keine weiteren Men"}, {}},
      // The cone's heights are the segment heights of its ends, their sign trough or crest.
      {8753, {"Kreissegments am ersten Ende", "positiv eine Rinne", "Vorzeichen"}, {"der Achse am"}},
      {8754, {"Kreissegments am zweiten Ende", "positiv eine Rinne", "Vorzeichen"}, {"der Achse am"}},
      // The edge search with smoothed outlines asks its levels in a second form.
      {8002, {"Stufen der Vektorisierung", "Eckenerkennung 1 sucht keine Ecken"}, {}},
      // Mirroring, distortion and rotation leave the text lines: the window's help says so.
      {26, {"Verschieben nehmen die Textzeilen mit", "Texte umwandeln"}, {"Layer, mit ihren Textzeilen"}},
      // The special deep cut makes a slanted wall in passes, one path block each.
      {2023, {"schr", "eigener Bahnblock mit seiner Tiefe in Bahnebene 0", "Schneidwinkel kleiner als Flankenwinkel"},
       {"in den Ecken"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.topic);
    std::string head;
    std::vector<std::string> lines;
    LoadHelpTopicForDisplay(c.topic, head, lines);
    std::string text;
    for (const std::string& l : lines) text += l + " ";
    // A sentence may run over a line end.
    for (size_t at = text.find("  "); at != std::string::npos; at = text.find("  ")) text.erase(at, 1);
    for (const char* phrase : c.says) EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
    for (const char* phrase : c.saysNot) EXPECT_EQ(text.find(phrase), std::string::npos) << phrase << "\n" << text;
  }
}

}  // namespace

}  // namespace help_texts_test
