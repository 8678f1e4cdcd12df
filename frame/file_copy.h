// Copying files byte for byte in pieces.
//
// All three copies share one loop: the source's length as found when the
// copy starts ends it (a file appended to itself doubles once, not without
// end), a file copied anew over itself is left alone, and a source that
// cannot be opened leaves the target untouched. They differ in how failures
// are told: the checked copies go through the checked wrappers (a message,
// a journal line and ErrorCode), the quiet one only sets QuietFileError.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

// Pieces of 65535 bytes through the checked wrappers; append writes at the
// target's end, otherwise the target is created anew. True when the whole
// source arrived; a read that fails or comes short is told as the read
// wrapper's failure (ErrorCode 1011, the cause, the source).
bool CopyFileBlocks(const std::string& source, const std::string& target, bool append);
// Copies source over target in pieces of 65000 bytes through the checked
// wrappers.
void CopyFileBlockwise(const std::string& source, const std::string& target);
// As CopyFileBlocks, without any message (for places where a missing file
// is normal), in pieces of 256 KB (whole pages). True when the whole source
// arrived.
bool CopyFileBytes(const std::string& source, const std::string& target, bool append);
// Copies count bytes from the current position of one open file to the
// current position of another through the checked wrappers; true when all
// of them arrived.
bool CopyOpenFileBytes(plat::TPasFile& from, plat::TPasFile& to, int64_t count);

// Copies source as the whole file target through a whole-file save (its
// temporary WholeFileTempName), with the progress bar: target is the whole
// old file until it is the whole new one. A source that cannot be read
// whole, or a save that fails, is told once in a message box; stopped (asked
// between pieces) ends the copy without a word. True when target is the new
// copy.
bool SaveFileCopyWhole(const std::string& source, const std::string& target,
                       const std::function<bool()>& stopped = nullptr);
