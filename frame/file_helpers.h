// File helpers: operations on whole files by name.
//
// Create, test, delete, rename, backup names, record counts and byte sizes.
// A file's kind (vector or point) comes from its name (GetDataFileKind).
// The operations on the records of whole files are in model/record_files.h.
#pragma once

#include <cstdint>
#include <string>

// --- file helpers ------------------------------------------------------------------
void CreateEmptyFile(const std::string& name);
// 1 when the file exists; a bare name "*" or an extension ".*" searches for
// any match.
int TestFileExists(const std::string& name);
void EnsureFileExists(const std::string& name);
// True when the folder part of the name exists; false for an empty name.
bool TestFileFolderExists(const std::string& name);
// Folder + name without its extension (from the last point) + extension.
std::string ReplaceFileExtension(const std::string& path, const std::string& extension);
std::string MakeBackupName(const std::string& path);
// The folder part of a path up to its last backslash, kept with it; empty
// without one (a drive's colon alone is no folder here, unlike FolderPart).
std::string GetFileFolder(const std::string& path);
void DeleteFileIfExists(const std::string& name);
void RenameFileReplacing(const std::string& oldName, const std::string& newName);
// Size in records of the file's read kind (or of its in-memory slot); 0 when
// the file is missing or cannot be opened (no message for a missing file).
int32_t CountFileRecords(const std::string& name);
// For an export: true when the source holds at least `least` records;
// otherwise a box says there is nothing to write (message 42) and names the
// source ("Layer: n" for a layer file, else the file's name).
bool ExportSourceHoldsRecords(const std::string& name, int32_t least);
// Size in bytes; 0 for an empty name or when nothing is found.
int64_t GetFileByteSize(const std::string& name);
// True when count bytes were read from the start of the file.
bool ReadFileBytes(const std::string& name, void* buffer, int32_t count);
// Where a command's scratch file (made, used and left behind by the command
// alone) is made: under its own name in the program folder, or, when that
// folder takes no new file (ProgramFolderReadOnly), in this session's
// temporary folder (plat::SessionTempFolder), so that the command works.
std::string ScratchFileName(const std::string& name);

// A vector file opened read/write at its end for records to follow (kind 1),
// created (kind 2) where it does not exist; 0 when it cannot be opened.
int OpenVectorSlotAtEnd(const std::string& name);
