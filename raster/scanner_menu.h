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

#include <string>

constexpr int16_t kScannerProgramBlock = 39;

// The first scanned picture file that exists, or "".
std::string FindScannedPictureFile();
// The open dialog for the scanner program; a chosen name goes into block 39.
void ChooseScannerProgram();
// Runs the scanner program and takes its picture into the raster.
void RunScannerProgram(const std::string& program);
// Command 8202: the popup of paste, scan and choose.
void RunScannerMenu();
