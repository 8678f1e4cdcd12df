// Raw print jobs: a finished file handed unchanged to a printer queue, as
// an engraver set up as a printer (a Roland device) takes its command
// stream. The device's name is kept in parameter block 2 (length-prefixed,
// at most 127 characters, at byte 54).
//
// Without a print queue (no name, the file destination, or a system with no
// queue at all) the job's bytes are kept unchanged as the first free
// "DRUCKnnn.PRN" in the program folder and a box names the file.
#pragma once

#include <string>

constexpr int kRawPrinterBlock = 2;
constexpr int kRawPrinterNameOffset = 54;
constexpr int kRawPrinterNameMax = 127;
constexpr int16_t kRawJobKeptMessage = 5761;  // the job kept as a file (+ its path)
constexpr const char* kPrinterErrorText = "Printer error!";

// Sends the file's bytes to the queue printerName (DOS code page); true only
// when the whole job was taken (or, without a queue, kept as a file).
bool RawPrintFile(const std::string& fileName, const std::string& printerName);
// True when the device name begins with "Roland", in this spelling.
bool IsRolandDevice(const std::string& name);
// The printer set-up; a chosen Roland device becomes the device of block 2.
void ChooseRolandDevice();
// RawPrintFile to the device of block 2; a failure is told as "Printer error!".
void SendFileToRolandDevice(const std::string& fileName);
// The device name kept in block 2.
std::string RawPrinterName();
// The name the next job kept as a file gets: the first free "DRUCKnnn.PRN"
// (001-999) in the program folder; empty when all are taken.
std::string NextRawPrintFileName();
