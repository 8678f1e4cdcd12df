// The archive packer behind the project files: LZH archives driven by
// command texts, as the program's packer library was.
//
//   "A NAME PATTERN"         packs every plain file of the current folder that
//                            matches PATTERN into NAME (".LZH" added when NAME
//                            has no extension), written anew: a temporary
//                            beside it, renamed over it when whole. The
//                            archive itself is never packed.
//   "X "ARCHIVE" "FOLDER""   checks the whole archive (headers, data, CRCs)
//                            and, only when it is good, extracts it into
//                            FOLDER. Entries whose names would leave the
//                            folder (absolute, a drive, "..", control
//                            characters) or that are links are skipped and
//                            named in the out text, one per line.
//   "T "ARCHIVE""            the check of X alone.
//
// Archives are written as "-lh5-" (or "-lh0-" where packing gains nothing)
// with level-2 headers; any LZH archive liblhasa reads ("-lh0-" to "-lh7-",
// header levels 0 to 3) can be checked and extracted. Names in the archive
// are in the Windows code page; on disk they are the program's (DOS) names.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Results of RunArchiveCommand.
constexpr int32_t kArchiveOk = 0;
constexpr int32_t kArchiveNotLoaded = 32792;      // the packer is not bound: nothing was done
constexpr int32_t kArchiveBadCommand = 32800;     // unknown command or unquoted paths
constexpr int32_t kArchiveNoFiles = 32801;        // A: no file matched
constexpr int32_t kArchiveReadFailed = 32802;     // a file or the archive could not be read
constexpr int32_t kArchiveWriteFailed = 32803;    // the archive or an extracted file could not be written
constexpr int32_t kArchiveDamaged = 32804;        // cut short, bad header, unknown method or wrong CRC
constexpr int32_t kArchiveSkippedEntries = 32805; // X: done, but unsafe entries were left out

constexpr size_t kArchiveOutTextMax = 10000;

// Set by BindArchiveLibrary, cleared by FreeArchiveLibrary.
extern bool gArchiveLoaded;
// Entries declaring more bytes than this are taken as damaged (a few
// compressed bytes can claim gigabytes).
extern uint64_t gArchiveEntryLimit;

void BindArchiveLibrary();
void FreeArchiveLibrary();
// window is unused (0). out receives what the command has to say (at most
// kArchiveOutTextMax characters, lines ending in CR LF).
int32_t RunArchiveCommand(int32_t window, const std::string& command, std::string& out);

// A name as stored in an archive (Windows code page) as the program's name:
// the German letters become the DOS code page's; bytes that already are
// DOS umlauts (archives packed under DOS) stay, so both arrive as the same
// letters on disk.
std::string FixArchivedFileName(const std::string& stored);
// The program's name as an archive stores it.
std::string ArchiveNameOf(const std::string& dosName);

}  // namespace plat
