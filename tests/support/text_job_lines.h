// Text job files ("HS01.TMP") for tests: the bytes of a job made of
// lines, and the lines of a job as the program wrote it (as many as its
// head counts, or every whole record after the head).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "frame/text_records.h"

namespace torvtest {

// The bytes of a job: head with its line count set to the lines', then
// the lines.
inline std::string TextJobBytes(TTextJobHead head, const std::vector<TTextLine>& lines) {
  head.lineCount = int16_t(lines.size());
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  for (const TTextLine& line : lines) bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
  return bytes;
}

// The same for lines of the parameters given, their placements zero.
inline std::string TextJobBytes(const TTextJobHead& head, const std::vector<TTextParams>& params) {
  std::vector<TTextLine> lines(params.size(), TTextLine{});
  for (size_t i = 0; i < params.size(); ++i) lines[i].params = params[i];
  return TextJobBytes(head, lines);
}

// The lines of a job as the program wrote it: as many as its head counts,
// as far as the bytes hold them whole.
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
