// Help topics, their views and the help pages.
#include "ui/help_texts.h"

#include <algorithm>
#include <cassert>

#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/system.h"
#include "ui/text_files.h"
#include "ui/text_window.h"

// The topics the code asks for by number: the option list of the language
// question (7913), the marking button in help mode (41), the text line form
// (1344), the coordinate question of the prompt line (7802), the machine
// output (7800, 7801, 7803, 7805), the HPGL and NCI exports (3109, 3125),
// the catch menu's command word while it runs (8502), the EPS and
// Illustrator import after a failed reading (3006), the profile editors
// (7806, 7807), the drill patterns (2661, 2662), the tool table (944), the
// start panel's options (7905), the keep/delete question about tool records
// (8501), the help entries of the main dispatcher (7903-7906), the menu
// bar's hint (7907), the text and sign windows (1318, 1319), the photo
// milling window (1753, 1763, 1764, 1766), the Roland printer (3119), the
// STL import's orientation (3312), the relief guide's panel (6002), the
// relief filter (1741), the layer milling dialogs (1757) and the relief
// projection menu (8795). The codes of the import and export lists are
// asked for while they run; the help test walks those lists themselves.
// The help test finds every number the code passes to the help in its
// sources and asks that it stands here.
const int16_t kFixedHelpTopics[] = {41,   944,  1318, 1319, 1344, 1741, 1753, 1757, 1763, 1764, 1766,
                                    2661, 2662, 3006, 3109, 3116, 3119, 3125, 3312, 6002, 7800, 7801, 7802,
                                    7803, 7805, 7806, 7807, 7903, 7904, 7905, 7906, 7907, 7913, 8501,
                                    8502, 8795};
const int kFixedHelpTopicCount = int(sizeof kFixedHelpTopics / sizeof kFixedHelpTopics[0]);

const THelpPage kModeHelpPages[] = {
    {12, 33, 33, "torv_gravur.htm"},    {12, 38, 38, "torv_gravur.htm"},
    {12, 39, 40, "torv_fraesen.htm"},   {12, 41, 41, "torv_relief.htm"},
    {12, 0, 0, "torv_werkstatt.htm"},   {13, 0, 0, "torv_plotter.htm"},
    {18, 0, 0, "torv_laser.htm"},       {20, 0, 0, "torv_schild.htm"},
};
const int kModeHelpPageCount = int(sizeof kModeHelpPages / sizeof kModeHelpPages[0]);

namespace {

std::string HelpTextFilePath() { return plat::ShippedFile(kHelpTextFileName); }

// Reads the help file's lines; the last line of the file is left out (it
// ends the file, it belongs to no topic). False when the file is missing.
bool ReadHelpFileTopic(int n, std::string& head, std::vector<std::string>& lines) {
  lines.clear();
  head.clear();
  const std::string name = HelpTextFilePath();
  if (!plat::FileExists(name)) return false;
  TFileRec f;
  AssignFileChecked(f, name);
  const uint8_t keptMode = plat::gFileMode;
  plat::gFileMode = 0;
  const int opened = ResetTextChecked(f);
  plat::gFileMode = keptMode;
  if (opened == 0) return false;
  bool found = false;
  std::string line;
  while (!plat::EofText(f)) {
    ReadLineChecked(f, line, kHelpLineChars);
    const bool last = plat::EofText(f);
    if (found) {
      if (!line.empty() && line[0] == '#') break;
      if (last) break;
      lines.push_back(line);
      if (int(lines.size()) >= kHelpTopicLinesMax) break;
      continue;
    }
    if (!line.empty() && line[0] == '#' && HelpTopicNumberOf(line) == n) {
      found = true;
      head = line;
    }
  }
  CloseFileChecked(f);
  return found;
}

}  // namespace

int HelpTopicNumberOf(const std::string& line) {
  if (line.size() < 2 || (line[0] != '#' && line[0] != '$')) return -1;
  int value = 0;
  bool any = false;
  for (size_t i = 1; i <= 4 && i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') {
      if (any) break;
      continue;
    }
    if (c < '0' || c > '9') return any ? value : -1;
    value = value * 10 + (c - '0');
    any = true;
  }
  return any ? value : -1;
}

bool ReadHelpTopic(int n, std::string& head, std::vector<std::string>& lines) {
  return ReadHelpFileTopic(n, head, lines);
}

std::vector<std::string> ExpandHelpIncludes(const std::vector<std::string>& lines) {
  const bool any = std::any_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return !l.empty() && l[0] == '$'; });
  if (!any) return lines;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (int(out.size()) >= kHelpBufferLines) break;
    if (line.empty() || line[0] != '$') {
      out.push_back(line);
      continue;
    }
    const int n = HelpTopicNumberOf(line);
    if (n <= 0 || n >= 9999) continue;
    std::string head;
    std::vector<std::string> included;
    if (!ReadHelpTopic(n, head, included)) continue;
    for (const std::string& l : included) {
      if (int(out.size()) >= kHelpBufferLines) break;
      out.push_back(l);
    }
  }
  assert(int(out.size()) <= kHelpBufferLines);
  return out;
}

void LoadHelpTopicForDisplay(int n, std::string& head, std::vector<std::string>& lines) {
  if (!ReadHelpTopic(n, head, lines) || lines.empty()) {
    head.clear();
    lines.assign(1, kHelpNotFoundText);
    return;
  }
  lines = ExpandHelpIncludes(lines);
  // A topic made only of "$" lines that name no topic shows nothing else.
  if (lines.empty()) {
    head.clear();
    lines.assign(1, kHelpNotFoundText);
  }
}

std::string HelpTopicTitle(const std::string& head) {
  std::string title = head.size() > 6 ? head.substr(6, 18) : std::string();
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

std::vector<std::string> HelpTopicEditorLines(const std::string& head, const std::vector<std::string>& lines) {
  std::vector<std::string> out{HelpTopicTitle(head)};
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '&') continue;
    if (!line.empty() && (line[0] == '!' || line[0] == '%' || line[0] == '|')) out.push_back(line.substr(1));
    else out.push_back(line);
  }
  return out;
}

void ShowHelpTopic(int n) {
  if (CursorShown) EraseMouseCursor();
  std::string head;
  std::vector<std::string> lines;
  LoadHelpTopicForDisplay(n, head, lines);
  uint8_t block0[104] = {};
  GetParamBlock(0, block0, sizeof block0);
  if (block0[103] & 1) {
    const std::string name = ProgramFolderName + kHelpTopicFileName;
    TFileRec f;
    AssignFileChecked(f, name);
    RewriteTextChecked(f);
    if (plat::IsOpen(f)) {
      for (const std::string& line : HelpTopicEditorLines(head, lines)) plat::WriteLine(f, line);
      CloseFileChecked(f);
      EditTextFileInEditor(name, 75, 0);
    }
    return;
  }
  LoadTextWindowContent(head, lines);
  ShowTextWindow(0);
  FreeTextWindowContent();
}

void OpenHelpTopic(int n) {
  ShowHelpTopic(n);
  MouseButtonState = 0;
}

void OpenHelpTopicIfFlag(int& n, bool flag) {
  if (flag) OpenHelpTopic(n);
}

void OpenCurrentHelpTopic() { OpenHelpTopic(CommandWord); }

void ShowHelpText() { OpenCurrentHelpTopic(); }

std::vector<std::string> HintPopupLines(const std::vector<std::string>& lines, int maxLines, bool& leftOut) {
  std::vector<std::string> shown;
  leftOut = false;
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '|') break;
    if (line[0] == '&') continue;
    if (int(shown.size()) >= maxLines) break;
    shown.push_back(line);
  }
  // What follows the shown text (after an end mark, an empty line or the
  // limit) is there to read in the full help.
  for (size_t j = i; j < lines.size(); ++j) {
    const std::string& line = lines[j];
    if (!line.empty() && line[0] != '|' && line[0] != '&') leftOut = true;
    if (line.size() > 1 && line[0] == '|') leftOut = true;
  }
  return shown;
}

std::string ModeHelpPageName(int16_t variant, int32_t code) {
  for (int i = 0; i < kModeHelpPageCount; ++i) {
    const THelpPage& p = kModeHelpPages[i];
    if (p.variant != variant) continue;
    if (p.firstCode == 0 && p.lastCode == 0) return p.page;
    if (code >= p.firstCode && code <= p.lastCode) return p.page;
  }
  return "";
}

void OpenHelpPage(const std::string& name) {
  const std::string folder = ProgramFolderName + kHelpPageFolder;
  const std::string path = name.empty() ? folder : plat::ShippedFile(kHelpPageFolder + name);
  if (!name.empty() && plat::FileExists(path)) {
    plat::OpenWithDesktop(plat::HostPathOf(path));
    return;
  }
  ShowTitledMessage(GetMessageText(kHelpPageMissingFirst, -39) + "\r\n" +
                    GetMessageText(kHelpPageMissingFirst + 1, -39) + "\r\n" +
                    GetMessageText(kHelpPageMissingFirst + 2, -39) + "\r\n" + folder);
}

void OpenModeHelpPage() {
  const std::string page = ModeHelpPageName(VariantNumber, VariantCode);
  if (!page.empty()) OpenHelpPage(page);
}
