// Rebuilding the font index "TORVHZE.PAR" (layout in model/font_index.h) from
// the ".HZE" files of the program folder (the current folder), sorted by file
// name or by font name, and the popup that asks which.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/font_index.h"

constexpr const char* kEmptyFontFileName = "LEER.HZE";

// Sort key of a font name: umlauts (DOS 850 and Windows 1252 codes) become
// AE, OE, UE, sharp s SS, small letters capitals; cut to 255 characters.
std::string MakeFontSortKey(const std::string& fontName);
// The font files of the current folder: every normal file whose name holds
// ".HZE" or ".hze", cut to 12 characters, in search order, at most 2000.
std::vector<std::string> ScanFontFolder();
// Stable sorts: by file name (bytes unsigned, case counts), or by the sort
// key of the font name cut to 32 characters. Equal keys keep their order.
void SortFontIndexByFileName(std::vector<TFontIndexEntry>& entries);
void SortFontIndexByFontName(std::vector<TFontIndexEntry>& entries);
// The font name at byte 15 of a font file, cut to 32 characters; empty when
// the header cannot be read.
std::string ReadFontNameFromFile(const std::string& fileName);
// Writes the header of a new, empty font as the whole file; nothing for an
// empty name. False when it was not written whole; a file begun is removed.
bool WriteFontHeaderFile(const std::string& fileName);
// Scans the folder and writes the index sorted by file name (byFileName 1) or
// by font name (0). An empty folder gets the empty font "LEER.HZE", listed
// when it could be written, and an OK box saying so.
void RebuildFontIndexFile(uint8_t byFileName);
// Enters one font file of the folder in the index under the font name its
// header holds, keeping the index's order (by file name or by font name) and
// replacing an entry of the same file; a missing index is rebuilt whole, by
// file name. Nothing is shown; false when the index could not be written.
bool EnterFontInIndex(const std::string& fileName);
// Asks for the order (by file name, by font name) and rebuilds the index;
// a cancel changes nothing.
void AskFontListOrder();
