// The "Scanner" command of the raster menu: a picture from the clipboard or
// from an outside scanner program that the user has named once (parameter
// block 39, a length-prefixed path).
//
// The scanner program is started with no arguments in the work folder (no
// shell) and waited for; it leaves its picture on the clipboard or as
// one of the files "HSCAN.PCX", "HSCAN.BMP", "HSCAN.TIF" in the program
// folder, looked for in that order. The files are deleted before every scan,
// and only a clipboard picture put there after the scan started counts, so
// an old picture is never taken for a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kScannerProgramBlock = 39;
// Block 39 names a SANE device instead of a program: "SANE:" + its name.
// The scan is made in grey at depth 1 with the raster resolution and written
// as the 1-bit picture "HSCAN.BMP", which is then imported as a program's.
constexpr const char* kSanePrefix = "SANE:";

// A scanned picture as a 1-bit BMP (palette entry 0 white, 1 black).
std::vector<uint8_t> EncodeScanBmp(int32_t width, int32_t height, const std::vector<uint8_t>& bits);

// The first scanned picture file that exists, or "".
std::string FindScannedPictureFile();
// A popup of the SANE devices there are and a last entry for a scanner
// program (the open dialog); the choice goes into block 39.
void ChooseScannerProgram();
// Runs the scanner program (or scans with the SANE device) and takes its
// picture into the raster.
void RunScannerProgram(const std::string& program);
// Command 8202: the popup of paste, scan and choose.
void RunScannerMenu();
