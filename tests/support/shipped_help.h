// The text of a topic of the shipped help file (TORVHILF.TXT of the build),
// copied into a test's program folder first: its lines joined by blanks, in
// the DOS code page like the message texts; empty when the topic is missing.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ui/help_texts.h"

namespace torvtest {

inline std::string ShippedHelpTopicText(const std::filesystem::path& programFolder, int topic) {
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT", programFolder / "TORVHILF.TXT",
                             std::filesystem::copy_options::overwrite_existing, ec);
  std::string head;
  std::vector<std::string> lines;
  if (!ReadHelpTopic(topic, head, lines)) return {};
  std::string text;
  for (const std::string& line : lines) text += line + " ";
  return text;
}

}  // namespace torvtest
