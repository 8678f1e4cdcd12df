// The HP-GL import: a plotter file (".plt", ".hpg") into the layer files.
//
// Pen-down moves become line points (type 10), pen-up moves contour starts
// (type 11); arcs and circles become runs of line points; the pen number
// selects the layer (pen p draws into layer p - 1). 91 two-letter
// mnemonics are known: the geometric ones are executed, the rest skipped
// with or without their parameters, and the skipped ones are listed on the
// screen (and in LastHpglRead).
//
// The source is read in chunks of kHpglChunkBytes; scanning of a chunk that
// is not the file's last stops kHpglChunkMargin bytes before its end and the
// tail is read again at the front of the next chunk, so an instruction is
// never cut by a chunk's end. A parameter run that reaches the end of a
// full chunk goes on after the next refill. Records are appended to the
// target file, after each pen selection to the pen's layer file, in blocks
// of kHpglFlushRecords.
//
// A point beyond every work area (kImportLargestCoordinate) or drawn with a
// pen beyond the layers is dropped before it reaches a layer file; the
// import report names the file, what was dropped and where a cut or
// damaged file stopped.
//
// Coordinates and radii are plotter units times the plotter unit of the
// plotter settings (parameter block 2, 0.025 mm by default).
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kHpglChunkBytes = 3000;
constexpr int32_t kHpglChunkMargin = 80;
constexpr int32_t kHpglFlushRecords = 5000;
constexpr int kHpglFileKind = 19;             // the file dialog's "HPGL PLT, HPG" filter
constexpr int16_t kHpglImportFolderBlock = 50;  // 256 bytes: the folder of the last import
constexpr double kHpglDefaultUnit = 0.025;    // mm per plotter unit when the settings hold none

// Messages.
constexpr int16_t kMsgHpglStopped = 8060;  // the reading stopped on a damaged instruction
constexpr int16_t kMsgHpglIgnored = 8061;  // prompt line over the list of skipped instructions

// What the last ReadHpglFile did, for the caller and the tests.
struct THpglReadReport {
  std::string ignored;   // the skipped mnemonics, "LT;SC;" (at most 255 characters)
  bool stopped = false;  // a damaged instruction or a failed write ended the reading
  int64_t records = 0;   // records written into the layer files
};
extern THpglReadReport LastHpglRead;

// Import code 3008: asks for the source file and reads it into target (the
// current layer's file).
void ImportHpglFile(const std::string& target);
// The file dialog in the import folder of parameter block 50; a chosen
// name's folder is kept there. False (source empty) when cancelled.
bool AskHpglSourceFile(std::string& source);
// Reads source into target and the pens' layer files. An empty source does
// nothing. ErrorCode afterwards: 1 when the reading stopped (the import
// report shown), the read error's code when the source could not
// be read to its end, else 0. The layer counts are refreshed and the view
// zoomed to the whole drawing.
void ReadHpglFile(const std::string& target, const std::string& source);
