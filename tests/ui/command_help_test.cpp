// Command help: every command a menu line or a bar icon gives has a topic of
// its own in the built help file (the one F9 or the help button opens for
// the command word): not the line the build makes from the menu caption, at
// least a few lines long, and not the same text as another command's topic;
// some topics also name the lines, messages and keys their command shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/host_files.h"
#include "ui/help_texts.h"

namespace command_help_test {

namespace {

namespace fs = std::filesystem;

// The pages of the relief module and of the relief work guide: their topics
// come from their own help source.
const std::set<int> kReliefPages = {44, 45, 46, 47, 48, 49, 50};

// The commands of the bar icons (the view bar, the icon bar and the
// parameter button), plain click.
const int kBarIconCommands[] = {7926, 1105, 1106, 1107, 40,   41,   1306, 632,  636, 3113,
                                3232, 3189, 945,  1113, 1110, 1112, 1111, 1102, 1092};
// The same icons' middle click, where it gives a command of its own; in the
// relief module the normal-view icon's middle click opens the relief
// display dialog (1115).
const int kBarIconMiddleCommands[] = {8916, 1114, 45, 1094, 3114, 3190, 946, 1109, 1115};
// A click into the layer bar left of the drawing picks the layer of its row.
const int kLayerBarCommand = 7927;

struct TMenuCommand {
  int number;
  int page;
  std::string caption;
};

struct TMenus {
  std::vector<TMenuCommand> commands;
  std::set<int> barPages;    // pages a menu bar opens
  std::set<int> ownBarPages;  // pages that are menu bars themselves
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TMenus ReadMenus() {
  TMenus menus;
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "data" / "menus" / "torv_menu.txt");
  std::string line;
  int page = -1;
  bool bar = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("page ", 0) == 0) {
      page = std::atoi(line.c_str() + 5);
      bar = line.find("bar") != std::string::npos;
      if (bar) menus.ownBarPages.insert(page);
      continue;
    }
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at; (at = line.find('|', from)) != std::string::npos; from = at + 1)
      fields.push_back(Trim(line.substr(from, at - from)));
    fields.push_back(Trim(line.substr(from)));
    if (fields.size() != 4 || fields[0].empty()) continue;
    const int n = std::atoi(fields[3].c_str());
    if (n <= 0) continue;
    if (bar && n >= 9900) {
      if (page == 0) menus.barPages.insert(n - 9900);
      continue;
    }
    menus.commands.push_back({n, page, fields[0]});
  }
  return menus;
}

// The built help file: each topic's own lines (includes "$NNNN" left out).
std::map<int, std::vector<std::string>> ReadTopics() {
  std::map<int, std::vector<std::string>> topics;
  const std::string help = torvtest::ReadHostFile(fs::path(TORV_BINARY_DIR) / "TORVHILF.TXT");
  int current = -1;
  size_t pos = 0;
  while (pos < help.size()) {
    size_t end = help.find("\r\n", pos);
    if (end == std::string::npos) end = help.size();
    const std::string line = help.substr(pos, end - pos);
    pos = end + 2;
    if (!line.empty() && line[0] == '#') {
      // The help reader takes the first topic of a number (the file's end
      // line "#9999 Ende" follows the quit command's topic).
      current = HelpTopicNumberOf(line);
      if (!topics.emplace(current, std::vector<std::string>()).second) current = -1;
    } else if (current > 0 && !line.empty() && line[0] != '$') {
      topics[current].push_back(line);
    }
  }
  return topics;
}

// A topic's own lines joined, the text compared between topics.
std::string TextOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Checks the topic of every command; `label` names the group in failures.
void ExpectOwnTopics(const std::vector<std::pair<int, std::string>>& commands, const std::string& label) {
  static const std::map<int, std::vector<std::string>> topics = ReadTopics();
  ASSERT_FALSE(topics.empty()) << "no built help file";
  std::map<std::string, std::vector<int>> byText;  // every topic of the file by its text
  for (const auto& [number, lines] : topics) byText[TextOf(lines)].push_back(number);
  for (const auto& [n, caption] : commands) {
    const auto topic = topics.find(n);
    if (topic == topics.end()) {
      ADD_FAILURE() << label << ": no topic for command " << n << " \"" << caption << "\"";
      continue;
    }
    bool generic = false;
    int textLines = 0;
    for (const std::string& l : topic->second) {
      if (l.rfind("Befehl \"", 0) == 0) generic = true;
      if (l != "|" && l != "&") ++textLines;
    }
    EXPECT_FALSE(generic) << label << ": command " << n << " \"" << caption << "\" has only the line made from its caption";
    EXPECT_GE(textLines, 4) << label << ": command " << n << " \"" << caption << "\" has a topic of " << textLines
                            << " lines";
    const std::vector<int>& same = byText[TextOf(topic->second)];
    for (int other : same)
      if (other != n) ADD_FAILURE() << label << ": commands " << n << " and " << other << " share one text word for word";
  }
}

// The commands of the pages `wanted` accepts, each number once.
std::vector<std::pair<int, std::string>> CommandsOf(const TMenus& menus, bool (*wanted)(const TMenus&, int)) {
  std::vector<std::pair<int, std::string>> list;
  std::set<int> taken;
  for (const TMenuCommand& c : menus.commands) {
    if (!wanted(menus, c.page) || !taken.insert(c.number).second) continue;
    list.push_back({c.number, c.caption});
  }
  return list;
}

bool IsMenuBarPage(const TMenus& menus, int page) { return menus.barPages.count(page) || page == 1; }
bool IsReliefPage(const TMenus&, int page) { return kReliefPages.count(page) != 0; }
bool IsSideOrModulePage(const TMenus& menus, int page) {
  return !IsMenuBarPage(menus, page) && !IsReliefPage(menus, page);
}

TEST(CommandHelp, EveryMenuBarCommandHasATopicOfItsOwn) {
  const TMenus menus = ReadMenus();
  const auto commands = CommandsOf(menus, IsMenuBarPage);
  EXPECT_GT(commands.size(), 150u);
  ExpectOwnTopics(commands, "menu bar");
}

TEST(CommandHelp, EveryBarIconHasATopicOfItsOwn) {
  std::vector<std::pair<int, std::string>> icons;
  for (int n : kBarIconCommands) icons.push_back({n, "icon"});
  for (int n : kBarIconMiddleCommands) icons.push_back({n, "icon, middle button"});
  icons.push_back({kLayerBarCommand, "layer bar"});
  ExpectOwnTopics(icons, "icon");
}

// The hint the menu bar shows while the mouse rests on it (no command of
// its own: the bar's titles open pages).
TEST(CommandHelp, TheMenuBarHintHasATopicOfItsOwn) { ExpectOwnTopics({{7907, "menu bar hint"}}, "hint"); }

TEST(CommandHelp, EverySideMenuAndModulePageCommandHasATopicOfItsOwn) {
  const TMenus menus = ReadMenus();
  const auto commands = CommandsOf(menus, IsSideOrModulePage);
  EXPECT_GT(commands.size(), 150u);
  ExpectOwnTopics(commands, "side menu");
}

// The relief module's pages: their topics stand in the relief help source.
TEST(CommandHelp, EveryReliefCommandHasATopicOfItsOwn) {
  const TMenus menus = ReadMenus();
  const auto commands = CommandsOf(menus, IsReliefPage);
  EXPECT_GT(commands.size(), 80u);
  ExpectOwnTopics(commands, "relief");
}

// The texts of the message file by number.
std::map<int, std::string> ReadMessages() {
  std::map<int, std::string> texts;
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "data" / "messages.tsv");
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line[0] == '#') continue;
    texts[std::atoi(line.c_str())] = Trim(line.substr(tab + 1));
  }
  return texts;
}

// A topic names what its command shows: the lines of its menu and the
// fields of its form, the refusals it gives, as the messages word them.
TEST(CommandHelp, TopicsNameTheLinesFieldsAndRefusalsTheirCommandShows) {
  const std::map<int, std::vector<std::string>> topics = ReadTopics();
  const std::map<int, std::string> messages = ReadMessages();
  const struct {
    int topic;
    std::vector<int> messages;
  } cases[] = {
      {1113, {2164, 2029, 2030, 2520, 3891, 3889, 3890, 5037}},  // the background menu and its settings form
      {8202, {1919, 5039}},                                      // the scanner menu
      {1784, {5054}},                                            // the tool simulation
      {1318, {3894, 1687}},  // the text and sign window: its background entry and its end
      {39, {2415, 2416, 2417, 2418, 2419, 2420, 2421, 2422, 2423, 2424, 2649}},  // new drawing, parts chosen
      // The contours of a window replaced by one shape: the direction menu.
      {633, {1656, 356, 357}}, {634, {1656, 356, 357}}, {635, {1656, 356, 357}},
      {630, {116, 117, 1859, 1860, 1861, 1285}},  // the corner form, its kinds and the refused corner
      // The path information window: its title and every line it shows.
      {413, {2731, 2732, 2733, 2734, 2735, 2736, 2737, 2738, 1461, 1462, 3315}},
      // The drill pattern menu: every entry and the refusal of too many holes.
      {801, {2660, 2663, 2664, 2786, 2665, 2666, 1980, 2640, 2641, 2667, 2787, 6160, 27}},
      // The line engraving set-up: its rows and the parameter form's fields.
      {1742, {1951, 2102, 2111, 2112, 2113}},
      // The relief along guide curves: its panel's rows and its refusal.
      {1809, {2566, 2567, 2568, 2569, 2137, 2138, 2570, 2571, 2572, 1969, 1974, 2163, 1030, 1950, 1289}},
      // The contour offset forms, short and full, with the clearing methods and
      // what it tells; the contour path form.
      {701, {1476, 2155, 1423, 1480, 2896, 529, 2897, 530, 531, 1478, 1479, 1481, 1482, 2092, 2314, 2898, 141, 2899,
             1105}},
      {798, {3736, 2155, 1423, 2092, 2314}},
      // The code-word forms of the NC formats: the common fields and the
      // further ones of some formats; the reduced form's tool change and signs.
      {7800, {1864, 946, 1863, 2015, 3292, 3746, 3139, 3747, 600, 3023, 1807, 3024, 3118, 3879}},
      {7805, {946, 2835, 2836}},
      // The layout limits dialog: its title, the rows by origin choice and the
      // four actions, which move the layout area or the drawing.
      {20, {89, 2740, 2741, 2087, 2088, 2089, 1624, 774, 775, 776, 777}},
      {1301, {1510, 333, 334}},                   // the fit dialog and why a fit fails
      {1713, {1331, 1332, 1333, 1334, 2465, 42}}, // the block menu and its lines
      // The raster commands on no picture (the raster loop says so).
      {8203, {42}}, {8205, {42}}, {8207, {42}}, {8210, {42}}, {8211, {42}}, {8212, {42}}, {8213, {42}},
      {8214, {42}}, {8215, {42}}, {8217, {42}}, {8218, {42}}, {8219, {42}}, {8220, {42}}, {8221, {42}},
      // Their question, their refusal of a picture too small and the polygon's confirmation.
      {8205, {41, 4961}}, {8207, {41, 4961}}, {8215, {41, 4961}}, {8221, {290}},
      {8218, {56}}, {8219, {56}}, {8220, {56}},
      // The machine settings' file tab: its lines and refusals.
      {3209, {1019, 4871, 2955, 2463, 1610}},
      // The path list: its menu, the order menu and the refusals.
      {858, {2119, 2120, 5706, 2121, 2122, 1683, 5704, 2118, 1443, 2117, 5705, 787, 5701, 5708, 3911}},
      // Projecting onto a cylinder or saddle: the value form and the refusals.
      {8725, {253, 242, 243, 244, 2059, 42, 27, 4960}},
      // The saddle's axes and heights by their prompts.
      {8731, {250}}, {8734, {250}}, {8732, {251}}, {8735, {251}},
      // A machine run refused for a tool longer than the clamping height allows.
      {7803, {1067, 949}},
      // Lines into outlines of a stroke width: the form, its field and the empty result.
      {56, {1435, 734, 5032}},
      // Placing a relief file: the rows of its choice list and the point prompt.
      {1769, {1964, 1965, 728, 729, 1969, 1966, 1967, 1968, 1970, 2102, 1950, 1960}},
      // The font editor's commands that need a font, and what storing refuses.
      {8974, {390}}, {8975, {390, 392, 42}},
      // The font exports without a font, and what the LZ1 import tells.
      {8970, {390}}, {8971, {4330, 4332}},
      // The arcs typed as numbers: the count they need.
      {221, {5067}}, {222, {5067}}, {223, {5068}},
      // The guide lines taken from the rulers or moved with the mouse: the prompt and the refusal.
      {1695, {1135, 1136}}, {1696, {1136, 1137}}, {1697, {1135, 1137}},
      // The STL import's orientation window: its title, angle fields, hint and preview kinds.
      {3312, {2804, 2364, 2365, 9512, 2182, 9840, 3907, 3905, 3906}},
      // The export helper window (its help line opens the topic of its own
      // export code): its lines, their forms and refusals.
      {3193, {1709, 1710, 3341, 2622, 854, 2438, 42, 3103, 3104, 2617, 643, 3102, 756, 1713, 1671, 1672, 1055, 4810,
              3342}},
      // The imports of the format list: their prompts, forms, refusals and report lines.
      {3002, {}},  // the character chooser: no message of its own
      {3003, {3}},
      {3008, {8061, 4641, 4642, 4650, 4646, 4648, 4647}},
      {3014, {598, 4145, 49}},
      {3018, {2042, 4641, 4642, 4650}},
      {3026, {3721, 5350, 5351, 5352, 5353, 7253, 5355, 5354, 5357, 807, 4440}},
      {3019, {4641, 42}},
      {3009, {4641, 4650, 4646, 4648, 4647}},
      {3023, {4641, 4642, 4650, 4646, 4648, 4647}},
      {3016, {8091}},
      {3017, {4641, 8150}},
      {3022, {4641, 4655, 8120, 8121, 5042, 284}},
      {3024, {8}},
      {3021, {8}},
      {3029, {4641, 4642, 4650}},
      {3027, {8063, 8064, 8068, 337, 336, 8065, 8066, 8067, 1673, 1674, 8076, 8069, 15, 8077, 8070, 8072}},
      {3028, {8}},
      {3030, {4641, 4642, 4650, 4646, 4647}},
      // The exports of the format list: their forms, questions and refusals.
      {3101, {4121}}, {3127, {4121}},
      {3106, {3303, 3301, 3302, 717, 718, 719, 4121}},
      {3130, {2381, 2383, 2384, 4964, 121, 4965, 2387, 4966, 1290}},
      {3111, {2026, 2025}},
      {3102, {2799, 2800, 2802, 2803, 2801}},
      {3115, {3271, 3250, 3251, 3253, 3254, 3258, 3269, 1814, 1112, 143, 886, 3270, 947, 948, 6670, 6671}},
      {3133, {3476, 3348, 3349, 3350, 3351, 3352, 3477, 3478, 3479, 5760, 4121}},
      {3104, {1892, 1890, 1891}},
      {3105, {42}}, {3124, {42}}, {3117, {931, 945, 42}},
      {3118, {555, 99, 556}},
      {3126, {557, 558, 42, 4121}}, {3122, {2485, 42, 4121}}, {3128, {1891, 42, 28}},
      {3107,
       {5370, 2833, 2834, 2832, 4988, 3313, 3314, 382, 1505, 1247, 1248, 4040, 5011, 5210, 5211, 5030, 5300, 5031}},
      {3112, {1675, 4967, 5011, 5030}},
      // The hand-over to the controller program (its own topic, not the
      // drawing save's): its prompt and its refusals.
      {3116, {193, 3117, 5035, 5036}},
      {3200, {840, 42}},
      // The radius compensation and the sideways offset: their popup lines
      // as they read, the question before the offset and the refusals.
      {705, {1724, 1725, 1726, 1727, 1728, 1729, 1730, 1731, 1446, 1395, 2788}},
      {711, {2791, 653, 655, 1729, 1730, 1731, 1446, 2789, 2790, 2788}},
      // The relief display dialog: its title, lines and the contrast popup.
      {1115, {2915, 2916, 2918, 1037, 2360, 1919, 1087, 787, 1041}},
      // The relief guide's panel: its first row and the navigation rows.
      {6002, {598, 1566, 1567, 1154, 1687}},
      // The relief Z-zero dialog: title, field, both choices and the warning
      // the milling commands then give.
      {1758, {2046, 2045, 5001, 5002, 2047, 2048}},
      // The export of paths: the relief module's refusal besides the others'.
      {9926, {42, 1254}},
      // The question about tool records and 3D points before an edit: its
      // texts, its three buttons and the settings that switch it off.
      {8501, {1632, 1633, 1634, 134, 609, 1493, 1013, 1014}},
      // The ball surface and the crest surface: their panels' rows, the
      // crest's prompt and the refusal of open contours.
      {1811, {3108, 1954, 2570, 3105, 2571, 2572, 3109, 1969, 1980, 3107, 1950, 1289}},
      {1770, {3106, 9691, 1954, 9431, 2570, 3105, 2571, 2572, 1030, 1969, 1974, 2133, 1950, 1289}},
      // "Relief -> Raster": the two entries of its menu as they read, and no relief.
      {1720, {8331, 8332, 42}},
      // The circular copy: its panel, the switch that turns the copies, the empty selection.
      {78, {1125, 1133, 82}},
      // The inlay menu: the clearing form's title, fields and methods, and the
      // refusal of a tool without cutting radius.
      {709, {2952, 1478, 2951, 2314, 2896, 529, 2897, 530, 531, 2898, 141, 1106}},
      // The braided bands and the strand: the refusals of their panels and of the path.
      {1817, {2693, 9489, 9482, 9483}},
      {1818, {2693, 9482, 9485}},
      {1800, {2693, 5015}},  // the segment area: no profile, a profile without width
      // The text line's input field (F9 in the text editor): its popup and every entry.
      {1344, {2429, 2128, 2145, 2009, 2010, 2430, 3910, 3207, 3208, 2935, 2934}},
      // The texture panel: its rows, the ornaments' own point prompt and the
      // spiral's centre row (neither marks contours), and the refusals.
      {1736, {2124, 710, 137, 3446, 3401, 2125, 3465, 2573, 3321, 5135, 3368, 2141, 32, 1134, 3178, 1289, 2693}},
      // The drill patterns at a point: their forms' fields and the refusal.
      {2661, {2663, 2664, 2786, 2665, 2670, 2669, 2668, 579, 580, 577, 578, 574, 575, 576, 27}},
      // The drilling values, where the holes go, the patterns from the
      // drawing and the refusals.
      {2662, {1424, 7100, 7101, 2639, 2637, 2638, 2640, 2641, 2667, 2787, 1095, 1096, 82, 1425, 508, 5733, 27}},
      // The guide's object milling menu: its entries and refusals.
      {6019, {82, 1431, 1406, 1407, 1408, 5732, 1397, 1432, 1399, 1403, 1456, 1289, 42}},
  };
  for (const auto& c : cases) {
    const auto topic = topics.find(c.topic);
    ASSERT_NE(topic, topics.end()) << c.topic;
    // The built file is in the DOS code page, the messages in UTF-8.
    std::string text;
    for (const std::string& l : topic->second) text += plat::Utf8FromDos(l) + " ";
    for (int m : c.messages) {
      ASSERT_TRUE(messages.count(m)) << m;
      EXPECT_NE(text.find(messages.at(m)), std::string::npos)
          << "topic " << c.topic << " does not name \"" << messages.at(m) << "\":\n" << text;
    }
  }
}

// A topic names the boxes its command shows with texts of their own (not
// numbered messages), as they read.
TEST(CommandHelp, TopicsNameTheFixedTextsTheirCommandShows) {
  const std::map<int, std::vector<std::string>> topics = ReadTopics();
  const struct {
    int topic;
    std::vector<std::string> texts;
  } cases[] = {
      // Probing and milling on the LANG MCG: the machine, the probe length,
      // the repeat and the save without a probed surface.
      {3228,
       {"Ausgabe nur mit LANG-MCG möglich!", "Bitte zuerst Tasterlänge eingeben!",
        "Bitte zuerst Oberfläche digitalisieren!", "Keine Projektionsdaten vorhanden!"}},
      // The machine type menu: its title and every type it offers.
      {3208, {"Maschinentyp", "MIMAKI", "LANG MCG", "vhf cnc750", "Gravograph", "Roland 2D", "Roland 3D"}},
      // The point information: what the measured points are, not the clicks themselves.
      {600, {"Eckpunkten der sichtbaren Layer"}},
      {606, {"Endpunkt des Abschnitts"}},
      // The multi-axis set-ups: the warning that withholds the output.
      {8850, {"Leerbewegungen können zur Kollision führen. Erhöhen Sie die Flughöhe!"}},
      // The height limits: the kept heights move down, the lowest one onto the relief floor.
      {1762, {"rückt das Relief nach unten", "tiefste bleibende Höhe auf dem Reliefboden"}},
      // The hand-over: the target chooser it follows, the programs, the
      // files it falls back on or looks for.
      {3116, {"Auto-Export Ziel", "isel Editask", "Charlyrobot GPilote", "isel REMOTE", "BEAMICON", "WinPC-NC + HPGL",
              "isel.ncp", "winpcnc.fil"}},
      // The drawing save keeps its own topic.
      {3113, {"Die Zeichnung speichern"}},
  };
  for (const auto& c : cases) {
    const auto topic = topics.find(c.topic);
    ASSERT_NE(topic, topics.end()) << c.topic;
    std::string text;
    for (const std::string& l : topic->second) text += plat::Utf8FromDos(l) + " ";
    for (const std::string& t : c.texts)
      EXPECT_NE(text.find(t), std::string::npos) << "topic " << c.topic << " does not name \"" << t << "\":\n" << text;
  }
}

// A topic names the keys its command's prompts take beyond typing a value.
TEST(CommandHelp, TopicsNameTheKeysOfTheirPrompts) {
  const std::map<int, std::vector<std::string>> topics = ReadTopics();
  const struct {
    int topic;
    std::vector<std::string> keys;
  } cases[] = {
      {1721, {"F2", "F3"}},  // the inclined plane's height: from the relief, no height
      {1777, {"F2", "F3"}},
      {601, {"Umschalttaste"}},  // the measuring line: Shift snaps the new reference to a vertex
      // The text line: kerning, the character list, plain-text editing, the
      // popup and the jumps to the first and last line.
      {1344, {"Strg+B", "F5", "Alt+E", "F2", "Strg+Pos1", "Strg+Ende"}},
  };
  for (const auto& c : cases) {
    const auto topic = topics.find(c.topic);
    ASSERT_NE(topic, topics.end()) << c.topic;
    std::string text;
    for (const std::string& l : topic->second) text += l + " ";
    for (const std::string& key : c.keys)
      EXPECT_NE(text.find(key), std::string::npos) << "topic " << c.topic << " does not name " << key << ":\n" << text;
  }
}

}  // namespace

}  // namespace command_help_test
