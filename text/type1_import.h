// Type 1 fonts (".PFB" with its ".afm" metrics) turned into ".HZE" fonts.
//
// The ".PFB" file: clear text up to "eexec", then (after the line end and a
// 6-byte segment header 0x80 0x02 length) the eexec-encrypted part, in which
// "/Private", "/Subrs n" with "dup i len RD <bytes> NP" entries and
// "/CharStrings" with "/name len RD <bytes> ND" entries are read. Charstrings
// and subroutines are encrypted again with the charstring key; their first
// four bytes are dropped.
//
// "ZUORD.ASC" (beside the program) maps the program's codes to glyph names:
// one entry "C code ; N name ;" a line. With it every glyph named there takes
// that code; the others go to the places 256 .. 511 in the order they are
// met and make the special font (codes 32 .. 255 from places 256 .. 479).
// Glyphs beyond the 512 places are dropped and counted.
//
// Glyph code: Bezier curves as ops 14, 15, 16, lines 10, moves 11, every
// contour closed by a line to its first point when it ends elsewhere;
// coordinates scaled by 1000 / CapHeight, each glyph shifted left by its
// box's left edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/whole_file_save.h"
#include "text/font_editor_state.h"

constexpr int kType1Places = 512;
constexpr int kType1CodedPlaces = 256;
constexpr int kType1MaxSubrNesting = 10;
constexpr const char* kType1MappingFile = "ZUORD.ASC";

// Results of a conversion (shown as their code texts).
constexpr int kType1Done = 0;
constexpr int kType1NoMapping = 1;
constexpr int kType1NoPfb = -1;
constexpr int kType1NoMemory = -10;
constexpr int kType1NoEexec = -21;
constexpr int kType1Structure = -22;
constexpr int kType1NoMetrics = -25;
constexpr int kType1CannotWrite = -30;  // a font could not be written (a full disk, a folder that takes no file)

constexpr int32_t kMsgType1Title = 402;
constexpr int32_t kMsgType1Source = 403;
constexpr int32_t kMsgType1Font = 404;
constexpr int32_t kMsgType1Special = 405;
constexpr int32_t kMsgType1Mapping = 406;
constexpr int32_t kMsgType1Folder = 413;
constexpr int32_t kMsgType1Count = 414;
constexpr int32_t kMsgType1File = 415;
constexpr int32_t kMsgType1MappingMissing = 49;
constexpr int32_t kMsgType1Failed = 6071;    // the conversion failed: code follows
constexpr int32_t kMsgType1Dropped = 6072;   // glyphs without a place: count follows

// One place of the glyph table.
struct TType1Glyph {
  std::string name;             // empty: free
  std::vector<double> commands; // 11 x y, 10 x y, 16 x1 y1 x2 y2 x3 y3 in font units
  bool read = false;            // its charstring was read
  int16_t wx = 0;
  int16_t llx = 0, lly = 0, urx = 0, ury = 0;
};

// The state of the last conversion.
extern std::vector<TType1Glyph> Type1Glyphs;   // kType1Places places
extern int32_t Type1DroppedGlyphs;             // charstrings without a free place
extern double Type1CapHeight;
extern std::string Type1FullName;

// One step of the published decryption: the plain byte, the key moved on.
uint8_t DecryptType1Byte(uint8_t cipher, uint16_t& key);
// The text of a result code (" 1 ", "-1 ", "-10", "-21", "-22", "-25").
std::string Type1ResultText(int result);
// Runs one charstring (already decrypted, the four leading bytes dropped)
// into the place's command list; subrs are the decrypted subroutines.
// False for a structure error (a subroutine call out of range or nested
// too deep).
bool RunType1Charstring(const std::vector<uint8_t>& charstring, const std::vector<std::vector<uint8_t>>& subrs,
                        TType1Glyph& glyph);
// Reads baseName + ".PFB" and baseName + ".afm" (names matched in any case)
// and writes hzeName and, when specialName is not empty, the special font.
// result as above; on any result but 0 the fonts of those names are left as
// they were. With kType1CannotWrite the save that failed comes back in
// failedSave when one is given (its step and cause, for its box).
void ConvertType1ToHze(const std::string& baseName, const std::string& hzeName, const std::string& specialName,
                       int& result, const std::string& mappingName, TWholeFileSave* failedSave = nullptr);
// Menu items: one font from a chosen ".PFB" file; every "*.PFB" of a folder.
void ImportType1Font(TFontEditorState& state);
void ImportType1Folder(TFontEditorState& state);
