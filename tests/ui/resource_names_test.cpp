// Every resource picture the program names in its sources is in the
// resource table built beside the program.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/language_sets.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "platform/picture_codecs.h"
#include "ui/pictures.h"

namespace resource_names_test {

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ResourceTable() {
  std::vector<uint8_t> bytes;
  plat::ReadFileBytes(std::string(TORV_BINARY_DIR) + "/" + plat::kResourceFileName, bytes);
  return bytes;
}

// The arguments of the call that starts at text[open] ("(") up to its
// closing parenthesis, split at the commas outside parentheses and literals.
std::vector<std::string> CallArguments(const std::string& text, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  bool inLiteral = false;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (inLiteral) {
      if (c == '\\') args.back() += text[i++];
      else if (c == '"') inLiteral = false;
    } else if (c == '"') {
      inLiteral = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth-- == 0) return args;
    } else if (c == ',' && depth == 0) {
      args.emplace_back();
      continue;
    } else if (c == ';') {
      break;
    }
    if (i < text.size()) args.back() += text[i];
  }
  return {};
}

// A picture argument written as one literal or as "cond ? literal : literal".
void AddLiteralNames(const std::string& arg, std::set<std::string>& names) {
  static const std::regex literal(
      R"re(^\s*(?:[^"]*\?\s*)?"([A-Za-z_][A-Za-z0-9_.\-]*)"\s*(?::\s*"([A-Za-z_][A-Za-z0-9_.\-]*)"\s*)?$)re");
  std::smatch m;
  if (!std::regex_match(arg, m, literal)) return;
  names.insert(m[1]);
  if (m[2].matched) names.insert(m[2]);
}

// Every literal of the initializer that starts at text[open] ("{") up to its
// closing brace.
void AddInitializerNames(const std::string& text, size_t open, std::set<std::string>& names) {
  static const std::regex literal(R"re("([A-Za-z_][A-Za-z0-9_.\-]*)")re");
  int depth = 0;
  size_t end = open;
  for (; end < text.size(); ++end) {
    if (text[end] == '{') ++depth;
    else if (text[end] == '}' && --depth == 0) break;
  }
  const std::string body = text.substr(open, end - open);
  for (std::sregex_iterator it(body.begin(), body.end(), literal), last; it != last; ++it) names.insert((*it)[1]);
}

bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the word starting at text[at] is assigned (followed by index groups
// and one "="): the position after the "=", else npos.
size_t AssignedAt(const std::string& text, size_t at, size_t length) {
  if (at > 0 && IsNamePart(text[at - 1])) return std::string::npos;
  size_t i = at + length;
  if (i < text.size() && IsNamePart(text[i])) return std::string::npos;
  while (true) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '[') break;
    const size_t close = text.find(']', i);
    if (close == std::string::npos) return std::string::npos;
    i = close + 1;
  }
  if (i + 1 >= text.size() || text[i] != '=' || text[i + 1] == '=') return std::string::npos;
  return i + 1;
}

// A picture argument written as a constant of the file ("kToolPicture" or
// "kRowPictures[i]"): the literals of its definition.
void AddConstantNames(const std::string& text, const std::string& arg, std::set<std::string>& names) {
  static const std::regex constant(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[[^\]]*\])?\s*$)re");
  std::smatch m;
  if (!std::regex_match(arg, m, constant)) return;
  const std::string name = m[1];
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    size_t value = AssignedAt(text, at, name.size());
    if (value == std::string::npos) continue;
    while (value < text.size() && std::isspace(static_cast<unsigned char>(text[value]))) ++value;
    if (value < text.size() && text[value] == '{') AddInitializerNames(text, value, names);
    else if (value < text.size() && text[value] == '"') AddLiteralNames(text.substr(value, text.find(';', value) - value), names);
    else continue;
    return;
  }
}

// The pictures of popup rows and of the pictures beside a list or a field:
// assignments to a row's name, a picture name or a picture (a literal or a
// constant of the file), and the entry tables of popup menus.
void AddPopupNames(const std::string& text, std::set<std::string>& names) {
  for (const std::string word : {"names", "pictureName", "picture"}) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const size_t value = AssignedAt(text, at, word.size());
      if (value == std::string::npos) continue;
      const std::string assigned = text.substr(value, text.find(';', value) - value);
      AddLiteralNames(assigned, names);
      AddConstantNames(text, assigned, names);
    }
  }
  const std::string table = "TPopupEntry ";
  for (size_t at = text.find(table); at != std::string::npos; at = text.find(table, at + 1)) {
    const size_t end = text.find(';', at);
    const size_t open = text.find("= {", at);
    if (open != std::string::npos && open < end) AddInitializerNames(text, open + 2, names);
  }
}

// The pictures a function of the file gives back ("BallPicture(k)"): the
// literals of the return statements in its body.
void AddReturnedNames(const std::string& text, const std::string& arg, std::set<std::string>& names) {
  static const std::regex call(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(.*\)\s*$)re");
  std::smatch m;
  if (!std::regex_match(arg, m, call)) return;
  const std::regex head("\\b" + m[1].str() + R"re(\s*\([^;{)]*\)\s*\{)re");
  std::smatch h;
  if (!std::regex_search(text, h, head)) return;
  const size_t open = size_t(h.position(0) + h.length(0)) - 1;
  std::set<std::string> body;
  AddInitializerNames(text, open, body);
  static const std::regex returned(R"re(return\s+([^;]*);)re");
  const size_t end = text.find("\n}", open);
  const std::string part = text.substr(open, end - open);
  for (std::sregex_iterator it(part.begin(), part.end(), returned), last; it != last; ++it) {
    const std::string expression = (*it)[1];
    static const std::regex literal(R"re("([A-Za-z_][A-Za-z0-9_.\-]*)")re");
    for (std::sregex_iterator l(expression.begin(), expression.end(), literal), done; l != done; ++l)
      if (body.count((*l)[1])) names.insert((*l)[1]);
  }
}

// A local helper that fills a popup row ("auto add = [&](..., const char*
// picture, ...) { ... names[n] = picture; ... }"): the picture argument of
// every call of the helper in the file.
void AddHelperCallNames(const std::string& text, std::set<std::string>& names) {
  static const std::regex helper(R"re(auto\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\[[^\]]*\]\s*\(([^)]*)\)\s*\{)re");
  for (std::sregex_iterator it(text.begin(), text.end(), helper), last; it != last; ++it) {
    const std::string name = (*it)[1];
    const std::string params = (*it)[2];
    const size_t bodyStart = size_t(it->position(0) + it->length(0));
    const size_t bodyEnd = text.find("};", bodyStart);
    const std::string body = text.substr(bodyStart, bodyEnd - bodyStart);
    // The index of the parameter the row's picture is taken from.
    int pictureArg = -1, index = 0;
    static const std::regex param(R"re(([A-Za-z_][A-Za-z0-9_]*)\s*(?:,|$))re");
    for (std::sregex_iterator p(params.begin(), params.end(), param), done; p != done; ++p, ++index) {
      const std::regex assigned(R"re(names\s*\[[^\]]*\]\s*=\s*)re" + (*p)[1].str() + "\\b");
      if (std::regex_search(body, assigned)) pictureArg = index;
    }
    if (pictureArg < 0) continue;
    const std::string head = name + "(";
    for (size_t at = text.find(head, bodyEnd); at != std::string::npos; at = text.find(head, at + 1)) {
      if (at > 0 && IsNamePart(text[at - 1])) continue;
      const std::vector<std::string> args = CallArguments(text, at + head.size() - 1);
      if (pictureArg >= int(args.size())) continue;
      AddLiteralNames(args[size_t(pictureArg)], names);
      AddConstantNames(text, args[size_t(pictureArg)], names);
      AddReturnedNames(text, args[size_t(pictureArg)], names);
    }
  }
}

// A function of the file that hands a picture parameter on ("bool
// AskValues(..., const std::string& picture = "", ...)"): the picture argument
// of every call of it in the file.
void AddWrapperCallNames(const std::string& text, std::set<std::string>& names) {
  static const std::regex definition(R"re(\n[A-Za-z_][A-Za-z0-9_:<>]*\s+([A-Za-z_][A-Za-z0-9_]*)\()re");
  for (std::sregex_iterator it(text.begin(), text.end(), definition), last; it != last; ++it) {
    const std::string name = (*it)[1];
    const size_t open = size_t(it->position(0) + it->length(0)) - 1;
    const std::vector<std::string> params = CallArguments(text, open);
    static const std::regex pictureParam(R"re(^\s*(?:const\s+)?(?:char\s*\*|std::string\s*&)\s*picture\s*(?:=.*)?$)re");
    int pictureArg = -1;
    for (size_t i = 0; i < params.size(); ++i)
      if (std::regex_match(params[i], pictureParam)) pictureArg = int(i);
    if (pictureArg < 0) continue;
    const std::string head = name + "(";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
      if (at > 0 && IsNamePart(text[at - 1])) continue;
      const std::vector<std::string> args = CallArguments(text, at + head.size() - 1);
      if (pictureArg >= int(args.size())) continue;
      AddLiteralNames(args[size_t(pictureArg)], names);
      AddConstantNames(text, args[size_t(pictureArg)], names);
    }
  }
}

// The source folders: every folder of the program's code.
std::vector<fs::path> SourceFolders() {
  const std::set<std::string> notCode = {"tests", "tools", "fuzz", "bench", "data", "docs", "scripts"};
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(fs::path(TORV_SOURCE_DIR))) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.empty() || name[0] == '.' || name.rfind("build", 0) == 0 || notCode.count(name))
      continue;
    folders.push_back(entry.path());
  }
  return folders;
}

// Every picture name the program's sources ask for.
std::set<std::string> NamesTheSourcesDraw() {
  // The calls that draw a picture or hand its name on, and which of their
  // arguments names it (-1 the last).
  const struct {
    const char* call;
    std::vector<int> pictureArgs;
  } kCalls[] = {{"DrawResourceBitmap(", {-1}},
                {"PlacePictureButton(", {-1}},
                {"DrawIconButton(", {0, 1}},
                {"DrawNamedPicture(", {0}},
                {"DrawTablePicture(", {1}},
                {"DrawResourcePictureFitted(", {-1}},
                {"RunInputFormWithPicture(", {-1}},
                {"ShowInputForm(", {-1}},
                {"SetMessageField(", {-3}},
                {"AskWithPictureButtons(", {3, 5, 7}},
                {"SetMenuItemPicture(", {1}},
                {"SetPopupPicture(", {0}},
                {"ShowPictureCard(", {2}},
                {"SetIconPanelItem(", {-1}},
                {"SetGeneratorRow(", {-1}},
                {"PlaceIconBarButton(", {2}},
                {"DrawUnitPicture(", {0}},
                {"PrepareObjectOperation(", {1}}};
  std::set<std::string> names;
  for (const fs::path& dir : SourceFolders()) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      for (const auto& call : kCalls) {
        const std::string head = call.call;
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
          if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
          const std::vector<std::string> args = CallArguments(text, at + head.size() - 1);
          for (int index : call.pictureArgs) {
            const int k = index < 0 ? int(args.size()) + index : index;
            if (k < 0 || k >= int(args.size())) continue;
            AddLiteralNames(args[size_t(k)], names);
            AddConstantNames(text, args[size_t(k)], names);
          }
        }
      }
      AddPopupNames(text, names);
      AddHelperCallNames(text, names);
      AddWrapperCallNames(text, names);
    }
  }
  return names;
}

std::string UpperNameEnd(const std::string& name) {
  std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  for (char& c : end) c = char(std::toupper(static_cast<unsigned char>(c)));
  return end;
}

TEST(ResourceNames, EveryNameTheSourcesDrawIsInTheTable) {
  const std::vector<uint8_t> table = ResourceTable();
  ASSERT_FALSE(table.empty());
  std::vector<uint8_t> dialogPictures;
  plat::ReadFileBytes(std::string(TORV_BINARY_DIR) + "/" + kPictureTableName, dialogPictures);
  ASSERT_FALSE(dialogPictures.empty());
  std::set<std::string> names = NamesTheSourcesDraw();
  // The scan finds the calls (a name drawn by the menu stand-in, one of a
  // button row, a picture button's second argument, both names of a choice,
  // a named constant and a table of them), the rows and side pictures of
  // popups (an entry table, a generator row, a row's name and a list's
  // picture, a local helper's picture argument, also one a function gives
  // back) in every folder.
  for (const char* found : {"_LDAktion", "Abbruch", "UmfDupliz", "UMFGrad", "UMFPos", "WERKZEUGANTAST", "ReliefRaster",
                            "NOTAUSW", "Endpunkt", "QuerVerlauf", "_PLUSNAECHSTE", "MasterCamBild", "Exporthilfe",
                            "_MFORMLIEGEND", "ScannerLogo", "CAM_Werkzeug.GIF", "_VERFSPIEGEL", "_VERFBALL4",
                            "_RELACTIV", "DreheBild", "VerzHoeheBild", "_SPITZENOFFSET"})
    EXPECT_EQ(names.count(found), 1u) << found;
  for (const TLanguageSet& set : LanguageSets) names.insert(set.picture);
  // The variant logo of the top bar, named after the program's title.
  names.insert("_" + GetProgramTitle());
  // Names put together at run time or kept in tables: the icon panel's tab
  // rows and group tabs, the transform dialog's mode buttons.
  for (int t = 1; t <= 5; ++t) names.insert("_KReiter" + std::to_string(t) + "_7");
  for (const char* name : {"MenDatei1", "MenZeichnen3", "MenWBahn1", "MenRelief", "MenRelVTR", "_MenDatei1A",
                           "_MenZeichnen3A", "_MenWBahn1A", "_MenReliefA", "_MenRelVTRA", "UmfPosit", "UmfDreh",
                           "SkalierProz", "UmfGroesse", "UmfNeigen", "SpiegelnY"})
    names.insert(name);
  for (const std::string& name : names) {
    const std::string end = UpperNameEnd(name);
    if (end == ".BMP" || end == ".HPX") continue;  // files of their own beside the program
    size_t begin = 0, stop = 0;
    if (end == ".GIF" || end == ".JPG") {
      EXPECT_TRUE(plat::FindTablePicture(dialogPictures, name, begin, stop)) << name << " has no dialog picture";
    } else {
      EXPECT_TRUE(plat::FindTablePicture(table, name, begin, stop)) << name << " has no resource picture";
    }
  }
}

// The tab rows are as large as the icon panel draws them.
TEST(ResourceNames, TheTabRowsHaveThePanelsSize) {
  const std::vector<uint8_t> table = ResourceTable();
  for (int t = 1; t <= 5; ++t) {
    size_t begin = 0, end = 0;
    ASSERT_TRUE(plat::FindTablePicture(table, "_KReiter" + std::to_string(t) + "_7", begin, end)) << t;
    plat::TDecodedPicture picture;
    ASSERT_TRUE(plat::DecodeBmp(std::vector<uint8_t>(table.begin() + std::ptrdiff_t(begin),
                                                      table.begin() + std::ptrdiff_t(end)),
                                picture));
    EXPECT_EQ(picture.width, 166);
    EXPECT_EQ(picture.height, 30);
  }
}

TEST(ResourceNames, AMissingNameIsNotFound) {
  const std::vector<uint8_t> table = ResourceTable();
  size_t begin = 0, end = 0;
  EXPECT_FALSE(plat::FindTablePicture(table, "KeinBildDieserArt", begin, end));
  EXPECT_TRUE(plat::FindTablePicture(table, "abbruch", begin, end));
}

}  // namespace

}  // namespace resource_names_test
