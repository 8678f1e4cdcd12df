// The folders stand on floors: a file includes headers of its own folder or
// of folders below it, never of one beside it. The few includes that still
// reach up or aside are listed with their reason in docs/ARCHITECTURE.md
// ("Includes that reach up"); any other is a fault. Stand-in files stay
// small leaves. Files that include each other round a circle (a module is
// its .h and .cpp) cannot be read or tested alone: the circles that are
// left are listed in the same page ("Include circles"), and a new one is a
// fault. Two folders never include each other (the relief's sub-folders
// count as one subsystem). The NC writer's run neither draws nor asks: what
// it shows goes through its preview hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layers_test {

namespace fs = std::filesystem;

namespace {

// The folders, bottom to top, each with the folders it stands on directly.
// A file includes headers of its own folder and of the folders below it:
// those its folder stands on, directly or through others. Folders that do
// not stand on each other are side by side (machine/, text/ and the relief
// over paths/) and see nothing of each other. A folder not named here is
// not program code.
struct TFloorFolder {
  std::string name;
  std::vector<std::string> standsOn;
};

const std::vector<TFloorFolder> kFolders = {
    {"platform", {}},
    {"frame", {"platform"}},
    {"model", {"frame"}},
    {"view", {"model"}},
    {"ui", {"view"}},
    {"commands", {"ui"}},
    {"cad", {"commands"}},
    {"paths", {"cad"}},
    {"machine", {"paths"}},
    {"text", {"paths"}},
    {"relief/core", {"paths"}},
    {"relief/editing", {"relief/core"}},
    {"relief/operations", {"relief/editing"}},
    {"relief/textures", {"relief/operations"}},
    {"relief/machining", {"relief/textures"}},
    {"projection", {"relief/machining", "machine"}},
    {"raster", {"relief/editing"}},
    {"exchange", {"machine", "text", "projection"}},
    {"app", {"exchange", "raster"}}};

// The folder of a path relative to the source root (the deepest named
// one); "" outside the program.
std::string FolderOf(const std::string& path) {
  std::string found;
  for (const TFloorFolder& folder : kFolders) {
    const std::string prefix = folder.name + "/";
    if (path.compare(0, prefix.size(), prefix) == 0 && folder.name.size() > found.size()) found = folder.name;
  }
  return found;
}

// Every folder with all the folders below it, whatever the floors between.
std::map<std::string, std::set<std::string>> FoldersBelow(const std::vector<TFloorFolder>& folders) {
  std::map<std::string, std::set<std::string>> below;
  for (const TFloorFolder& folder : folders) {
    std::set<std::string>& all = below[folder.name];
    for (const std::string& under : folder.standsOn) {
      all.insert(under);
      const auto deeper = below.find(under);
      if (deeper != below.end()) all.insert(deeper->second.begin(), deeper->second.end());
    }
  }
  return below;
}

// True when a file of folder `from` may include a header of folder `to`.
bool MayInclude(const std::string& from, const std::string& to) {
  static const std::map<std::string, std::set<std::string>> below = FoldersBelow(kFolders);
  if (from == to) return true;
  const auto found = below.find(from);
  return found != below.end() && found->second.count(to) > 0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ProgramFiles() {
  std::vector<std::string> files;
  const fs::path root(TORV_SOURCE_DIR);
  for (const TFloorFolder& folder : kFolders) {
    const fs::path dir = root / folder.name;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  return files;
}

// "from -> to" for every include of a header of a folder that is not below
// the including file's folder: one above it or beside it.
std::set<std::string> UpwardIncludes() {
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::set<std::string> found;
  for (const std::string& file : ProgramFiles()) {
    const std::string own = FolderOf(file);
    std::ifstream in(fs::path(TORV_SOURCE_DIR) / file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      // The expression is slow under the sanitizers; most lines hold no include.
      if (line.find("include") == std::string::npos || !std::regex_search(line, m, kInclude)) continue;
      const std::string target = FolderOf(m[1]);
      if (!target.empty() && !MayInclude(own, target)) found.insert(file + " -> " + std::string(m[1]));
    }
  }
  return found;
}

// The list in docs/ARCHITECTURE.md: lines "- `from` -> `to`: reason" under
// the heading "### Includes that reach up".
std::set<std::string> ListedUpwardIncludes() {
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "docs" / "ARCHITECTURE.md");
  static const std::regex kRow(R"re(^- `([^`]+)` -> `([^`]+)`: .+)re");
  std::set<std::string> listed;
  bool inside = false;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0) inside = line == "### Includes that reach up";
    if (inside && std::regex_match(line, m, kRow)) listed.insert(std::string(m[1]) + " -> " + std::string(m[2]));
  }
  return listed;
}

// The includes between modules: "folder/name" (the .h and .cpp of a module
// together) to the modules whose headers it includes.
std::map<std::string, std::set<std::string>> ModuleIncludes(const std::vector<std::string>& files) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::map<std::string, std::set<std::string>> graph;
  for (const std::string& file : files) {
    const std::string module = file.substr(0, file.rfind('.'));
    std::set<std::string>& to = graph[module];
    std::ifstream in(fs::path(TORV_SOURCE_DIR) / file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (line.find("include") == std::string::npos || !std::regex_search(line, m, kInclude)) continue;
      const std::string header = m[1];
      if (FolderOf(header).empty()) continue;
      const std::string target = header.substr(0, header.rfind('.'));
      if (target != module) to.insert(target);
    }
  }
  return graph;
}

// The circles of a graph: every set of two or more modules that reach each
// other, members sorted and joined by ", ".
std::set<std::string> Circles(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::set<std::string> circles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    const auto found = graph.find(v);
    if (found != graph.end()) {
      for (const std::string& w : found->second) {
        if (!graph.count(w)) continue;
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> members;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      members.push_back(w);
    } while (w != v);
    if (members.size() < 2) return;
    std::sort(members.begin(), members.end());
    std::string joined;
    for (const std::string& m : members) joined += (joined.empty() ? "" : ", ") + m;
    circles.insert(joined);
  };
  for (const auto& [v, to] : graph)
    if (!index.count(v)) visit(v);
  return circles;
}

// The subsystem of a module: its top folder ("relief/core/x" -> "relief").
std::string SubsystemOf(const std::string& module) { return module.substr(0, module.find('/')); }

// Pairs of subsystems that include each other, "a <-> b" with a < b, each
// followed by one include of either way: "a <-> b (a/x -> b/y, b/z -> a/w)".
std::set<std::string> MutualSubsystems(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::pair<std::string, std::string>, std::string> example;
  for (const auto& [from, targets] : graph)
    for (const std::string& to : targets) {
      const std::string a = SubsystemOf(from), b = SubsystemOf(to);
      if (a != b) example.emplace(std::make_pair(a, b), from + " -> " + to);
    }
  std::set<std::string> pairs;
  for (const auto& [key, one] : example) {
    if (key.first > key.second) continue;
    const auto back = example.find({key.second, key.first});
    if (back != example.end()) pairs.insert(key.first + " <-> " + key.second + " (" + one + ", " + back->second + ")");
  }
  return pairs;
}

// The list in docs/ARCHITECTURE.md: lines "- `a`, `b`, ...: reason" under the
// heading "### Include circles".
std::set<std::string> ListedCircles() {
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "docs" / "ARCHITECTURE.md");
  static const std::regex kRow(R"re(^- ((?:`[^`]+`, )+`[^`]+`): .+)re");
  static const std::regex kName(R"re(`([^`]+)`)re");
  std::set<std::string> listed;
  bool inside = false;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0) inside = line == "### Include circles";
    if (!inside || !std::regex_match(line, m, kRow)) continue;
    std::vector<std::string> members;
    const std::string names = m[1];
    for (std::sregex_iterator it(names.begin(), names.end(), kName), end; it != end; ++it) members.push_back((*it)[1]);
    std::sort(members.begin(), members.end());
    std::string joined;
    for (const std::string& n : members) joined += (joined.empty() ? "" : ", ") + n;
    listed.insert(joined);
  }
  return listed;
}

TEST(Layers, FolderOfTakesTheDeepestNamedFolder) {
  EXPECT_EQ(FolderOf("frame/param_file.h"), "frame");
  EXPECT_EQ(FolderOf("relief/machining/x.h"), "relief/machining");
  EXPECT_EQ(FolderOf("app/main.cpp"), "app");
  EXPECT_EQ(FolderOf("framework/x.h"), "");
  EXPECT_EQ(FolderOf("tests/frame/x.h"), "");
}

// Folders side by side see nothing of each other; a folder sees every floor
// below it, however far down.
TEST(Layers, AFolderSeesTheFoldersBelowItAndNoneBesideIt) {
  const struct {
    const char* from;
    const char* to;
    bool may;
  } kCases[] = {{"machine", "paths", true},      {"exchange", "platform", true},  {"projection", "relief/core", true},
                {"raster", "relief/core", true}, {"app", "raster", true},         {"machine", "projection", false},
                {"text", "raster", false},       {"raster", "machine", false},    {"machine", "text", false},
                {"relief/core", "machine", false}, {"paths", "machine", false},   {"projection", "raster", false},
                {"raster", "projection", false}, {"relief/core", "relief/operations", false}};
  for (const auto& c : kCases) EXPECT_EQ(MayInclude(c.from, c.to), c.may) << c.from << " -> " << c.to;
}

// The floors are as low as the code lets them be: a folder stands only on
// folders named before it, and on each of them because one of its files
// includes a header of that folder. A folder stacked on one it does not
// need would hide that the two could stand side by side.
TEST(Layers, EveryFolderStandsOnWhatItNeedsAndNothingMore) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::set<std::pair<std::string, std::string>> used;
  for (const std::string& file : ProgramFiles()) {
    std::ifstream in(fs::path(TORV_SOURCE_DIR) / file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (line.find("include") == std::string::npos || !std::regex_search(line, m, kInclude)) continue;
      used.insert({FolderOf(file), FolderOf(m[1])});
    }
  }
  std::set<std::string> named;
  for (const TFloorFolder& folder : kFolders) {
    for (const std::string& under : folder.standsOn) {
      EXPECT_TRUE(named.count(under)) << folder.name << " stands on " << under << ", which is not below it";
      EXPECT_TRUE(used.count({folder.name, under})) << folder.name << " stands on " << under << " without using it";
    }
    named.insert(folder.name);
  }
}

TEST(Layers, EveryIncludeThatReachesUpIsListedWithItsReason) {
  const std::set<std::string> found = UpwardIncludes();
  const std::set<std::string> listed = ListedUpwardIncludes();
  for (const std::string& include : found) EXPECT_TRUE(listed.count(include)) << "not listed: " << include;
  for (const std::string& include : listed) EXPECT_TRUE(found.count(include)) << "listed but gone: " << include;
  // The floors hold: at most two includes reach up, each with its reason.
  EXPECT_LE(listed.size(), 2u);
}

TEST(Layers, SubsystemsThatIncludeEachOtherAreFound) {
  const std::map<std::string, std::set<std::string>> graph = {
      {"paths/preview", {"projection/view", "paths/tools"}},
      {"projection/view", {"paths/tools"}},
      {"relief/core/a", {"relief/machining/b", "paths/tools"}},
      {"relief/machining/b", {"relief/core/a"}},
      {"cad/x", {"paths/tools"}}};
  EXPECT_EQ(MutualSubsystems(graph),
            (std::set<std::string>{"paths <-> projection (paths/preview -> projection/view, projection/view -> paths/tools)"}));
  EXPECT_TRUE(MutualSubsystems({{"a/x", {"b/y"}}, {"b/y", {"c/z"}}}).empty());
}

TEST(Layers, NoTwoSubsystemsIncludeEachOther) {
  for (const std::string& pair : MutualSubsystems(ModuleIncludes(ProgramFiles()))) ADD_FAILURE() << pair;
}

TEST(Layers, CirclesAreFoundWhateverTheirLength) {
  const std::map<std::string, std::set<std::string>> graph = {
      {"a/one", {"a/two"}},   {"a/two", {"a/three"}}, {"a/three", {"a/one", "a/four"}},
      {"a/four", {"a/five"}}, {"a/five", {"a/four"}}, {"a/six", {"a/one", "a/gone"}}};
  EXPECT_EQ(Circles(graph), (std::set<std::string>{"a/one, a/three, a/two", "a/five, a/four"}));
  EXPECT_TRUE(Circles({{"a/x", {"a/y"}}, {"a/y", {}}}).empty());
}

TEST(Layers, EveryIncludeCircleIsListed) {
  const std::set<std::string> found = Circles(ModuleIncludes(ProgramFiles()));
  const std::set<std::string> listed = ListedCircles();
  for (const std::string& circle : found) EXPECT_TRUE(listed.count(circle)) << "not listed: " << circle;
  for (const std::string& circle : listed) EXPECT_TRUE(found.count(circle)) << "listed but gone: " << circle;
  // The frame's services and the menus are stacks: none of them includes
  // round a circle, so each can be read and tested with those below it.
  for (const std::string& circle : found) {
    EXPECT_NE(circle.rfind("frame/", 0), 0u) << circle;
    EXPECT_NE(circle.rfind("commands/", 0), 0u) << circle;
  }
}

// A large file opens with an index of its sections ("Sections:" in its top
// comment), so that a reader finds the part he needs without paging.
TEST(Layers, EveryLargeFileOpensWithItsSections) {
  constexpr std::uintmax_t kLarge = 20 * 1024;
  for (const std::string& file : ProgramFiles()) {
    const fs::path path = fs::path(TORV_SOURCE_DIR) / file;
    if (fs::file_size(path) < kLarge) continue;
    std::ifstream in(path);
    std::string line;
    bool indexed = false;
    for (int n = 0; n < 40 && std::getline(in, line) && !indexed; ++n) indexed = line.find("Sections:") != std::string::npos;
    EXPECT_TRUE(indexed) << file << " has no section index at its top";
  }
}

TEST(Layers, StandInsAreSmallAndIncludedOnlyFromAboveOrByTheirListedCallers) {
  const std::vector<std::string> files = ProgramFiles();
  // Each file read once: the callers are looked up for every stand-in.
  std::vector<std::string> bodies;
  bodies.reserve(files.size());
  for (const std::string& other : files) bodies.push_back(ReadText(fs::path(TORV_SOURCE_DIR) / other));
  for (const std::string& file : files) {
    if (file.find("_standin.") == std::string::npos) continue;
    const std::string text = ReadText(fs::path(TORV_SOURCE_DIR) / file);
    const long lines = long(std::count(text.begin(), text.end(), '\n'));
    EXPECT_LT(lines, 150) << file;
    if (file.size() < 2 || file.compare(file.size() - 2, 2, ".h") != 0) continue;
    // Every including file outside app/ and the stand-in's own .cpp is named
    // in the header's comment.
    const std::string stem = file.substr(0, file.size() - 2);
    const std::string quoted = "\"" + file + "\"";
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& other = files[i];
      if (other.rfind("app/", 0) == 0 || other == stem + ".cpp" || other == file) continue;
      if (bodies[i].find(quoted) == std::string::npos) continue;
      const std::string otherStem = other.substr(0, other.rfind('.'));
      EXPECT_NE(text.find(otherStem), std::string::npos) << file << " does not list its caller " << other;
    }
  }
}

// The files of an NC writer's run: the machine/nc_* files that take the
// run's state, its pre-passes, its preview hook, its block guard and the
// formatters its canonical calls take their texts from.
std::vector<std::string> NcRunFiles() {
  const std::regex state(R"(\bTNcWriterState\b)");
  const std::vector<std::string> named = {"machine/nc_preview.",      "machine/nc_job_prepasses.",
                                          "machine/nc_output_guard.", "machine/nc_words.",
                                          "machine/nc_numbers.",      "machine/nc_sequences.",
                                          "machine/nc_tool_change."};
  std::vector<std::string> run;
  for (const std::string& file : ProgramFiles()) {
    if (file.rfind("machine/nc_", 0) != 0) continue;
    const bool isNamed =
        std::any_of(named.begin(), named.end(), [&](const std::string& n) { return file.rfind(n, 0) == 0; });
    if (isNamed || std::regex_search(ReadText(fs::path(TORV_SOURCE_DIR) / file), state)) run.push_back(file);
  }
  return run;
}

// The run's state is read and changed by the writer and the block writer
// alone; every other file of a run is handed the values it needs.
TEST(Layers, OnlyTheWriterAndTheBlockWriterNameTheNcRunState) {
  const std::set<std::string> owners = {"machine/nc_writer_state.h", "machine/nc_program_writer.h",
                                        "machine/nc_program_writer.cpp", "machine/nc_blocks.h",
                                        "machine/nc_blocks.cpp"};
  const std::regex state(R"(\bTNcWriterState\b)");
  std::set<std::string> naming;
  for (const std::string& file : ProgramFiles())
    if (std::regex_search(ReadText(fs::path(TORV_SOURCE_DIR) / file), state)) naming.insert(file);
  EXPECT_EQ(naming, owners);
}

// No file of a run includes a header of the screen (ui/, view/, the
// window's drawing) or calls a message box, a dialog or a redraw: the run
// tells and asks through NcPreview, which app/ connects to the screen. The
// headers of ui/ and view/ a run reads data from are named with why.
TEST(Layers, TheNcWriterNeitherDrawsNorAsks) {
  const std::map<std::string, std::string> allowed = {
      {"ui/info_window.h", "the program's title and version lines of the program head"},
      {"view/view_transform.h", "the colour index of a layer, the default of a tool record"},
      {"view/curves_to_lines.h", "the job's curves as line points, converted without drawing (no colour)"}};
  const std::regex include(R"re(#include\s+"((ui|view)/[^"]+|frame/window_draw\.h)")re");
  const std::regex screenCall(
      R"(\b(ShowMessageNumber|ShowTitledMessage|ShowErrorText|ShowWholeFileSaveFailure|AskYesNo\w*|RunInputForm\w*|)"
      R"(EditProgramCommentLines|RedrawFileView|EraseMouseCursor|DrawPlainCellButton|AskToolChangerBits)\s*\()");
  const std::vector<std::string> run = NcRunFiles();
  for (const char* core : {"machine/nc_program_writer.cpp", "machine/nc_blocks.cpp", "machine/nc_preview.h",
                           "machine/nc_job_prepasses.cpp", "machine/nc_output_guard.cpp", "machine/nc_words.cpp"})
    EXPECT_NE(std::find(run.begin(), run.end(), core), run.end()) << core << " is not among the run's files";
  for (const std::string& file : run) {
    const std::string text = ReadText(fs::path(TORV_SOURCE_DIR) / file);
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
      EXPECT_EQ(allowed.count((*it)[1].str()), 1u) << file << " includes " << (*it)[1].str();
    std::smatch call;
    EXPECT_FALSE(std::regex_search(text, call, screenCall)) << file << " calls " << call.str();
  }
}

}  // namespace

}  // namespace layers_test
