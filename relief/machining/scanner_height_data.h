// Scanner height data both ways: a 3D scanner's text file of key lines and
// one height value per line becomes the current relief, and the current
// relief is written in the same form. Both directions go through the
// scratch relief "RELAR1.TMR" and mirror the heights (the scanner's values
// grow downwards), so that an export followed by an import gives the relief
// back within one Z unit.
//
// The file (lines ended by CR LF when written; read up to LF, CR ignored):
//   key lines "Key=value" in any order up to a line beginning with "**";
//   read are ScanXStep, ScanYStep (mm, 0.00001..100), FullRange (um, the
//   height range, 0.00001 mm up to below 1000 mm), NumberDataLines (rows)
//   and NumberDataInLine (values a row), both 1..65534 and within the
//   relief limits; a value is the first run of "+-.0-9E" after the "=";
//   then rows x values, one a line (the first number counts, empty lines
//   are skipped), the top row first; v (0..32767, limited to it) stands for
//   v / 32767 x FullRange below the top.
// Written: the key lines of the scanner's own files, then
// round(cell x Z unit x 32767 / (FullRange / 1000)) + " / 50" per cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"

constexpr int16_t kMsgScannerNoRange = 9541;  // the relief has no height range to write
constexpr int16_t kMsgScannerRangeTooLarge = 4962;  // a height range of 1000 mm or more: the reader refuses it
constexpr const char* kScannerImportFailed = "Fehler beim Import!";
constexpr const char* kScannerExtension = ".DAT";
// Import error codes (ErrorCode).
constexpr int16_t kScannerDataShort = 1;     // a value missing: the file ends early
constexpr int16_t kScannerFileTooSmall = 2;  // fewer than 2 bytes
constexpr int16_t kScannerBadHeader = 3;     // a key value not a number or out of range
constexpr int16_t kScannerCannotOpen = 1001;

// The file's bytes as a relief header and its cells (top row first), not
// yet mirrored; returns 0 or the error code.
int16_t ParseScannerData(const std::vector<uint8_t>& bytes, TReliefHeader& h, std::vector<int16_t>& cells);
// Reads the scanner file into the relief file; sets ErrorCode (0 when the
// relief was written).
void ReadScannerFile(const std::string& scannerName, const std::string& reliefName);
// The scanner text of a (mirrored) relief; 0, or the message that says why
// nothing was built: its full range is not above 0 (kMsgScannerNoRange) or
// not below the 1000 mm the reader takes (kMsgScannerRangeTooLarge). date
// "dd.mm.yyyy", time "hh:mm:ss".
int16_t BuildScannerText(const TReliefHeader& h, const std::vector<int16_t>& cells, const std::string& date,
                         const std::string& time, std::string& out);
// Writes the relief file (already mirrored) as the scanner file through a
// whole-file save; false when nothing was written (message 42 for a
// relief that cannot be read, 9541 without a height range, 4962 for one
// of 1000 mm or more).
bool WriteScannerFile(const std::string& reliefName, const std::string& scannerName);

// The menu lines: the file dialog, then the steps below.
void ImportScannerHeightData();
void ExportScannerHeightData();
// The current relief goes to its backup, the file is read into
// "RELAR1.TMR" and mirrored into the current relief; a failed read shows
// "Fehler beim Import!" and brings the relief back from its backup.
void ImportScannerFileAsRelief(const std::string& name);
// The current relief mirrored into "RELAR1.TMR", then written as the file.
void ExportReliefAsScannerFile(const std::string& name);
