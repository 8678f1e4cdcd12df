// Whole-file saves: every rewrite of a user's file in one piece goes through
// here (drawings, the settings, reliefs, tool tables and method files,
// machine files, profile curves, NC programs, plots and exports), so that no
// fault can leave a half-written file under the user's name.
//
// A save writes a temporary beside the target (its caller names it: "A.$SL"
// for "A.SLD", "TORVBak.PAR" for "TORV.PAR"), puts it on the disk (flush),
// closes it and renames it over the target in one step, then puts the
// folder entry on the disk. At every moment the target name holds the whole
// old file or the whole new one. A work file's save (durable false) over an
// old file exchanges the two names instead and then removes the old file
// under the temporary's name (WholeFileSaveExchanges): ext4 puts a file
// renamed over another onto the disk at once, which a work file need not
// wait for. Two such saves in one step may pass the first one's old file
// on as the second one's temporary (oldFileTo, overTemp): the second writes
// over it in place instead of freeing one 8 MB file and filling fresh pages
// for another. On any failure the temporary is removed,
// the target stays untouched, and the save keeps the step that failed and
// its I/O result (and the host's error behind it); ErrorCode takes the code
// of the checked wrapper of that step and the journal a line in words. Nothing is drawn: the caller tells the user,
// in words (ShowWholeFileSaveFailure), or with a message of its own.
//
//   BeginWholeFileSave      creates the temporary (record size 1)
//   PutWholeFileBytes       writes bytes; WriteWholeFileBlock does the same
//                           as the block call of a record writer
//   PutWholeFilePieces      writes pieces lying apart as one part
//   PutWholeFileBytesAt     writes bytes again at an offset (a head whose
//                           offsets are known only at the end)
//   CloseWholeFileSave      flush and close; the caller may then check the
//                           temporary (read it back) before
//   CommitWholeFileSave     the rename over the target and the folder flush
//   FinishWholeFileSave     both
//   AbandonWholeFileSave    closes and removes the temporary
//   SaveWholeFileBytes      all of it for bytes held in memory, the failure
//                           told once
//
// The temporary of a user's file is its whole name with ".$$$" appended
// (WholeFileTempName: "A.HRL" -> "A.HRL.$$$"), so that a leftover found at
// the next start tells what it was; drawings keep "A.$SL" and the settings
// "TORVBak.PAR".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

// The step of a save that failed.
enum TSaveStep : uint8_t {
  kSaveStepNone = 0,
  kSaveStepCreate,   // the temporary could not be created
  kSaveStepWrite,    // a write came short or failed (or the caller's data did)
  kSaveStepFlush,    // the bytes could not be put on the disk
  kSaveStepClose,
  kSaveStepCheck,    // the caller's check of the closed temporary failed
  kSaveStepReplace,  // the rename over the target failed
};

// Points of a save at which SaveStepHook is called, in order.
enum TSavePoint : uint8_t {
  kSavePartWritten = 0,  // after each part that reached the temporary
  kSaveFlushed,          // the temporary is whole on the disk, still open
  kSaveBeforeRename,     // closed (and checked), the target still the old file
  kSaveExchanged,        // an exchange only: the target is the new file, the
                         // temporary's name the old one, still to be removed
  kSaveAfterRename,      // the target is the new file, the temporary gone
                         // (or the old file moved on to oldFileTo)
};
// Called at every point of every save; nullptr normally. Tests stop the
// process there to show that a crash leaves the old or the new file.
extern void (*SaveStepHook)(TSavePoint point);

struct TWholeFileSave {
  std::string target;  // as the caller named it
  std::string temp;
  plat::TPasFile file;
  TSaveStep failedStep = kSaveStepNone;
  int result = 0;  // I/O result of the failed step (0: the caller's data failed)
  int hostError = 0;  // the host's errno behind result, when it says more (0 none)
  bool hadOld = false;  // the target existed when the save began
  // False for work files: still written aside and renamed in one step, but
  // neither the file nor the folder entry is put on the disk.
  bool durable = true;
  // A work file's exchange (WholeFileSaveExchanges) leaves the old file under
  // the temporary's name: moved to this name instead of being removed, when
  // it is given and free. It names the temporary of a save of the same step
  // that follows at once with overTemp, which writes over the file and
  // replaces or removes it, so that no file is left behind; where the move
  // fails, the old file is removed as without it.
  std::string oldFileTo;
  // A work file's save whose temporary no start offers (an exchanging one):
  // an existing temporary is written over in place and cut at the farthest
  // byte written when it closes, instead of being cut to nothing first. Only
  // for writers that write through PutWholeFile* (which know where the bytes
  // end), never through WriteWholeFileBlock with seeks of their own.
  bool overTemp = false;
  // Kept by a save over its temporary: the length found and the farthest
  // byte written before a write at an offset.
  int64_t foundBytes = 0, farthest = 0;
};

// The I/O result of the last failed WriteWholeFileBlock (0 none); reset by
// BeginWholeFileSave.
extern int WholeFileWriteResult;

// Appended to a target's whole name to name its temporary.
constexpr const char* kWholeFileTempSuffix = ".$$$";
std::string WholeFileTempName(const std::string& target);
// The target a temporary of WholeFileTempName stands for; empty when the
// name is none ("HS01.$$$": the name left has no extension of its own).
std::string WholeFileTargetOfTemp(const std::string& temp);

// Whether the commit exchanges the target with the temporary (then removes
// the old file under the temporary's name) rather than renaming over it: a
// work file's save over an old file whose temporary is no name the start
// offers as an interrupted save ("A.HRL.$$$" is one; a killed exchange must
// not leave the old file there, where it would be offered as the newer).
// Durable saves (drawings, the settings, every user's file) always rename.
// Where the host or the file system offers no exchange, the commit renames.
bool WholeFileSaveExchanges(const TWholeFileSave& s);

bool BeginWholeFileSave(TWholeFileSave& s, const std::string& target, const std::string& temp);
// The block call of a record writer on the temporary (TBlockWriteCall):
// count comes back smaller on a short write, 0 after a failure, without a
// message; the failure's result stays in WholeFileWriteResult.
void WriteWholeFileBlock(plat::TPasFile& f, const void* buffer, uint32_t n, uint32_t& count);
// False (and the save abandoned) when not every byte arrived.
bool PutWholeFileBytes(TWholeFileSave& s, const void* bytes, uint32_t count);
// PutWholeFileBytes of the pieces one after the other as one part, written
// from where they lie (at most 4 GB together).
bool PutWholeFilePieces(TWholeFileSave& s, const plat::TWritePiece* pieces, size_t n);
bool PutWholeFileBytesAt(TWholeFileSave& s, int64_t offset, const void* bytes, uint32_t count);
// written false: the caller's writing failed (a record writer that came
// short, data that could not be read); the save is abandoned as a failed
// write with the result WholeFileWriteResult holds.
bool CloseWholeFileSave(TWholeFileSave& s, bool written);
bool CommitWholeFileSave(TWholeFileSave& s);
bool FinishWholeFileSave(TWholeFileSave& s, bool written);
void AbandonWholeFileSave(TWholeFileSave& s, TSaveStep step, int result);
// The data to save could not be read whole from in: the save abandoned (the
// old file stays whole) and the read's failure kept as the one to tell, the
// checked read's own or, where the read only came short, a short read of in.
void AbandonWholeFileSaveForRead(TWholeFileSave& s, const plat::TPasFile& in);

// The start of a save of target as a whole file (temporary
// WholeFileTempName) that is told when it cannot begin
// (ShowWholeFileSaveFailure): false then. With in, the open file the data
// comes from, which is closed (checked) before the failure is told.
bool BeginWholeFileSaveOrTell(TWholeFileSave& s, const std::string& target);
bool BeginWholeFileSaveOrTell(TWholeFileSave& s, const std::string& target, plat::TPasFile& in);

// The start of an export of the records of source (recSize bytes each) as
// the whole file target (temporary WholeFileTempName): the save begun and
// source opened into in (checked). False when either fails: a save that
// cannot begin is told (ShowWholeFileSaveFailure); a source that cannot be
// opened leaves the save abandoned and the old file whole.
bool BeginWholeFileSaveFromRecords(TWholeFileSave& s, const std::string& target, plat::TPasFile& in,
                                   const std::string& source, uint32_t recSize);

// Writes count bytes as the whole file target (temporary WholeFileTempName)
// and tells a failure once in a message box; true when the target is the
// new file.
bool SaveWholeFileBytes(const std::string& target, const void* bytes, size_t count);

// --- telling the user ---------------------------------------------------------------
// A failed save in words: a read-only folder is named as read-only (and the
// file after it), a full disk as full with the file's name, anything else as
// a failed save of the file with its cause in words (IoCauseText: no
// permission, a read-only file system, a disk error, a name too long ...);
// a last line says that the file there before is unchanged when there was
// one. Never a bare number. Lines are separated by CR LF.
std::string DescribeSaveFailure(const TWholeFileSave& s);
// The user's file a save is a step of (a project's drawing: the ".PRO"
// being saved); while set, a failure names it instead of the step's own
// file, and says that it is unchanged when it was there. Empty: none.
extern std::string WholeFileSavePartOf;
// The cause alone when it can be told in words (a read-only folder, a full
// disk), else empty.
std::string DescribeSaveCause(const TWholeFileSave& s);
// The description in a message box (ShowTitledMessage); the error code the
// failed step set is cleared, so that the failure is told only once.
void ShowWholeFileSaveFailure(const TWholeFileSave& s);
// A save of target that could not be made for a full disk (a work file on
// the way to it, or a check of the room before it began) told in the same
// words as a save that failed on it; the error code is cleared.
void ShowDiskFullForSave(const std::string& target);
// A save the operator stopped (Esc) before its file was whole: the box says
// so, naming the file, and that the old one is unchanged (or that none was
// written). StopWholeFileSave first drops the temporary of a begun save.
void ShowSaveStopped(const std::string& target, bool hadOld);
void StopWholeFileSave(TWholeFileSave& s);
