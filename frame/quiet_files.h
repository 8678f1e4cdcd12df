// File-name helpers and quiet file helpers.
//
// Names are Windows-style paths (backslash separators, optional drive
// letter) of at most 255 characters. The folder part ends at the last "\"
// or ":"; the bare name follows it.
//
// The file helpers here never show a message or write a journal line: they
// are for places where a missing file is normal, and for long file loops in
// which one failure must not open a box per block. Errors are cleared or go
// to the quiet error word (QuietFileError), which the callers test and clear
// where they choose.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

// --- names ------------------------------------------------------------------------
// Index just after the folder part (after the last "\" or ":").
size_t BareNameStart(const std::string& path);
// The folder with its trailing "\" or ":"; empty for a bare name.
std::string FolderPart(const std::string& path);
// The extension from the last point of the bare name, with the point; empty
// when the bare name has none.
std::string ExtensionPart(const std::string& path);
// The bare name up to its first point ("A.B.C" gives "A"); a bare name
// without a point whole.
std::string GetFileBaseName(const std::string& path);
// "D" the folder with its trailing backslash, "E" the extension from the
// last point of the bare name (with the point), "N" GetFileBaseName; any
// other letter leaves result untouched.
void ExtractFileNamePart(const std::string& path, char letter, std::string& result);
// The folder, extension and base name as above, each cut to its maximum.
void SplitPathParts(const std::string& path, std::string& folder, std::string& extension, std::string& name,
                    int maxFolder, int maxExtension, int maxName);
// Folder + GetFileBaseName + ".BAK".
std::string MakeBakFileName(const std::string& path);

// --- files -----------------------------------------------------------------------------
// Existence of exactly this file (no wild cards).
bool FileExistsPlain(const std::string& name);
inline bool FileExistsQuiet(const std::string& name) { return FileExistsPlain(name); }
// Like FileExistsPlain, but a bare name "*" or an extension ".*" searches
// for any match.
bool TestFileExistsQuiet(const std::string& name);
// Size in bytes of the first match; 0 for an empty name or no match.
int64_t GetFileByteSizeQuiet(const std::string& name);
// The same by a directory search over all attributes (the relief side's name).
inline int64_t GetFileSizeByFind(const std::string& name) { return GetFileByteSizeQuiet(name); }
// Erases the file when it exists; a missing file is no error. A failed erase
// sets QuietFileError to 1001.
void EraseFileQuiet(const std::string& name);
inline void DeleteFileQuiet(const std::string& name) { EraseFileQuiet(name); }
// Renames old to new, replacing an existing new file in one step, so the new
// name never holds neither file. Only this rename's own result counts: a
// failure (old missing, new not replaceable) sets 1006 and leaves both
// files as they were.
void RenameFileQuiet(const std::string& oldName, const std::string& newName);
void CreateEmptyFileQuiet(const std::string& name);
// The full path of a name; an empty name gives the current folder with its
// trailing backslash.
void GetFullPathQuiet(const std::string& name, std::string& path);
// Directory search that tolerates a failed start: FindFirstQuiet marks the
// record empty (time -1) before it searches and returns 0 when it found an
// entry; FindNextQuiet of an empty record gives -1, FindCloseQuiet of an
// empty record does nothing.
int FindFirstQuiet(const std::string& name, uint32_t attrMask, plat::TSearchRec& rec);
int FindNextQuiet(plat::TSearchRec& rec);
void FindCloseQuiet(plat::TSearchRec& rec);

// --- values --------------------------------------------------------------------------
// The text as a number; errorPosition is 0 when the whole text was a number,
// otherwise the 1-based position of the first character that is not.
long double ParseExtendedValue(const std::string& text, int& errorPosition);
// Free bytes of a drive (0 current, 1 = A: ...), at most 2147483647; -1 for
// an invalid drive.
int64_t GetDriveFreeBytes(int drive);

// --- quiet file layer ------------------------------------------------------------
// One file operation without any message or journal line. On failure the
// quiet error word gets the operation's code (1001 open, 1004 close,
// 1007 text character, 1008 create, 1011 block move) and ErrorCode the same.
// Nothing here clears the word: callers set it to 0 before a sequence they
// want to test. Other modules put their own codes in it (1 for Esc or a
// relief too wide, 11xx for file shapes they refuse).
extern int16_t QuietFileError;
// The former name of the word, for code written before the rename.
extern int16_t& QuietIoError;

// Opens an existing file with the given file mode (0 read only, 2 read and
// write); the global file mode is 2 again afterwards.
void ResetFileQuiet(plat::TPasFile& f, uint32_t recSize, uint8_t fileMode);
// FileExistsPlain and ResetFileQuiet(f, recSize, 0) in one: false without
// any code when there is no such file, false with 1001 when it is there but
// does not open; bytes gets the size the open found.
bool OpenExistingToReadQuiet(plat::TPasFile& f, uint32_t recSize, int64_t& bytes);
void RewriteFileQuiet(plat::TPasFile& f, uint32_t recSize);
void CloseFileQuiet(plat::TPasFile& f);
// Moves n records; count is 0 after an error. A short transfer is no error.
void BlockReadQuiet(plat::TPasFile& f, void* buffer, uint32_t n, uint32_t& count);
void BlockWriteQuiet(plat::TPasFile& f, const void* buffer, uint32_t n, uint32_t& count);
// Opens a text file read only; false (and 1001) on failure.
bool ResetTextQuiet(plat::TPasFile& f);
// One line of at most 255 characters without CR and LF. With a maximum
// below 255 a longer line is cut and the rest of it skipped; with 255 the
// next call goes on with the 256th character. A character that cannot be
// read sets 1007 and ends the line.
void ReadTextLineQuiet(plat::TPasFile& f, std::string& line, int maxLength);

// Work files written again and again: ext4 writes a file back to the disk at
// close when it was cut to nothing and written anew, which costs a small work
// file far more than its data. RewriteReusingFile opens f for writing from
// its start like Rewrite (the I/O result is left for plat::IoResult), but an
// existing file is reused as it is; the writer then cuts it at its end with
// plat::Truncate, or CutFileQuiet, before closing it.
void RewriteReusingFile(plat::TPasFile& f, uint32_t recSize);
// Cuts such a file at the current position (the result is left for
// plat::IoResult). A file of 1-byte records that ends there already is left
// alone: a cut costs the file system a journal entry even when it removes
// nothing.
void CutReusedFile(plat::TPasFile& f);
// For a writer that knows what it wrote: written bytes from the file's
// start, the position now at their end. One look at the open file, and a cut
// only where the file is longer; stamp, when given, gets the file as it is
// then (its size differs from written when the cut failed). Without a stamp
// a file the open found no longer than written needs no look.
void CutReusedFileAt(plat::TPasFile& f, int64_t written, plat::TFileStamp* stamp = nullptr);
// Quiet forms: RewriteFileQuiet's error code (1008), and a cut that does
// nothing for a file that is not open for writing (1011 on failure).
void RewriteReusingFileQuiet(plat::TPasFile& f, uint32_t recSize);
void CutFileQuiet(plat::TPasFile& f);
// CutReusedFileAt's quiet form, as CutFileQuiet.
void CutFileQuietAt(plat::TPasFile& f, int64_t written, plat::TFileStamp* stamp = nullptr);

// --- Esc poll ----------------------------------------------------------------------
// True when an Esc waits (TakeWaitingEscape: other keys typed before it do not
// hide it) and the user confirms the abort through ConfirmEscapeAbortHook;
// the poll of long file and relief work.
bool PollEscapeAbort();
// The abort question, set at start to the toolkit's; the default (no
// toolkit) takes Esc as confirmed.
extern bool (*ConfirmEscapeAbortHook)();

// --- heights --------------------------------------------------------------------------
// Widens a height range narrower than 0.01 mm evenly about its middle.
constexpr float kMinimumHeightRange = 0.01f;
void EnsureMinimumHeightRange(float& low, float& high);

// --- icon painter --------------------------------------------------------------------
// Draws a 16 x 16 icon row by row at (x, y + row). A step <= 0 walks its
// direction of the pattern from index 15 down, a positive one from 0 up;
// transpose exchanges the pattern's rows and columns. A pixel is black when
// show is set and its pattern byte is below 15, light grey otherwise.
void DrawArrowIcon16(const uint8_t (&pattern)[16][16], int columnStep, int rowStep, bool show, bool transpose,
                     int x, int y);
