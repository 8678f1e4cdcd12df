// Relief open and save, the packed relief format's writer, the float
// conversions of relief files and the normalisation of a 16-bit range.
//
// Packed reliefs (".HRP") are described in ui/packed_relief_decoder.h: the
// tagged header, then per row 11 (repeat the previous row), 10 + the raw
// cells, or 0 + the first cell + items (63 + one cell, 0x40 + n - 1 delta
// run of n signed bytes, 0x80 + n - 1 repeat run). Rows in file order.
//
// Parameter block 13 (256 bytes) holds the folder of the last relief file
// chosen; byte 5 of block 58 the save format: 0 ".HRL" only, 1 ".HRP" or
// ".HRL", any other value no save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "relief/core/relief_grid.h"

constexpr int16_t kReliefFolderBlock = 13;
constexpr int16_t kReliefSettingsBlock = 58;
constexpr int kReliefSettingsBlockSize = 8;
// QuietFileError of LoadReliefToFloatByExtension for an extension it has no conversion for.
constexpr int16_t kUnknownReliefExtension = 1020;

// --- commands --------------------------------------------------------------------------------
// Open dialog (".HRP", ".HRL"); the chosen file becomes the current relief
// after the old one went to "RELAR0.BAK": ".HRP" decoded, a float relief
// converted to 16-bit cells (refused with message 42 when it cannot be),
// any other copied. A header the repair changes (origins, steps, Z unit, a
// row count beyond the file, an inverted range) is repaired in the copy and
// named in one message (5280-5286); a copied relief without a whole row or
// beyond the limits is refused with message 42.
void LoadReliefFromFileDialog();
// The part after the dialog: the file becomes the current relief as above,
// "RELAR1.TMR" emptied and the view redrawn; false when it was refused (the
// old relief is back).
bool OpenReliefFileAsCurrent(const std::string& chosen);
// Save dialog by the save format, the file written through a whole-file
// save (an Esc, a full disk or a kill leaves the old file whole); false when
// no file was chosen, the format allows no save or the save failed (told
// once).
bool SaveReliefWithFileDialog();
// The current relief saved as target: packed for ".HRP", else as it is
// (the float work relief in float mode); true when target is the new file.
bool SaveCurrentReliefAs(const std::string& target);
uint8_t GetReliefSaveFormat();

// --- packed format ---------------------------------------------------------------------------
// The packed form of one row (row command 0 and its items); the caller
// stores the raw row instead when this is longer than 2 x cells.
void PackReliefRow(const int16_t* cells, int32_t count, std::vector<uint8_t>& out);
// Writes the 16-bit relief source as ".HRP" through a whole-file save. A
// source without a whole header, or with float cells (message 42), writes
// nothing; true when target is the new file.
bool WritePackedReliefFile(const std::string& source, const std::string& target);
// Float target; QuietFileError 1 for a packed row that ended short.
void DecodePackedReliefToFloat(const std::string& source, const std::string& target);

// --- float conversions -------------------------------------------------------------------------
// By the source's extension (".HRP", ".HRL", ".HRS", ".RLF"); any other:
// QuietFileError 1020 and nothing written.
void LoadReliefToFloatByExtension(const std::string& source, const std::string& target);
void LoadFloatWorkReliefFrom(const std::string& source);
// Through a whole-file save; true when target is the new file.
bool SaveFloatWorkReliefTo(const std::string& target);
void CopyFileQuiet(const std::string& source, const std::string& target);
// The float relief of the same heights (no-height cells stay no height).
void ConvertReliefToFloat(const std::string& source, const std::string& target);
// A float relief file whole into memory (header repaired) / freed.
bool LoadFloatReliefRows(const std::string& name, TReliefGrid& g);
void FreeLoadedFloatRelief(TReliefGrid& g);

// --- range ---------------------------------------------------------------------------------------
// A 16-bit relief whose cell range spans more than 32767 gets its cells
// mapped onto 0..32767 (no-height cells stay -32767), the Z unit and origin
// Z so that the heights keep their places.
void NormaliseReliefRange(const std::string& name);
