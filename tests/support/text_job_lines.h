// The lines of a text job file ("HS01.TMP") as the program wrote it: as
// many as its head counts, as far as the bytes hold them whole; or every
// whole record after the head.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "frame/text_records.h"

namespace torvtest {

inline std::vector<TTextLine> TextJobLines(const std::string& job) {
  std::vector<TTextLine> lines;
  if (job.size() < size_t(kTextJobHeadBytes)) return lines;
  TTextJobHead head;
  std::memcpy(&head, job.data(), sizeof head);
  for (int i = 0; i < head.lineCount; ++i) {
    const size_t at = size_t(kTextJobHeadBytes) + size_t(i) * kTextLineBytes;
    if (at + kTextLineBytes > job.size()) break;
    TTextLine line;
    std::memcpy(&line, job.data() + at, sizeof line);
    lines.push_back(line);
  }
  return lines;
}

// Every whole line record after the head, whatever the head counts.
inline std::vector<TTextLine> TextJobRecords(const std::string& job) {
  std::vector<TTextLine> lines;
  for (size_t at = kTextJobHeadBytes; at + kTextLineBytes <= job.size(); at += kTextLineBytes) {
    TTextLine line;
    std::memcpy(&line, job.data() + at, sizeof line);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace torvtest
