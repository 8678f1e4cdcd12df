// The current relief as a picture file: an 8-bit BMP in the relief colours,
// or a grey PCX.
//
// The BMP written: 14-byte file header ("BM", file size, two reserved zero
// words, data offset 1078), 40-byte information header (size 40, width =
// cells per row, height = rows, 1 plane, 8 bits, no compression, image size,
// X and Y pixels per metre = round(1000 / step), 256 colours, 0 important),
// 256 palette entries (blue, green, red, 0) of the configured relief colour
// table, then the rows bottom-up (the first relief row at the picture's top),
// each padded with zero bytes to a multiple of 4. Pixel = ((cell - lowest) x
// 255) div (highest - lowest) over the header's cell range, limited to
// 0..255 (cells without height become 0); a relief of one height is a flat
// picture of 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/param_file.h"

constexpr uint32_t kBmp8HeaderBytes = 1078;
// No relief to write: a missing file, one of no more than its header, or
// one without rows or cells.
constexpr int16_t kMsgNoReliefForPicture = 5670;
// A relief file that holds fewer rows than its header states, a float
// relief or one beyond the size limits: "Reliefdatei fehlerhaft".
constexpr int16_t kMsgReliefUnfitForPicture = 5671;

// The PCX written: 128-byte header (manufacturer 10, version 5, run-length,
// 8 bits, xmin 1, ymin 1, xmax = cells per row + 1, ymax = rows, dots per
// inch round(25.4 / step), 1 plane, bytes per line = cells per row + 1,
// palette information 2, the rest zero), one run-length line per relief
// row from the first (the picture's top): the cells' indices as in the BMP
// and one byte 0; then byte 12 and the grey palette (i, i, i).
constexpr int kPcxHeaderBytes = 128;

// Command 1766: asks the BMP name (save dialog in the picture folder, which
// keeps the chosen folder) and writes the current 16-bit relief there.
void ExportReliefAsBitmap();
// Writes the relief as bmpName through a whole-file save: the old file stays
// on any failure and on Esc. True when the picture was written; a relief
// that cannot be written shows its message and writes nothing.
bool WriteReliefAsBmp(const std::string& reliefName, const std::string& bmpName);
// The 1078-byte head of an 8-bit BMP of the size (palette zero).
void BuildBmp8Head(int32_t width, int32_t height, uint32_t ppmX, uint32_t ppmY, std::vector<uint8_t>& head);
// The cell's palette index (see above).
uint8_t ReliefCellToBmpIndex(int16_t cell, int16_t lowest, int16_t highest);

// Command 1765: asks the PCX name (save dialog) and writes the current
// relief there. WriteReliefAsPcx: as WriteReliefAsBmp.
void ExportReliefAsPcx();
bool WriteReliefAsPcx(const std::string& reliefName, const std::string& pcxName);
