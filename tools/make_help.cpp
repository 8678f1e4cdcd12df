// Builds the help text file TORVHILF.TXT from its readable sources and the
// menu source.
//
// Usage: make_help HELP_SOURCE... MENU_SOURCE OUTPUT
//
// HELP_SOURCE: UTF-8 text, one or more files read in the order given (the
// general topics, then those of the relief module). Lines "# ..." and a lone "#" are comments. A
// topic starts with "#NNNN Title" (NNNN four digits, 1..9999; the title at
// column 7, at most 18 characters shown) and its lines follow, each at most
// 100 characters. A number given twice, in one file or across the files, is
// an error. Topic 9999 is the help of the quit command: the reader takes the
// first topic of a number, so the end line after it does not hide it.
// MENU_SOURCE: the menu source of make_menus ("page N [bar]" and
// "CAPTION | KIND | KEY | NUMBER" lines). Every command number 1..9899 of a
// menu line without a topic of its own gets one: its caption as the title,
// a red line with the caption and a sentence naming the menu it is in.
//
// Output: DOS code page, CR LF; the hand-written topics, the made ones in
// rising order, then the line "#9999 Ende" (the file's last line belongs to
// no topic, so it only ends the one before it).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dos_text.h"

namespace {

constexpr size_t kHelpLineMax = 100;

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

int Fail(const std::string& file, int line, const std::string& why) {
  std::cerr << file << ":" << line << ": error: " << why << "\n";
  return 1;
}

bool Refuse(const std::string& file, int line, const std::string& why) {
  Fail(file, line, why);
  return false;
}

bool ToDos(const std::string& utf8, std::string& dos) { return dostext::ConvertToDos(utf8, dos).empty(); }

struct TMenuCommand {
  std::string caption;
  std::string menu;
};

// Adds the topics of one help source to the output; false (after the
// message) on a fault of the source.
bool ReadHelpSource(const std::string& helpSource, std::map<long, bool>& topics, std::vector<std::string>& out) {
  std::ifstream help(helpSource, std::ios::binary);
  if (!help) {
    std::cerr << "make_help: cannot read " << helpSource << "\n";
    return false;
  }
  std::string line;
  int lineNo = 0;
  bool inTopic = false;
  while (std::getline(help, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "#" || line.rfind("# ", 0) == 0) continue;
    std::string dos;
    if (!ToDos(line, dos)) return Refuse(helpSource, lineNo, "a character the DOS code page does not hold");
    if (!line.empty() && line[0] == '#') {
      if (line.size() < 6 || line[5] != ' ') return Refuse(helpSource, lineNo, "expected \"#NNNN Title\"");
      long n = 0;
      for (int i = 1; i <= 4; ++i) {
        if (line[size_t(i)] < '0' || line[size_t(i)] > '9')
          return Refuse(helpSource, lineNo, "topic number not 4 digits");
        n = n * 10 + (line[size_t(i)] - '0');
      }
      if (n < 1 || n > 9999) return Refuse(helpSource, lineNo, "topic number outside 1..9999");
      if (topics.count(n))
        return Refuse(helpSource, lineNo, "topic " + line.substr(1, 4) + " given twice (here or in an earlier help source)");
      topics[n] = true;
      inTopic = true;
    } else if (!inTopic) {
      return Refuse(helpSource, lineNo, "a line before the first topic");
    } else if (dos.size() > kHelpLineMax) {
      return Refuse(helpSource, lineNo, "line longer than 100 characters");
    }
    out.push_back(dos);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_help HELP_SOURCE... MENU_SOURCE OUTPUT\n";
    return 2;
  }
  const std::string menuSource = argv[argc - 2];
  std::vector<std::string> out;
  std::map<long, bool> topics;
  for (int i = 1; i < argc - 2; ++i)
    if (!ReadHelpSource(argv[i], topics, out)) return 1;
  std::ifstream menu(menuSource, std::ios::binary);
  if (!menu) {
    std::cerr << "make_help: cannot read " << menuSource << "\n";
    return 1;
  }
  std::string line;
  int lineNo = 0;

  std::map<long, TMenuCommand> commands;
  std::map<long, std::string> titles;  // page -> the menu-bar title that opens it
  std::map<long, std::vector<std::pair<long, std::string>>> pageCommands;
  long page = -1;
  bool bar = false;
  while (std::getline(menu, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("page ", 0) == 0) {
      std::istringstream in(line.substr(5));
      in >> page;
      std::string flag;
      in >> flag;
      bar = flag == "bar";
      continue;
    }
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '|')) fields.push_back(Trim(field));
    if (!line.empty() && line.back() == '|') fields.push_back("");
    if (fields.size() != 4) return Fail(menuSource, lineNo, "expected CAPTION | KIND | KEY | NUMBER");
    const long number = fields[3].empty() ? 0 : std::atol(fields[3].c_str());
    if (fields[0].empty() || number <= 0) continue;
    if (bar && number >= 9900) {
      titles[number - 9900] = fields[0];
      continue;
    }
    if (number < 9900) pageCommands[page].push_back({number, fields[0]});
  }
  for (const auto& [p, list] : pageCommands) {
    const auto title = titles.find(p);
    for (const auto& [number, caption] : list) {
      if (commands.count(number)) continue;
      commands[number] = {caption, title == titles.end() ? std::string() : title->second};
    }
  }
  for (const auto& [number, command] : commands) {
    if (topics.count(number)) continue;
    char head[8];
    std::snprintf(head, sizeof head, "#%04ld ", number);
    std::string caption, menuName;
    if (!ToDos(command.caption, caption) || !ToDos(command.menu, menuName))
      return Fail(menuSource, 0, "a caption the DOS code page does not hold");
    out.push_back(head + caption);
    out.push_back("!" + caption);
    if (menuName.empty()) out.push_back("Befehl \"" + caption + "\".");
    else out.push_back("Befehl \"" + caption + "\" im Men\x81 \"" + menuName + "\".");
    out.push_back("|");
    out.push_back("Der Befehl wird mit einem Klick auf seinen Men\x81" "eintrag oder sein Symbol gestartet.");
  }
  out.push_back("#9999 Ende");

  std::ofstream file(argv[argc - 1], std::ios::binary);
  for (const std::string& l : out) file << l << "\r\n";
  if (!file) {
    std::cerr << "make_help: cannot write " << argv[argc - 1] << "\n";
    return 1;
  }
  return 0;
}
