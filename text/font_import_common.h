// What the importers of outside fonts (TrueType, Type 1, ".BIN") share: the
// writer of the new ".HZE" file and the steps after an import.
//
// A new font is written aside ("<name>.HZE.$$$") and put in the place of a
// font of that name only when it is whole; a conversion broken off (a glyph
// that cannot be read, a full disk) leaves the old font as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/whole_file_save.h"
#include "text/font_editor_state.h"
#include "text/font_file.h"

constexpr int16_t kFontImportFolderBlock = 50;     // the folder of the last import
constexpr size_t kImportedFontBaseName = 8;    // characters of a new font's file name
constexpr int32_t kMsgFontCannotOpen = 28;     // the outside font cannot be opened
constexpr int32_t kMsgFontCannotWrite = 8;     // the new font cannot be written
constexpr int32_t kMsgFontExists = 2244;       // the font exists: replace it?
constexpr int32_t kMsgFontExistsHint = 122;
constexpr int kImportedLastCode = 255;

// The new font being written: header image, glyph code collected in chunks.
struct TFontImportWriter {
  TWholeFileSave save;
  TFontHeader header{};
  std::vector<uint8_t> chunk;
  int32_t total = 0;   // bytes of glyph code written so far
  bool ok = false;
};

// Starts the font fileName with the header as it stands; false when the
// file cannot be created.
bool BeginFontImport(TFontImportWriter& w, const std::string& fileName);
// One operation of the glyph code: op and two int16 values.
void PutShortOp(TFontImportWriter& w, uint8_t op, int16_t x, int16_t y);
// One operation with float values (two, or three for arcs).
void PutFloatOp(TFontImportWriter& w, uint8_t op, const float* values, int count);
// Writes out the collected bytes (at the end of each glyph, or on the way).
void FlushFontImport(TFontImportWriter& w);
// Writes the header again and replaces the old font; false (old font kept,
// temporary removed) on any failure. keep false abandons the new font.
bool FinishFontImport(TFontImportWriter& w, bool keep);
// The two halves of FinishFontImport, for fonts that replace their old ones
// together: the header written and the temporary closed; then the rename.
bool CloseFontImport(TFontImportWriter& w);
bool CommitFontImport(TFontImportWriter& w);
// Removes the temporary of a closed font that is not to be kept.
void AbandonFontImport(TFontImportWriter& w);
// Tells once that the new font could not be written: the save's own box
// (the font's name, the cause, the old font kept) when the save failed at a
// step, message kMsgFontCannotWrite otherwise.
void ShowFontImportWriteFailure(const TWholeFileSave& save);

// The header every import starts from: the default font header with the
// value 271292000 at byte 8 (and its reciprocal) and byte 14 clear.
void BuildImportFontHeader(TFontHeader& header);
// value rounded half to even into an int16, clamped to its range.
int16_t RoundToShort(double value);
// Sets a length-prefixed name field of at most max characters.
void SetFontNameField(uint8_t* field, size_t max, const std::string& name);

// An open file dialog for extension in the import folder (parameter block
// 50), which is stored back; empty when cancelled.
std::string AskFontImportFile(const std::string& extension);
// The first 8 characters of a path's file name, without folder and extension.
std::string ImportedFontBaseName(const std::string& path);
// After an import: the font becomes the editor's, is normalised, the font
// index rebuilt, and the font loaded; showView also shows the glyph view.
void AdoptImportedFont(TFontEditorState& state, const std::string& fontName, bool askOrder, bool showView);
