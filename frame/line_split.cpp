/*
 * Cuts a text into lines in one forward scan.
 */
#include "frame/line_split.h"

#include <algorithm>

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    // Without a further LF, min turns npos into the size; otherwise end + 1 would wrap to 0 and
    // loop forever.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}
