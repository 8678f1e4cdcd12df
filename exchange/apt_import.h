// The APT import: a cutter-location text ("FROM/", "GOTO/", "FEDRAT/",
// "SPINDL/", "CUTTER/", "$$" comments) as one tool path appended to the
// target: a 12-record tool header, the path points with their depths taken
// from the "FROM/" point, and a closing type-9 record. The header is written
// first with start values and rewritten at the end with the extents of the
// path, the smallest feed (per mille of the FEDRAT/ value, at most 10) and
// the largest spindle speed (at least 1000). Cutter and comment statements
// are shown on the screen. A reading stopped by Esc or a failed write leaves
// the target as it was before the import.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kAptImportFolderBlock = 50;
constexpr int kAptFileKind = 10;
constexpr int32_t kAptFlushRecords = 5000;
constexpr int kAptHeaderRecords = 12;
constexpr float kAptStartFeed = 10.0f;
constexpr float kAptStartSpeed = 1000.0f;
constexpr float kAptStartExtent = 10000.0f;
constexpr int16_t kMsgAptWriteFailed = 8;

// Error states.
constexpr int kAptRunning = 0;
constexpr int kAptWriteError = 2;
constexpr int kAptAborted = 3;

// What the last ReadAptFile did, for the caller and the tests.
struct TAptReadReport {
  int error = kAptRunning;
  int32_t points = 0;  // path records written
  std::string shown;   // the cutter and comment lines shown, each ending in "\n"
};
extern TAptReadReport LastAptRead;

// Import code 3028: the file dialog (".APT", start folder in parameter block
// 50, kept), then ReadAptFile into fileName.
void ImportAptFile(const std::string& fileName);
void ReadAptFile(const std::string& source, const std::string& fileName);
