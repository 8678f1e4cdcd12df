// Project files (".PRO"): the project folder "PROJECT\" below the work
// folder packed as one LZH archive behind a short head (commands in
// commands/project_commands.h; the archive packer in platform/archive.h).
//
//   OFFSET SIZE DESCRIPTION
//        0    2 tag: 2 = title line and info block follow; 1 = the archive
//               follows at once (older files, read only); others refused
//        2   78 title line: " Marvek-Project ", CR LF, the program's version
//               line, padded with blanks, cut to 76 characters; 76-77 CR LF
//       80  200 info block: the four file note lines joined by CR LF, its
//               first 200 characters, padded with blanks
//      280      the LZH archive of the folder, to the end of the file
// (tag 1: the archive from byte 2.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/text_records.h"

constexpr size_t kProjectTitleAt = 2, kProjectTitleBytes = 78;
constexpr size_t kProjectInfoAt = 80, kProjectInfoBytes = 200;
constexpr size_t kProjectHeadBytes = 280;
constexpr size_t kProjectCopyChunk = 65535;
static_assert(kProjectTitleAt + kProjectTitleBytes == kProjectInfoAt);
static_assert(kProjectInfoAt + kProjectInfoBytes == kProjectHeadBytes);
constexpr uint16_t kProjectTagPlain = 1, kProjectTagTitled = 2;
constexpr const char* kProjectTitleText = " Marvek-Project ";
constexpr const char* kProjectDrawingName = "_Project.SLD";
constexpr const char* kProjectArchiveName = "ERG.LZH";

// The project folder: the work folder + "PROJECT\".
std::string ProjectFolderPath();

// --- the head ------------------------------------------------------------------------------------------------
// The 280 bytes of a tag-2 head: title line from the version line, info
// block from the note.
std::string BuildProjectHead(const std::string& versionLine, const TFileNote& note);
// The info block as note lines: at each CR a line ends, LF is skipped, at
// most 4 lines of 50 characters; the blanks that pad the block are not part
// of the last line. Returns the number of lines (1..4).
int ParseProjectInfo(const std::string& info, std::string (&lines)[4]);

// What a ".PRO" says of itself.
enum class TProjectHeadState : uint8_t {
  kGood,        // tag 1 or 2, head whole
  kUnreadable,  // cannot be opened
  kCutShort,    // shorter than its head
  kUnknownTag,  // another tag
};
struct TProjectHead {
  uint16_t tag = 0;
  std::string title;       // tag 2: the 78 bytes of the title line
  std::string lines[4];    // tag 2: the note lines of the info block
  int lineCount = 0;
  uint64_t archiveAt = 0;  // where the archive begins
  uint64_t fileSize = 0;
};
// Reads and judges the head of the bytes (the first bytes of a file of
// fileSize bytes).
TProjectHeadState ParseProjectHead(const uint8_t* bytes, size_t count, uint64_t fileSize, TProjectHead& head);
TProjectHeadState ReadProjectHead(const std::string& name, TProjectHead& head);

// --- whole files ---------------------------------------------------------------------------------------
// Writes target as a tag-2 project file: head, then the archive byte for
// byte (in chunks of 65535, with the progress bar), through a whole-file
// save; a failure is told and leaves an older target whole. True when the
// target is the new file.
bool WriteProjectFile(const std::string& archive, const std::string& target, const std::string& versionLine,
                      const TFileNote& note);
// Copies the archive part of a good project file into archive (a work
// file); the head must have been judged kGood. False when a read or write
// failed (the archive copy is then removed).
bool CopyProjectArchive(const std::string& source, const TProjectHead& head, const std::string& archive);

// --- the project folder -------------------------------------------------------------------------------
bool FolderHasFiles(const std::string& folder);
bool AnyFileMatches(const std::string& pattern);
// 0 no file, 1 exactly one, 2 several; name gets the (first) name found,
// without folder.
int FindSingleFile(const std::string& pattern, std::string& name);
// The file names of the folder, sorted.
std::vector<std::string> ListFolderFiles(const std::string& folder);
