// One input of the help text file "TORVHILF.TXT", shared by the libFuzzer
// target and the replay test: the bytes are the help file of the program
// folder. Every topic a "#" line of the input names (at most 16, and 1 and
// 9999) is read, expanded, laid out as hint lines, as the editor view and as
// text window content, and the bytes go through the editor's line reading.
// What must hold: a topic read has at most 400 lines of at most 100
// characters; the shown topic has 1 to 401 lines; a hint shows at most its
// limit; picture lines take at least one row of a positive size; the text
// window keeps at most 401 lines and its rows within 45; the editor's text
// holds no carriage return and comes back unchanged through its file form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "fuzz_inputs.h"
#include "ui/help_texts.h"
#include "ui/text_editor_form.h"
#include "ui/text_window.h"

namespace fuzzinput {

struct THelpTextRun {
  bool sound = true;
  int topicsFound = 0;
};

inline THelpTextRun ReadHelpTextInput(const uint8_t* data, size_t size) {
  THelpTextRun run;
  WriteProgramFile(kHelpTextFileName, data, size);
  const std::string bytes = TextOf(data, size);
  std::set<int> numbers = {1, 9999};
  for (size_t at = 0; at < bytes.size() && numbers.size() < 18; ++at) {
    if (bytes[at] != '#' || (at > 0 && bytes[at - 1] != '\n')) continue;
    const int n = HelpTopicNumberOf(bytes.substr(at, 6));
    if (n >= 0) numbers.insert(n);
  }
  for (int n : numbers) {
    std::string head;
    std::vector<std::string> lines;
    if (ReadHelpTopic(n, head, lines)) {
      ++run.topicsFound;
      if (lines.size() > size_t(kHelpTopicLinesMax)) run.sound = false;
      for (const std::string& l : lines)
        if (l.size() > size_t(kHelpLineChars)) run.sound = false;
    }
    LoadHelpTopicForDisplay(n, head, lines);
    if (lines.empty() || lines.size() > size_t(kHelpBufferLines)) run.sound = false;
    bool leftOut = false;
    if (HintPopupLines(lines, 40, leftOut).size() > 40) run.sound = false;
    if (HelpTopicEditorLines(head, lines).size() != lines.size() + 1 -
                                                       size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                                                         return !l.empty() && l[0] == '&';
                                                       })))
      run.sound = false;
    for (const std::string& l : lines) {
      if (l.empty() || l[0] != '&') continue;
      std::string name;
      int rows = 0, height = 0, width = 0;
      ParsePictureLine(l, name, rows, height, width);
      if (rows < 1 || height < 1 || width < 1) run.sound = false;
    }
    LoadTextWindowContent(head, lines, 1024, 768);
    if (TextWindowContent == nullptr || TextWindowContent->lineCount > kTextWindowLinesMax ||
        TextWindowContent->rows > kTextWindowRowsMax || TextWindowContent->right > 1024 + 14)
      run.sound = false;
    FreeTextWindowContent();
  }
  const std::string text = EditorTextFromFile(bytes);
  if (text.find('\r') != std::string::npos) run.sound = false;
  if (EditorTextFromFile(EditorTextToFile(text)) != text) run.sound = false;
  return run;
}

}  // namespace fuzzinput
