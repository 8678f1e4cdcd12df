// Relief files on disk: the names of the work reliefs, the header read and
// written quietly (quiet file layer, QuietFileError) and checked (data-file
// slots, ErrorCode and messages), the queries on a relief file, its box and
// the rescan of its stored height range.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "platform/files.h"

// The current 16-bit relief and the float work relief. The float mode is a
// fixed setting that is off: the current relief is always "RELAR0.TMR".
constexpr const char* kCurrentReliefBackupName = "RELAR0.BAK";
constexpr const char* kFloatWorkReliefName = "SRELAR0.TMR";
constexpr const char* kFloatWorkReliefBackupName = "SRELAR0.BAK";
// The relief the milling works on, reduced from the current relief.
constexpr const char* kMillingReliefName = "RELAR1.TMR";
extern const bool FloatReliefMode;
extern std::string CurrentReliefName;

// Cells of the row buffer of the relief slots (65535 cells of 16 bits).
constexpr int32_t kReliefRowBufferCells = 65535;
// The message of a relief command with no relief (or no data) to work on.
constexpr int16_t kMsgNoData = 42;

// --- quiet ---------------------------------------------------------------------------------
// The 128 bytes as 32 records of 4 bytes of a file opened with record size
// 4; the reader zero-fills what the file lacks and applies
// SanitizeReliefHeader, the writer seeks to record 0 first.
void ReadReliefHeaderOfOpenFile(plat::TPasFile& f, TReliefHeader& h);
void WriteReliefHeaderOfOpenFile(plat::TPasFile& f, const TReliefHeader& h);
// Opens a relief file read only with records of cellBytes (2 or 4) and
// reads its repaired header, for readers that stream the rows after it.
// False (file closed, QuietFileError 1001 or 1011) when it cannot be
// opened or its header is cut short.
bool OpenReliefFileForRows(plat::TPasFile& f, const std::string& name, uint32_t cellBytes, TReliefHeader& h);
// Open, read or write the header, close. A missing file sets the error word
// and gives the repaired zero header (0 rows, 0 cells, cell format 255).
void ReadReliefFileHeader(const std::string& name, TReliefHeader& h);
void WriteReliefFileHeader(const std::string& name, const TReliefHeader& h);

// --- checked -------------------------------------------------------------------------------
// Through a relief data-file slot; the reader applies CheckReliefHeaderAndWarn.
// A missing file gives the all-zero header without check or message; the
// writer leaves a missing file alone.
void ReadReliefHeader(const std::string& name, TReliefHeader& h);
void WriteReliefHeader(const std::string& name, const TReliefHeader& h);
void ReadCurrentReliefHeader(TReliefHeader& h);
// The x and y cell steps of the current relief into the caller's record
// (its other fields stay); the relief work guide's grid.
void GetReliefCellSteps(TReliefHeader& record);

// --- queries ---------------------------------------------------------------------------------
bool IsFloatReliefFile(const std::string& name);
bool IsFloatWorkReliefFile();
// Larger than its header: at least one cell.
bool IsReliefFileNonEmpty(const std::string& name);
bool FloatWorkReliefHasRows();
bool FloatWorkReliefHasCells();
// True when the file holds every row its header states and the header is
// within the size limits. Loaders refuse a relief that fails this.
bool ReliefFileMatchesHeader(const std::string& name, const TReliefHeader& h);

// --- boxes ------------------------------------------------------------------------------------
void GetReliefFileExtent(const std::string& name, TVectorRecord& low, TVectorRecord& high);
void GetCurrentReliefBox(TVectorRecord& low, TVectorRecord& high, bool addOriginZ);
void GetReliefFileBox(const std::string& name, TVectorRecord& low, TVectorRecord& high, bool addOriginZ);

// --- height range -----------------------------------------------------------------------------
// Rescans the cells of a 16-bit relief (no-height cells count like any
// value) and stores the lowest and highest cell value in its header; the
// first short row ends the scan. A relief beyond the size limits is left
// alone (message 42).
void UpdateReliefFileHeightRange(const std::string& name);
void UpdateReliefHeightRangeViaSlot(const std::string& name);
