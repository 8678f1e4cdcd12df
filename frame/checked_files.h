// Checked file access and the command journal.
//
// Every file operation of the program goes through one of the wrappers
// below. A wrapper performs one operation and fetches its I/O result at
// once; on failure it reports the number on screen and in the journal
// (CheckIoResult), sets ErrorCode to the wrapper's code and appends its own
// journal line (a double quote and its text). It never stops the program:
// it returns its failure result and the caller tests ErrorCode or the count.
//
//   wrapper                 code  journal text on failure
//   AssignFileChecked       1004  " -> Assign() <name>"; empty name: 1007, Assign("leer")
//   ResetFileChecked        1001  " -> Reset()"
//   RewriteFileChecked      1008  " -> Rewrite()"
//   ResetTextChecked        1003  " -> ResetTX()"
//   RewriteTextChecked      1002  " -> RewriteT()"
//   CloseFileChecked        1004  " -> Close()"
//   EraseFileChecked        1005  " -> Erase()"
//   RenameFileChecked       1006  " -> ReName(<new name>)"
//   MoveFileChecked         1006  " -> ReNameFile(<old name>,<new name>)"
//   SetFileAttrChecked      1009  " -> SetFAttr()"
//   GetFilePosChecked       1010  " -> FilePos()"
//   GetFileSizeChecked      1010  " -> FileSize()"
//   ReadBlockChecked        1011  " -> BlockRead()"
//   ReadBlockLongChecked    1011  " -> BlockRdL()"
//   WriteBlockChecked       1011  " -> BlockWrite()"
//   WriteBlockLongChecked   1011  " -> BlockWrL()"
//   ReadBytesChecked        1011  " -> BlockRead()"
//   WriteBytesChecked       1011  " -> BlockWrite()"
//   ReadLineChecked         1007  " -> ReadLn()"
//   ReadLfLineChecked       1007  " -> ReadLnU()"
//   ReadCrLineChecked       1007  " -> ReadLnU()"
//
// A short read or write is no failure: the count comes back smaller.
//
// The journal "MENUREC.TXT" (current folder) gets one line per entry:
// "#", the code in at least 4 digits with leading zeros, " : ", the text and
// CR LF, at most 80 characters with the line end kept.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "platform/files.h"

using TFileRec = plat::TPasFile;

constexpr const char* kJournalFileName = "MENUREC.TXT";
constexpr int kJournalLineMax = 80;  // characters, CR LF included

// The pending I/O result, reset to 0. A non-zero result is journalled
// ("IOFehler " and the number, code 0) and kept in LastIoFailure, so that
// the failure box of the caller can name its cause in words; nothing is
// drawn. ErrorCode is left alone.
int CheckIoResult();
// The I/O result of the last failed operation (0: none yet).
extern int LastIoFailure;
// The file, as the program named it, that the last failed wrapper worked on;
// empty when the last failure came through no wrapper with a file. A wrapper
// code's box names it (MessageNumberText).
extern std::string LastIoFailureFile;

// Names longer than 255 characters are cut to 255.
void AssignFileChecked(TFileRec& f, const std::string& name);
// Opens an existing file with the file mode given (0 read only, 2 read and
// write); the global file mode is 2 again afterwards.
void ResetFileChecked(TFileRec& f, uint32_t recSize, uint8_t fileMode);
void RewriteFileChecked(TFileRec& f, uint32_t recSize);
// Assigns the name and opens the file with the file mode given when it
// exists, else creates it (empty, read and write).
void OpenOrCreateFileChecked(TFileRec& f, const std::string& name, uint32_t recSize, uint8_t fileMode);
// Clears ErrorCode, assigns the name and opens the existing file with the
// file mode given; false, with the failed step's code, when it cannot.
bool OpenExistingFileChecked(TFileRec& f, const std::string& name, uint32_t recSize, uint8_t fileMode);
// Opens a text file for reading; 1 on success, 0 on failure.
int ResetTextChecked(TFileRec& f);
void RewriteTextChecked(TFileRec& f);
void CloseFileChecked(TFileRec& f);
void EraseFileChecked(TFileRec& f);
void RenameFileChecked(TFileRec& f, const std::string& newName);
// Moves a file by name; an existing file of the new name is replaced in one
// step (never erased first: when the move fails, the target is whole).
void MoveFileChecked(const std::string& oldName, const std::string& newName);
void SetFileAttrChecked(const std::string& name, uint32_t attr);
// Record position and size; 0 on failure.
int32_t GetFilePosChecked(TFileRec& f);
int32_t GetFileSizeChecked(TFileRec& f);
// Records transferred (at most count); 0 on failure.
uint16_t ReadBlockChecked(TFileRec& f, void* buffer, uint16_t count);
int32_t ReadBlockLongChecked(TFileRec& f, void* buffer, int32_t count);
uint16_t WriteBlockChecked(TFileRec& f, const void* buffer, uint16_t count);
int32_t WriteBlockLongChecked(TFileRec& f, const void* buffer, int32_t count);
// A write that stored fewer records than asked: the count tells a full disk
// (or a file at its size limit) where no I/O result does. Reported as the
// write wrapper's failure (ErrorCode 1011, cause 101, the file), so that
// the command loop's one box names the file and the cause.
void FailShortWrite(const TFileRec& f);
// A read that brought fewer records than the file held when it was opened
// (a file cut short while it is read): reported as the read wrapper's
// failure (ErrorCode 1011, cause 100, the file).
void FailShortRead(const TFileRec& f);
// Runs step (work through the wrappers) with ErrorCode cleared: true when
// the step set no error code (ErrorCode is then what it was before), false
// with the step's code, cause and file left for the caller.
template <typename TStep>
bool RanWithoutError(TStep step) {
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  step();
  if (ErrorCode != 0) return false;
  ErrorCode = before;
  return true;
}
// Bytes transferred whatever the record size (the position need not be a
// record's start); 0 on failure.
uint32_t ReadBytesChecked(TFileRec& f, void* buffer, uint32_t count);
uint32_t WriteBytesChecked(TFileRec& f, const void* buffer, uint32_t count);

// Text lines: at most maxLen characters are kept, the rest of the line is
// skipped. ReadLineChecked accepts CR LF or LF line ends. ReadLfLineChecked
// ends a line at LF and drops CR; ReadCrLineChecked ends it at CR and drops
// LF. Both stop after 255 characters even within a line.
void ReadLineChecked(TFileRec& f, std::string& s, int maxLen);
void ReadLfLineChecked(TFileRec& f, std::string& s, int maxLen);
void ReadCrLineChecked(TFileRec& f, std::string& s, int maxLen);
// Mode 1 CR line ends, mode 2 LF line ends, any other mode ReadLineChecked.
void ReadLineByMode(TFileRec& f, int mode, std::string& s, int maxLen);

// Appends one line to the journal, creating it when it is missing. ErrorCode
// is the same afterwards, also when the journal cannot be opened (the line
// is then lost; the failure shows on screen only).
void WriteJournalLine(uint16_t code, const std::string& text);
