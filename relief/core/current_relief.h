// The current relief and its work files: names and presence, the one-step
// undo copy "RELAR0.BAK" that every changing command makes before it writes,
// the snapshot and background copies, block copies with progress, and new
// current reliefs filled with one height.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "relief/core/relief_files.h"

// The folder current at start, with a trailing backslash; it prefixes the
// float work relief where one is created.
extern std::string FloatReliefFolder;
void SetFloatReliefFolder();

// --- names and presence ------------------------------------------------------------------
std::string GetCurrentReliefFileName();
std::string GetCurrentReliefBackupName();
// The current relief file holds at least one cell.
bool CurrentReliefExists();
// CurrentReliefExists; when false, message 3178 and false.
bool RequireCurrentRelief();
std::string GetFloatWorkReliefPath(int maxLength);
std::string GetFloatWorkReliefPathFull();

// --- backups and undo ----------------------------------------------------------------------
// The current relief becomes its backup, replacing an older one.
// On failure the relief stays in place, the failure is shown in words and false comes back: the command
// must not go on, as the backup is then an older relief.
[[nodiscard]] bool MoveCurrentReliefToBackup();
// Deletes "RELAR0.BAK" and renames the current relief to it when it exists.
void RenameReliefToBackup();
// Brings "RELAR0.BAK" back over the current relief when it holds rows.
void RestoreReliefFromBackup();
// The undo command: asks message 38, renames the backup back, redraws. No
// usable backup: message 42.
void UndoReliefFromBackup();
void RenameRelief1ToBackup();
void SaveReliefSnapshot();
void RestoreReliefSnapshot();
void SaveReliefAsBackground();
// Copies the current relief to its backup, then writes the header over the
// current relief; a failed copy (told by the copy) writes nothing.
void BackupAndWriteReliefHeader(const TReliefHeader& h);
// Copies in blocks of 100000 bytes with a progress bar; true on failure
// (a short write, message 8; open and read failures by the checked layer),
// and then no target is left.
bool CopyFileInBlocksWithProgress(const std::string& source, const std::string& target);
// Erases every "*.TMR" of the current folder whose name contains "RO".
void DeleteRoFilesQuiet();

// --- new current reliefs -----------------------------------------------------------------
// A new current relief ("DEFREL") filled with the lowest cell value. Counts
// beyond the relief limits are refused with message 42.
bool CreateCurrentRelief(int32_t rows, int32_t cellsPerRow, int16_t lowestCell, int16_t highestCell, float stepX,
                         float stepY, float zUnit, float originX, float originY, float originZ);
// False when the relief could not be written whole (a full disk): the file
// is then left empty, the box names it and the cause, and ErrorCode is 1.
bool CreateReliefFileFilled(const TReliefHeader& h, int16_t fill);
// Writes rows x cells of the value into an open relief slot; progress over
// the rows when there are more than 10000. False when a row fell short.
bool WriteFilledReliefRows(const TReliefHeader& h, int slot, int16_t fill);
void CreateFloatWorkRelief(int32_t rows, int32_t cellsPerRow, float stepX, float stepY, float originX,
                           float originY, const std::string& target, float fill);
// Quiet layer; Esc sets QuietFileError to 1 and stops. An aborted file
// keeps only whole rows and its header states the rows it holds.
void CreateFloatReliefFileFilled(const TReliefHeader& h, const std::string& target, float fill);
void ClearFloatWorkRelief();
// "RELAR0.TMR" as a block relief over the box (low and high corner):
// steps from the drawing area's pixels times factor, Z unit from the ladder
// on twice the depth. A box without width, height or depth is refused
// (message 42).
void CreateBlockRelief(const TVectorRecord& low, const TVectorRecord& high, float factor);
