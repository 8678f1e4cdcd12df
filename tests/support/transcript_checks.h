// Checks of a headless screen's transcript shared by the save and dialog
// tests: how many message boxes it shows, and whether it shows a text.
#pragma once

#include <string>

namespace torvtest {

// How many message boxes the transcript shows.
inline int MessageBoxCount(const std::string& transcript) {
  int n = 0;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1)) ++n;
  return n;
}

// Whether a message box of the transcript shows the text (in the program's
// code page). Letters beyond ASCII are left out on both sides: the box shows
// them in the Windows code page.
inline bool TranscriptShows(const std::string& transcript, const std::string& dosText) {
  const auto asciiOnly = [](std::string text) {
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return text;
  };
  return asciiOnly(transcript).find(asciiOnly(dosText)) != std::string::npos;
}

}  // namespace torvtest
