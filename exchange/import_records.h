// The records a reader of an outside file appends to a layer file: drawn as
// they are made, collected and written in blocks of 5000 to the end of the
// target, which can change in the middle of a file (a drill file's tools
// choose layers). A short write stops the writing: the reader tests failed
// and ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "model/vector_records.h"

constexpr int32_t kImportBlockRecords = 5000;

struct TImportRecords {
  std::string target;  // the open layer file; empty before the first
  TFileRec file;
  bool open = false;
  bool failed = false;  // a write came short or the target did not open
  bool draw = true;     // draw each record as it is added
  std::vector<TVectorRecord> waiting;
  int64_t written = 0;  // records that reached a target
};

// Opens the target for appending (created when missing); false, and failed
// set, when it cannot be opened.
bool OpenImportTarget(TImportRecords& s, const std::string& target);
// Writes what waits, closes the target and opens another one.
bool SwitchImportTarget(TImportRecords& s, const std::string& target);
// Draws the record, writes the waiting block first when it is full, and
// keeps the record; nothing after a failure.
void AddImportRecord(TImportRecords& s, const TVectorRecord& record);
// Keeps the records (not drawn: the caller has drawn them), writing each
// block as it fills; whole blocks of the caller's with none waiting go out
// as they are, up to eight in one write. Nothing after a failure.
void AddImportRecords(TImportRecords& s, const TVectorRecord* records, size_t count);
// Writes what waits and closes the target.
void CloseImportTarget(TImportRecords& s);

// Lines of an outside text file, read in blocks of 5000 bytes: CR, LF or
// CR LF end a line, a longer line is cut at maxChars (the rest of it is
// skipped), an unterminated last line counts. bytesRead drives the progress
// bar.
struct TImportTextLines {
  TFileRec file;
  bool open = false;
  std::vector<char> block = std::vector<char>(5000);
  uint32_t at = 0, count = 0;
  bool ended = false;
  int64_t bytesRead = 0;
  int32_t lineNumber = 0;  // of the last line handed out, from 1
};

// False when the file cannot be opened (the checked wrapper told why).
bool OpenImportTextLines(TImportTextLines& t, const std::string& name);
// The next line; false at the end of the file.
bool NextImportTextLine(TImportTextLines& t, std::string& line, size_t maxChars);
void CloseImportTextLines(TImportTextLines& t);
// The same splitting over bytes held in memory, from at; false at the end.
bool NextTextLineOf(const std::string& text, size_t& at, std::string& line, size_t maxChars);
