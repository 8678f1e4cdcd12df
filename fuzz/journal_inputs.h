// One input of the command journal "MENUREC.TXT", shared by the libFuzzer
// target and the replay test: the bytes are the journal the start finds.
// The start opens it (cut to its last 400 lines when longer), a command
// line is written and marked as stopped with Esc. What must hold: the
// journal then ends with the marked command line, a journal of more than
// 400 lines is cut to at most 400 lines besides those written since, and no
// journal line written is longer than 80 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/program_start.h"
#include "frame/checked_files.h"
#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "ui/info_window.h"

namespace fuzzinput {

struct TJournalRun {
  bool trimmed = false;  // the input was longer than 400 lines and was cut
  bool sound = true;
};

// Lines as the journal's text reader splits them (CR, LF or CR LF).
inline size_t CountJournalLines(const std::string& bytes) {
  size_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'))) ++lines;
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') ++lines;
  return lines;
}

inline TJournalRun ReadJournalInput(const uint8_t* data, size_t size) {
  TJournalRun run;
  WriteInput(kJournalFileName, data, size);
  plat::DeleteFileByName("MENUREC.BAK");
  const size_t linesBefore = CountJournalLines(TextOf(data, size));
  ErrorCode = 0;
  OpenCommandJournal();
  const std::string opened = ReadScratchFile(kJournalFileName);
  const size_t added = 16;  // far more than the start writes
  run.trimmed = linesBefore > 400;
  if (run.trimmed && CountJournalLines(opened) > 400 + added) run.sound = false;
  WriteJournalLine(700, "Fraesbahn");
  MarkLastJournalLineAborted(700);
  const std::string after = ReadScratchFile(kJournalFileName);
  const std::string last = std::string("#0700 : Fraesbahn ") + kAbortMark + "\r\n";
  if (after.size() < last.size() || after.compare(after.size() - last.size(), last.size(), last) != 0)
    run.sound = false;
  // Every line written since the start (behind what the trim kept) fits 80 characters.
  if (after.size() >= opened.size()) {
    const std::string written = after.substr(opened.size());
    size_t start = 0;
    while (start < written.size()) {
      size_t end = written.find("\r\n", start);
      if (end == std::string::npos) end = written.size();
      if (end - start + 2 > 80) run.sound = false;
      start = end + 2;
    }
  } else {
    run.sound = false;
  }
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
